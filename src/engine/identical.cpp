// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/identical.hpp"

#include "engine/file_descriptor.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace verodyne::engine {

namespace {

// Settles whether two named files are equal by the cheapest evidence first: type and size from
// stat, then device and inode, and the bytes only if those leave it open. Each name is looked up
// twice, by stat and again by the open, and the two results must agree before anything is read. A
// failure at any step gives unknown; different comes only from unequal sizes or unequal bytes.
constexpr std::size_t block_size = std::size_t{1} << 18;

using Fd = FileDescriptor;

// A regular file of a known size, by its name, without opening anything else.
bool regular(const char* name, struct stat& st) noexcept
{
    // Size 0 is refused too, so two empty files give unknown here, while same_bytes calls two
    // empty ranges equal.
    return name != nullptr && ::stat(name, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
}

// Opens a file that was found regular; a file put in its place meanwhile is refused
// (never waited on: the open does not block).
int open_regular(const char* name, const struct stat& seen) noexcept
{
    const int fd = ::open(name, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return -1;
    struct stat st {};
    // fstat asks about the descriptor, not the name. The size must match as well, because the
    // caller takes its read length from the earlier stat.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_ino != seen.st_ino || st.st_dev != seen.st_dev ||
        st.st_size != seen.st_size) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Reads `n` bytes at `offset`, all of them or false.
bool read_fully(int fd, unsigned char* into, std::size_t n, std::uint64_t offset) noexcept
{
    while (n > 0) {
        const ssize_t got = ::pread(fd, into, n, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR)
            continue;
        // 0 is the end of the file: it shrank after its size was taken, and the rest of the buffer
        // would hold stale bytes.
        if (got <= 0)
            return false;
        into += got;
        n -= static_cast<std::size_t>(got);
        offset += static_cast<std::uint64_t>(got);
    }
    return true;
}

} // namespace

Sameness same_files(const char* old_name, const char* new_name, const std::atomic<bool>* stop) noexcept
{
    struct stat old_st {};
    struct stat new_st {};
    if (!regular(old_name, old_st) || !regular(new_name, new_st))
        return Sameness::unknown;
    if (old_st.st_size != new_st.st_size)
        return Sameness::different;
    const Fd old_fd(open_regular(old_name, old_st));
    const Fd new_fd(open_regular(new_name, new_st));
    if (old_fd.get() < 0 || new_fd.get() < 0)
        return Sameness::unknown;
    // One file under two names.
    if (old_st.st_dev == new_st.st_dev && old_st.st_ino == new_st.st_ino)
        return Sameness::same;
    const auto length = static_cast<std::uint64_t>(old_st.st_size);
    // Never 0, as regular() refuses empty files; a 100-byte file gets 100-byte buffers.
    const std::size_t room = length < block_size ? static_cast<std::size_t>(length) : block_size;
    const std::unique_ptr<unsigned char[]> old_block(new (std::nothrow) unsigned char[room]);
    const std::unique_ptr<unsigned char[]> new_block(new (std::nothrow) unsigned char[room]);
    if (!old_block || !new_block)
        return Sameness::unknown;
    ::posix_fadvise(old_fd.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    ::posix_fadvise(new_fd.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    for (std::uint64_t at = 0; at < length;) {
        if (stop != nullptr && stop->load(std::memory_order_relaxed))
            return Sameness::unknown;
        // With 600000 bytes the blocks are 262144, 262144 and 75712.
        const auto n = static_cast<std::size_t>(length - at < room ? length - at : room);
        if (!read_fully(old_fd.get(), old_block.get(), n, at) || !read_fully(new_fd.get(), new_block.get(), n, at))
            return Sameness::unknown;
        if (std::memcmp(old_block.get(), new_block.get(), n) != 0)
            return Sameness::different;
        at += n;
    }
    return Sameness::same;
}

bool same_bytes(const unsigned char* old_bytes, std::uint64_t old_length, const unsigned char* new_bytes,
                std::uint64_t new_length) noexcept
{
    if (old_length != new_length)
        return false;
    // The length is tested first because memcmp may not be given null pointers, even for 0 bytes.
    return old_length == 0 || std::memcmp(old_bytes, new_bytes, static_cast<std::size_t>(old_length)) == 0;
}

} // namespace verodyne::engine
