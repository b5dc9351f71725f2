// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The command line of verodyne-cli: its usage text and what its options ask for.

#include "cli/formats.hpp"
#include "engine/compare_files.hpp"
#include "engine/line_filter.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace verodyne::cli {

struct Options {
    engine::Mode mode = engine::Mode::text;
    engine::TextOptions text;
    engine::HexOptions hex;
    bool unified = false;      // -u: a unified diff from Best Match
    std::uint64_t context = 3; // its lines of context
    // -p, -F: the lines one of which, the nearest before a hunk, its header shows.
    std::shared_ptr<engine::LineFilter> function_lines;
    bool normal = false;         // --normal: diff's default format from Best Match
    bool side_by_side = false;   // -y: diff's side-by-side format from Best Match
    std::uint64_t width = 130;   // -W: its columns
    bool suppress_common = false; // --suppress-common-lines: only its changed lines
    std::vector<std::string> labels; // --label: the names the headers give the files
    bool new_file = false;       // -N: a file that is not there is taken as empty
    bool brief = false;        // -q: only whether the files differ
    ColourChoice colour = ColourChoice::never;
    // -s: "Files OLD and NEW are identical" on standard output when they compare equal,
    // then the verdict on standard error
    bool report = false;
    bool recursive = false; // -r: two folders entry by entry
    std::vector<std::string> exclude;
    // -I: the expressions of the lines whose changes are passed over; text.ignore_lines
    // points at it once one is given.
    std::shared_ptr<engine::LineFilter> ignore_lines;
    bool no_dereference = false; // with -r: links compared by their targets, never followed
    std::string old_name;
    std::string new_name;
    // The options as they were typed, before the names: two folders compared without -r
    // head each pair of files that differ with them, as diff does ("diff -u OLD NEW").
    std::string switches;
};

// Reads the command line into `options`. Returns -1 to go on with the comparison, else
// the exit status: 0 once --help or --version has been shown, 2 for a command line that
// cannot be followed (told on standard error).
[[nodiscard]] int parse(int argc, char** argv, Options& options);

} // namespace verodyne::cli
