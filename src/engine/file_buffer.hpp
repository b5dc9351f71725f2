#pragma once
// One file's bytes in memory, followed by one line feed that is not part of the file.

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace verodyne::engine {

class FileBuffer {
public:
    FileBuffer() = default;

    // Makes room for `length` bytes plus the closing line feed. False when the memory
    // cannot be had; the buffer is then left empty.
    bool allot(std::uint64_t length) noexcept;
    // Grows the room (keeping the bytes) so that `length` bytes and the line feed fit.
    bool reserve(std::uint64_t length) noexcept;
    // Sets the file's length (within the room) and writes the closing line feed behind it.
    void set_length(std::uint64_t length) noexcept;
    void release() noexcept;

    [[nodiscard]] unsigned char* data() noexcept { return bytes_.get(); }
    [[nodiscard]] const unsigned char* data() const noexcept { return bytes_.get(); }
    // The file's size in bytes; the buffer holds one byte more.
    [[nodiscard]] std::uint64_t length() const noexcept { return length_; }
    [[nodiscard]] std::uint64_t capacity() const noexcept { return capacity_; }
    [[nodiscard]] bool allotted() const noexcept { return bytes_ != nullptr; }

private:
    struct Free {
        void operator()(unsigned char* p) const noexcept { std::free(p); }
    };
    std::unique_ptr<unsigned char, Free> bytes_;
    std::uint64_t length_ = 0;
    std::uint64_t capacity_ = 0; // bytes of the file that fit, not counting the line feed
};

} // namespace verodyne::engine
