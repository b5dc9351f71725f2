#pragma once
// How much memory the system can still give, asked before building anything whose size
// grows with the input: a structure that cannot fit is refused with a message instead of
// being left to the system's out-of-memory killer.

#include <cstdint>

namespace verodyne::engine {

// The memory the system reports as available for new allocations without swapping
// (MemAvailable), in bytes; the largest value when it cannot be read.
[[nodiscard]] std::uint64_t available_memory() noexcept;

// Whether `bytes` more can be allotted with room to spare for everything else.
[[nodiscard]] bool fits_in_memory(std::uint64_t bytes) noexcept;

// Tests: pretend that the system has this many bytes available (0 asks the system again).
void set_available_memory_for_testing(std::uint64_t bytes) noexcept;

} // namespace verodyne::engine
