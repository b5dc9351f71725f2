#pragma once
// Runs a program with its standard output and error captured.

#include <string>
#include <vector>

namespace verodyne::test {

struct ProcessResult {
    int status = -1; // exit status, or -1 when the process did not exit normally
    std::string out;
    std::string err;
};

// Starts `argv[0]` with the arguments, without a shell. When `read_limit` is set, stops
// reading standard output after that many bytes and closes the pipe.
ProcessResult run_process(const std::vector<std::string>& argv, std::size_t read_limit = 0);

} // namespace verodyne::test
