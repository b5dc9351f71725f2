// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's own position-weighted 32-bit checksum.

#include "engine/file_window.hpp"
#include "engine/probe.hpp"
#include "engine/progress.hpp"

#include <atomic>
#include <cstdint>
#include <string>

namespace verodyne::engine {

// S = 0; for each byte at 1-based position c, with d its value (a zero byte counts as 1):
// S = S + d * (c + 13) + (S mod d), all unsigned 32-bit and wrapping.
[[nodiscard]] std::uint32_t checksum(const unsigned char* bytes, std::uint64_t length) noexcept;

// The sum `sum` of a file's first `offset` bytes carried on over the `length` bytes that
// follow them, so that a file can be summed piece by piece:
// checksum_continue(checksum(b, n), n, b + n, m) == checksum(b, n + m).
[[nodiscard]] std::uint32_t checksum_continue(std::uint32_t sum, std::uint64_t offset, const unsigned char* bytes,
                                              std::uint64_t length) noexcept;

// The sum of an open file read a window at a time; holes of a sparse file are summed
// without reading them, a stream is read on to its end. `stop` is looked at between windows (the sum is then partial).
// `progress`, when given, has the bytes summed added to it (several sums may share it).
[[nodiscard]] std::uint32_t checksum(FileWindow& file, const std::atomic<bool>& stop,
                                     Progress* progress = nullptr) noexcept;

// Both files' sums; they are independent, so the Old File's is made on a thread of its
// own beside the caller's (both on the caller's thread when no thread can be had).
struct Sums {
    std::uint32_t old_sum = 0;
    std::uint32_t new_sum = 0;
};
[[nodiscard]] Sums checksums(FileWindow& old_file, FileWindow& new_file, const std::atomic<bool>& stop,
                             Progress* progress = nullptr);

// The same sum, made in pieces of a megabyte with a look at `stop` before each: false
// (and `sum` untouched) when the stop ended it. A probe counts the bytes taken in.
[[nodiscard]] bool checksum(const unsigned char* bytes, std::uint64_t length, const std::atomic<bool>& stop,
                            std::uint32_t& sum, Probe* probe = nullptr) noexcept;

// The same sum by the plain loop with a division per byte; the reference the fast one is
// held against.
[[nodiscard]] std::uint32_t checksum_reference(const unsigned char* bytes, std::uint64_t length) noexcept;

// The sum as the checksum dialog shows it: "%d" of the sum read as a signed number.
[[nodiscard]] std::string checksum_text(std::uint32_t sum);

} // namespace verodyne::engine
