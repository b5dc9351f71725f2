// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The text options: how lines are compared (ignore_leading, ignore_trailing,
// ignore_blank_lines, tab_count, ignore_line_ends, ignore_case, the two white space
// rules and the text filters, which the line rules of text_lines.hpp read), which changes
// are passed over (ignore_lines) and what the text comparison reports. One set for every part of the
// text comparison, from the line tables to Best Match.

#include "engine/probe.hpp"

namespace verodyne::engine {

class LineFilter;

inline constexpr unsigned max_tab_count = 10;

struct TextOptions {
    bool ignore_leading = false;  // spaces at the start of a line take no part
    bool ignore_trailing = false; // spaces at the end of a line (before its CR) take no part
    bool show_all = false;        // also report the lines that are the same in both files
    // Blank lines are taken out of both files: never reported, never the end of a
    // look-ahead; the line numbers stay the files' own.
    bool ignore_blank_lines = false;
    // 1..10: every tab expands to spaces up to the next multiple of this many columns (a
    // column is a byte), in the comparison and in the result lines; 0 leaves tabs as they
    // are. Larger counts are taken as 10 (within_limits).
    unsigned tab_count = 0;
    bool ignore_line_ends = false; // a line's closing carriage return takes no part
    // The tie-break between a deletion and an insertion compares how far each look-ahead
    // went rather than the line numbers it reached.
    bool nearest_match = false;
    // The smallest set of deleted and inserted lines (best_match.hpp) in place of the
    // look-ahead walk; the other options keep their meaning.
    bool best_match = false;
    // As diff's -i, -w and -b: letters compared without their case (ASCII), white space
    // (space, tab, vertical tab, form feed, carriage return) left out wherever it stands,
    // or every run of it taken as one space and left out at a line's end. The results
    // show the lines as they are.
    bool ignore_case = false;
    bool ignore_all_space = false;
    bool ignore_space_change = false;
    // As diff's -I: a change whose every deleted and inserted line matches one of these
    // expressions is passed over (line_filter.hpp); the lines still take part in the
    // comparison. The filter is the caller's and outlives the comparison.
    const LineFilter* ignore_lines = nullptr;
    // As Meld's text filters: the text that the matches of these expressions cover is left
    // out of the comparison of a line (before case and white space are looked at); the
    // results show the lines as they are. The caller's, as ignore_lines; null for none.
    const LineFilter* text_filters = nullptr;
    // Tests: watches the work and may change how memory is seen (probe.hpp). Null in the
    // program.
    Probe* probe = nullptr;
};

// The options with a tab count above the largest taken as the largest.
[[nodiscard]] constexpr TextOptions within_limits(TextOptions options) noexcept
{
    if (options.tab_count > max_tab_count)
        options.tab_count = max_tab_count;
    return options;
}

} // namespace verodyne::engine
