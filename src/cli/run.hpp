// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The comparison verodyne-cli runs, its output and its exit status.

#include "cli/options.hpp"

namespace verodyne::cli {

// Sets how the program meets the signals it can get while it compares: a mapped file that
// shrinks (SIGBUS outside the engine's guarded mappings).
void handle_signals();

// Compares the files as `options` say, prints the results on standard output and returns
// the exit status: 0 when the files compare equal, 1 when they differ, 2 on trouble.
[[nodiscard]] int run(const Options& options);

} // namespace verodyne::cli
