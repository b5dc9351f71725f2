// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window program's command line read as its options and its names: -h/--help,
// -v/--version, -C/--compare, and -- that ends the options; everything else is a name (OLD, NEW,
// MODE, which command_line.hpp applies). Read with QCommandLineParser (Qt Core only),
// so it works before the window system starts.

#include "app/settings/settings.hpp"

#include <optional>
#include <string>
#include <vector>

namespace verodyne::app {

struct Arguments {
    enum class Action { run, help, version, error };
    Action action = Action::run;
    // The names in the order given, byte for byte: OLD, NEW, MODE (more are ignored).
    std::vector<std::string> names;
    // -C or --compare: compare as soon as the window is up.
    bool compare = false;
    // --text, --hex or --checksum: the mode to compare in (else the third name's letter,
    // else the stored mode).
    std::optional<Mode> mode;
    // --merge MINE OLDER YOURS: the three files merged in the merge window; -o or
    // --output names the file the result is saved into.
    bool merge = false;
    std::string output;
    // With Action::error: what is wrong, as verodyne-cli words it ("unknown option '-x'").
    std::string error;
};

// Reads the arguments after the program's name (argv[1] on). Options of one dash are
// whole words ("-help" is "--help"), so that the window system's own options (such as
// "-platform offscreen" or "-reverse") are never read as strings of letters. With
// `strict` false an unknown option is passed over, as one of the window system's
// before it has taken them out; with `strict` true it is an error. --help wins over
// --version, and both over an error.
Arguments read_arguments(int argc, const char* const* argv, bool strict);

} // namespace verodyne::app
