#pragma once
// What the command line gives: the two file names and an optional mode letter.

#include "engine/load.hpp"
#include "shell/settings.hpp"

namespace verodyne::shell {

// First argument: the Old File name; second: the New File name (each cut to 259
// characters, empty when absent); third: only its first character counts, h or H for
// hex mode, c or C for checksum mode; anything else keeps the mode the settings gave.
// Further arguments are ignored.
void apply_command_line(int argc, const char* const* argv, char (&old_name)[engine::name_buffer_size],
                        char (&new_name)[engine::name_buffer_size], LiveSettings& settings) noexcept;

// Keeps the first selected mode in the order text, hex, checksum and clears the other
// two; with no mode selected nothing changes. True when a mode is selected.
bool normalise_mode(LiveSettings& settings) noexcept;

} // namespace verodyne::shell
