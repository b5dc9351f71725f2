// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Which characters differ between two lines that face each other in a changed block:
// a comparison of their characters (UTF-8 sequences whole, a byte that starts none on
// its own), each difference widened to the whole words it touches, so that a changed
// letter marks its word and a changed space, tab or carriage return marks itself.

#include <cstddef>
#include <string_view>
#include <vector>

namespace verodyne::engine {

// Bytes [begin, end) of a line.
struct ByteRange {
    std::size_t begin = 0;
    std::size_t end = 0;
    bool operator==(const ByteRange&) const = default;
};

struct InlineMarks {
    std::vector<ByteRange> old_marks; // in order, apart from each other
    std::vector<ByteRange> new_marks;
};

// Lines longer than this many characters (after their common start and end) are not
// compared character by character: their whole differing middle is marked.
inline constexpr std::size_t inline_diff_limit = 1000;

// A pair of lines longer than this many bytes together gets no in-line marks: the row is
// tinted as a whole. Below it the marks take at most some ten times as many bytes.
inline constexpr std::size_t inline_marks_bytes = std::size_t{1} << 20;

// The marks of two lines; none for a pair past inline_marks_bytes, or when memory for
// them cannot be had.
[[nodiscard]] InlineMarks inline_marks(std::string_view old_line, std::string_view new_line) noexcept;

} // namespace verodyne::engine
