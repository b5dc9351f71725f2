// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a test can watch of the engine's work and change in how the engine sees the
// system, handed in with a call: in TextOptions::probe for the text comparison (its line
// tables, line index and Best Match), or as an argument of the load, the memory query and
// the sums made in pieces. The programs hand in none: each use is one test of a null
// pointer, made where the work looks at its stop request or asks for memory.

#include <atomic>
#include <cstdint>

namespace verodyne::engine {

struct Probe {
    // Work done by the text comparison, counted where it looks at the stop request (so
    // the counts move in steps of a few thousand lines).
    std::atomic<std::uint64_t> lines_tabled{0}; // lines put into line tables
    std::atomic<std::uint64_t> lines_keyed{0};  // lines given their group while the index is built
    std::atomic<std::uint64_t> lines_walked{0}; // lines passed by look-ahead walks
    std::atomic<std::uint64_t> index_builds{0}; // line indexes built
    std::atomic<std::uint64_t> tables_apart{0}; // pairs of line tables made side by side, on two threads
    // Bytes that the sums made in pieces (checksum() with a stop) have taken in.
    std::atomic<std::uint64_t> checksum_bytes{0};
    // The bytes of the last memory plan reserved under this probe, the most drawn from it
    // at once, and the largest one request drawn from it.
    std::atomic<std::uint64_t> memory_planned{0};
    std::atomic<std::uint64_t> memory_drawn_most{0};
    std::atomic<std::uint64_t> memory_asked_most{0};

    // Only these bits of every line key are kept, so that lines that differ share keys.
    std::uint64_t key_mask = ~std::uint64_t{0};
    // The look-ahead walks take every line one by one, with no search of their bytes.
    bool walk_every_line = false;
    // The memory the system is taken to have available, in bytes (0: ask the system).
    std::uint64_t available_memory = 0;
    // The directory under which /proc and the control group file systems are read when
    // the system is asked, as if it were the root (null: the real one).
    const char* memory_root = nullptr;
};

// Adds `n` to a probe's counter; nothing without a probe.
inline void count_work(Probe* probe, std::atomic<std::uint64_t> Probe::*counter, std::uint64_t n) noexcept
{
    if (probe != nullptr)
        (probe->*counter).fetch_add(n, std::memory_order_relaxed);
}

// The key as a probe leaves it.
[[nodiscard]] inline std::uint64_t probed_key(const Probe* probe, std::uint64_t key) noexcept
{
    return probe == nullptr ? key : key & probe->key_mask;
}

} // namespace verodyne::engine
