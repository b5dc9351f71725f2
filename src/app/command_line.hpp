// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the command line gives: the two file names and an optional mode letter.

#include "app/settings/settings.hpp"

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace verodyne::app {

// The words of argv[1] on that are names rather than options, in their order: every word
// before the first "--" that does not start with a dash (a lone "-" is a name), and every
// word after it. (The program's options, -h/--help and -v/--version, take no value.)
std::vector<std::string> command_line_names(int argc, const char* const* argv,
                                            std::initializer_list<std::string_view> valued = {});

// First argument: the Old File name; second: the New File name (empty when absent);
// third: only its first character counts, h or H for hex mode, c or C for checksum
// mode; anything else keeps the mode the settings gave. Further arguments are ignored.
// Names are taken whole; a name too long to open is reported when it is used.
void apply_command_line(int argc, const char* const* argv, std::string& old_name, std::string& new_name,
                        LiveSettings& settings);

// Keeps the first selected mode in the order text, hex, checksum and clears the other
// two; with no mode selected nothing changes. True when a mode is selected.
bool normalise_mode(LiveSettings& settings) noexcept;

} // namespace verodyne::app
