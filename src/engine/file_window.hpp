// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A regular file read a window at a time, for the comparisons that go through a file once
// from its start (hex rows, checksums): memory stays the same whatever the file's size.
// Pipes, FIFOs and devices are read the same way as streams, from their start to their
// end, however long they go on. Opened and read as reader.hpp says.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <new>
#include <sys/stat.h>

namespace verodyne::engine {

// The size of a regular file, else 0 (also for the files of /proc, which report no size
// and are read whole to their end).
[[nodiscard]] std::uint64_t regular_file_size(const char* name) noexcept;

// Two regular files that are best read a window at a time rather than loaded whole (for
// hex rows and checksums, which go through them once from the start).
[[nodiscard]] bool read_in_windows(const char* old_name, const char* new_name) noexcept;

// How two named files are read for hex rows and checksums when one of them is a pipe, a
// FIFO or a device (and they are not the same one, whose bytes only one of them would
// get, as when they are loaded).
enum class StreamedPair {
    no,      // neither is such a file: they are read as regular files are
    pipes,   // a pipe or a FIFO, whose waits look at the stop request
    devices, // a character or block device, whose reads may wait in the system
};
[[nodiscard]] StreamedPair read_as_streams(const char* old_name, const char* new_name) noexcept;

// One block device, or one device of the system's memory driver (/dev/zero, /dev/urandom),
// named for both files: each opening of it reads from its start by itself, so that both
// sides can be streamed (a FIFO or a terminal named twice would share one stream of bytes).
[[nodiscard]] bool same_device_twice(const char* old_name, const char* new_name) noexcept;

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
    // The same for `name` in the open folder `dir`, as open_regular (reader.hpp) opens it:
    // with `follow` false a symbolic link is refused. `st`, when given, gets the file's
    // status.
    bool open_at(int dir, const char* name, bool follow, int& error, struct stat* st = nullptr) noexcept;

    // Opens anything that can be read, with the refusals and reasons of a file loaded
    // whole (open_for_reading): a regular file that reports its size as open() does,
    // anything else (a pipe, a FIFO, a device, a /proc file) as a stream, read on from
    // its start, whose length is known once it has ended. With `stop`, a stream's reads
    // wait in poll() and end, as the end of the stream, once the stop is raised.
    bool open_stream(const char* name, int& error, const std::atomic<bool>* stop) noexcept;

    // Closes the file (also done by the next open); the window's room is kept for the
    // files opened after it.
    void close() noexcept;

    [[nodiscard]] bool streamed() const noexcept { return streamed_; }
    // Whether both are one regular file, opened under two names or twice.
    [[nodiscard]] bool same_file(const FileWindow& other) const noexcept
    {
        return !streamed_ && !other.streamed_ && fd_ >= 0 && other.fd_ >= 0 && dev_ == other.dev_ && ino_ == other.ino_;
    }

    // The file's length when it was opened; what the comparisons go by. A stream's is
    // the bytes read so far.
    [[nodiscard]] std::uint64_t length() const noexcept { return length_; }
    [[nodiscard]] std::uint64_t window_size() const noexcept { return size_; }

    // `n` bytes from `offset` on (offset + n within length(), n at most the window size),
    // valid until the next call. Bytes the file no longer has (it shrank, or a read
    // failed) read as zero, and shrank() or read_error() says so.
    const unsigned char* span(std::uint64_t offset, std::uint64_t n) noexcept;

    // Up to `n` bytes (at most the window size) from `offset` on, as many as the file
    // holds there: `got` says how many, fewer than `n` only where the file ends (for a
    // stream also where a read failed or the stop ended it). Valid until the next call.
    // For a stream, `offset` never goes back before the offset last asked for.
    const unsigned char* bytes_at(std::uint64_t offset, std::uint64_t n, std::uint64_t& got) noexcept;

    // The first offset from `offset` on that may hold data: holes of a sparse file before
    // it hold only zero bytes. `offset` itself when the system cannot tell. A file found
    // shorter than length() counts as shrunk, its missing bytes as zero.
    [[nodiscard]] std::uint64_t next_data(std::uint64_t offset) noexcept;

    // The end of the hole (bytes the file never stored, all zero) that `offset` lies in:
    // `offset` itself where the file holds data there or the system cannot tell.
    [[nodiscard]] std::uint64_t hole_end(std::uint64_t offset) noexcept;

    [[nodiscard]] bool shrank() const noexcept { return shrank_; }
    [[nodiscard]] int read_error() const noexcept { return read_error_; }
    // The first offset found unreadable so far (the file shrank there, or a read from
    // there failed): bytes from it on were read as zero and are not the file's. The
    // largest offset while every read got its bytes.
    [[nodiscard]] std::uint64_t readable_end() const noexcept { return readable_end_; }

private:
    bool adopt(int fd, std::uint64_t room, int& error) noexcept;
    bool adopt_regular(int fd, const struct stat& st, int& error) noexcept;
    void read_on() noexcept;

    int fd_ = -1;
    std::uint64_t dev_ = 0;
    std::uint64_t ino_ = 0;
    std::uint64_t size_;
    std::uint64_t length_ = 0;
    static constexpr std::size_t page_size = 4096;
    struct AlignedDelete {
        void operator()(unsigned char* p) const noexcept { ::operator delete[](p, std::align_val_t{page_size}); }
    };
    std::unique_ptr<unsigned char[], AlignedDelete> bytes_;
    std::uint64_t room_ = 0;  // the bytes allotted at bytes_
    std::uint64_t start_ = 0; // the file offset of bytes_[0]
    std::uint64_t held_ = 0;  // bytes held from start_ on
    std::uint64_t data_until_ = 0; // the file holds data from where it was last asked to here
    // A stream: its bytes from start_ on sit at bytes_[lead_], so that each read fills
    // whole pages of the window.
    bool streamed_ = false;
    bool ended_ = false; // the stream has ended (or failed, or the stop ended it)
    std::uint64_t lead_ = 0;
    const std::atomic<bool>* stop_ = nullptr;
    bool shrank_ = false;
    int read_error_ = 0;
    std::uint64_t readable_end_ = ~std::uint64_t{0};
    void unreadable_from(std::uint64_t offset) noexcept { readable_end_ = std::min(readable_end_, offset); }
};

} // namespace verodyne::engine
