// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How much memory the program can still be given, asked before building anything whose
// size grows with the input: a structure that cannot fit is refused with a message
// instead of being left to the system's out-of-memory killer.

#include <cstdint>

namespace verodyne::engine {

// The least of three bounds, in bytes; the largest value when none can be read:
// - the memory the system reports as available without swapping (MemAvailable);
// - for the program's control group and each group above it, its limit less what it
//   uses, file pages that can be given back not counted (cgroup v2 memory.max and
//   memory.current, v1 memory.limit_in_bytes and memory.usage_in_bytes);
// - the limit on the program's address space (RLIMIT_AS) less what it has mapped.
[[nodiscard]] std::uint64_t available_memory() noexcept;

// Whether `bytes` more can be allotted with room to spare for everything else.
[[nodiscard]] bool fits_in_memory(std::uint64_t bytes) noexcept;

// Tests: pretend that the system has this many bytes available (0 asks the system again).
void set_available_memory_for_testing(std::uint64_t bytes) noexcept;

// Tests: read /proc and the control group file systems under this directory, as if it
// were the root (nullptr or "" goes back to the real one). Not thread-safe: set it while
// nothing else asks.
void set_memory_root_for_testing(const char* root) noexcept;

} // namespace verodyne::engine
