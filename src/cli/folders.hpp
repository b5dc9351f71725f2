// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// verodyne-cli -r: two folders compared entry by entry, written as `diff -rq` writes
// them, or (with -u) as a patch of the whole tree.

#include "engine/text_options.hpp"

#include <cstdint>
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
};

// Compares and writes the result; returns the exit status (0 the same, 1 differences,
// 2 trouble).
int compare_folders(const FolderArguments& a);

} // namespace verodyne::cli
