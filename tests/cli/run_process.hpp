// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Runs a program with its standard output and error captured.

#include <functional>
#include <string>
#include <vector>

namespace verodyne::test {

struct ProcessResult {
    int status = -1; // exit status, or -1 when the process did not exit normally
    int signal = 0;  // the signal that ended it, when one did
    std::string out;
    std::string err;
};

// Starts `argv[0]` with the arguments, without a shell, with the broken pipe signal at
// its default. When `read_limit` is set, stops reading standard output after that many
// bytes and closes the pipe. `on_first_output` runs once when the first bytes of standard
// output have arrived, before any more are read: the program is then held at its next
// write once the pipe is full.
ProcessResult run_process(const std::vector<std::string>& argv, std::size_t read_limit = 0,
                          const std::function<void()>& on_first_output = {});

} // namespace verodyne::test
