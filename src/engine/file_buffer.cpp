// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/file_buffer.hpp"

#include <cstring>

#include <cstdlib>
#include <limits>
#include <sys/mman.h>
#include <unistd.h>

namespace verodyne::engine {

namespace {
bool fits_size_t(std::uint64_t length) noexcept
{
    return length < std::numeric_limits<std::size_t>::max() / 2;
}
} // namespace

void FileBuffer::take(FileBuffer& other) noexcept
{
    bytes_ = other.bytes_;
    length_ = other.length_;
    capacity_ = other.capacity_;
    mapped_size_ = other.mapped_size_;
    guard_ = other.guard_;
    other.guard_ = 0;
    other.bytes_ = nullptr;
    other.length_ = 0;
    other.capacity_ = 0;
    other.mapped_size_ = 0;
}

bool FileBuffer::allot(std::uint64_t length) noexcept
{
    release();
    if (!fits_size_t(length))
        return false;
    bytes_ = static_cast<unsigned char*>(std::malloc(static_cast<std::size_t>(length) + 1));
    if (bytes_ == nullptr)
        return false;
    capacity_ = length;
    set_length(0);
    return true;
}

bool FileBuffer::reserve(std::uint64_t length) noexcept
{
    if (bytes_ != nullptr && length <= capacity_)
        return true;
    if (!fits_size_t(length) || mapped())
        return false;
    void* p = std::realloc(bytes_, static_cast<std::size_t>(length) + 1);
    if (p == nullptr)
        return false;
    bytes_ = static_cast<unsigned char*>(p);
    capacity_ = length;
    return true;
}

void FileBuffer::set_length(std::uint64_t length) noexcept
{
    length_ = length;
    bytes_[length] = 0x0A;
}

bool FileBuffer::map(int fd, std::uint64_t length) noexcept
{
    release();
    if (length == 0 || !fits_size_t(length))
        return false;
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    const std::size_t file_bytes = static_cast<std::size_t>(length);
    // Room for the file and one page more: the closing line feed always lands on a page
    // of our own (or on the zero-filled tail of the file's last page).
    const std::size_t size = (file_bytes / page + 1) * page;
    void* room = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (room == MAP_FAILED)
        return false;
    // Read-only, so that the pages are the page cache's own and not private copies.
    void* file = ::mmap(room, file_bytes, PROT_READ, MAP_PRIVATE | MAP_FIXED | MAP_POPULATE, fd, 0);
    if (file == MAP_FAILED) {
        ::munmap(room, size);
        return false;
    }
    // The page that takes the line feed becomes a private copy: only that one.
    if (file_bytes % page != 0 &&
        ::mprotect(static_cast<unsigned char*>(room) + file_bytes / page * page, page, PROT_READ | PROT_WRITE) != 0) {
        ::munmap(room, size);
        return false;
    }
    // A mapping that could not be watched would end the program if the file shrank: the
    // file is read instead.
    const map_guard::Watch guard = map_guard::watch(room, file_bytes);
    if (guard == 0) {
        ::munmap(room, size);
        return false;
    }
    bytes_ = static_cast<unsigned char*>(room);
    mapped_size_ = size;
    guard_ = guard;
    capacity_ = length;
    set_length(length);
    return true;
}

void FileBuffer::release() noexcept
{
    if (mapped_size_ != 0) {
        map_guard::forget(guard_);
        ::munmap(bytes_, mapped_size_);
    } else {
        std::free(bytes_);
    }
    guard_ = 0;
    bytes_ = nullptr;
    length_ = 0;
    capacity_ = 0;
    mapped_size_ = 0;
}

bool FileBuffer::holds_zero_byte() const noexcept
{
    return length_ > 0 && std::memchr(bytes_, 0, static_cast<std::size_t>(length_)) != nullptr;
}

} // namespace verodyne::engine
