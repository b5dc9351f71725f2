// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Whether two files hold the same bytes: the program's one byte-for-byte comparison of
// files, read a window at a time up to their first difference (compare_bytes). Text mode
// asks it of the Old File and the New File before they are compared (same_files): byte-
// identical files have no text result line without Show all data, so they are answered
// at once; and only they are "identical" (text mode passes over blank lines and, with its
// options, spaces and line ends, so finding no differing line does not make files
// identical). The folder walk asks it of every pair of files of one size, and the command
// line's brief hex mode of the files named.

#include <atomic>
#include <cstdint>

namespace verodyne::engine {

class FileWindow;

enum class BytesEnd {
    same,       // byte for byte the same
    differ,     // their lengths or bytes differ
    old_failed, // the Old File could not be opened or read (error)
    new_failed, // the New File
    changed,    // a regular file became shorter than it was when opened
    stopped,    // the stop request ended the comparison
};

struct BytesResult {
    BytesEnd end = BytesEnd::same;
    int error = 0; // old_failed, new_failed: the system's reason (errno, or error_is_socket)
};

// Two open files, each read from its start a window at a time (window_size(): regular
// files from their pages, streams as they come) until a byte differs or both end. Regular
// files of other lengths differ without a read, and one file opened twice is the same.
// `stop` is looked at between windows; `bytes_read`, when given, grows by the bytes of
// both as they are read.
[[nodiscard]] BytesResult compare_bytes(FileWindow& old_file, FileWindow& new_file, const std::atomic<bool>* stop,
                                        std::atomic<std::uint64_t>* bytes_read = nullptr) noexcept;

// Two named files of any kind opened as FileWindow::open_stream opens them (pipes, FIFOs
// and devices streamed on to their end) and compared by compare_bytes.
[[nodiscard]] BytesResult compare_named(const char* old_name, const char* new_name,
                                        const std::atomic<bool>* stop = nullptr) noexcept;

enum class Sameness {
    same,      // byte for byte the same
    different, // their sizes or bytes differ
    unknown,   // not both regular files of a known size, not readable, or stopped
};

// For two regular files only: anything else (a FIFO, a pipe, a device, a file that
// reports no size) is not even opened and gives unknown, as does a file that cannot be
// opened or read in full, or a raised stop (looked at between blocks).
[[nodiscard]] Sameness same_files(const char* old_name, const char* new_name,
                                  const std::atomic<bool>* stop = nullptr) noexcept;

// The same for bytes in memory.
[[nodiscard]] bool same_bytes(const unsigned char* old_bytes, std::uint64_t old_length, const unsigned char* new_bytes,
                              std::uint64_t new_length) noexcept;

} // namespace verodyne::engine
