// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// verodyne-cli -r: two folders compared entry by entry, written as `diff -rq` writes
// them, or (with -u) as a patch of the whole tree; without -r, their entries only, as
// `diff` compares two folders.

#include "engine/text_options.hpp"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace verodyne::cli {

struct FolderArguments {
    std::string old_name;
    std::string new_name;
    bool report_identical = false; // -s: "Files ... are identical" too
    bool unified = false;          // -u: a patch, new and removed files included
    std::uint64_t context = 3;     // its lines of context
    std::vector<std::string> exclude;
    // How lines compare (-i -w -b -I): files that differ in their bytes may then still be
    // the same.
    engine::TextOptions text;
    bool follow_links = true; // links stand for what they lead to, as diff takes them
    // Without -r: only the entries of the two folders, as diff compares them without it.
    // A pair of folders is "Common subdirectories: OLD and NEW"; each pair of files (with
    // -N, a file on one side only too) goes to `compare_pair`, which writes what it finds
    // and returns its status.
    bool recursive = true;
    bool new_file = false;
    std::function<int(const std::string& old_name, const std::string& new_name)> compare_pair;
};

// Compares and writes the result; returns the exit status (0 the same, 1 differences,
// 2 trouble).
int compare_folders(const FolderArguments& a);

} // namespace verodyne::cli
