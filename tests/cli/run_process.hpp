// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Runs a program with its standard output and error captured.

#include <functional>
#include <iosfwd>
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

// The words of a command line as the messages of failed checks show them, one space
// apart: each in single quotes where it is empty or holds more than letters, digits and
// -_./=:+, (a name with spaces, a line end, a byte that is no text).
std::string shown(const std::vector<std::string>& words);

// What a run gave, for gtest's messages: the status (or the signal) and both outputs.
void PrintTo(const ProcessResult& result, std::ostream* os);

// A row of a table of command lines: the words after the program's name, what it writes on
// standard output and its exit status.
struct OutCase {
    std::vector<std::string> args;
    std::string out;
    int status;
};
std::ostream& operator<<(std::ostream& os, const OutCase& c);

} // namespace verodyne::test
