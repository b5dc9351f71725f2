// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/formats.hpp"

#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace verodyne::cli {

bool parse_colour(const char* value, ColourChoice& choice) noexcept
{
    if (std::strcmp(value, "auto") == 0)
        choice = ColourChoice::automatic;
    else if (std::strcmp(value, "always") == 0)
        choice = ColourChoice::always;
    else if (std::strcmp(value, "never") == 0)
        choice = ColourChoice::never;
    else
        return false;
    return true;
}

bool colour_wanted(ColourChoice choice) noexcept
{
    if (choice != ColourChoice::automatic)
        return choice == ColourChoice::always;
    const char* term = std::getenv("TERM");
    return ::isatty(1) == 1 && term != nullptr && std::strcmp(term, "dumb") != 0;
}

} // namespace verodyne::cli
