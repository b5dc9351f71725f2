// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/reader.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace verodyne::engine {

const char* reason_text(int error_number) noexcept
{
    return error_number == error_is_socket ? "Is a socket" : std::strerror(error_number);
}

int open_for_reading(const char* name, int& error, const std::atomic<bool>* stop) noexcept
{
    const int fd = ::open(name, O_RDONLY | O_CLOEXEC | (stop != nullptr ? O_NONBLOCK : 0));
    if (fd < 0) {
        error = errno;
        struct stat named {};
        if (error == ENXIO && ::stat(name, &named) == 0 && S_ISSOCK(named.st_mode))
            error = error_is_socket;
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        error = EISDIR;
        return -1;
    }
    if (stop != nullptr && !S_ISFIFO(st.st_mode))
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

int open_regular(int dir, const char* name, bool follow, int& error, struct stat* status) noexcept
{
    const int fd = ::openat(dir, name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (follow ? 0 : O_NOFOLLOW));
    if (fd < 0) {
        error = errno;
        return -1;
    }
    // O_NONBLOCK does nothing to the reads of a regular file: it may stay.
    struct stat own {};
    struct stat& st = status != nullptr ? *status : own;
    const bool known = ::fstat(fd, &st) == 0;
    if (!known || !S_ISREG(st.st_mode)) {
        error = !known ? errno : S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        ::close(fd);
        return -1;
    }
    return fd;
}

namespace {

// With a stop to look at: waits until `fd` can be read or the stop is raised; false for
// the stop. A FIFO whose writer has not come yet reports nothing, not its end, so the
// wait goes on until a writer has written or gone.
bool wait_readable(int fd, const std::atomic<bool>* stop) noexcept
{
    if (stop == nullptr)
        return true;
    for (;;) {
        if (stop->load(std::memory_order_relaxed))
            return false;
        pollfd p{fd, POLLIN, 0};
        // A stop raised during the wait leaves what came meanwhile unread: a FIFO's bytes
        // are then there for whoever reads it next (another comparison started at once, or
        // another program), not taken by a comparison that has ended.
        if (::poll(&p, 1, 20) > 0)
            return !stop->load(std::memory_order_acquire);
    }
}

} // namespace

std::int64_t read_fully(int fd, unsigned char* to, std::uint64_t want, int& error,
                        const std::atomic<bool>* stop) noexcept
{
    const std::uint64_t most = stop != nullptr ? std::uint64_t{1} << 24 : std::uint64_t{1} << 30;
    std::uint64_t got = 0;
    while (got < want) {
        if (!wait_readable(fd, stop))
            return read_stopped;
        const std::uint64_t chunk = want - got < most ? want - got : most;
        const ssize_t n = ::read(fd, to + got, static_cast<std::size_t>(chunk));
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            error = errno;
            return read_failed;
        }
        if (n == 0)
            break;
        got += static_cast<std::uint64_t>(n);
    }
    return static_cast<std::int64_t>(got);
}

std::int64_t read_fully_at(int fd, unsigned char* to, std::uint64_t want, std::uint64_t offset, int& error) noexcept
{
    constexpr std::uint64_t most = std::uint64_t{1} << 30;
    std::uint64_t got = 0;
    while (got < want) {
        const std::uint64_t chunk = want - got < most ? want - got : most;
        const ssize_t n = ::pread(fd, to + got, static_cast<std::size_t>(chunk), static_cast<off_t>(offset + got));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            error = errno;
            return read_failed;
        }
        if (n == 0)
            break;
        got += static_cast<std::uint64_t>(n);
    }
    return static_cast<std::int64_t>(got);
}

} // namespace verodyne::engine
