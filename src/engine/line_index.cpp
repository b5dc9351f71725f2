// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/line_index.hpp"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <new>
#include <system_error>
#include <thread>

#include "engine/memory.hpp"

namespace verodyne::engine {

namespace {

constexpr std::uint64_t mul1 = 0x9E3779B97F4A7C15ull;
constexpr std::uint64_t mul2 = 0xC2B2AE3D27D4EB4Full;

// The 128-bit product of two words, its halves folded into one.
std::uint64_t fold(std::uint64_t a, std::uint64_t b) noexcept
{
    __extension__ typedef unsigned __int128 Wide;
    const Wide r = static_cast<Wide>(a) * b;
    return static_cast<std::uint64_t>(r) ^ static_cast<std::uint64_t>(r >> 64);
}

std::uint64_t load_word(const char* p) noexcept
{
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
}

// Sixteen bytes a step, each step one wide multiply: a line of a few dozen bytes takes
// three or four, where a word at a time took twice as many steps of a longer chain.
std::uint64_t hash_bytes(std::string_view s, std::uint64_t seed) noexcept
{
    const char* p = s.data();
    std::size_t n = s.size();
    std::uint64_t h = seed ^ (n * mul1);
    while (n > 16) {
        h = fold(load_word(p) ^ mul1, load_word(p + 8) ^ h);
        p += 16;
        n -= 16;
    }
    // The last 1 to 16 bytes (none for an empty line), as two words that may overlap.
    std::uint64_t a = 0;
    std::uint64_t b = 0;
    if (n >= 8) {
        a = load_word(p);
        b = load_word(p + n - 8);
    } else if (n > 0) {
        std::memcpy(&a, p, n);
    }
    return fold(mul2 ^ s.size(), fold(a ^ mul2, b ^ h));
}

// The table that gives each key its group while the index is built holds two words a
// slot: the low half of the key (the high half chose the slot) and the group's number
// plus one, so that a slot of zeros is free. Two keys that meet in a slot with the same
// low half share a group, which only adds candidates that the comparison then tells
// apart. It has two slots for every line, so that it is at most half full; its words
// then hold the columns of the groups (four words a group) once it is done with.
constexpr std::size_t slots_a_line = 2;

// Lines of each file from which the New File's keys are made on a thread of their own.
constexpr std::uint64_t keyed_apart_from = std::uint64_t{1} << 15;

// The slot that a key's search starts at, among `count`: the high half of a product.
std::size_t first_slot(std::uint64_t key, std::size_t count) noexcept
{
    __extension__ typedef unsigned __int128 Wide;
    return static_cast<std::size_t>((static_cast<Wide>(key * mul1) * count) >> 64);
}

} // namespace

std::uint64_t line_key(const text::LineFile& file, const text::Line& line, const TextOptions& options,
                       text::LineText& text, const Probe* probe)
{
    const std::uint64_t seed = !options.ignore_line_ends && file.has_cr(line) ? 0x5bd1e995u : 0x1b873593u;
    return probed_key(probe, hash_bytes(text.compared(file, line), seed));
}

bool LineIndex::build(const text::LineTable& old_lines, const text::LineTable& new_lines, const TextOptions& options,
                      const std::atomic<bool>* stop, Probe* probe)
{
    if (tried_)
        return built_;
    tried_ = true;

    if (old_lines.count() >= no_group || new_lines.count() >= no_group)
        return false;
    // What the build holds at its peak: the slots of the key table (which then hold the
    // groups' begins and cursors), and per line its group and its place in the order.
    const std::uint64_t lines = old_lines.count() + new_lines.count();
    const std::uint64_t need = (slots_a_line * lines + 1) * 8 + lines * 8;
    if (!fits_in_memory(need, probe))
        return false;
    try {
        built_ = build_files(old_lines, new_lines, options, stop, probe);
    } catch (const std::bad_alloc&) {
        built_ = false;
    }
    if (!built_) {
        for (File& f : files_)
            f = File{};
        line_columns_.release();
        group_columns_.release();
    }
    else
        count_work(probe, &Probe::index_builds, 1);
    return built_;
}

bool LineIndex::build_files(const text::LineTable& old_lines, const text::LineTable& new_lines,
                            const TextOptions& options, const std::atomic<bool>* stop, Probe* probe)
{
    const text::LineTable* tables[2] = {&old_lines, &new_lines};

    // The columns of both files' lines: each line's group and its place in the order.
    const std::size_t lines = static_cast<std::size_t>(old_lines.count() + new_lines.count());
    line_columns_.allot(2 * lines);
    std::uint32_t* free_column = line_columns_.data();
    const auto column = [&](std::size_t n) {
        std::uint32_t* c = free_column;
        free_column += n;
        return c;
    };
    for (int side = 0; side < 2; ++side)
        files_[side].group_of = column(static_cast<std::size_t>(tables[side]->count()));
    for (int side = 0; side < 2; ++side)
        files_[side].order = column(static_cast<std::size_t>(tables[side]->count()));

    // The keys of a file's lines from `first` on, `n` of them (and its blank lines noted):
    // false for a stop.
    constexpr std::size_t run = 32;
    const auto make_keys = [&](int side, std::size_t first, std::size_t n, std::uint64_t* keys,
                               text::LineText& line_text) {
        const text::LineTable& table = *tables[side];
        File& f = files_[side];
        if (first % (run * 1024) == 0) {
            if (stop != nullptr && stop->load(std::memory_order_relaxed))
                return false;
            count_work(probe, &Probe::lines_keyed, first == 0 ? 0 : run * 1024);
        }
        for (std::size_t k = 0; k < n; ++k) {
            const std::size_t i = first + k;
            if (table.blank(i) && !options.ignore_blank_lines)
                f.blanks.push_back(static_cast<std::uint32_t>(i));
            keys[k] = line_key(table.file(), table.line(i), options, line_text, probe);
        }
        return true;
    };

    // A New File of many lines has its keys made on a thread of their own while the Old
    // File's lines get their groups; they wait in its columns (the low half of each in
    // the group column, the high half in the order column) until they get theirs.
    const auto new_count = static_cast<std::size_t>(new_lines.count());
    std::atomic<bool> new_keys_stopped{false};
    std::exception_ptr new_keys_failure;
    std::thread new_keys;
    if (new_count >= keyed_apart_from && old_lines.count() >= keyed_apart_from) {
        try {
            new_keys = std::thread([&] {
                try {
                    text::LineText line_text(options);
                    std::uint64_t keys[run];
                    File& f = files_[1];
                    for (std::size_t first = 0; first < new_count; first += run) {
                        const std::size_t n = std::min(run, new_count - first);
                        if (!make_keys(1, first, n, keys, line_text)) {
                            new_keys_stopped = true;
                            return;
                        }
                        for (std::size_t k = 0; k < n; ++k) {
                            f.group_of[first + k] = static_cast<std::uint32_t>(keys[k]);
                            f.order[first + k] = static_cast<std::uint32_t>(keys[k] >> 32);
                        }
                    }
                } catch (...) {
                    new_keys_failure = std::current_exception();
                }
            });
        } catch (const std::system_error&) {
            // No thread to be had: the keys are made in turn.
        }
    }
    // Waits for the New File's keys; false when they were stopped.
    const auto join_new_keys = [&] {
        new_keys.join();
        if (new_keys_failure)
            std::rethrow_exception(new_keys_failure);
        return !new_keys_stopped.load();
    };
    // On every other way out (a stop, no memory), the thread is waited for before its
    // columns go.
    struct Joiner {
        std::thread& t;
        ~Joiner()
        {
            if (t.joinable())
                t.join();
        }
    } joiner{new_keys};

    // Each line's group through a table of keys. The table is larger than the caches:
    // the keys of a run of lines are made first, their slots fetched, and then they are
    // looked up.
    const std::size_t slot_count = slots_a_line * lines + 1;
    Table<std::uint32_t> slots(2 * slot_count); // tag, group + 1
    std::uint32_t groups = 0;
    std::uint64_t keys[run];
    text::LineText line_text(options);
    for (int side = 0; side < 2; ++side) {
        File& f = files_[side];
        const auto count = static_cast<std::size_t>(tables[side]->count());
        const bool waiting = side == 1 && new_keys.joinable();
        if (waiting && !join_new_keys())
            return false;
        for (std::size_t first = 0; first < count; first += run) {
            const std::size_t n = std::min(run, count - first);
            if (!waiting) {
                if (!make_keys(side, first, n, keys, line_text))
                    return false;
            } else {
                if (first % (run * 1024) == 0 && stop != nullptr && stop->load(std::memory_order_relaxed))
                    return false;
                for (std::size_t k = 0; k < n; ++k)
                    keys[k] = f.group_of[first + k] | std::uint64_t{f.order[first + k]} << 32;
            }
            for (std::size_t k = 0; k < n; ++k)
                __builtin_prefetch(&slots[2 * first_slot(keys[k], slot_count)]);
            for (std::size_t k = 0; k < n; ++k) {
                const auto tag = static_cast<std::uint32_t>(keys[k]);
                std::size_t s = first_slot(keys[k], slot_count);
                while (slots[2 * s + 1] != 0 && slots[2 * s] != tag)
                    s = s + 1 == slot_count ? 0 : s + 1;
                if (slots[2 * s + 1] == 0) {
                    slots[2 * s] = tag;
                    slots[2 * s + 1] = ++groups;
                }
                f.group_of[first + k] = slots[2 * s + 1] - 1;
            }
        }
    }
    // The columns of the groups: in each file, where a group's lines begin and the
    // cursor in them. They take the key table's words, cleared (there are at most as
    // many groups as lines).
    const std::size_t group_words = 4 * static_cast<std::size_t>(groups) + 2;
    std::memset(slots.data(), 0, group_words * sizeof(std::uint32_t));
    group_columns_ = std::move(slots);
    free_column = group_columns_.data();

    // Each file's lines laid out group by group, each group in ascending order.
    for (int side = 0; side < 2; ++side) {
        if (stop != nullptr && stop->load(std::memory_order_relaxed))
            return false;
        File& f = files_[side];
        const auto count = static_cast<std::size_t>(tables[side]->count());
        f.begin = column(static_cast<std::size_t>(groups) + 1); // zeros, as the columns come
        f.cursor = column(groups);
        for (std::size_t i = 0; i < count; ++i)
            ++f.begin[f.group_of[i] + 1];
        for (std::size_t g = 0; g < groups; ++g)
            f.begin[g + 1] += f.begin[g];
        std::memcpy(f.cursor, f.begin, groups * sizeof(std::uint32_t));
        for (std::size_t i = 0; i < count; ++i)
            f.order[f.cursor[f.group_of[i]]++] = static_cast<std::uint32_t>(i);
        std::memcpy(f.cursor, f.begin, groups * sizeof(std::uint32_t));
    }
    return true;
}

} // namespace verodyne::engine
