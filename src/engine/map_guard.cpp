// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/map_guard.hpp"

#include <atomic>
#include <csignal>
#include <cstring>
#include <mutex>
#include <new>
#include <sys/mman.h>
#include <unistd.h>

namespace verodyne::engine::map_guard {

namespace {

// The table that the signal handler reads without locks: blocks of slots, made as the
// watches need them and kept for the life of the process (a block, once published, never
// moves or goes, so the handler may walk it at any time). A slot is in use while its
// generation is odd.
struct Slot {
    std::atomic<std::uint64_t> generation{0};
    std::atomic<std::uintptr_t> begin{0};
    std::atomic<std::uintptr_t> end{0};
    std::atomic<bool> damaged{false};
    std::atomic<std::atomic<bool>*> alarm{nullptr}; // raised along with `damaged`
};
constexpr std::size_t block_size = 256;
struct Block {
    Slot slots[block_size];
};
// A watch names its slot in its low bits (the slot + 1) and the slot's generation above
// them. The blocks that can be named hold a million slots, far more mappings than the
// kernel lets one process have (vm.max_map_count; every watched mapping takes at least
// one); should they all be in use, watch() refuses and the file is read instead.
constexpr unsigned slot_bits = 24;
constexpr std::size_t block_limit = 4096;
constexpr std::size_t slot_limit = block_size * block_limit;
static_assert(slot_limit < (std::size_t{1} << slot_bits));

std::atomic<Block*> blocks[block_limit];
std::atomic<std::size_t> block_total{0}; // blocks published, in order
std::mutex table_mutex;                  // taken by watch and forget, never by the handler
std::once_flag installed;
struct sigaction previous {};

Watch make_watch(std::size_t slot, std::uint64_t generation) noexcept
{
    return (generation << slot_bits) | (slot + 1);
}

Slot& slot_at(std::size_t index) noexcept
{
    return blocks[index / block_size].load(std::memory_order_acquire)->slots[index % block_size];
}

Slot* slot_of(Watch w, std::uint64_t& generation) noexcept
{
    const std::size_t slot = static_cast<std::size_t>(w & ((Watch{1} << slot_bits) - 1)) - 1;
    if (w == 0 || slot >= block_total.load(std::memory_order_acquire) * block_size)
        return nullptr;
    generation = w >> slot_bits;
    return &slot_at(slot);
}

void on_sigbus(int signal, siginfo_t* info, void* context)
{
    const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
    const std::size_t total = block_total.load(std::memory_order_acquire);
    for (std::size_t i = 0; i < total * block_size; ++i) {
        Slot& s = slot_at(i);
        if ((s.generation.load(std::memory_order_acquire) & 1) == 0)
            continue;
        if (address < s.begin.load(std::memory_order_relaxed) || address >= s.end.load(std::memory_order_relaxed))
            continue;
        const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
        void* at = reinterpret_cast<void*>(address & ~(page - 1));
        if (::mmap(at, page, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) != MAP_FAILED) {
            s.damaged.store(true, std::memory_order_relaxed);
            if (std::atomic<bool>* alarm = s.alarm.load(std::memory_order_acquire); alarm != nullptr)
                alarm->store(true, std::memory_order_release);
            return; // the read is tried again and finds zeros
        }
        break;
    }
    // Not ours: as without the handler.
    if ((previous.sa_flags & SA_SIGINFO) != 0 && previous.sa_sigaction != nullptr) {
        previous.sa_sigaction(signal, info, context);
        return;
    }
    if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN && previous.sa_handler != nullptr) {
        previous.sa_handler(signal);
        return;
    }
    ::signal(SIGBUS, SIG_DFL);
    ::raise(SIGBUS);
}

void install() noexcept
{
    struct sigaction action {};
    action.sa_sigaction = on_sigbus;
    action.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGBUS, &action, &previous);
}

} // namespace

Watch watch(const void* begin, std::size_t size) noexcept
{
    std::call_once(installed, install);
    std::lock_guard lk(table_mutex);
    const std::size_t total = block_total.load(std::memory_order_relaxed);
    std::size_t i = 0;
    while (i < total * block_size && (slot_at(i).generation.load(std::memory_order_relaxed) & 1) != 0)
        ++i;
    if (i == total * block_size) {
        if (total == block_limit)
            return 0;
        Block* block = new (std::nothrow) Block;
        if (block == nullptr)
            return 0;
        blocks[total].store(block, std::memory_order_release);
        block_total.store(total + 1, std::memory_order_release);
    }
    Slot& s = slot_at(i);
    const std::uint64_t g = s.generation.load(std::memory_order_relaxed);
    s.begin.store(reinterpret_cast<std::uintptr_t>(begin), std::memory_order_relaxed);
    s.end.store(reinterpret_cast<std::uintptr_t>(begin) + size, std::memory_order_relaxed);
    s.damaged.store(false, std::memory_order_relaxed);
    s.alarm.store(nullptr, std::memory_order_relaxed);
    s.generation.store(g + 1, std::memory_order_release);
    return make_watch(i, g + 1);
}

void forget(Watch w) noexcept
{
    std::uint64_t generation = 0;
    Slot* s = slot_of(w, generation);
    if (s == nullptr)
        return;
    std::lock_guard lk(table_mutex);
    if (s->generation.load(std::memory_order_relaxed) == generation) {
        s->alarm.store(nullptr, std::memory_order_release);
        s->generation.store(generation + 1, std::memory_order_release);
    }
}

void raise_on_damage(Watch w, std::atomic<bool>* alarm) noexcept
{
    std::uint64_t generation = 0;
    Slot* s = slot_of(w, generation);
    if (s == nullptr)
        return;
    std::lock_guard lk(table_mutex);
    if (s->generation.load(std::memory_order_relaxed) != generation)
        return;
    s->alarm.store(alarm, std::memory_order_release);
    // Damage found before the alarm was given counts as well.
    if (alarm != nullptr && s->damaged.load(std::memory_order_relaxed))
        alarm->store(true, std::memory_order_release);
}

bool damaged(Watch w) noexcept
{
    std::uint64_t generation = 0;
    Slot* s = slot_of(w, generation);
    if (s == nullptr)
        return false;
    std::lock_guard lk(table_mutex);
    const std::uint64_t now = s->generation.load(std::memory_order_relaxed);
    // Still this watch, or ended and not yet taken by another.
    return (now == generation || now == generation + 1) && s->damaged.load(std::memory_order_relaxed);
}

} // namespace verodyne::engine::map_guard
