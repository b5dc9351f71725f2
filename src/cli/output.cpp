// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/output.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

namespace verodyne::cli {

// Drains the buffer, heading first, to the descriptor; write failures stay recorded in the object
// until finish turns them into a message and status 2.
void Output::flush()
{
    if (!heading_.empty() && !buffer_.empty()) {
        buffer_.insert(0, heading_);
        heading_.clear();
    }
    std::size_t done = 0;
    // A short write goes on where it stopped: 60 of 100 bytes taken leaves 40 for the next call.
    // EINTR sets neither flag, so the same bytes are tried again.
    while (done < buffer_.size() && !closed_ && error_ == 0) {
        const ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
        if (n >= 0) {
            done += static_cast<std::size_t>(n);
        } else if (errno == EPIPE) {
            closed_ = true;
        } else if (errno != EINTR) {
            error_ = errno;
        }
    }
    // After a failure the unwritten rest is dropped too, so the buffer cannot keep growing.
    buffer_.clear();
}

int finish(Output& out, int status)
{
    out.flush();
    // A closed pipe leaves error_ at 0, so its errno is supplied here.
    const int error = out.closed() ? EPIPE : out.error();
    if (error != 0) {
        tell(std::string("write error: ") + std::strerror(error));
        return 2;
    }
    return status;
}

void tell(std::string_view message)
{
    std::string line = "verodyne-cli: ";
    line.append(message);
    line.push_back('\n');
    std::fwrite(line.data(), 1, line.size(), stderr);
}

} // namespace verodyne::cli
