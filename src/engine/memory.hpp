// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How much memory the program can still be given, asked before building anything whose
// size grows with the input: a structure that cannot fit is refused with a message
// instead of being left to the system's out-of-memory killer.

#include "engine/probe.hpp"

#include <cstdint>

namespace verodyne::engine {

// The least of three bounds, in bytes; the largest value when none can be read:
// - the memory the system reports as available without swapping (MemAvailable);
// - for the program's control group and each group above it, its limit less what it
//   uses, file pages that can be given back not counted (cgroup v2 memory.max and
//   memory.current, v1 memory.limit_in_bytes and memory.usage_in_bytes);
// - the limit on the program's address space (RLIMIT_AS) less what it has mapped.
// A probe may set the answer, or the directory the files are read under.
[[nodiscard]] std::uint64_t available_memory(const Probe* probe = nullptr) noexcept;

// Whether `bytes` more can be allotted with room to spare for everything else. Without a
// probe, a request of at most 1 MiB is granted, and a small request soon after the
// system's figures were read is answered from that reading.
[[nodiscard]] bool fits_in_memory(std::uint64_t bytes, const Probe* probe = nullptr) noexcept;

} // namespace verodyne::engine
