// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Whether two texts differ in their line ends only: the one tells a line's end by a line
// feed (LF), the other by a carriage return before it (CR LF), and nothing else differs.
// Text mode looks at the two files once they are loaded, so that a pair whose every
// differing line differs only so is told as such, not as every line deleted and inserted.

#include <cstdint>

namespace verodyne::engine {

enum class LineEndsOnly : std::uint8_t {
    no,      // the texts differ in more than their line ends, or not at all
    lf_crlf, // only in their line ends: LF in the Old, CR LF in the New where they differ
    crlf_lf, // CR LF in the Old, LF in the New
};

// Compares the bytes up to their first difference other than a CR before an LF on one
// side only. Where the Old has CR LF at some line ends and the New at others, the texts
// differ in more than one way of ending lines: no.
[[nodiscard]] LineEndsOnly line_ends_only(const unsigned char* old_bytes, std::uint64_t old_length,
                                          const unsigned char* new_bytes, std::uint64_t new_length) noexcept;

// "LF" or "CR LF": the Old's line end, then the New's (none for no).
[[nodiscard]] const char* old_line_end(LineEndsOnly ends) noexcept;
[[nodiscard]] const char* new_line_end(LineEndsOnly ends) noexcept;

} // namespace verodyne::engine
