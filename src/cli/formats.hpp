// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the command line's output formats need besides the engine: whether colour is
// wanted, and the quick test of two files' bytes.

#include <string>

namespace verodyne::cli {

enum class ColourChoice { never, always, automatic };

// Parses the value of --color ("auto", "always", "never"); false for anything else.
[[nodiscard]] bool parse_colour(const char* value, ColourChoice& choice) noexcept;

// Whether colour goes to standard output: always, never, or (automatic) when it is a
// terminal that is not "dumb".
[[nodiscard]] bool colour_wanted(ColourChoice choice) noexcept;

// Whether two files hold the same bytes, reading both from the start and stopping at the
// first difference (regular files of other sizes are not read at all). 0: the same, 1:
// they differ, -1: a file could not be opened or read (`which` 0 the Old File, 1 the New
// File, with its errno).
[[nodiscard]] int bytes_differ(const char* old_name, const char* new_name, int& which, int& error) noexcept;

} // namespace verodyne::cli
