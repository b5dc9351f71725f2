// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Buffered writing to standard output that notices a closed pipe.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace verodyne::cli {

class Output {
public:
    explicit Output(int fd = 1) : fd_(fd) { buffer_.reserve(capacity); }
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;
    ~Output() { flush(); }

    void write(std::string_view text)
    {
        buffer_.append(text);
        if (buffer_.size() >= capacity)
            flush();
    }
    // A line that goes out before the first bytes written after it, if any are.
    void head(std::string text) { heading_ = std::move(text); }
    // Writes text that is never headed (the heading waiting before it is dropped when
    // nothing has been written since).
    void write_unheaded(std::string_view text)
    {
        if (buffer_.empty())
            heading_.clear();
        write(text);
    }
    // The buffer to append to directly; call `written()` afterwards.
    std::string& buffer() noexcept { return buffer_; }
    void written()
    {
        if (buffer_.size() >= capacity)
            flush();
    }
    void flush();

    // The reader went away (EPIPE): nothing more is written.
    [[nodiscard]] bool closed() const noexcept { return closed_; }
    // Any other write error, with its errno.
    [[nodiscard]] int error() const noexcept { return error_; }

private:
    static constexpr std::size_t capacity = 1 << 16;
    int fd_;
    std::string buffer_;
    std::string heading_;
    bool closed_ = false;
    int error_ = 0;
};

// The exit status once the output is done. A comparison whose output did not all get
// written has no verdict: status 2, and the reason on standard error ("write error:
// Broken pipe" when the reader went away and the broken pipe signal is ignored, else
// the signal has ended the program already).
[[nodiscard]] int finish(Output& out, int status);

// Writes a message to standard error as one line, after the program's name
// ("verodyne-cli: "), as every message there starts.
void tell(std::string_view message);

} // namespace verodyne::cli
