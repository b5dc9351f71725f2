// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/formats.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace verodyne::cli {

// `choice` is left as it was when the word is not one of the three.
bool parse_colour(const char* value, ColourChoice& choice) noexcept
{
    if (std::strcmp(value, "auto") == 0)
        choice = ColourChoice::automatic;
    else if (std::strcmp(value, "always") == 0)
        choice = ColourChoice::always;
    else if (std::strcmp(value, "never") == 0)
        choice = ColourChoice::never;
    else
        return false;
    return true;
}

// An explicit choice is final and the terminal is not consulted. An unset TERM counts as no
// colour, as "dumb" does.
bool colour_wanted(ColourChoice choice) noexcept
{
    if (choice != ColourChoice::automatic)
        return choice == ColourChoice::always;
    const char* term = std::getenv("TERM");
    return ::isatty(1) == 1 && term != nullptr && std::strcmp(term, "dumb") != 0;
}

namespace {

// Closes its descriptor at the end of its scope. It cannot be copied, since two owners would close
// the same number twice; a negative number is allowed and left alone.
class Fd {
public:
    explicit Fd(int fd) noexcept : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    [[nodiscard]] int get() const noexcept { return fd_; }

private:
    int fd_;
};

// Reads up to `n` bytes, fewer only at the end of the file; -1 on an error.
ssize_t read_full(int fd, char* p, std::size_t n) noexcept
{
    std::size_t done = 0;
    while (done < n) {
        // A pipe may deliver less than was asked for, so reading goes on until the block is full.
        // After an error the bytes already read are lost to the caller.
        const ssize_t r = ::read(fd, p + done, n - done);
        if (r == 0)
            break;
        if (r < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        done += static_cast<std::size_t>(r);
    }
    return static_cast<ssize_t>(done);
}

} // namespace

int bytes_differ(const char* old_name, const char* new_name, int& which, int& error) noexcept
{
    const char* names[2] = {old_name, new_name};
    int fds[2] = {-1, -1};
    struct stat st[2]{};
    for (int i = 0; i < 2; ++i) {
        fds[i] = ::open(names[i], O_RDONLY | O_CLOEXEC);
        if (fds[i] < 0 || ::fstat(fds[i], &st[i]) != 0) {
            which = i;
            // errno is saved before the descriptors are closed, as close may change it. The owners
            // below do not exist yet, so both are closed by hand.
            error = errno;
            if (i == 1)
                ::close(fds[0]);
            if (fds[i] >= 0)
                ::close(fds[i]);
            return -1;
        }
    }
    const Fd old_fd(fds[0]);
    const Fd new_fd(fds[1]);
    for (int i = 0; i < 2; ++i)
        if (S_ISDIR(st[i].st_mode)) {
            which = i;
            error = EISDIR;
            return -1;
        }
    // Only regular files have a size to go by; pipes and devices must be read. The same device and
    // inode mean one file under two names, equal without reading.
    if (S_ISREG(st[0].st_mode) && S_ISREG(st[1].st_mode)) {
        if (st[0].st_size != st[1].st_size)
            return 1;
        if (st[0].st_dev == st[1].st_dev && st[0].st_ino == st[1].st_ino)
            return 0;
    }
    constexpr std::size_t block = std::size_t{1} << 18;
    // The function is noexcept, so a failed allocation has to come back as null, not as an
    // exception.
    const std::unique_ptr<char[]> buffers(new (std::nothrow) char[2 * block]);
    if (buffers == nullptr) {
        which = 0;
        error = ENOMEM;
        return -1;
    }
    char* a = buffers.get();
    char* b = a + block;
    for (;;) {
        const ssize_t na = read_full(old_fd.get(), a, block);
        if (na < 0) {
            which = 0;
            error = errno;
            return -1;
        }
        const ssize_t nb = read_full(new_fd.get(), b, block);
        if (nb < 0) {
            which = 1;
            error = errno;
            return -1;
        }
        // Full blocks make the two counts comparable: unequal counts mean that one file ended
        // first. Files of 300000 equal bytes take rounds of 262144, 37856 and 0, and the last one
        // returns 0.
        if (na != nb || std::memcmp(a, b, static_cast<std::size_t>(na)) != 0)
            return 1;
        if (na == 0)
            return 0;
    }
}

} // namespace verodyne::cli
