// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/file_window.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace verodyne::engine {

std::uint64_t regular_file_size(const char* name) noexcept
{
    struct stat st {};
    return ::stat(name, &st) == 0 && S_ISREG(st.st_mode) ? static_cast<std::uint64_t>(st.st_size) : 0;
}

bool read_in_windows(const char* old_name, const char* new_name) noexcept
{
    const std::uint64_t old_size = regular_file_size(old_name);
    const std::uint64_t new_size = regular_file_size(new_name);
    return old_size > 0 && new_size > 0 && old_size + new_size >= FileWindow::default_size;
}

FileWindow::~FileWindow()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool FileWindow::open(const char* name, int& error) noexcept
{
    const int fd = ::open(name, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        ::close(fd);
        return false;
    }
    // A page-aligned window: the system copies from the page cache into an aligned buffer
    // several times faster than into one that is not.
    bytes_.reset(static_cast<unsigned char*>(
        ::operator new[](static_cast<std::size_t>(size_), std::align_val_t{page_size}, std::nothrow)));
    if (!bytes_) {
        ::close(fd);
        error = ENOMEM;
        return false;
    }
    fd_ = fd;
    length_ = static_cast<std::uint64_t>(st.st_size);
    ::posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
    return true;
}

const unsigned char* FileWindow::span(std::uint64_t offset, std::uint64_t n) noexcept
{
    if (offset >= start_ && offset + n <= start_ + held_)
        return bytes_.get() + (offset - start_);
    // Slide the window on to `offset` and fill it as far as the file goes. The window
    // starts at a page boundary of the file where the span still fits, so that each read
    // copies whole pages to whole pages.
    start_ = offset;
    if (size_ >= 2 * page_size) {
        const std::uint64_t aligned = offset & ~std::uint64_t{page_size - 1};
        if (offset + n <= aligned + size_)
            start_ = aligned;
    }
    held_ = std::min(size_, length_ - start_);
    std::uint64_t got = 0;
    while (got < held_) {
        const ssize_t r =
            ::pread(fd_, bytes_.get() + got, static_cast<std::size_t>(held_ - got), static_cast<off_t>(start_ + got));
        if (r > 0) {
            got += static_cast<std::uint64_t>(r);
        } else if (r == 0) {
            shrank_ = true;
            break;
        } else if (errno != EINTR) {
            read_error_ = errno;
            break;
        }
    }
    if (got < held_)
        std::memset(bytes_.get() + got, 0, static_cast<std::size_t>(held_ - got));
    return bytes_.get() + (offset - start_);
}

std::uint64_t FileWindow::next_data(std::uint64_t offset) noexcept
{
    if (offset >= length_)
        return offset;
    const off_t at = ::lseek(fd_, static_cast<off_t>(offset), SEEK_DATA);
    if (at >= 0)
        return std::min(length_, static_cast<std::uint64_t>(at));
    if (errno != ENXIO) // the system cannot tell
        return offset;
    // No data from `offset` to the end of the file: a hole, or the file is shorter now.
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || static_cast<std::uint64_t>(st.st_size) < length_)
        shrank_ = true;
    return length_;
}

std::uint64_t FileWindow::hole_end(std::uint64_t offset) noexcept
{
    if (offset < data_until_ || offset >= length_)
        return offset;
    const std::uint64_t data = next_data(offset);
    if (data > offset)
        return data;
    // Data from `offset` on: up to the next hole, which needs no asking until then.
    const off_t hole = ::lseek(fd_, static_cast<off_t>(offset), SEEK_HOLE);
    data_until_ = hole > static_cast<off_t>(offset) ? std::min(length_, static_cast<std::uint64_t>(hole)) : length_;
    return offset;
}

} // namespace verodyne::engine
