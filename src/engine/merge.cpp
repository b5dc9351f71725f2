// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/merge.hpp"

#include "engine/edit_search.hpp"
#include "engine/file_descriptor.hpp"
#include "engine/load.hpp"
#include "engine/memory.hpp"
#include "engine/text_lines.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <sys/stat.h>
#include <unordered_map>
#include <utility>
#include <vector>

namespace verodyne::engine {

namespace {

using Kinds = std::vector<std::uint32_t>;

constexpr int mine_at = static_cast<int>(MergeSide::mine);
constexpr int older_at = static_cast<int>(MergeSide::older);
constexpr int yours_at = static_cast<int>(MergeSide::yours);

struct Stopped {};

// A whole file's bytes, followed by the line feed the buffer keeps behind them.
struct Bytes {
    const unsigned char* data;
    std::uint64_t length;
};

// The end of the line that starts at `start` (the offset of its line feed, or the
// file's length for a last line without one).
std::uint64_t line_end(const Bytes& f, std::uint64_t start) noexcept
{
    const auto* p = static_cast<const unsigned char*>(std::memchr(f.data + start, '\n', f.length + 1 - start));
    return static_cast<std::uint64_t>(p - f.data);
}

// The offset just past the line that starts at `start`.
std::uint64_t next_line(const Bytes& f, std::uint64_t start) noexcept
{
    const std::uint64_t end = line_end(f, start);
    return end < f.length ? end + 1 : f.length;
}

std::uint64_t mix(std::uint64_t h) noexcept
{
    h ^= h >> 31;
    h *= 0x7FB5D329728EA185ull;
    h ^= h >> 27;
    h *= 0x81DADEF4BC2DD44Dull;
    return h ^ (h >> 33);
}

// A key of a line's bytes (its line feed, or the lack of one, counted apart).
std::uint64_t line_key(const unsigned char* p, std::size_t n, bool line_feed) noexcept
{
    std::uint64_t h = 0x9E3779B97F4A7C15ull * (n * 2 + (line_feed ? 1 : 0) + 1);
    while (n >= 8) {
        std::uint64_t w;
        std::memcpy(&w, p, 8);
        h = (h ^ w) * 0xBF58476D1CE4E5B9ull;
        h ^= h >> 29;
        p += 8;
        n -= 8;
    }
    std::uint64_t w = 0;
    std::memcpy(&w, p, n);
    return mix(h ^ w);
}

// Every line of the three files given a kind: two lines get the same kind exactly when
// their bytes are the same, line feed included.
class LineKinds {
public:
    explicit LineKinds(const Bytes (&files)[merge_sides]) : files_(files) {}
    ~LineKinds() { memory_given_back((slots_.size() + firsts_.capacity()) * 8); }
    LineKinds(const LineKinds&) = delete;
    LineKinds& operator=(const LineKinds&) = delete;

    // The kinds of one file's lines, in order.
    Kinds kinds_of(int side, const std::atomic<bool>& stop)
    {
        const Bytes& f = files_[side];
        bool stopped = false;
        const std::uint64_t ends = text::count_line_ends(f.data, f.length, &stop, stopped);
        if (stopped)
            throw Stopped{};
        const std::uint64_t lines = ends + (f.length > 0 && f.data[f.length - 1] != '\n' ? 1 : 0);
        // Its memory is drawn by the caller, for all the files at once.
        if (lines >= (std::uint64_t{1} << 31))
            throw std::bad_alloc();
        Kinds kinds(static_cast<std::size_t>(lines));
        const text::LineFile file(f.data, f.length);
        text::LineEnds line_ends(file, 0);
        std::uint64_t start = 0;
        for (std::uint64_t i = 0; i < lines; ++i) {
            if ((i & 0xFFFF) == 0 && stop.load(std::memory_order_relaxed))
                throw Stopped{};
            const std::uint64_t end = line_ends.next();
            kinds[static_cast<std::size_t>(i)] = kind(side, start, end);
            start = end + 1;
        }
        return kinds;
    }

    [[nodiscard]] std::uint32_t count() const noexcept { return static_cast<std::uint32_t>(firsts_.size()); }

private:
    std::uint32_t kind(int side, std::uint64_t start, std::uint64_t end)
    {
        const Bytes& f = files_[side];
        const bool feed = end < f.length;
        const std::size_t n = static_cast<std::size_t>(end - start);
        const std::uint64_t key = line_key(f.data + start, n, feed);
        const auto tag = static_cast<std::uint32_t>(key >> 32);
        if (slots_.size() < 2 * (firsts_.size() + 1))
            grow();
        std::size_t at = slot_of(tag);
        for (;;) {
            const std::uint64_t s = slots_[at];
            if (s == 0)
                break;
            if (static_cast<std::uint32_t>(s >> 32) == tag) {
                const std::uint32_t k = static_cast<std::uint32_t>(s) - 1;
                const std::uint64_t first = firsts_[k];
                const Bytes& g = files_[first >> 62];
                const std::uint64_t g_start = first & ((std::uint64_t{1} << 62) - 1);
                const std::uint64_t g_end = line_end(g, g_start);
                if (g_end - g_start == n && (g_end < g.length) == feed &&
                    text::equal_bytes(g.data + g_start, f.data + start, n))
                    return k;
            }
            at = (at + 1) & (slots_.size() - 1);
        }
        if (firsts_.size() >= 0xFFFFFFF0u)
            throw std::bad_alloc();
        if (firsts_.size() == firsts_.capacity()) {
            // Grown as a vector grows, the old and the new held while it moves.
            const std::size_t old = firsts_.capacity();
            const std::size_t grown = std::max<std::size_t>(1024, 2 * old);
            if (!fits_in_memory_grown(grown * 8))
                throw std::bad_alloc();
            firsts_.reserve(grown);
            memory_given_back(old * 8);
        }
        const auto k = static_cast<std::uint32_t>(firsts_.size());
        firsts_.push_back((static_cast<std::uint64_t>(side) << 62) | start);
        slots_[at] = (static_cast<std::uint64_t>(tag) << 32) | (k + 1);
        return k;
    }

    [[nodiscard]] std::size_t slot_of(std::uint32_t tag) const noexcept
    {
        return static_cast<std::size_t>((tag * 0x9E3779B97F4A7C15ull) >> shift_);
    }

    void grow()
    {
        // The table grows with the kinds found, which no plan can know before: the plan
        // is raised by each growth.
        const std::size_t size = slots_.empty() ? 4096 : slots_.size() * 2;
        if (!fits_in_memory_grown(size * 8))
            throw std::bad_alloc();
        std::vector<std::uint64_t> old(size, 0);
        old.swap(slots_);
        shift_ = 64 - std::countr_zero(size);
        for (const std::uint64_t s : old) {
            if (s == 0)
                continue;
            std::size_t at = slot_of(static_cast<std::uint32_t>(s >> 32));
            while (slots_[at] != 0)
                at = (at + 1) & (size - 1);
            slots_[at] = s;
        }
        memory_given_back(old.size() * 8);
    }

    const Bytes (&files_)[merge_sides];
    std::vector<std::uint64_t> slots_; // the key's high half and kind + 1; 0 when empty
    int shift_ = 64;
    std::vector<std::uint64_t> firsts_; // each kind's first line: its side (top bits) and offset
};

// Lines [a_first, a_first + a_count) of the first sequence are replaced by lines
// [b_first, b_first + b_count) of the second.
struct Change {
    std::int64_t a_first;
    std::int64_t a_count;
    std::int64_t b_first;
    std::int64_t b_count;
};

std::int64_t rough_root(std::int64_t n) noexcept
{
    std::int64_t i = 1;
    for (; n > 0; n >>= 2)
        i <<= 1;
    return i;
}

// A sequence's changed lines, one byte a line with an unchanged line before the first and
// after the last, and its kinds.
struct Marked {
    const std::uint32_t* kinds;
    std::int64_t n;
    std::vector<std::uint8_t> changed; // changed[i + 1] for line i

    [[nodiscard]] bool at(std::int64_t i) const noexcept { return changed[static_cast<std::size_t>(i + 1)] != 0; }
    void set(std::int64_t i, bool c) noexcept { changed[static_cast<std::size_t>(i + 1)] = c ? 1 : 0; }
};

// A group of changed lines [start, end) (empty: the place above line `start`).
struct Group {
    std::int64_t start = 0;
    std::int64_t end = 0;
};

void first_group(const Marked& f, Group& g)
{
    g.start = g.end = 0;
    while (f.at(g.end))
        ++g.end;
}

bool next_group(const Marked& f, Group& g)
{
    if (g.end == f.n)
        return false;
    g.start = g.end + 1;
    g.end = g.start;
    while (f.at(g.end))
        ++g.end;
    return true;
}

bool previous_group(const Marked& f, Group& g)
{
    if (g.start == 0)
        return false;
    g.end = g.start - 1;
    g.start = g.end;
    while (f.at(g.start - 1))
        --g.start;
    return true;
}

bool slide_down(Marked& f, Group& g)
{
    if (g.end >= f.n || f.kinds[g.start] != f.kinds[g.end])
        return false;
    f.set(g.start++, false);
    f.set(g.end++, true);
    while (f.at(g.end))
        ++g.end;
    return true;
}

bool slide_up(Marked& f, Group& g)
{
    if (g.start == 0 || f.kinds[g.start - 1] != f.kinds[g.end - 1])
        return false;
    f.set(--g.start, true);
    f.set(--g.end, false);
    while (f.at(g.start - 1))
        --g.start;
    return true;
}

// Slides each group of changed lines of `f` as far up and down as equal lines let it,
// joining the groups it meets, and leaves it where it lines up with the lowest group of
// `other`'s changes it can meet, else as low as it goes: the groups git's diff gives.
void compact(Marked& f, Marked& other)
{
    Group g;
    Group go;
    first_group(f, g);
    first_group(other, go);
    for (;;) {
        if (g.end != g.start) {
            std::int64_t size = 0;
            std::int64_t earliest_end = 0;
            std::int64_t end_matching_other = -1;
            do {
                size = g.end - g.start;
                end_matching_other = -1;
                while (slide_up(f, g))
                    previous_group(other, go);
                earliest_end = g.end;
                if (go.end > go.start)
                    end_matching_other = g.end;
                while (slide_down(f, g)) {
                    next_group(other, go);
                    if (go.end > go.start)
                        end_matching_other = g.end;
                }
            } while (size != g.end - g.start);
            if (g.end != earliest_end && end_matching_other != -1) {
                while (go.end == go.start) {
                    slide_up(f, g);
                    previous_group(other, go);
                }
            }
        }
        if (!next_group(f, g))
            break;
        next_group(other, go);
    }
}

// Whether a line that occurs often in the other sequence is left out of the search: when
// it stands among lines that occur nowhere else, as git's diff leaves it out. `dis` is 0
// for a line without a match, 2 for one with many.
bool left_out(const std::uint8_t* dis, std::int64_t i, std::int64_t s, std::int64_t e) noexcept
{
    constexpr std::int64_t window = 100;
    if (i - s > window)
        s = i - window;
    if (e - i > window)
        e = i + window;
    std::int64_t none_before = 0, many_before = 1;
    for (std::int64_t r = 1; i - r >= s; ++r) {
        const std::uint8_t d = dis[i - r] & 3;
        if (d == 0)
            ++none_before;
        else if (d == 2)
            ++many_before;
        else
            break;
    }
    if (none_before == 0)
        return false;
    std::int64_t none_after = 0, many_after = 1;
    for (std::int64_t r = 1; i + r <= e; ++r) {
        const std::uint8_t d = dis[i + r] & 3;
        if (d == 0)
            ++none_after;
        else if (d == 2)
            ++many_after;
        else
            break;
    }
    if (none_after == 0)
        return false;
    const std::int64_t none = none_before + none_after;
    const std::int64_t many = many_before + many_after;
    return many * 4 < many + none;
}

// The most that diff_kinds() takes at once for sequences of n and m entries, besides
// the changes it finds: the marks of changed lines, the counts of kinds, the lines kept
// for the search and their kinds, and the search's diagonals.
std::uint64_t diff_need(std::uint64_t n, std::uint64_t m, std::uint64_t kind_count) noexcept
{
    return 24 * (n + m) + 4 * kind_count + 112;
}

// The changes that turn sequence `a` into sequence `b`, as git's diff (Myers, no
// heuristic of indents) finds and places them. Kinds are below `kind_count`.
std::vector<Change> diff_kinds(const std::uint32_t* a, std::int64_t n, const std::uint32_t* b, std::int64_t m,
                               std::uint32_t kind_count, const std::atomic<bool>& stop)
{
    const MemoryPlan plan(diff_need(static_cast<std::uint64_t>(n), static_cast<std::uint64_t>(m), kind_count));
    if (!plan.reserved())
        throw std::bad_alloc();
    Marked fa{a, n, {}};
    Marked fb{b, m, {}};
    if (!fits_in_memory(static_cast<std::uint64_t>(n + m) * 2 + 64))
        throw std::bad_alloc();
    fa.changed.assign(static_cast<std::size_t>(n + 2), 0);
    fb.changed.assign(static_cast<std::size_t>(m + 2), 0);
    std::int64_t head = 0;
    while (head < n && head < m && a[head] == b[head])
        ++head;
    std::int64_t tail = 0;
    while (tail < n - head && tail < m - head && a[n - 1 - tail] == b[m - 1 - tail])
        ++tail;
    const std::int64_t a_end = n - tail;
    const std::int64_t b_end = m - tail;
    if (head < a_end || head < b_end) {
        for (std::int64_t i = head; i < a_end; ++i)
            fa.set(i, true);
        for (std::int64_t j = head; j < b_end; ++j)
            fb.set(j, true);
    }
    if (head < a_end && head < b_end) {
        // How often each kind is in each sequence (up to a bound far above any limit).
        std::vector<std::uint16_t> in_a;
        std::vector<std::uint16_t> in_b;
        if (!fits_in_memory(std::uint64_t{kind_count} * 4))
            throw std::bad_alloc();
        in_a.assign(kind_count, 0);
        in_b.assign(kind_count, 0);
        for (std::int64_t i = 0; i < n; ++i)
            in_a[a[i]] += in_a[a[i]] != 0xFFFF ? 1 : 0;
        for (std::int64_t j = 0; j < m; ++j)
            in_b[b[j]] += in_b[b[j]] != 0xFFFF ? 1 : 0;
        // 0: no match in the other, 1: some, 2: many; 4 added for the lines searched.
        std::vector<std::uint8_t> dis_a(static_cast<std::size_t>(a_end - head));
        std::vector<std::uint8_t> dis_b(static_cast<std::size_t>(b_end - head));
        const std::int64_t limit_a = std::min<std::int64_t>(rough_root(n), 1024);
        const std::int64_t limit_b = std::min<std::int64_t>(rough_root(m), 1024);
        for (std::int64_t i = head; i < a_end; ++i) {
            const std::int64_t c = in_b[a[i]];
            dis_a[static_cast<std::size_t>(i - head)] = c == 0 ? 0 : c >= limit_a ? 2 : 1;
        }
        for (std::int64_t j = head; j < b_end; ++j) {
            const std::int64_t c = in_a[b[j]];
            dis_b[static_cast<std::size_t>(j - head)] = c == 0 ? 0 : c >= limit_b ? 2 : 1;
        }
        std::vector<std::uint16_t>().swap(in_a);
        std::vector<std::uint16_t>().swap(in_b);
        Kinds xa;
        Kinds xb;
        const auto keep = [&](std::vector<std::uint8_t>& dis, const std::uint32_t* kinds, Kinds& into) {
            const auto count = static_cast<std::int64_t>(dis.size());
            std::size_t kept = 0;
            for (std::int64_t i = 0; i < count; ++i) {
                const std::uint8_t d = dis[static_cast<std::size_t>(i)];
                if (d == 1 || (d == 2 && !left_out(dis.data(), i, 0, count - 1))) {
                    dis[static_cast<std::size_t>(i)] |= 4;
                    ++kept;
                }
            }
            if (!fits_in_memory(kept * 4))
                throw std::bad_alloc();
            into.reserve(kept);
            for (std::int64_t i = 0; i < count; ++i)
                if ((dis[static_cast<std::size_t>(i)] & 4) != 0)
                    into.push_back(kinds[head + i]);
        };
        keep(dis_a, a, xa);
        keep(dis_b, b, xb);
        if (!xa.empty() && !xb.empty()) {
            const auto diagonals = static_cast<std::int64_t>(xa.size() + xb.size() + 3);
            const std::uint64_t cost = static_cast<std::uint64_t>(std::max<std::int64_t>(256, rough_root(diagonals)));
            EditSearch search(xa.data(), xa.size(), xb.data(), xb.size(), cost, stop, nullptr);
            // Entry k of a searched sequence is the line of its k-th kept mark: the
            // common runs come in order, so one walk along each finds their lines.
            struct Walk {
                const std::vector<std::uint8_t>& dis;
                std::int64_t entry = -1;
                std::int64_t line = -1;
                std::int64_t to(std::int64_t e)
                {
                    while (entry < e) {
                        ++line;
                        while ((dis[static_cast<std::size_t>(line)] & 4) == 0)
                            ++line;
                        ++entry;
                    }
                    return line;
                }
            };
            Walk wa{dis_a};
            Walk wb{dis_b};
            search.run([&](std::ptrdiff_t x, std::ptrdiff_t y, std::ptrdiff_t count) {
                for (std::ptrdiff_t k = 0; k < count; ++k) {
                    fa.set(head + wa.to(x + k), false);
                    fb.set(head + wb.to(y + k), false);
                }
            });
        }
        compact(fa, fb);
        compact(fb, fa);
    }
    std::vector<Change> changes;
    std::int64_t i = 0, j = 0;
    while (i < n || j < m) {
        if (fa.at(i) || fb.at(j)) {
            const std::int64_t i0 = i, j0 = j;
            while (fa.at(i))
                ++i;
            while (fb.at(j))
                ++j;
            changes.push_back({i0, i - i0, j0, j - j0});
        } else {
            ++i;
            ++j;
        }
    }
    return changes;
}

// The same for two short runs of lines, their kinds first numbered afresh. What it takes
// (the kinds again, their numbers, and the search) is had by raising the plan at once:
// the conflicts are cut before anything is reported.
std::vector<Change> diff_runs(const std::uint32_t* a, std::int64_t n, const std::uint32_t* b, std::int64_t m,
                              const std::atomic<bool>& stop)
{
    const auto lines = static_cast<std::uint64_t>(n + m);
    // 4 bytes a line for the kinds, and at most one number a line (a node of the map and
    // its bucket: 64 bytes at most).
    const std::uint64_t own = 68 * lines;
    if (!memory_plan_holds(own + diff_need(static_cast<std::uint64_t>(n), static_cast<std::uint64_t>(m), lines)) ||
        !fits_in_memory(own))
        throw std::bad_alloc();
    struct GivenBack {
        std::uint64_t bytes;
        ~GivenBack() { memory_given_back(bytes); }
    } given_back{own};
    std::unordered_map<std::uint32_t, std::uint32_t> number;
    Kinds x(static_cast<std::size_t>(n));
    Kinds y(static_cast<std::size_t>(m));
    const auto renumber = [&](std::uint32_t k) {
        return number.try_emplace(k, static_cast<std::uint32_t>(number.size())).first->second;
    };
    for (std::int64_t i = 0; i < n; ++i)
        x[static_cast<std::size_t>(i)] = renumber(a[i]);
    for (std::int64_t j = 0; j < m; ++j)
        y[static_cast<std::size_t>(j)] = renumber(b[j]);
    return diff_kinds(x.data(), n, y.data(), m, static_cast<std::uint32_t>(number.size()), stop);
}

// One step of the merge in the making: lines first[s] .. first[s] + count[s] of each side.
struct Entry {
    MergeRecord::Kind kind;
    bool joins = true; // a `both` that git does not see as a step of its own (it may be joined over)
    std::int64_t first[merge_sides];
    std::int64_t count[merge_sides];
};

class Merger {
public:
    Merger(const Kinds (&kinds)[merge_sides], const Bytes (&files)[merge_sides], const MergeOptions& options,
           const std::atomic<bool>& stop)
        : kinds_(kinds), files_(files), options_(options), stop_(stop)
    {
    }

    std::vector<Entry> merge(const std::vector<Change>& mine, const std::vector<Change>& yours)
    {
        std::size_t p = 0, q = 0;
        const auto lines = [&](int s) { return static_cast<std::int64_t>(kinds_[s].size()); };
        while (p < mine.size() && q < yours.size()) {
            const Change& x1 = mine[p];
            const Change& x2 = yours[q];
            if (x1.a_first + x1.a_count < x2.a_first) {
                add(MergeRecord::Kind::mine, x1.b_first, x1.b_count, x1.a_first, x1.a_count,
                    x2.b_first - x2.a_first + x1.a_first, x1.a_count);
                ++p;
                continue;
            }
            if (x2.a_first + x2.a_count < x1.a_first) {
                add(MergeRecord::Kind::yours, x1.b_first - x1.a_first + x2.a_first, x2.a_count, x2.a_first,
                    x2.a_count, x2.b_first, x2.b_count);
                ++q;
                continue;
            }
            if (x1.a_first != x2.a_first || x1.a_count != x2.a_count || x1.b_count != x2.b_count ||
                !same_lines(x1.b_first, x2.b_first, x1.b_count)) {
                // Overlapping or touching: one conflict over both, each side's lines
                // widened by the OLDER lines the other's change covers.
                const std::int64_t off = x1.a_first - x2.a_first;
                const std::int64_t ffo = off + x1.a_count - x2.a_count;
                std::int64_t i0 = x1.a_first, i1 = x1.b_first, i2 = x2.b_first;
                if (off > 0) {
                    i0 -= off;
                    i1 -= off;
                } else {
                    i2 += off;
                }
                std::int64_t c0 = x1.a_first + x1.a_count - i0;
                std::int64_t c1 = x1.b_first + x1.b_count - i1;
                std::int64_t c2 = x2.b_first + x2.b_count - i2;
                if (ffo < 0) {
                    c0 -= ffo;
                    c1 -= ffo;
                } else {
                    c2 += ffo;
                }
                add(MergeRecord::Kind::conflict, i1, c1, i0, c0, i2, c2);
            } else {
                entries_.push_back(
                    {MergeRecord::Kind::both, true, {x1.b_first, x1.a_first, x2.b_first}, {x1.b_count, x1.a_count, x2.b_count}});
            }
            const std::int64_t e1 = x1.a_first + x1.a_count;
            const std::int64_t e2 = x2.a_first + x2.a_count;
            if (e1 >= e2)
                ++q;
            if (e2 >= e1)
                ++p;
        }
        for (; p < mine.size(); ++p) {
            const Change& x1 = mine[p];
            add(MergeRecord::Kind::mine, x1.b_first, x1.b_count, x1.a_first, x1.a_count,
                x1.a_first + lines(yours_at) - lines(older_at), x1.a_count);
        }
        for (; q < yours.size(); ++q) {
            const Change& x2 = yours[q];
            add(MergeRecord::Kind::yours, x2.a_first + lines(mine_at) - lines(older_at), x2.a_count, x2.a_first,
                x2.a_count, x2.b_first, x2.b_count);
        }
        if (options_.diff3) {
            if (options_.resolve_certain)
                for (Entry& e : entries_)
                    if (e.kind == MergeRecord::Kind::conflict && e.count[mine_at] == e.count[yours_at] &&
                        same_lines(e.first[mine_at], e.first[yours_at], e.count[mine_at])) {
                        e.kind = MergeRecord::Kind::both;
                        e.joins = false;
                    }
            return std::move(entries_);
        }
        refine();
        join_close_conflicts();
        return std::move(entries_);
    }

private:
    [[nodiscard]] bool same_lines(std::int64_t i1, std::int64_t i2, std::int64_t count) const noexcept
    {
        return std::equal(kinds_[mine_at].begin() + i1, kinds_[mine_at].begin() + i1 + count,
                          kinds_[yours_at].begin() + i2);
    }

    // Adds a step, or widens the last one when this one meets it in MINE or in YOURS
    // (a mix of kinds is a conflict).
    void add(MergeRecord::Kind kind, std::int64_t i1, std::int64_t c1, std::int64_t i0, std::int64_t c0,
             std::int64_t i2, std::int64_t c2)
    {
        std::size_t last = entries_.size();
        while (last > 0 && entries_[last - 1].kind == MergeRecord::Kind::both)
            --last;
        if (last > 0) {
            Entry& m = entries_[last - 1];
            if (i1 <= m.first[mine_at] + m.count[mine_at] || i2 <= m.first[yours_at] + m.count[yours_at]) {
                if (kind != m.kind)
                    m.kind = MergeRecord::Kind::conflict;
                m.count[older_at] = i0 + c0 - m.first[older_at];
                m.count[mine_at] = i1 + c1 - m.first[mine_at];
                m.count[yours_at] = i2 + c2 - m.first[yours_at];
                entries_.resize(last);
                return;
            }
        }
        entries_.push_back({kind, true, {i1, i0, i2}, {c1, c0, c2}});
    }

    // Splits each conflict at the lines its two sides share (git's zealous merge).
    void refine()
    {
        std::vector<Entry> out;
        out.reserve(entries_.size());
        for (const Entry& e : entries_) {
            if (e.kind != MergeRecord::Kind::conflict || e.count[mine_at] == 0 || e.count[yours_at] == 0) {
                out.push_back(e);
                continue;
            }
            if (stop_.load(std::memory_order_relaxed))
                throw Stopped{};
            const std::int64_t i1 = e.first[mine_at], i2 = e.first[yours_at];
            const std::vector<Change> parts = diff_runs(kinds_[mine_at].data() + i1, e.count[mine_at],
                                                        kinds_[yours_at].data() + i2, e.count[yours_at], stop_);
            if (parts.empty()) {
                Entry same = e;
                same.kind = MergeRecord::Kind::both;
                same.joins = false;
                out.push_back(same);
                continue;
            }
            // Both sides only added lines here, and one side's lines begin or end the
            // other's: the more lines are taken. (Lines one side has in the middle of
            // the other's may be a line that side took out of its own version.)
            const Change& c0 = parts.front();
            const bool at_an_end = (c0.a_first == 0 && c0.b_first == 0) ||
                                   (c0.a_first + c0.a_count == e.count[mine_at] && c0.b_first + c0.b_count == e.count[yours_at]);
            const bool inserted_only = options_.resolve_certain && e.count[older_at] == 0 && parts.size() == 1 &&
                                       (c0.a_count == 0 || c0.b_count == 0) && at_an_end;
            std::int64_t at1 = 0, at2 = 0;
            bool older_given = false;
            const std::int64_t o = e.first[older_at];
            const auto common = [&](std::int64_t upto1) {
                const std::int64_t k = upto1 - at1;
                if (k > 0)
                    out.push_back({MergeRecord::Kind::both, true, {i1 + at1, o + (older_given ? e.count[older_at] : 0), i2 + at2}, {k, 0, k}});
                at1 += k;
                at2 += k;
            };
            for (const Change& c : parts) {
                common(c.a_first);
                Entry piece{MergeRecord::Kind::conflict, true, {i1 + c.a_first, o, i2 + c.b_first}, {c.a_count, 0, c.b_count}};
                if (!older_given) {
                    piece.count[older_at] = e.count[older_at];
                    older_given = true;
                } else {
                    piece.first[older_at] = o + e.count[older_at];
                }
                if (inserted_only && (c.a_count == 0 || c.b_count == 0))
                    piece.kind = c.b_count == 0 ? MergeRecord::Kind::mine : MergeRecord::Kind::yours;
                out.push_back(piece);
                at1 = c.a_first + c.a_count;
                at2 = c.b_first + c.b_count;
            }
            common(e.count[mine_at]);
        }
        entries_ = std::move(out);
    }

    // Whether MINE's lines [begin, end) hold a letter or a digit.
    bool alphanumeric(std::int64_t begin, std::int64_t end)
    {
        const Bytes& f = files_[mine_at];
        while (cursor_line_ < begin) {
            cursor_ = next_line(f, cursor_);
            ++cursor_line_;
        }
        std::uint64_t at = cursor_;
        for (std::int64_t i = begin; i < end; ++i) {
            const std::uint64_t next = next_line(f, at);
            for (std::uint64_t k = at; k < next; ++k)
                if (const unsigned char c = f.data[k];
                    (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
                    return true;
            at = next;
        }
        return false;
    }

    // Two conflicts with at most three lines between them, or lines with no letter or
    // digit, become one: it is shorter to read, and as git writes it.
    void join_close_conflicts()
    {
        std::vector<Entry> out;
        out.reserve(entries_.size());
        std::size_t k = 0;
        while (k < entries_.size()) {
            Entry m = entries_[k++];
            if (m.kind == MergeRecord::Kind::conflict) {
                for (;;) {
                    std::size_t next = k;
                    while (next < entries_.size() && entries_[next].kind == MergeRecord::Kind::both &&
                           entries_[next].joins)
                        ++next;
                    if (next >= entries_.size() || entries_[next].kind != MergeRecord::Kind::conflict)
                        break;
                    const Entry& n = entries_[next];
                    const std::int64_t begin = m.first[mine_at] + m.count[mine_at];
                    const std::int64_t end = n.first[mine_at];
                    if (end - begin > 3 && alphanumeric(begin, end))
                        break;
                    for (int s = 0; s < merge_sides; ++s)
                        m.count[s] = n.first[s] + n.count[s] - m.first[s];
                    k = next + 1;
                }
            }
            out.push_back(m);
        }
        entries_ = std::move(out);
    }

    const Kinds (&kinds_)[merge_sides];
    const Bytes (&files_)[merge_sides];
    const MergeOptions& options_;
    const std::atomic<bool>& stop_;
    std::vector<Entry> entries_;
    std::int64_t cursor_line_ = 0;
    std::uint64_t cursor_ = 0;
};

// A walk along one file's lines that gives the offset of any line at or after the last.
class Offsets {
public:
    explicit Offsets(const Bytes& f) noexcept : f_(f) {}
    std::uint64_t at(std::int64_t line) noexcept
    {
        while (line_ < line) {
            offset_ = next_line(f_, offset_);
            ++line_;
        }
        return offset_;
    }

private:
    const Bytes& f_;
    std::int64_t line_ = 0;
    std::uint64_t offset_ = 0;
};

class Reporter {
public:
    Reporter(const Bytes (&files)[merge_sides], MergeSink& sink)
        : offsets_{Offsets(files[0]), Offsets(files[1]), Offsets(files[2])},
          files_(std::string_view(reinterpret_cast<const char*>(files[0].data), files[0].length),
                 std::string_view(reinterpret_cast<const char*>(files[1].data), files[1].length),
                 std::string_view(reinterpret_cast<const char*>(files[2].data), files[2].length)),
          sink_(sink)
    {
    }

    void put(MergeRecord::Kind kind, const std::int64_t (&first)[merge_sides], const std::int64_t (&count)[merge_sides])
    {
        bool any = false;
        for (int s = 0; s < merge_sides; ++s)
            any = any || count[s] != 0;

        if (!any)
            return;
        MergeRecord r;
        r.kind = kind;
        for (int s = 0; s < merge_sides; ++s) {
            MergeLines& l = r.lines[s];
            l.first = static_cast<std::uint64_t>(first[s]);
            l.count = static_cast<std::uint64_t>(count[s]);
            l.offset = offsets_[s].at(first[s]);
            l.bytes = offsets_[s].at(first[s] + count[s]) - l.offset;
        }
        conflicts += kind == MergeRecord::Kind::conflict ? 1 : 0;
        sink_.put_record(r, files_);
    }

    std::uint64_t conflicts = 0;

private:
    Offsets offsets_[merge_sides];
    MergeFiles files_;
    MergeSink& sink_;
};

} // namespace

MergeOutcome merge_loaded(const FileBuffer& mine, const FileBuffer& older, const FileBuffer& yours,
                          const MergeOptions& options, MergeSink& sink, const std::atomic<bool>& stop)
{
    MergeOutcome outcome;
    const Bytes files[merge_sides] = {
        {mine.data(), mine.length()}, {older.data(), older.length()}, {yours.data(), yours.length()}};
    for (int s = 0; s < merge_sides; ++s)
        if (files[s].length > 0 && std::memchr(files[s].data, 0, files[s].length) != nullptr) {
            outcome.end = MergeEnd::binary;
            outcome.binary_side = static_cast<MergeSide>(s);
            return outcome;
        }
    try {
        // The merge is planned in two phases, each reserved before it begins: the kinds
        // of every line (4 bytes a line) before anything is built, the table of keys
        // raising the plan as it grows with the kinds found; then, once the kinds are
        // counted, the larger of the two searches.
        std::uint64_t lines[merge_sides] = {0, 0, 0};
        for (int s = 0; s < merge_sides; ++s) {
            bool stopped = false;
            lines[s] = text::count_line_ends(files[s].data, files[s].length, &stop, stopped) +
                       (files[s].length > 0 && files[s].data[files[s].length - 1] != '\n' ? 1 : 0);
            if (stopped)
                throw Stopped{};
        }
        const std::uint64_t all = lines[0] + lines[1] + lines[2];
        const MemoryPlan plan(4 * all, options.probe);
        // The kinds drawn first, so that the table of keys grows into nothing of theirs.
        if (!plan.reserved() || !fits_in_memory(4 * all))
            throw std::bad_alloc();
        Kinds kinds[merge_sides];
        std::uint32_t kind_count = 0;
        {
            LineKinds line_kinds(files);
            for (const int s : {older_at, mine_at, yours_at})
                kinds[s] = line_kinds.kinds_of(s, stop);
            kind_count = line_kinds.count();
        }
        memory_plan_trimmed();
        // (The conflicts cut afterwards raise the plan as they need: diff_runs().)
        if (!memory_plan_holds(std::max(diff_need(lines[older_at], lines[mine_at], kind_count),
                                        diff_need(lines[older_at], lines[yours_at], kind_count))))
            throw std::bad_alloc();
        const auto n = [&](int s) { return static_cast<std::int64_t>(kinds[s].size()); };
        const std::vector<Change> mine_changes =
            diff_kinds(kinds[older_at].data(), n(older_at), kinds[mine_at].data(), n(mine_at), kind_count, stop);
        const std::vector<Change> yours_changes =
            diff_kinds(kinds[older_at].data(), n(older_at), kinds[yours_at].data(), n(yours_at), kind_count, stop);
        Merger merger(kinds, files, options, stop);
        const std::vector<Entry> entries = merger.merge(mine_changes, yours_changes);
        Reporter reporter(files, sink);
        std::int64_t at[merge_sides] = {0, 0, 0};
        const auto advance = [&](const std::int64_t (&first)[merge_sides]) {
            const std::int64_t counts[merge_sides] = {first[0] - at[0], first[1] - at[1], first[2] - at[2]};
            reporter.put(MergeRecord::Kind::same, at, counts);
        };
        for (const Entry& e : entries) {
            if (stop.load(std::memory_order_relaxed))
                throw Stopped{};
            advance(e.first);
            reporter.put(e.kind, e.first, e.count);
            for (int s = 0; s < merge_sides; ++s)
                at[s] = e.first[s] + e.count[s];
        }
        const std::int64_t ends[merge_sides] = {n(mine_at), n(older_at), n(yours_at)};
        advance(ends);
        outcome.conflicts = reporter.conflicts;
    } catch (const Stopped&) {
        outcome.end = MergeEnd::stopped;
    } catch (const SearchStopped&) {
        outcome.end = MergeEnd::stopped;
    } catch (const std::bad_alloc&) {
        outcome.end = MergeEnd::no_memory;
    }
    return outcome;
}

namespace {

// Reads one file whole into `buffer`, or maps it when it is a large regular file.
bool load_one(const char* name, FileBuffer& buffer, int& error, bool& no_memory)
{
    const int raw = open_for_reading(name, error, nullptr);
    if (raw < 0)
        return false;
    const FileDescriptor fd(raw);
    struct stat st {};
    std::uint64_t expected = 0;
    if (::fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
        expected = static_cast<std::uint64_t>(st.st_size);
    if (expected >= (std::uint64_t{64} << 10) && buffer.map(fd.get(), expected))
        return true;
    if (!fits_in_memory(expected) || !buffer.allot(expected)) {
        error = ENOMEM;
        no_memory = true;
        return false;
    }
    std::uint64_t length = 0;
    for (;;) {
        const std::uint64_t want = buffer.capacity() - length + 1;
        const std::int64_t got = read_fully(fd.get(), buffer.data() + length, want, error, nullptr);
        if (got < 0) {
            buffer.release();
            return false;
        }
        length += static_cast<std::uint64_t>(got);
        if (static_cast<std::uint64_t>(got) < want)
            break;
        const std::uint64_t more = std::max<std::uint64_t>(buffer.capacity(), 1u << 16);
        if (!fits_in_memory(more) || !buffer.reserve(buffer.capacity() + more)) {
            buffer.release();
            error = ENOMEM;
            no_memory = true;
            return false;
        }
    }
    buffer.set_length(length);
    return true;
}

} // namespace

MergeLoad load_merge_files(const char* mine, const char* older, const char* yours)
{
    MergeLoad r;
    const char* names[merge_sides] = {mine, older, yours};
    for (int s = 0; s < merge_sides; ++s) {
        if (!load_one(names[s], r.files[s], r.error_number, r.out_of_memory)) {
            r.failed = static_cast<MergeSide>(s);
            for (FileBuffer& f : r.files)
                f.release();
            return r;
        }
    }
    r.ok = true;
    return r;
}

// ---- the merged text --------------------------------------------------------------

namespace {

// How the line at `start` ends, by git's rule: 1 for a carriage return and a line feed,
// 0 for a line feed alone, -1 when it cannot be told (an empty file, or a lone last line
// without a line feed). A last line without a line feed is told by the line before it.
int line_end_style(std::string_view f, std::size_t start) noexcept
{
    if (f.empty())
        return -1;
    const std::size_t feed = f.find('\n', start);
    if (feed != std::string_view::npos)
        return feed > start && f[feed - 1] == '\r' ? 1 : 0;
    if (start == 0)
        return -1;
    return start >= 2 && f[start - 2] == '\r' ? 1 : 0;
}

// The start of the line before the one at `offset` (at 0: the first line).
std::size_t line_before(std::string_view f, std::uint64_t offset) noexcept
{
    if (offset <= 1)
        return 0;
    const std::size_t feed = f.rfind('\n', static_cast<std::size_t>(offset) - 2);
    return feed == std::string_view::npos ? 0 : feed + 1;
}

} // namespace

void MergeWriter::lines(std::string_view text, bool line_end, bool cr)
{
    if (text.empty())
        return;
    out_.write(text);
    if (line_end && text.back() != '\n')
        out_.write(cr ? "\r\n" : "\n");
}

void MergeWriter::marker(char c, const std::string* label, bool cr)
{
    std::string m(markers_.marker_size, c);
    if (label != nullptr && !label->empty()) {
        m.push_back(' ');
        m.append(*label);
    }
    m.append(cr ? "\r\n" : "\n");
    out_.write(m);
}

void MergeWriter::put_record(const MergeRecord& r, const MergeFiles& files)
{
    using Kind = MergeRecord::Kind;
    const std::string_view mine = files.text(MergeSide::mine, r.of(MergeSide::mine));
    if (r.kind != Kind::conflict) {
        out_.write(r.kind == Kind::yours ? files.text(MergeSide::yours, r.of(MergeSide::yours)) : mine);
        return;
    }
    // Markers end as the lines before the conflict end in MINE and in YOURS, and as
    // OLDER's first line ends, when all three end with a carriage return.
    const auto style = [&](MergeSide side, std::uint64_t offset) {
        return line_end_style(files.bytes(side), line_before(files.bytes(side), offset));
    };
    int cr = style(MergeSide::mine, r.of(MergeSide::mine).offset);
    if (cr != 0)
        cr = style(MergeSide::yours, r.of(MergeSide::yours).offset);
    if (cr != 0)
        cr = line_end_style(files.bytes(MergeSide::older), 0);
    const bool needs_cr = cr > 0;
    const std::string_view yours = files.text(MergeSide::yours, r.of(MergeSide::yours));
    switch (markers_.favor) {
    case MergeMarkers::Favor::ours:
        out_.write(mine);
        return;
    case MergeMarkers::Favor::theirs:
        out_.write(yours);
        return;
    case MergeMarkers::Favor::both:
        lines(mine, true, needs_cr);
        out_.write(yours);
        return;
    case MergeMarkers::Favor::none:
        break;
    }
    ++conflicts_;
    marker('<', &markers_.labels[mine_at], needs_cr);
    lines(mine, true, needs_cr);
    if (markers_.diff3) {
        marker('|', &markers_.labels[older_at], needs_cr);
        lines(files.text(MergeSide::older, r.of(MergeSide::older)), true, needs_cr);
    }
    marker('=', nullptr, needs_cr);
    lines(yours, true, needs_cr);
    marker('>', &markers_.labels[yours_at], needs_cr);
}

} // namespace verodyne::engine
