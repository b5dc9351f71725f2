// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A regular file read a window at a time, for the comparisons that go through a file once
// from its start (hex rows, checksums): memory stays the same whatever the file's size.

#include <cstdint>
#include <memory>
#include <new>

namespace verodyne::engine {

// The size of a regular file, else 0 (also for the files of /proc, which report no size
// and are read whole to their end).
[[nodiscard]] std::uint64_t regular_file_size(const char* name) noexcept;

// Two regular files that are best read a window at a time rather than loaded whole (for
// hex rows and checksums, which go through them once from the start).
[[nodiscard]] bool read_in_windows(const char* old_name, const char* new_name) noexcept;

class FileWindow {
public:
    static constexpr std::uint64_t default_size = std::uint64_t{1} << 20;

    // Windows of `window_size` bytes (at least 64).
    explicit FileWindow(std::uint64_t window_size = default_size) noexcept : size_(window_size < 64 ? 64 : window_size)
    {
    }
    ~FileWindow();
    FileWindow(const FileWindow&) = delete;
    FileWindow& operator=(const FileWindow&) = delete;

    // Opens the file and takes its length. False with the reason (errno) in `error`; a
    // directory gives EISDIR, anything else that is not a regular file EINVAL.
    bool open(const char* name, int& error) noexcept;

    // The file's length when it was opened; what the comparisons go by.
    [[nodiscard]] std::uint64_t length() const noexcept { return length_; }
    [[nodiscard]] std::uint64_t window_size() const noexcept { return size_; }

    // `n` bytes from `offset` on (offset + n within length(), n at most the window size),
    // valid until the next call. Bytes the file no longer has (it shrank, or a read
    // failed) read as zero, and shrank() or read_error() says so.
    const unsigned char* span(std::uint64_t offset, std::uint64_t n) noexcept;

    // The first offset from `offset` on that may hold data: holes of a sparse file before
    // it hold only zero bytes. `offset` itself when the system cannot tell. A file found
    // shorter than length() counts as shrunk, its missing bytes as zero.
    [[nodiscard]] std::uint64_t next_data(std::uint64_t offset) noexcept;

    // The end of the hole (bytes the file never stored, all zero) that `offset` lies in:
    // `offset` itself where the file holds data there or the system cannot tell.
    [[nodiscard]] std::uint64_t hole_end(std::uint64_t offset) noexcept;

    [[nodiscard]] bool shrank() const noexcept { return shrank_; }
    [[nodiscard]] int read_error() const noexcept { return read_error_; }

private:
    int fd_ = -1;
    std::uint64_t size_;
    std::uint64_t length_ = 0;
    static constexpr std::size_t page_size = 4096;
    struct AlignedDelete {
        void operator()(unsigned char* p) const noexcept { ::operator delete[](p, std::align_val_t{page_size}); }
    };
    std::unique_ptr<unsigned char[], AlignedDelete> bytes_;
    std::uint64_t start_ = 0; // the file offset of bytes_[0]
    std::uint64_t held_ = 0;  // bytes held from start_ on
    std::uint64_t data_until_ = 0; // the file holds data from where it was last asked to here
    bool shrank_ = false;
    int read_error_ = 0;
};

} // namespace verodyne::engine
