// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How far a running comparison has got, for a reader on another thread (a progress bar).
// The comparison sets `total` once at its start and moves `done` towards it with relaxed
// stores as it goes; a reader may look at any time and sees a position at most a step
// old. Nothing waits on it.

#include <atomic>
#include <cstdint>

namespace verodyne::engine {

struct Progress {
    std::atomic<std::uint64_t> done{0};
    std::atomic<std::uint64_t> total{0};

    void start(std::uint64_t whole) noexcept
    {
        done.store(0, std::memory_order_relaxed);
        total.store(whole, std::memory_order_relaxed);
    }
    void at(std::uint64_t position) noexcept { done.store(position, std::memory_order_relaxed); }
    // For work shared by several threads: each adds what it has done.
    void add(std::uint64_t n) noexcept { done.fetch_add(n, std::memory_order_relaxed); }
};

} // namespace verodyne::engine
