// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/file_window.hpp"

#include "engine/reader.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <sys/sysmacros.h>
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

StreamedPair read_as_streams(const char* old_name, const char* new_name) noexcept
{
    struct stat o {};
    struct stat n {};
    const bool old_known = ::stat(old_name, &o) == 0;
    const bool new_known = ::stat(new_name, &n) == 0;
    const auto stream = [](bool known, const struct stat& st) {
        return known && (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode));
    };
    const bool old_stream = stream(old_known, o);
    const bool new_stream = stream(new_known, n);
    if (!old_stream && !new_stream)
        return StreamedPair::no;
    if (old_known && new_known && o.st_dev == n.st_dev && o.st_ino == n.st_ino)
        return StreamedPair::no;
    const bool device = (old_stream && !S_ISFIFO(o.st_mode)) || (new_stream && !S_ISFIFO(n.st_mode));
    return device ? StreamedPair::devices : StreamedPair::pipes;
}

bool same_device_twice(const char* old_name, const char* new_name) noexcept
{
    constexpr unsigned memory_driver = 1; // the major number of /dev/null, /dev/zero, /dev/urandom
    struct stat o {};
    struct stat n {};
    if (::stat(old_name, &o) != 0 || ::stat(new_name, &n) != 0 || o.st_dev != n.st_dev || o.st_ino != n.st_ino)
        return false;
    return S_ISBLK(o.st_mode) || (S_ISCHR(o.st_mode) && major(o.st_rdev) == memory_driver);
}

FileWindow::~FileWindow()
{
    close();
}

void FileWindow::close() noexcept
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    dev_ = 0;
    ino_ = 0;
    length_ = 0;
    start_ = 0;
    held_ = 0;
    data_until_ = 0;
    streamed_ = false;
    ended_ = false;
    lead_ = 0;
    stop_ = nullptr;
    shrank_ = false;
    read_error_ = 0;
    readable_end_ = ~std::uint64_t{0};
}

bool FileWindow::open(const char* name, int& error) noexcept
{
    return open_at(AT_FDCWD, name, true, error);
}

bool FileWindow::open_at(int dir, const char* name, bool follow, int& error, struct stat* status) noexcept
{
    close();
    struct stat own {};
    struct stat& st = status != nullptr ? *status : own;
    const int fd = open_regular(dir, name, follow, error, &st);
    if (fd < 0)
        return false;
    return adopt_regular(fd, st, error);
}

bool FileWindow::open_stream(const char* name, int& error, const std::atomic<bool>* stop) noexcept
{
    close();
    const int fd = open_for_reading(name, error, stop);
    if (fd < 0)
        return false;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
        return adopt_regular(fd, st, error);
    // A page more than the window: the bytes kept when it slides on end at a page
    // boundary, and the read behind them fills whole pages.
    streamed_ = true;
    stop_ = stop;
    // A pipe's buffer as large as the window, where the system allows it: each read then
    // takes what the writer has made meanwhile, not 64 KiB at a time.
    if (S_ISFIFO(st.st_mode))
        (void)::fcntl(fd, F_SETPIPE_SZ, static_cast<int>(std::min<std::uint64_t>(size_, std::uint64_t{1} << 20)));
    if (!adopt(fd, size_ + page_size, error))
        return false;
    ::posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
    return true;
}

bool FileWindow::adopt_regular(int fd, const struct stat& st, int& error) noexcept
{
    // A window no larger than the file (in whole pages): a small file costs little room,
    // and one that fits in it is read in one go, with no word to the read-ahead.
    const auto length = static_cast<std::uint64_t>(st.st_size);
    const std::uint64_t pages = (length + page_size - 1) & ~std::uint64_t{page_size - 1};
    if (!adopt(fd, std::min(size_, std::max<std::uint64_t>(pages, page_size)), error))
        return false;
    if (length > size_)
        ::posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
    length_ = length;
    dev_ = st.st_dev;
    ino_ = st.st_ino;
    return true;
}

bool FileWindow::adopt(int fd, std::uint64_t room, int& error) noexcept
{
    // A page-aligned window: the system copies from the page cache into an aligned buffer
    // several times faster than into one that is not.
    if (room_ < room) {
        bytes_.reset();
        bytes_.reset(static_cast<unsigned char*>(
            ::operator new[](static_cast<std::size_t>(room), std::align_val_t{page_size}, std::nothrow)));
        room_ = bytes_ ? room : 0;
    }
    if (!bytes_) {
        ::close(fd);
        error = ENOMEM;
        return false;
    }
    fd_ = fd;
    return true;
}

const unsigned char* FileWindow::bytes_at(std::uint64_t offset, std::uint64_t n, std::uint64_t& got) noexcept
{
    n = std::min(n, size_);
    if (!streamed_) {
        got = offset < length_ ? std::min(n, length_ - offset) : 0;
        return got > 0 ? span(offset, got) : bytes_.get();
    }
    // Bytes before `offset` that were never asked for are read and let go.
    while (offset > start_ + held_ && !ended_) {
        start_ += held_;
        held_ = 0;
        lead_ = 0;
        read_on();
    }
    if (offset + n > start_ + held_ && !ended_ && offset >= start_) {
        // Slide on to `offset`, keeping the bytes held from there on.
        const std::uint64_t keep = start_ + held_ - offset;
        const std::uint64_t lead = (keep + page_size - 1) & ~std::uint64_t{page_size - 1};
        if (keep > 0)
            std::memmove(bytes_.get() + lead - keep, bytes_.get() + lead_ + (offset - start_),
                         static_cast<std::size_t>(keep));
        lead_ = lead - keep;
        start_ = offset;
        held_ = keep;
        read_on();
    }
    const std::uint64_t end = start_ + held_;
    got = offset >= start_ && offset < end ? std::min(n, end - offset) : 0;
    return got > 0 ? bytes_.get() + lead_ + (offset - start_) : bytes_.get();
}

// Fills the rest of a stream's window, or as much of it as the stream still has.
void FileWindow::read_on() noexcept
{
    const std::uint64_t room = size_ + page_size - lead_ - held_;
    int error = 0;
    const std::int64_t r = read_fully(fd_, bytes_.get() + lead_ + held_, room, error, stop_);
    if (r < 0) {
        ended_ = true;
        if (r == read_failed) {
            read_error_ = error;
            unreadable_from(start_ + held_);
        }
        return;
    }
    held_ += static_cast<std::uint64_t>(r);
    ended_ = static_cast<std::uint64_t>(r) < room;
    length_ = start_ + held_;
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
    int error = 0;
    const std::int64_t r = read_fully_at(fd_, bytes_.get(), held_, start_, error);
    const std::uint64_t got = r < 0 ? 0 : static_cast<std::uint64_t>(r);
    if (r < 0)
        read_error_ = error;
    else if (got < held_)
        shrank_ = true;
    if (got < held_) {
        unreadable_from(start_ + got);
        std::memset(bytes_.get() + got, 0, static_cast<std::size_t>(held_ - got));
    }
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
    if (::fstat(fd_, &st) != 0) {
        shrank_ = true;
        unreadable_from(offset);
    } else if (static_cast<std::uint64_t>(st.st_size) < length_) {
        shrank_ = true;
        unreadable_from(static_cast<std::uint64_t>(st.st_size));
    }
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
