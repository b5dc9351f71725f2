// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the command line's output formats need besides the engine: whether colour is
// wanted.

#include <string>

namespace verodyne::cli {

enum class ColourChoice { never, always, automatic };

// Parses the value of --color ("auto", "always", "never"); false for anything else.
[[nodiscard]] bool parse_colour(const char* value, ColourChoice& choice) noexcept;

// Whether colour goes to standard output: always, never, or (automatic) when it is a
// terminal that is not "dumb".
[[nodiscard]] bool colour_wanted(ColourChoice choice) noexcept;

} // namespace verodyne::cli
