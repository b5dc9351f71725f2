// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An open file descriptor that is closed when it goes out of scope.

#include <unistd.h>

namespace verodyne::engine {

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) noexcept : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    [[nodiscard]] int get() const noexcept { return fd_; }

private:
    int fd_;
};

} // namespace verodyne::engine
