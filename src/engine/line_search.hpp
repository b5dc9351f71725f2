// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A look-ahead's search through a file's lines by their bytes, for the walk that compares
// lines as their bytes: the first line that is blank, or that may equal the wanted line,
// is found 64 bytes at a time from masks of the bytes that end lines, the spaces, the
// carriage returns and the wanted line's first and last bytes, with no step per line.
// The lines passed on the way are counted, and among them those of the lengths that the
// walk compares byte by byte, so that what the walk's steps would have cost is known.

#include "engine/text_lines.hpp"

#include <cstdint>

namespace verodyne::engine::text {

// A length that a line equal to the wanted one can have: its bytes with the byte that
// ends it, and how far before that byte the wanted line's last byte stands (1, or 2
// behind a carriage return).
struct LineShape {
    std::uint64_t bytes = 0;
    unsigned back = 1;
};

// What a search passed, and where it stopped.
struct SearchedLines {
    std::uint64_t lines = 0;          // lines passed
    std::uint64_t shaped[2] = {0, 0}; // of them, those as long as the first and the second shape
    std::uint64_t next = 0;           // where the line behind them starts
    // Whether the search stopped at a line (at `next`, ending at `end`) that is blank or
    // may equal the wanted one; otherwise at `limit` or at the end of the file.
    bool at_line = false;
    bool blank = false; // that line is blank
    std::uint64_t end = 0;
};

class LineSearch {
public:
    // The lines of `file` of one of `shapes` (none, one or two, each of 2 bytes or more)
    // are counted apart; with `sought`, those among them that start with `first` and
    // have `last` where the shape puts the wanted line's last byte may equal the wanted
    // line, and stop the search. A line is blank as is_blank() tells it, with tabs not
    // taken as spaces.
    LineSearch(const LineFile& file, const LineShape* shapes, int shape_count, bool sought, unsigned char first,
               unsigned char last) noexcept;

    // From the line that starts at `from` on: passes every line up to the first one that
    // is blank or may equal the wanted line, and at most up to the first line end at or
    // behind `limit`, or to the end of the file.
    [[nodiscard]] SearchedLines search(std::uint64_t from, std::uint64_t limit) const noexcept;

private:
    const unsigned char* bytes_;
    std::uint64_t end_; // behind the byte that ends the last line (the kept line feed without a line end)
    LineShape shapes_[2];
    int shape_count_;
    bool sought_;
    unsigned char first_;
    unsigned char last_;
};

} // namespace verodyne::engine::text
