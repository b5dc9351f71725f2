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
// While a MemoryPlan is in force on the calling thread, the request is drawn from the
// plan instead: granted while what the plan reserved holds it, whatever the system has.
[[nodiscard]] bool fits_in_memory(std::uint64_t bytes, const Probe* probe = nullptr) noexcept;

// Hands `bytes` granted by fits_in_memory() back to the plan in force on this thread, for
// memory that a step frees while the plan goes on (nothing without a plan).
void memory_given_back(std::uint64_t bytes) noexcept;

// For a step planned in phases, each reserved when what it needs is known: makes sure
// the plan in force on this thread holds `bytes` not yet drawn, raising it by what it
// lacks when the room has that (true without a plan).
[[nodiscard]] bool memory_plan_holds(std::uint64_t bytes) noexcept;

// The same, for `bytes` beside all that the plan holds undrawn for what is still to
// come: the plan is raised by all of them.
[[nodiscard]] bool memory_plan_raised(std::uint64_t bytes) noexcept;

// fits_in_memory() for a structure whose growth the plan could not foresee (a table that
// grows with what it finds): what the plan in force lacks for `bytes` is asked of the
// room first, then they are drawn.
[[nodiscard]] bool fits_in_memory_grown(std::uint64_t bytes) noexcept;

// The same for a request beside everything the plan holds for what is still to come:
// the plan is raised by all of `bytes`, which are then drawn.
[[nodiscard]] bool fits_in_memory_added(std::uint64_t bytes) noexcept;

// Lowers the plan in force on this thread to what has been drawn from it: the end of a
// phase, whose leftover reservation is not held for the next.
void memory_plan_trimmed() noexcept;

// What the whole of one step (an alignment, a merge) will need, reserved at its start in
// one check against the room, so that the step is refused before it begins rather than
// cut short by the system's out-of-memory killer after several allocations that each
// fitted. While the plan lives it is in force on the thread that made it: every request
// of fits_in_memory() there is drawn from it, and one past what was reserved is refused
// whatever the system has. A plan made while another is in force is drawn from that one.
class MemoryPlan {
public:
    // A probe may set the room, and is told the plan and the most drawn from it.
    MemoryPlan(std::uint64_t bytes, Probe* probe = nullptr) noexcept;
    ~MemoryPlan();
    MemoryPlan(const MemoryPlan&) = delete;
    MemoryPlan& operator=(const MemoryPlan&) = delete;

    // Whether the reservation was had (when not, the plan is not in force).
    [[nodiscard]] bool reserved() const noexcept { return reserved_; }
    [[nodiscard]] std::uint64_t bytes() const noexcept { return bytes_; }
    // What has been drawn and not handed back.
    [[nodiscard]] std::uint64_t drawn() const noexcept { return drawn_; }

    [[nodiscard]] bool draw(std::uint64_t bytes) noexcept;
    void give_back(std::uint64_t bytes) noexcept;
    // Raises the plan by `bytes` when they fit in the room as it is now beside what the
    // plan holds undrawn (against a probe's room, the whole plan: that room is the one
    // the plan started in); a plan inside another draws them from that one.
    [[nodiscard]] bool grow(std::uint64_t bytes) noexcept;
    // Lowers the plan to what has been drawn.
    void trim() noexcept;

private:
    std::uint64_t bytes_;
    std::uint64_t drawn_ = 0;
    bool reserved_ = false;
    MemoryPlan* outer_ = nullptr;
    Probe* probe_ = nullptr;
};

} // namespace verodyne::engine
