// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Whether the Old File and the New File hold the same bytes, told before they are
// compared: the sizes first, then the bytes a block at a time. Byte-identical files have
// no text result line without Show all data, so they are answered at once; and only they
// are "identical" (text mode passes over blank lines and, with its options, spaces and
// line ends, so finding no differing line does not make files identical).

#include <atomic>
#include <cstdint>

namespace verodyne::engine {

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
