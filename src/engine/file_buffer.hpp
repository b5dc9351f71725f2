// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One file's bytes in memory, followed by one line feed that is not part of the file.

#include "engine/map_guard.hpp"

#include <cstddef>
#include <cstdint>

namespace verodyne::engine {

class FileBuffer {
public:
    FileBuffer() = default;
    FileBuffer(FileBuffer&& other) noexcept { take(other); }
    FileBuffer& operator=(FileBuffer&& other) noexcept
    {
        if (this != &other) {
            release();
            take(other);
        }
        return *this;
    }
    FileBuffer(const FileBuffer&) = delete;
    FileBuffer& operator=(const FileBuffer&) = delete;
    ~FileBuffer() { release(); }

    // Makes room for `length` bytes plus the closing line feed. False when the memory
    // cannot be had; the buffer is then left empty.
    bool allot(std::uint64_t length) noexcept;
    // Grows the room (keeping the bytes) so that `length` bytes and the line feed fit.
    // False when the memory cannot be had; the buffer then stays as it was.
    bool reserve(std::uint64_t length) noexcept;
    // Sets the file's length (within the room) and writes the closing line feed behind it.
    void set_length(std::uint64_t length) noexcept;
    // Maps `length` bytes of the open file `fd` instead of reading them, with the closing
    // line feed behind them. The bytes stay the file's own pages, read-only but for the
    // last one: nothing may write them. Should the file shrink
    // while it is mapped, touching the lost part raises SIGBUS. False when it cannot be
    // mapped.
    bool map(int fd, std::uint64_t length) noexcept;
    void release() noexcept;

    [[nodiscard]] unsigned char* data() noexcept { return bytes_; }
    [[nodiscard]] const unsigned char* data() const noexcept { return bytes_; }
    // The file's size in bytes; the buffer holds one byte more.
    [[nodiscard]] std::uint64_t length() const noexcept { return length_; }
    // Whether a zero byte is among the bytes: such a file is binary to a text comparison.
    [[nodiscard]] bool holds_zero_byte() const noexcept;
    [[nodiscard]] std::uint64_t capacity() const noexcept { return capacity_; }
    [[nodiscard]] bool allotted() const noexcept { return bytes_ != nullptr; }
    [[nodiscard]] bool mapped() const noexcept { return mapped_size_ != 0; }
    // The guard of a mapped file (0 for a buffer that was read): map_guard::damaged
    // tells, also after the buffer is released, whether the file shrank meanwhile.
    [[nodiscard]] map_guard::Watch guard() const noexcept { return guard_; }

private:
    void take(FileBuffer& other) noexcept;

    unsigned char* bytes_ = nullptr;
    std::uint64_t length_ = 0;
    std::uint64_t capacity_ = 0;  // bytes of the file that fit, not counting the line feed
    std::size_t mapped_size_ = 0; // non-zero for a mapped file
    map_guard::Watch guard_ = 0;
};

} // namespace verodyne::engine
