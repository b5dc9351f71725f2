// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where a block of deleted or inserted lines stands when it could stand elsewhere. A
// block whose first line equals the line after it (or whose last line equals the line
// before it) can be moved down (or up) without changing what it deletes or inserts: only
// where the hunk begins and ends moves. Such a block is first moved as far down as it
// goes, taking in any change it meets; it is then moved back up to stand against a change
// of the other file where it can, and otherwise to the place where its edges best fit
// the text around them: a blank line after it, and indentation that says a block of code
// ends there (as git's indent heuristic places it). The changed lines stay the same in
// number.
//
// The placement works on a window of both files: for each file a flag per line, set for a
// deleted (or inserted) line, clear for a line paired with the other file's, the pairs
// being the clear lines of both in order. Changes never move across the window's edges.

#include <cstdint>
#include <string_view>
#include <vector>

namespace verodyne::engine {

// The lines that the placement reads: `side` 0 is the Old File, 1 the New File; lines are
// numbered in their file.
class SliderLines {
public:
    virtual ~SliderLines() = default;
    [[nodiscard]] virtual std::uint64_t lines(int side) const = 0;
    // The line's bytes without the byte that ends it.
    [[nodiscard]] virtual std::string_view text(int side, std::uint64_t line) = 0;
    // Whether two lines of one file are equal as the comparison sees them, so that either
    // may be paired with a line of the other file that the other is paired with.
    [[nodiscard]] virtual bool equal(int side, std::uint64_t a, std::uint64_t b) = 0;
    // Whether the line may be paired at all (a blank line out of the comparison may not).
    [[nodiscard]] virtual bool pairable(int side, std::uint64_t line) = 0;
};

// A line's indentation as the placement weighs it: the columns of its leading spaces and
// tabs (a tab to the next multiple of 8; other white space counts nothing), at most 200,
// and -1 for a line of white space only.
[[nodiscard]] int slider_indent(std::string_view text) noexcept;

// Moves the changes of the window: flags[s] covers the lines of file s from first[s]
// on. Both windows begin where the lines before them are paired (or at the files' start).
void place_sliders(std::vector<std::uint8_t> (&flags)[2], const std::uint64_t (&first)[2], SliderLines& lines);

} // namespace verodyne::engine
