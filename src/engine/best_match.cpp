// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/best_match.hpp"

#include "engine/edit_search.hpp"
#include "engine/line_index.hpp"
#include "engine/memory.hpp"
#include "engine/slider.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <utility>
#include <vector>

namespace verodyne::engine {

namespace {

using text::Line;
using text::LineFile;
using text::LineTable;

using Stopped = SearchStopped;

constexpr FileSide old_side = FileSide::old_file;
constexpr FileSide new_side = FileSide::new_file;

// Whether two lines count as equal under the options; lines are numbered as in the
// tables.
class LineEquality {
public:
    LineEquality(const AlignedFiles& files, const TextOptions& options, bool line_ends_count)
        : files_(files), options_(options), line_ends_count_(line_ends_count)
    {
    }

    [[nodiscard]] bool operator()(FileSide a, std::uint64_t i, FileSide b, std::uint64_t j)
    {
        const LineTable& la = files_.table(a);
        const LineTable& lb = files_.table(b);
        return same(la.file(), la.line(i), options_.tab_count != 0 && la.tabbed(i), lb.file(), lb.line(j),
                    options_.tab_count != 0 && lb.tabbed(j));
    }

    // Two lines of one file, numbered in the file: in its table or in the ends that have
    // none.
    [[nodiscard]] bool in_file(FileSide side, std::uint64_t a, std::uint64_t b)
    {
        const LineFile& f = files_.table(side).file();
        const auto line_of = [&](std::uint64_t line) {
            const std::string_view t = files_.text(side, line);
            const auto start = static_cast<std::uint64_t>(reinterpret_cast<const unsigned char*>(t.data()) - f.bytes());
            return Line{start, start + t.size()};
        };
        const auto tabbed = [&](std::uint64_t line) {
            return options_.tab_count != 0 && files_.text(side, line).find('\t') != std::string_view::npos;
        };
        const Line pa = line_of(a);
        const Line pb = line_of(b);
        return same(f, pa, tabbed(a), f, pb, tabbed(b));
    }

    // A key that equal lines share.
    [[nodiscard]] std::uint64_t key(FileSide side, std::uint64_t i)
    {
        const LineTable& t = files_.table(side);
        std::uint64_t k = line_key(t.file(), t.line(i), options_, text_a_, t.probe());
        if (line_ends_count_)
            k ^= (static_cast<std::uint64_t>(end_of(t, t.line(i))) + 1) * 0x9E3779B97F4A7C15ull;
        return k;
    }

private:
    static LineEnd end_of(const LineTable& t, const Line& l) noexcept { return end_of(t.file(), l); }
    static LineEnd end_of(const LineFile& f, const Line& l) noexcept
    {
        return l.end >= f.length() ? LineEnd::none : f.bytes()[l.end] == 0 ? LineEnd::zero : LineEnd::line_feed;
    }

    [[nodiscard]] bool same(const LineFile& fa, const Line& pa, bool tabbed_a, const LineFile& fb, const Line& pb,
                            bool tabbed_b)
    {
        if (line_ends_count_ && end_of(fa, pa) != end_of(fb, pb))
            return false;
        const std::string_view ta(reinterpret_cast<const char*>(fa.bytes() + pa.start),
                                  static_cast<std::size_t>(pa.end - pa.start));
        const std::string_view tb(reinterpret_cast<const char*>(fb.bytes() + pb.start),
                                  static_cast<std::size_t>(pb.end - pb.start));
        if (ta == tb)
            return true;
        if (!text::ends_match(fa, pa, fb, pb, options_))
            return false;
        if (!text::folds(options_) && !tabbed_a && !tabbed_b)
            return text::compared_body(fa.body(pa), options_) == text::compared_body(fb.body(pb), options_);
        return text_a_.compared(fa, pa) == text_b_.compared(fb, pb);
    }

    const AlignedFiles& files_;
    const TextOptions options_;
    const bool line_ends_count_;
    text::LineText text_a_{options_};
    text::LineText text_b_{options_};
};

// Turns the pairs of equal lines, given in order, into blocks for the sink.
class BlockMaker {
public:
    BlockMaker(const AlignedFiles& files, BlockSink& sink, const std::atomic<bool>& stop, Progress* progress)
        : files_(files), sink_(sink), stop_(stop), progress_(progress)
    {
    }

    // Old line o + k is paired with New line n + k for k below `count`.
    void pairs(std::uint64_t o, std::uint64_t n, std::uint64_t count)
    {
        if (count == 0)
            return;
        if (o != old_at_ || n != new_at_) {
            flush_same();
            gap(o, n);
        }
        if (same_.old_count == 0) {
            same_ = Block{Block::Kind::same, o, 0, n, 0};
        }
        same_.old_count += count;
        same_.new_count += count;
        old_at_ = o + count;
        new_at_ = n + count;
    }

    void finish()
    {
        flush_same();
        gap(files_.lines(old_side), files_.lines(new_side));
        if (stopped())
            throw Stopped{};
        sink_.finish(files_);
    }

private:
    [[nodiscard]] bool stopped() const noexcept { return stop_.load(std::memory_order_acquire); }

    void put(const Block& b)
    {
        if (stopped())
            throw Stopped{};
        sink_.put_block(b, files_);
        if (progress_ != nullptr)
            progress_->at(files_.offset(old_side, b.old_first + b.old_count) +
                          files_.offset(new_side, b.new_first + b.new_count));
    }

    void flush_same()
    {
        if (same_.old_count != 0)
            put(same_);
        same_ = Block{};
    }

    // The lines between the last pair and Old line o, New line n.
    void gap(std::uint64_t o, std::uint64_t n)
    {
        if (o == old_at_ && n == new_at_)
            return;
        Block b{Block::Kind::ignored, old_at_, o - old_at_, new_at_, n - new_at_};
        for (std::uint64_t i = old_at_; i < o && b.kind == Block::Kind::ignored; ++i)
            if (!files_.ignored(old_side, i))
                b.kind = Block::Kind::changed;
        for (std::uint64_t j = new_at_; j < n && b.kind == Block::Kind::ignored; ++j)
            if (!files_.ignored(new_side, j))
                b.kind = Block::Kind::changed;
        put(b);
        old_at_ = o;
        new_at_ = n;
    }

    const AlignedFiles& files_;
    BlockSink& sink_;
    const std::atomic<bool>& stop_;
    Progress* progress_;
    std::uint64_t old_at_ = 0; // the first line not yet in a block
    std::uint64_t new_at_ = 0;
    Block same_; // the same block being extended
};

// Places the changes between the pairs of equal lines before they become blocks
// (slider.hpp): the pairs are held in a window until a long run of them, or the window's
// size, lets the changes before it be placed for good.
class SlidingPairs final : public SliderLines {
public:
    SlidingPairs(const AlignedFiles& files, LineEquality& equal, BlockMaker& blocks)
        : files_(files), equal_(equal), blocks_(blocks)
    {
    }

    // As BlockMaker::pairs().
    void pairs(std::uint64_t o, std::uint64_t n, std::uint64_t count)
    {
        if (count == 0)
            return;
        changed(old_side, o);
        changed(new_side, n);
        if (count > 2 * reach) {
            // A change moves at most `reach` lines into a long run: the window ends there,
            // and the next one begins as far before the run's end.
            same(reach);
            place_and_pass();
            blocks_.pairs(o + reach, n + reach, count - 2 * reach);
            first_[0] = o + count - reach;
            first_[1] = n + count - reach;
            same(reach);
            return;
        }
        same(count);
        if (flags_[0].size() + flags_[1].size() > most_held) {
            // Cut in the middle of the run.
            const std::uint64_t kept = count - count / 2;
            for (std::vector<std::uint8_t>& f : flags_)
                f.resize(f.size() - kept);
            place_and_pass();
            first_[0] = o + count / 2;
            first_[1] = n + count / 2;
            same(kept);
        }
    }

    // As BlockMaker::finish(), the changes up to the files' ends placed first.
    void finish()
    {
        changed(old_side, files_.lines(old_side));
        changed(new_side, files_.lines(new_side));
        place_and_pass();
        blocks_.finish();
    }

    [[nodiscard]] std::uint64_t lines(int side) const override { return files_.lines(static_cast<FileSide>(side)); }
    [[nodiscard]] std::string_view text(int side, std::uint64_t line) override
    {
        return files_.text(static_cast<FileSide>(side), line);
    }
    [[nodiscard]] bool equal(int side, std::uint64_t a, std::uint64_t b) override
    {
        return equal_.in_file(static_cast<FileSide>(side), a, b);
    }
    [[nodiscard]] bool pairable(int side, std::uint64_t line) override
    {
        return !files_.ignored(static_cast<FileSide>(side), line);
    }

private:
    // The lines of the window: changed up to `until`, or `count` paired.
    void changed(FileSide side, std::uint64_t until)
    {
        std::vector<std::uint8_t>& f = flags_[static_cast<int>(side)];
        const auto size = static_cast<std::size_t>(until - first_[static_cast<int>(side)]);
        room_for(static_cast<int>(side), size);
        f.resize(size, 1);
    }
    void same(std::uint64_t count)
    {
        for (int s = 0; s < 2; ++s) {
            room_for(s, flags_[s].size() + static_cast<std::size_t>(count));
            flags_[s].resize(flags_[s].size() + static_cast<std::size_t>(count), 0);
        }
    }
    // Room in a window for `size` lines, grown as a vector grows but never past the
    // lines of its file, with the memory of the old and the new one asked for while both
    // are held (slider_need()).
    void room_for(int side, std::size_t size)
    {
        std::vector<std::uint8_t>& f = flags_[side];
        if (size <= f.capacity())
            return;
        const std::size_t most = std::max<std::size_t>(size, static_cast<std::size_t>(files_.lines(static_cast<FileSide>(side))));
        const std::size_t grown = std::min(most, std::max(size, 2 * f.capacity()));
        if (!fits_in_memory(grown))
            throw std::bad_alloc();
        const std::size_t old = f.capacity();
        f.reserve(grown);
        memory_given_back(old);
    }

    // Places the window's changes and hands its pairs on; the window is then empty.
    void place_and_pass()
    {
        place_sliders(flags_, first_, *this);
        const std::vector<std::uint8_t>& a = flags_[0];
        const std::vector<std::uint8_t>& b = flags_[1];
        std::size_t i = 0, j = 0;
        for (;;) {
            while (i < a.size() && a[i] != 0)
                ++i;
            while (j < b.size() && b[j] != 0)
                ++j;
            if (i >= a.size() || j >= b.size())
                break;
            std::size_t k = 0;
            while (i + k < a.size() && j + k < b.size() && a[i + k] == 0 && b[j + k] == 0)
                ++k;
            blocks_.pairs(first_[0] + i, first_[1] + j, k);
            i += k;
            j += k;
        }
        for (int s = 0; s < 2; ++s) {
            first_[s] += flags_[s].size();
            flags_[s].clear();
        }
    }

    // The most lines that a change is moved into a long run of pairs.
    static constexpr std::uint64_t reach = 256;
    // The lines of both files held before the window is cut.
    static constexpr std::size_t most_held = std::size_t{1} << 17;

    const AlignedFiles& files_;
    LineEquality& equal_;
    BlockMaker& blocks_;
    std::uint64_t first_[2] = {0, 0};      // the first line of each file's window
    std::vector<std::uint8_t> flags_[2]; // a line changed (1) or paired (0)
};

// The lines between the common first and last lines, as numbers of their kinds of
// line: two lines get the same number exactly when they are equal. Lines that are in one
// file only are left out: they cannot be part of what the files have in common. The
// counts are a column for each file with an entry for every kind, all zero: room for the
// search to count the kinds of a stretch, made only when a search first needs it.
struct Sequences {
    std::vector<std::uint32_t> kinds[2];
    std::vector<std::uint32_t> lines[2]; // each entry's line, counted from the first line looked at
    std::vector<std::uint32_t> counts[2];
    std::uint32_t kind_count = 0;
    std::uint64_t kept[2] = {0, 0}; // the entries of each file
};

// The search's budget: the cost past which a range is cut at anchors or split where it
// got furthest (Search).
std::ptrdiff_t search_budget(std::uint64_t cost_limit, std::size_t diagonals) noexcept
{
    if (cost_limit != 0)
        return static_cast<std::ptrdiff_t>(std::min<std::uint64_t>(cost_limit, PTRDIFF_MAX / 4));
    // About the square root of the number of lines, and at least 4096: files that
    // differ in fewer lines than that always get a smallest answer.
    std::ptrdiff_t t = 1;
    for (std::size_t d = diagonals; d != 0; d >>= 2)
        t <<= 1;
    return std::max<std::ptrdiff_t>(4096, t);
}

// The most that the search of `q` (its kinds given, its entries counted) takes at once,
// with the windows of the changes to place (`window` bytes at most, SlidingPairs):
// - its vectors of diagonals within the budget (or half the entries of the largest
//   range searched to the end), and the two columns of counts (8 bytes a kind);
// - the room of the rows' split (Search::rows_split()): 16 bytes an entry of the
//   largest range searched to the end, 24 for each 64 of them;
// (the anchors are planned when the first range is cut at them: Search::finish_anchor());
// - the tasks, about two for each stretch cut (a vector that doubles: three times their
//   size while it moves).
std::uint64_t search_need(const Sequences& q, std::uint64_t cost_limit, std::uint64_t window) noexcept
{
    const std::uint64_t n = q.kept[0];
    const std::uint64_t m = q.kept[1];
    const std::ptrdiff_t budget = search_budget(cost_limit, static_cast<std::size_t>(n + m + 3));
    const std::uint64_t whole = std::max<std::uint64_t>(2, std::min<std::uint64_t>(8192, 2 * static_cast<std::uint64_t>(budget)));
    const std::uint64_t paired = 4 * whole;
    const std::uint64_t reach = std::min(std::max(static_cast<std::uint64_t>(budget), paired / 2), n + m) + 2;
    const std::uint64_t width = 2 * reach + 1;
    const std::uint64_t rows = std::min(paired, n + m);
    const std::uint64_t row_room = rows * 16 + (rows / 64 + 1) * 24 + 4;
    const std::uint64_t tasks = 3 * 20 * (8 * (n + m) / whole + 4096);
    return width * 2 * sizeof(std::ptrdiff_t) + row_room + std::uint64_t{q.kind_count} * 8 + tasks + window;
}

class Kinds {
public:
    // `cost_limit` is the search's (AlignOptions).
    Kinds(LineEquality& equal, std::uint64_t cost_limit, const std::atomic<bool>& stop)
        : equal_(equal), stop_(stop), cost_limit_(cost_limit)
    {
    }

    // Gives every line of both files from `first` (below `limits`) that is not ignored
    // its kind, and keeps the lines whose kind is in both files.
    Sequences sequences(const AlignedFiles& files, const std::uint64_t (&first)[2], const std::uint64_t (&limits)[2])
    {
        Sequences q;
        const std::uint64_t all = (limits[0] - first[0]) + (limits[1] - first[1]);
        // The kinds of both files, drawn before the table of keys grows into what the
        // plan holds besides.
        if (limits[0] - first[0] >= (std::uint64_t{1} << 31) - 8 || limits[1] - first[1] >= (std::uint64_t{1} << 31) - 8 ||
            !fits_in_memory(all * 4, files.table(old_side).probe()))
            throw std::bad_alloc();
        all_ = static_cast<std::size_t>(all);
        for (int s = 0; s < 2; ++s) {
            const auto side = static_cast<FileSide>(s);
            const std::uint64_t n = limits[s] - first[s];
            std::vector<std::uint32_t>& kind_of = q.kinds[s];
            kind_of.resize(static_cast<std::size_t>(n));
            for (std::uint64_t i = 0; i < n; ++i) {
                if ((i & 0xFFFF) == 0 && stop_.load(std::memory_order_relaxed))
                    throw Stopped{};
                const std::uint64_t line = first[s] + i;
                kind_of[i] = files.ignored(side, files.tabled_from() + line) ? no_kind : kind(side, line, i, s);
            }
        }
        // The table of keys is done with before the counts are made: its memory goes
        // back (an assignment of {} would keep it).
        memory_given_back((slots_.capacity() + tags_.capacity() + firsts_.capacity()) * 4);
        std::vector<std::uint32_t>().swap(slots_);
        std::vector<std::uint32_t>().swap(tags_);
        std::vector<std::uint32_t>().swap(firsts_);
        // Which files each kind is in: bit 0 the Old File, bit 1 the New File.
        if (!fits_in_memory(kinds_))
            throw std::bad_alloc();
        std::vector<std::uint8_t> in(kinds_, 0);
        for (int s = 0; s < 2; ++s)
            for (const std::uint32_t k : q.kinds[s])
                if (k != no_kind)
                    in[k] |= static_cast<std::uint8_t>(1 << s);
        const auto both = [&](std::uint32_t k) { return k != no_kind && in[k] == 3; };
        for (int s = 0; s < 2; ++s)
            for (const std::uint32_t k : q.kinds[s])
                q.kept[s] += both(k) ? 1 : 0;
        q.kind_count = kinds_;
        // The second phase, now that the kinds are known: the lines kept and what the
        // search takes.
        memory_plan_trimmed();
        if (!memory_plan_holds(search_need(q, cost_limit_, 2 * (files.lines(old_side) + files.lines(new_side))) + 4 * (q.kept[0] + q.kept[1])))
            throw std::bad_alloc();
        // Each file's entries kept in place, their lines beside them.
        for (int s = 0; s < 2; ++s) {
            std::vector<std::uint32_t>& kinds = q.kinds[s];
            const std::size_t kept = q.kept[s];
            if (!fits_in_memory(kept * 4))
                throw std::bad_alloc();
            q.lines[s].reserve(kept);
            std::size_t at = 0;
            for (std::size_t i = 0; i < kinds.size(); ++i) {
                const std::uint32_t k = kinds[i];
                if (both(k)) {
                    kinds[at++] = k;
                    q.lines[s].push_back(static_cast<std::uint32_t>(i));
                }
            }
            kinds.resize(at);
        }
        memory_given_back(kinds_);
        return q;
    }

private:
    static constexpr std::uint32_t no_kind = ~std::uint32_t{0};
    static constexpr std::uint32_t new_file_bit = std::uint32_t{1} << 31;

    std::uint32_t kind(FileSide side, std::uint64_t line, std::uint64_t entry, int s)
    {
        // At most three quarters full.
        if (4 * (std::size_t{kinds_} + 1) > 3 * slots_.size())
            grow();
        const auto key = static_cast<std::uint32_t>(equal_.key(side, line));
        std::size_t at = slot_of(key);
        for (;;) {
            const std::uint32_t k = slots_[at];
            if (k == 0)
                break;
            const std::uint32_t f = firsts_[k - 1];
            const FileSide first_side = (f & new_file_bit) != 0 ? new_side : old_side;
            if (tags_[k - 1] == key &&
                equal_(first_side, first_[static_cast<int>(first_side)] + (f & ~new_file_bit), side, line))
                return k - 1;
            at = (at + 1) & (slots_.size() - 1);
        }
        const std::uint32_t k = kinds_++;
        tags_.push_back(key);
        first_[s] = line - entry;
        firsts_.push_back(static_cast<std::uint32_t>(entry) | (s == 1 ? new_file_bit : 0));
        slots_[at] = k + 1;
        return k;
    }

    [[nodiscard]] std::size_t slot_of(std::uint32_t tag) const noexcept
    {
        return static_cast<std::size_t>(((tag | std::uint64_t{tag} << 32) * 0x9E3779B97F4A7C15ull) >> shift_);
    }

    void grow()
    {
        // The table grows with the kinds found, which no plan can know before: the plan
        // is raised by each growth (the old and the new slots both held while it moves).
        const std::size_t size = slots_.empty() ? 1024 : slots_.size() * 2;
        if (!fits_in_memory_grown(size * 4))
            throw std::bad_alloc();
        const std::size_t old = slots_.capacity();
        slots_.assign(size, 0);
        memory_given_back(old * 4);
        shift_ = 64 - std::countr_zero(size);
        for (std::size_t k = 0; k < tags_.size(); ++k) {
            std::size_t at = slot_of(tags_[k]);
            while (slots_[at] != 0)
                at = (at + 1) & (size - 1);
            slots_[at] = static_cast<std::uint32_t>(k + 1);
        }
        // Room for the key and first entry of every kind until the next growth, and
        // never for more kinds than lines.
        const std::size_t kinds = std::min(all_, 3 * size / 4 + 1);
        for (std::vector<std::uint32_t>* v : {&tags_, &firsts_}) {
            if (kinds <= v->capacity())
                continue;
            if (!fits_in_memory_grown(kinds * 4))
                throw std::bad_alloc();
            const std::size_t held = v->capacity();
            v->reserve(kinds);
            memory_given_back(held * 4);
        }
    }

    LineEquality& equal_;
    const std::atomic<bool>& stop_;
    std::uint64_t cost_limit_;
    std::size_t all_ = 0; // the lines of both files given kinds
    std::vector<std::uint32_t> slots_; // kind + 1, or 0 for an empty slot
    int shift_ = 64;
    std::uint32_t kinds_ = 0;
    std::vector<std::uint32_t> tags_;   // each kind's key, its low half
    std::vector<std::uint32_t> firsts_; // each kind's first entry, the New File's with the top bit
    std::uint64_t first_[2] = {0, 0};   // the line of each file's entry 0
};

// The longest chain of candidate pairs that rise in both files: each(visit) calls
// visit(p) for every pair p (a number below 2^31) in the Old File's order, pair p at New
// File entry j(p) (patience sorting, each pair's predecessor kept by set_pred(p, q + 1)
// and read back by pred(p), 0 for none). The chain's pairs, in order, are left in
// `chain`, which is all the memory it takes of its own.
template <class Each, class J, class Pred, class SetPred>
void longest_rising(Each&& each, J&& j, Pred&& pred, SetPred&& set_pred, std::vector<std::uint32_t>& chain)
{
    chain.clear();
    each([&](std::uint32_t p) {
        const std::uint32_t jp = j(p);
        std::size_t at = chain.size();
        if (!chain.empty() && j(chain.back()) >= jp) {
            std::size_t lo = 0;
            std::size_t hi = chain.size() - 1;
            while (lo < hi) {
                const std::size_t mid = (lo + hi) / 2;
                if (j(chain[mid]) < jp)
                    lo = mid + 1;
                else
                    hi = mid;
            }
            at = lo;
        }
        set_pred(p, at > 0 ? chain[at - 1] + 1 : 0);
        if (at == chain.size())
            chain.push_back(p);
        else
            chain[at] = p;
    });
    if (chain.empty())
        return;
    std::uint32_t p = chain.back();
    for (std::size_t t = chain.size(); t-- > 0;) {
        chain[t] = p;
        p = pred(p) - 1;
    }
}

// The search for the longest common subsequence of two sequences of kinds, in linear
// space: each range is split at the middle of a shortest edit path through it, found
// from both ends at once, and the halves are searched in turn, the earlier first, so that
// the common runs come out in order.
//
// A range whose shortest path costs more than the budget is cut by anchors instead: the
// lines that occur exactly once in each file's part of it, or (where their longest
// chain is shorter than the lines that one frequent kind could pair, as in a reversed
// file) every kind's lines paired in order. The longest chain of those pairs that rises
// in both files splits the range into stretches between them, each searched on its own
// (and cut again when it, too, costs more); anchors close together stay in one stretch,
// searched whole. A moved block or a shuffled file is then a matter of its anchors, not
// of a search through all of it. Only a range without any anchor takes the best split
// that the search has found within its budget. A range whose lines once in each part
// already prove that its search would run out of the budget is cut before any search.
// Ranges of up to four times the stretch searched whole (those between every kind's
// pairs) are searched to the end: where the edits from both ends cost more than the
// range's longest common subsequence computed row by row, the rows give the split.
// The parts of a range whose search ended within its budget cost no more than it, and
// are searched at once, their anchors never looked at.
class Search {
public:
    Search(Sequences& q, std::uint64_t cost_limit, const std::atomic<bool>& stop, const Probe* probe)
        : q_(q), stop_(stop), probe_(probe)
    {
        const auto n = static_cast<std::ptrdiff_t>(q.kinds[0].size());
        const auto m = static_cast<std::ptrdiff_t>(q.kinds[1].size());
        too_expensive_ = search_budget(cost_limit, static_cast<std::size_t>(n + m + 3));
        searched_whole_ = std::min<std::ptrdiff_t>(8192, 2 * too_expensive_);
        searched_paired_ = 4 * searched_whole_;
        // The diagonals that a search reaches lie within its cost of the corner it
        // starts from (a range searched to the end: half its entries): each direction
        // keeps only those.
        reach_ = std::min<std::ptrdiff_t>(std::max(too_expensive_, searched_paired_ / 2), n + m) + 2;
        const auto width = static_cast<std::size_t>(2 * reach_ + 1);
        if (!fits_in_memory(width * 2 * sizeof(std::ptrdiff_t), probe))
            throw std::bad_alloc();
        // Left uninitialised: the search writes every entry before it reads it.
        forward_.reset(new std::ptrdiff_t[width]);
        backward_.reset(new std::ptrdiff_t[width]);
        // rows_split()'s room, at its largest at once.
        const auto rows = static_cast<std::size_t>(std::min<std::ptrdiff_t>(searched_paired_, n + m));
        const std::size_t words = rows / 64 + 1;
        if (!fits_in_memory(rows * 16 + words * 24 + 4, probe))
            throw std::bad_alloc();
        next_.reserve(rows);
        masks_.reserve(rows + 2 * words);
        row_.reserve(words);
        best_.reserve(rows + 1);
        n_ = n;
        m_ = m;
    }

    // Calls `common(x, y, count)` for every run of equal entries, in order.
    template <class Common>
    void run(Common&& common)
    {
        tasks_.push_back({0, static_cast<std::uint32_t>(n_), 0, static_cast<std::uint32_t>(m_), Task::range});
        while (!tasks_.empty()) {
            if (stop_.load(std::memory_order_relaxed))
                throw Stopped{};
            Task t = tasks_.back();
            tasks_.pop_back();
            if (t.what == Task::run) {
                common(t.xoff, t.yoff, t.xlim);
                continue;
            }
            const std::uint32_t* const x = q_.kinds[0].data();
            const std::uint32_t* const y = q_.kinds[1].data();
            std::ptrdiff_t xoff = t.xoff, xlim = t.xlim, yoff = t.yoff, ylim = t.ylim;
            const std::ptrdiff_t x0 = xoff, y0 = yoff;
            while (xoff < xlim && yoff < ylim && x[xoff] == y[yoff]) {
                ++xoff;
                ++yoff;
            }
            if (xoff > x0)
                common(x0, y0, xoff - x0);
            const std::ptrdiff_t xl = xlim;
            while (xoff < xlim && yoff < ylim && x[xlim - 1] == y[ylim - 1]) {
                --xlim;
                --ylim;
            }
            if (xl > xlim)
                push(xlim, xl - xlim, ylim, 0, Task::run);
            if (xoff == xlim || yoff == ylim)
                continue; // all changed
            if (t.what == Task::stretch) {
                // A stretch keeps only the entries whose kind is in both of its parts.
                keep_common(xoff, xlim, yoff, ylim);
                push(xoff, xlim, yoff, ylim, Task::range);
                continue;
            }
            std::ptrdiff_t xmid = 0, ymid = 0;
            const std::ptrdiff_t entries = (xlim - xoff) + (ylim - yoff);
            // Whether the middle was found (else the search ran out of its budget).
            bool found = true;
            if (t.what == Task::searched && split(xoff, xlim, yoff, ylim, xmid, ymid)) {
                // Within a range whose search ended within its budget: so does this one,
                // neither cut at anchors nor helped by them.
            } else if (entries <= 2 * budget_of(entries)) {
                found = split(xoff, xlim, yoff, ylim, xmid, ymid);
                if (!found && finish_anchor(xoff, xlim, yoff, ylim, prepare_anchor(xoff, xlim, yoff, ylim)))
                    continue;
            } else if (!split(xoff, xlim, yoff, ylim, xmid, ymid, budget_of(entries) / 8)) {
                // A range too large for its budget that does not end within an eighth of
                // it: where the paths from both ends have got less than an eighth of the
                // way, its anchors are found first, and when they prove that its search
                // cannot end within the budget, it is cut at once.
                if (reached_ >= entries / 8) {
                    found = split(xoff, xlim, yoff, ylim, xmid, ymid);
                    if (!found && finish_anchor(xoff, xlim, yoff, ylim, prepare_anchor(xoff, xlim, yoff, ylim)))
                        continue;
                } else {
                    const Prepared p = prepare_anchor(xoff, xlim, yoff, ylim);
                    const bool hopeless =
                        p.granted && p.unique - chain_.size() > static_cast<std::size_t>(budget_of(entries));
                    found = !hopeless && split(xoff, xlim, yoff, ylim, xmid, ymid);
                    if (found) {
                        drop_anchor(xoff, xlim, yoff, ylim);
                    } else {
                        if (finish_anchor(xoff, xlim, yoff, ylim, p))
                            continue;
                        if (hopeless)
                            split(xoff, xlim, yoff, ylim, xmid, ymid);
                    }
                }
            }
            if ((xmid == xoff && ymid == yoff) || (xmid == xlim && ymid == ylim))
                continue; // no split to be had: taken as changed throughout
            // The two parts of a shortest path cost no more than the whole.
            const Task::What parts = found ? Task::searched : Task::range;
            push(xmid, xlim, ymid, ylim, parts);
            push(xoff, xmid, yoff, ymid, parts);
        }
    }

private:
    struct Task {
        enum What : std::uint8_t {
            range,    // to be searched
            searched, // a part of a range whose search ended within its budget: so does its own
            stretch,  // between anchors: its entries without a partner in it are left out first
            run,      // a common run found before: (xoff, yoff) for xlim entries
        };
        std::uint32_t xoff, xlim, yoff, ylim;
        What what;
    };

    void push(std::ptrdiff_t xoff, std::ptrdiff_t xlim, std::ptrdiff_t yoff, std::ptrdiff_t ylim, Task::What what)
    {
        tasks_.push_back({static_cast<std::uint32_t>(xoff), static_cast<std::uint32_t>(xlim),
                          static_cast<std::uint32_t>(yoff), static_cast<std::uint32_t>(ylim), what});
    }

    // Counts the kinds of the range in each file's column (by `by`: 1 to count, 0 to
    // clear).
    void count(std::ptrdiff_t xoff, std::ptrdiff_t xlim, std::ptrdiff_t yoff, std::ptrdiff_t ylim, bool add)
    {
        make_columns();
        std::uint32_t* const cx = q_.counts[0].data();
        std::uint32_t* const cy = q_.counts[1].data();
        const std::uint32_t* const x = q_.kinds[0].data();
        const std::uint32_t* const y = q_.kinds[1].data();
        if (add) {
            for (std::ptrdiff_t i = xoff; i < xlim; ++i)
                ++cx[x[i]];
            for (std::ptrdiff_t j = yoff; j < ylim; ++j)
                ++cy[y[j]];
        } else {
            for (std::ptrdiff_t i = xoff; i < xlim; ++i)
                cx[x[i]] = 0;
            for (std::ptrdiff_t j = yoff; j < ylim; ++j)
                cy[y[j]] = 0;
        }
    }

    // The columns, made the first time a range is counted.
    void make_columns()
    {
        if (!q_.counts[0].empty())
            return;
        if (!fits_in_memory(std::uint64_t{q_.kind_count} * 8, probe_))
            throw std::bad_alloc();
        for (std::vector<std::uint32_t>& c : q_.counts)
            c.assign(q_.kind_count, 0);
    }

    // Moves the entries of the range whose kind is in the other file's part to its front,
    // in order with their lines; the range ends behind them.
    void keep_common(std::ptrdiff_t xoff, std::ptrdiff_t& xlim, std::ptrdiff_t yoff, std::ptrdiff_t& ylim)
    {
        count(xoff, xlim, yoff, ylim, true);
        std::ptrdiff_t* const ends[2] = {&xlim, &ylim};
        const std::ptrdiff_t offs[2] = {xoff, yoff};
        std::ptrdiff_t kept[2] = {xoff, yoff};
        for (int s = 0; s < 2; ++s) {
            std::uint32_t* const kinds = q_.kinds[s].data();
            std::uint32_t* const lines = q_.lines[s].data();
            std::uint32_t* const own = q_.counts[s].data();
            const std::uint32_t* const other = q_.counts[1 - s].data();
            std::ptrdiff_t at = offs[s];
            for (std::ptrdiff_t i = offs[s]; i < *ends[s]; ++i) {
                // A kind left out is in this file's part only: its count goes at once.
                if (other[kinds[i]] == 0) {
                    own[kinds[i]] = 0;
                    continue;
                }
                kinds[at] = kinds[i];
                lines[at] = lines[i];
                ++at;
            }
            kept[s] = at;
        }
        count(xoff, kept[0], yoff, kept[1], false);
        xlim = kept[0];
        ylim = kept[1];
    }

    // What prepare_anchor() has found: the most lines one kind could pair, the lines
    // once in each part, and whether the longest chain of those is in `chain_`.
    struct Prepared {
        std::uint32_t most;
        std::size_t unique;
        bool granted;
    };

    // The first half of cutting the range at its anchors (see the class): the kinds
    // counted, the lines once in each part and the longest chain of their pairs. Each of
    // them that is not in the chain costs an edit in each file: the search, which ends
    // within its budget only on a path of at most twice the budget's edits, cannot end
    // within it when more than the budget of them are left out. Then either
    // finish_anchor() or drop_anchor().
    Prepared prepare_anchor(std::ptrdiff_t xoff, std::ptrdiff_t xlim, std::ptrdiff_t yoff, std::ptrdiff_t ylim)
    {
        count(xoff, xlim, yoff, ylim, true);
        std::uint32_t* const cx = q_.counts[0].data();
        std::uint32_t* const cy = q_.counts[1].data();
        const std::uint32_t* const x = q_.kinds[0].data();
        const std::uint32_t* const y = q_.kinds[1].data();
        // The most lines that one kind alone could pair.
        std::uint32_t most = 0;
        for (std::ptrdiff_t i = xoff; i < xlim; ++i)
            most = std::max(most, std::min(cx[x[i]], cy[x[i]]));
        // Lines once in each part: the New File's column holds the entry, marked.
        std::size_t unique = 0;
        for (std::ptrdiff_t j = yoff; j < ylim; ++j) {
            const std::uint32_t k = y[j];
            if (cx[k] == 1 && cy[k] == 1) {
                cy[k] = mark | static_cast<std::uint32_t>(j);
                ++unique;
            }
        }
        const bool granted = unique > 0 && chain_room(unique);
        if (granted) {
            // Each pair is its kind. The Old File's column holds its predecessor (its
            // count was 1), and then, for those of the chain, its entry, marked.
            const auto j_of = [&](std::uint32_t k) { return cy[k] & ~mark; };
            longest_rising(
                [&](auto&& visit) {
                    for (std::ptrdiff_t i = xoff; i < xlim; ++i)
                        if ((cy[x[i]] & mark) != 0)
                            visit(x[i]);
                },
                j_of, [&](std::uint32_t k) { return cx[k]; }, [&](std::uint32_t k, std::uint32_t v) { cx[k] = v; },
                chain_);
        }
        return Prepared{most, unique, granted};
    }

    // Leaves the range uncut: the counts go back (the chain keeps its memory, see
    // chain_room()). Before any range is cut at anchors, what the chain of a range left
    // uncut takes raises the plan (draw()); its search has ended within its budget, and
    // its parts are searched without anchors (Task::searched).
    void drop_anchor(std::ptrdiff_t xoff, std::ptrdiff_t xlim, std::ptrdiff_t yoff, std::ptrdiff_t ylim)
    {
        count(xoff, xlim, yoff, ylim, false);
    }

    // Cuts the range at its anchors from what prepare_anchor() found: pushes its
    // stretches and the runs of anchors between them. False when it has none.
    //
    // The first range cut at anchors holds all the entries (a range is cut only when its
    // search runs out of its budget, and that of a range within one whose search ended
    // within its budget never does), and is cut before anything is reported: what its own
    // anchors take raises the plan as they are made (draw()). Every later range lies
    // within one of the ranges still to be searched after it, so what their anchors take
    // at most is reserved then, from the largest of those.
    bool finish_anchor(std::ptrdiff_t xoff, std::ptrdiff_t xlim, std::ptrdiff_t yoff, std::ptrdiff_t ylim,
                       const Prepared& p)
    {
        if (!first_cut_)
            return anchor_range(xoff, xlim, yoff, ylim, p);
        const bool cut = anchor_range(xoff, xlim, yoff, ylim, p);
        first_cut_ = false;
        std::uint64_t nx = cut ? 0 : static_cast<std::uint64_t>(xlim - xoff);
        std::uint64_t ny = cut ? 0 : static_cast<std::uint64_t>(ylim - yoff);
        for (const Task& t : tasks_)
            if (t.what != Task::run) {
                nx = std::max<std::uint64_t>(nx, t.xlim - t.xoff);
                ny = std::max<std::uint64_t>(ny, t.ylim - t.yoff);
            }
        // The chain, and the predecessors of kinds paired in order (paired()), beside
        // what the plan holds for the rest of the search.
        if (!memory_plan_raised(4 * (std::min(nx, ny) + nx)))
            throw std::bad_alloc();
        return cut;
    }

    // finish_anchor(), for any range.
    bool anchor_range(std::ptrdiff_t xoff, std::ptrdiff_t xlim, std::ptrdiff_t yoff, std::ptrdiff_t ylim,
                      const Prepared& p)
    {
        std::uint32_t* const cx = q_.counts[0].data();
        std::uint32_t* const cy = q_.counts[1].data();
        const std::uint32_t* const x = q_.kinds[0].data();
        const auto j_of = [&](std::uint32_t k) { return cy[k] & ~mark; };
        bool cut = false;
        if (p.granted) {
            // A chain shorter than the lines of one kind would cut through more than
            // it keeps (a reversed file has one such anchor).
            if (chain_.size() >= p.most) {
                for (const std::uint32_t k : chain_)
                    cx[k] = mark;
                for (std::ptrdiff_t i = xoff; i < xlim; ++i)
                    if ((cy[x[i]] & mark) != 0 && cx[x[i]] == mark)
                        cx[x[i]] = mark | static_cast<std::uint32_t>(i);
                cut = cut_at(xoff, xlim, yoff, ylim, searched_whole_, [&](std::size_t t) {
                    return std::pair{cx[chain_[t]] & ~mark, j_of(chain_[t])};
                });
            }
            if (!cut) {
                // The counts again, for the pairs of every kind.
                count(xoff, xlim, yoff, ylim, false);
                count(xoff, xlim, yoff, ylim, true);
            }
        }
        if (!cut)
            cut = paired(xoff, xlim, yoff, ylim);
        count(xoff, xlim, yoff, ylim, false);
        return cut;
    }

    // With no chain of lines once in each part worth its cuts (the kinds counted): every
    // kind's first lines in one part paired in order with its first lines in the other,
    // as many as the part that has fewer holds, and the longest chain of those pairs.
    // The pairing is done in place of the entries' kinds, which are put back before the
    // range is cut: each New File entry of a kind in both parts holds the next entry of
    // its kind (marked) until it is paired, and each paired Old File entry its partner
    // (marked). It takes 4 bytes for each entry of the Old File's part (each pair's
    // predecessor in the chain), held in the columns of counts once they are done with
    // where they have room for them, and 4 for each pair in the chain.
    bool paired(std::ptrdiff_t xoff, std::ptrdiff_t xlim, std::ptrdiff_t yoff, std::ptrdiff_t ylim)
    {
        std::uint32_t* const cx = q_.counts[0].data();
        std::uint32_t* const cy = q_.counts[1].data();
        std::uint32_t* const x = q_.kinds[0].data();
        std::uint32_t* const y = q_.kinds[1].data();
        const auto nx = static_cast<std::size_t>(xlim - xoff);
        const std::size_t kinds = q_.kind_count;
        // The predecessors: in the columns (the Old File's first) where both have room.
        const bool own = nx > 2 * kinds;
        if (own && !draw(nx * 4))
            return false;
        constexpr std::uint32_t none = ~mark; // no entry: entries stay below it
        // Each kind's New File entries linked in order: the New File's column holds the
        // first not yet paired, marked.
        std::size_t linked = 0;
        for (std::ptrdiff_t j = ylim; j-- > yoff;) {
            const std::uint32_t k = y[j];
            if (cx[k] == 0)
                continue;
            y[j] = mark | ((cy[k] & mark) != 0 ? cy[k] & ~mark : none);
            cy[k] = mark | static_cast<std::uint32_t>(j);
            ++linked;
        }
        // Each Old File entry takes the first New File entry of its kind not yet paired,
        // whose kind goes back.
        std::size_t pairs = 0;
        for (std::ptrdiff_t i = xoff; i < xlim; ++i) {
            const std::uint32_t k = x[i];
            const std::uint32_t p = (cy[k] & mark) != 0 ? cy[k] & ~mark : none;
            if (p == none)
                continue;
            cy[k] = mark | ((y[p] & mark) != 0 ? y[p] & ~mark : none);
            y[p] = k;
            x[i] = mark | p;
            ++pairs;
        }
        // The kinds of the New File entries left unpaired go back.
        for (std::ptrdiff_t i = xoff; i < xlim && pairs < linked; ++i) {
            if ((x[i] & mark) == 0)
                continue;
            const std::uint32_t k = y[x[i] & ~mark];
            for (std::uint32_t j = cy[k] & ~mark; j != none && (y[j] & mark) != 0;) {
                const std::uint32_t next = y[j] & ~mark;
                y[j] = k;
                j = next;
            }
            cy[k] = mark | none;
        }
        std::unique_ptr<std::uint32_t[]> held;
        const auto done = [&] {
            if (own) {
                held.reset();
                memory_given_back(nx * 4);
            } else {
                // The columns all zero again, but for the range's kinds (anchor_range()).
                std::fill_n(cx, std::min(nx, kinds), 0);
                if (nx > kinds)
                    std::fill_n(cy, nx - kinds, 0);
            }
        };
        // The Old File's kinds back, from their partners'.
        const auto kinds_back = [&] {
            for (std::ptrdiff_t i = xoff; i < xlim; ++i)
                if ((x[i] & mark) != 0)
                    x[i] = y[x[i] & ~mark];
        };
        if (!chain_room(pairs)) {
            kinds_back();
            done();
            return false;
        }
        if (own)
            held.reset(new std::uint32_t[nx]);
        std::uint32_t* const low = own ? held.get() : cx;
        std::uint32_t* const high = own ? held.get() : cy;
        const std::size_t split = own ? nx : kinds;
        const auto before = [&](std::size_t p) -> std::uint32_t& { return p < split ? low[p] : high[p - split]; };
        longest_rising(
            [&](auto&& visit) {
                for (std::size_t p = 0; p < nx; ++p)
                    if ((x[xoff + static_cast<std::ptrdiff_t>(p)] & mark) != 0)
                        visit(static_cast<std::uint32_t>(p));
            },
            [&](std::uint32_t p) { return x[xoff + static_cast<std::ptrdiff_t>(p)] & ~mark; },
            [&](std::uint32_t p) { return before(p); }, [&](std::uint32_t p, std::uint32_t v) { before(p) = v; },
            chain_);
        // The predecessors are done with: they hold the partners of the chain's pairs now.
        for (std::size_t t = 0; t < chain_.size(); ++t)
            before(t) = x[xoff + static_cast<std::ptrdiff_t>(chain_[t])] & ~mark;
        kinds_back();
        const bool cut = cut_at(xoff, xlim, yoff, ylim, searched_paired_, [&](std::size_t t) {
            return std::pair{static_cast<std::uint32_t>(xoff) + chain_[t], before(t)};
        });
        done();
        return cut;
    }

    // Room in the chain for `size` pairs, at that size at once (grown by doubling it
    // would hold up to twice that, and three times while it moves); what it held before
    // is not kept. The chain's memory stays drawn while the search lasts.
    bool chain_room(std::size_t size)
    {
        static_assert(sizeof(Task) == 20);
        if (size <= chain_.capacity())
            return true;
        if (!draw(std::uint64_t{size} * 4))
            return false;
        memory_given_back(std::uint64_t{chain_.capacity()} * 4);
        std::vector<std::uint32_t>().swap(chain_);
        chain_.reserve(size);
        return true;
    }

    // Pushes the stretches of the range between the anchors of the chain (anchor t at the
    // entries anchor(t) gives) and the runs of anchors that follow each other in both.
    template <class Anchor>
    bool cut_at(std::ptrdiff_t xoff, std::ptrdiff_t xlim, std::ptrdiff_t yoff, std::ptrdiff_t ylim,
                std::ptrdiff_t whole, Anchor&& anchor)
    {
        std::size_t t = chain_.size();
        if (t == 0)
            return false;
        struct Group {
            std::ptrdiff_t i, j, length;
        };
        // The anchors before t as a run: anchors join it when the entries between them
        // are equal in both (most often none, or a frequent line such as a blank one).
        const auto group_before = [&] {
            auto [i, j] = anchor(--t);
            std::ptrdiff_t length = 1;
            while (t > 0) {
                const auto [pi, pj] = anchor(t - 1);
                const std::uint32_t gap = i - pi;
                if (j - pj != gap || !equal_entries(pi + 1, pj + 1, gap - 1))
                    break;
                i = pi;
                j = pj;
                length += gap;
                --t;
            }
            return Group{i, j, length};
        };
        // Runs close together are not cut apart: a stretch of a few entries is searched
        // whole, anchors and all, and its smallest answer keeps at least as many of its
        // lines as the anchors in it would. A run is cut at only where the stretch behind
        // it would grow past that size.
        std::ptrdiff_t xe = xlim, ye = ylim; // the end of the stretch behind the runs
        const auto cut = [&](const Group& g) {
            if (g.i + g.length < xe && g.j + g.length < ye)
                push(g.i + g.length, xe, g.j + g.length, ye, Task::stretch);
            push(g.i, g.length, g.j, 0, Task::run);
            xe = g.i;
            ye = g.j;
        };
        std::optional<Group> held; // the earliest run seen that keeps the stretch small
        std::optional<Group> next;
        for (;;) {
            if (!next && t > 0)
                next = group_before();
            if (!next)
                break;
            if ((xe - next->i - next->length) + (ye - next->j - next->length) <= whole) {
                held = next;
                next.reset();
                continue;
            }
            if (held) {
                cut(*held);
                held.reset();
                continue; // `next` is looked at again against the new end
            }
            cut(*next);
            next.reset();
        }
        if (held)
            cut(*held);
        if (xoff < xe && yoff < ye)
            push(xoff, xe, yoff, ye, Task::stretch);
        return true;
    }

    [[nodiscard]] bool equal_entries(std::uint32_t i, std::uint32_t j, std::uint32_t count) const noexcept
    {
        const std::uint32_t* const x = q_.kinds[0].data();
        const std::uint32_t* const y = q_.kinds[1].data();
        for (std::uint32_t k = 0; k < count; ++k)
            if (x[i + k] != y[j + k])
                return false;
        return true;
    }

    // The most edits that the search of a range of `entries` entries takes from each
    // end: a range of at most searched_paired_ entries is always searched to the end.
    [[nodiscard]] std::ptrdiff_t budget_of(std::ptrdiff_t entries) const noexcept
    {
        return entries <= searched_paired_ ? std::max(too_expensive_, (entries + 1) / 2) : too_expensive_;
    }

    // Finds the middle of a shortest edit path from (xoff, yoff) to (xlim, ylim): true.
    // Once the cost passes the budget (or `cap`), false, with the point that the
    // furthest-reaching path has got to. The ranges are not empty and their first and
    // last entries differ.
    bool split(std::ptrdiff_t xoff, std::ptrdiff_t xlim, std::ptrdiff_t yoff, std::ptrdiff_t ylim, std::ptrdiff_t& xmid,
               std::ptrdiff_t& ymid, std::ptrdiff_t cap = PTRDIFF_MAX)
    {
        const std::uint32_t* const xv = q_.kinds[0].data();
        const std::uint32_t* const yv = q_.kinds[1].data();
        const std::ptrdiff_t dmin = xoff - ylim;
        const std::ptrdiff_t dmax = xlim - yoff;
        const std::ptrdiff_t fmid = xoff - yoff;
        const std::ptrdiff_t bmid = xlim - ylim;
        const std::ptrdiff_t entries = (xlim - xoff) + (ylim - yoff);
        const std::ptrdiff_t budget = budget_of(entries);
        // A range that is searched to the end is given up on as soon as the search has
        // cost as much as the longest common subsequence row by row would (rows_split()):
        // that is then used.
        const bool by_rows = entries <= searched_paired_ && xlim - xoff >= 2;
        std::ptrdiff_t limit = std::min(budget, cap);
        if (by_rows) {
            const auto words = static_cast<double>((ylim - yoff + 63) / 64);
            limit = std::min(limit, std::max<std::ptrdiff_t>(
                                         16, static_cast<std::ptrdiff_t>(std::sqrt(static_cast<double>(xlim - xoff) * words))));
        }
        // The furthest x reached on diagonal d (x - y), forward at fw[d + fo] and backward
        // at bw[d + bo].
        std::ptrdiff_t* const fw = forward_.get();
        std::ptrdiff_t* const bw = backward_.get();
        const std::ptrdiff_t fo = reach_ - fmid;
        const std::ptrdiff_t bo = reach_ - bmid;
        std::ptrdiff_t fmin = fmid, fmax = fmid;
        std::ptrdiff_t bmin = bmid, bmax = bmid;
        const bool odd = ((fmid - bmid) & 1) != 0;
        fw[fmid + fo] = xoff;
        bw[bmid + bo] = xlim;
        for (std::ptrdiff_t c = 1;; ++c) {
            if (stop_.load(std::memory_order_relaxed))
                throw Stopped{};
            // One more edit forward.
            if (fmin > dmin)
                fw[--fmin - 1 + fo] = -1;
            else
                ++fmin;
            if (fmax < dmax)
                fw[++fmax + 1 + fo] = -1;
            else
                --fmax;
            for (std::ptrdiff_t d = fmax; d >= fmin; d -= 2) {
                const std::ptrdiff_t tlo = fw[d - 1 + fo];
                const std::ptrdiff_t thi = fw[d + 1 + fo];
                std::ptrdiff_t x = tlo >= thi ? tlo + 1 : thi;
                std::ptrdiff_t y = x - d;
                while (x < xlim && y < ylim && xv[x] == yv[y]) {
                    ++x;
                    ++y;
                }
                fw[d + fo] = x;
                if (odd && bmin <= d && d <= bmax && bw[d + bo] <= x) {
                    xmid = x;
                    ymid = y;
                    return true;
                }
            }
            // One more edit backward.
            if (bmin > dmin)
                bw[--bmin - 1 + bo] = PTRDIFF_MAX;
            else
                ++bmin;
            if (bmax < dmax)
                bw[++bmax + 1 + bo] = PTRDIFF_MAX;
            else
                --bmax;
            for (std::ptrdiff_t d = bmax; d >= bmin; d -= 2) {
                const std::ptrdiff_t tlo = bw[d - 1 + bo];
                const std::ptrdiff_t thi = bw[d + 1 + bo];
                std::ptrdiff_t x = tlo < thi ? tlo : thi - 1;
                std::ptrdiff_t y = x - d;
                while (xoff < x && yoff < y && xv[x - 1] == yv[y - 1]) {
                    --x;
                    --y;
                }
                bw[d + bo] = x;
                if (!odd && fmin <= d && d <= fmax && x <= fw[d + fo]) {
                    xmid = x;
                    ymid = y;
                    return true;
                }
            }
            if (c < limit)
                continue;
            if (by_rows) {
                rows_split(xoff, xlim, yoff, ylim, xmid, ymid);
                return true;
            }
            // Past the budget: split where a path from one end has got furthest.
            std::ptrdiff_t fxybest = -1, fxbest = 0;
            for (std::ptrdiff_t d = fmax; d >= fmin; d -= 2) {
                std::ptrdiff_t x = std::min(fw[d + fo], xlim);
                std::ptrdiff_t y = x - d;
                if (ylim < y) {
                    x = ylim + d;
                    y = ylim;
                }
                if (fxybest < x + y) {
                    fxybest = x + y;
                    fxbest = x;
                }
            }
            std::ptrdiff_t bxybest = PTRDIFF_MAX, bxbest = 0;
            for (std::ptrdiff_t d = bmax; d >= bmin; d -= 2) {
                std::ptrdiff_t x = std::max(xoff, bw[d + bo]);
                std::ptrdiff_t y = x - d;
                if (y < yoff) {
                    x = yoff + d;
                    y = yoff;
                }
                if (x + y < bxybest) {
                    bxybest = x + y;
                    bxbest = x;
                }
            }
            reached_ = (fxybest - (xoff + yoff)) + ((xlim + ylim) - bxybest);
            if ((xlim + ylim) - bxybest < fxybest - (xoff + yoff)) {
                xmid = fxbest;
                ymid = fxybest - fxbest;
            } else {
                xmid = bxbest;
                ymid = bxybest - bxbest;
            }
            return false;
        }
    }

    // A request of the anchors: until the first range is cut, the plan is raised by it
    // (finish_anchor()).
    [[nodiscard]] bool draw(std::uint64_t bytes) const noexcept
    {
        return first_cut_ ? fits_in_memory_added(bytes) : fits_in_memory(bytes, probe_);
    }

    // The middle of a longest common subsequence of the range, found as the longest
    // common subsequences of the first half of the Old File's part with every start of
    // the New File's part, and of the second half with every end of it: each is a row of
    // bits along the New File's part, one word operation for every 64 entries of it for
    // each Old File entry. The New File's part is split where the two add up to the
    // most.
    void rows_split(std::ptrdiff_t xoff, std::ptrdiff_t xlim, std::ptrdiff_t yoff, std::ptrdiff_t ylim,
                    std::ptrdiff_t& xmid, std::ptrdiff_t& ymid)
    {
        const std::uint32_t* const x = q_.kinds[0].data();
        const std::uint32_t* const y = q_.kinds[1].data();
        const auto m = static_cast<std::size_t>(ylim - yoff);
        const std::size_t words = (m + 63) / 64;
        xmid = xoff + (xlim - xoff) / 2;
        make_columns();
        std::uint32_t* const cx = q_.counts[0].data();
        std::uint32_t* const cy = q_.counts[1].data();
        // Each kind's entries of the New File's part: how many in the Old File's column,
        // and a list through `next_` from the New File's column (entry + 1, 0 ending it).
        next_.resize(m);
        for (std::size_t b = m; b-- > 0;) {
            const std::uint32_t k = y[yoff + static_cast<std::ptrdiff_t>(b)];
            ++cx[k];
            next_[b] = cy[k];
            cy[k] = static_cast<std::uint32_t>(b + 1);
        }
        // The kinds with an entry in every word or so get a row of their own; the others
        // are set into one row and taken out again.
        std::size_t frequent = 0;
        for (std::size_t b = 0; b < m; ++b) {
            const std::uint32_t k = y[yoff + static_cast<std::ptrdiff_t>(b)];
            if ((cx[k] & mark) == 0 && cx[k] >= words)
                cx[k] = mark | static_cast<std::uint32_t>(frequent++);
        }
        masks_.assign((frequent + 1) * words, 0);
        row_.resize(words);
        best_.resize(m + 1);
        // The entry of bit b in a row: from the start forward, from the end backward.
        const auto fill = [&](std::uint64_t* row, std::uint32_t k, bool forward, bool on) {
            for (std::uint32_t e = cy[k]; e != 0; e = next_[e - 1]) {
                const std::size_t b = forward ? e - 1 : m - e;
                if (on)
                    row[b / 64] |= std::uint64_t{1} << (b % 64);
                else
                    row[b / 64] &= ~(std::uint64_t{1} << (b % 64));
            }
        };
        for (int pass = 0; pass < 2; ++pass) {
            const bool forward = pass == 0;
            std::uint64_t* const own = masks_.data() + frequent * words;
            // The frequent kinds' rows for this direction.
            std::fill(masks_.begin(), masks_.begin() + static_cast<std::ptrdiff_t>(frequent * words), 0);
            for (std::size_t b = 0; b < m; ++b) {
                const std::uint32_t k = y[yoff + static_cast<std::ptrdiff_t>(b)];
                if ((cx[k] & mark) != 0) {
                    const std::size_t bit = forward ? b : m - 1 - b;
                    masks_[(cx[k] & ~mark) * words + bit / 64] |= std::uint64_t{1} << (bit % 64);
                }
            }
            // Bit b of the row is 0 where the subsequence grows at entry b.
            std::fill(row_.begin(), row_.end(), ~std::uint64_t{0});
            std::uint64_t* const v = row_.data();
            const std::ptrdiff_t from = forward ? xoff : xlim - 1;
            const std::ptrdiff_t to = forward ? xmid : xmid - 1;
            for (std::ptrdiff_t i = from; i != to; i += forward ? 1 : -1) {
                const std::uint32_t k = x[i];
                if (cy[k] == 0)
                    continue; // not in the New File's part
                const std::uint64_t* mk = own;
                if ((cx[k] & mark) != 0)
                    mk = masks_.data() + (cx[k] & ~mark) * words;
                else
                    fill(own, k, forward, true);
                std::uint64_t carry = 0;
                for (std::size_t w = 0; w < words; ++w) {
                    const std::uint64_t a = v[w];
                    const std::uint64_t u = a & mk[w];
                    const std::uint64_t s1 = a + u;
                    const std::uint64_t s2 = s1 + carry;
                    carry = (s1 < a || s2 < s1) ? 1 : 0;
                    v[w] = s2 | (a & ~mk[w]);
                }
                if (mk == own)
                    fill(own, k, forward, false);
            }
            // The subsequence's length up to each count of entries from this direction's
            // start: forward at best_[j], backward added to best_[m - j].
            std::uint32_t zeros = 0;
            for (std::size_t j = 0;; ++j) {
                if (forward)
                    best_[j] = zeros;
                else
                    best_[m - j] += zeros;
                if (j == m)
                    break;
                zeros += ((v[j / 64] >> (j % 64)) & 1) == 0 ? 1 : 0;
            }
        }
        std::size_t at = 0;
        for (std::size_t j = 1; j <= m; ++j)
            if (best_[j] > best_[at])
                at = j;
        ymid = yoff + static_cast<std::ptrdiff_t>(at);
        for (std::size_t b = 0; b < m; ++b) {
            const std::uint32_t k = y[yoff + static_cast<std::ptrdiff_t>(b)];
            cx[k] = 0;
            cy[k] = 0;
        }
    }

    // Marks a New File count that holds an entry instead.
    static constexpr std::uint32_t mark = std::uint32_t{1} << 31;

    Sequences& q_;
    const std::atomic<bool>& stop_;
    const Probe* probe_;
    std::unique_ptr<std::ptrdiff_t[]> forward_;
    std::unique_ptr<std::ptrdiff_t[]> backward_;
    std::ptrdiff_t reach_ = 0; // diagonals kept on each side of a search's start
    // The entries of both files' parts of a stretch that is searched whole though it
    // holds anchors: twice the budget, so that its search always finds a smallest answer,
    // and at most 8192 (measured on shuffled and reversed files of a million lines:
    // fewer changed lines than diff's, in less time than git's histogram method).
    std::ptrdiff_t searched_whole_ = 0;
    // The same for the stretches between pairs of every kind's lines in order: four
    // times as large, as such a cut is seldom on a shortest path (measured on reversed
    // files of 20,000 to a million lines: fewer changed lines than diff's, in less time
    // than git's histogram method).
    std::ptrdiff_t searched_paired_ = 0;
    std::ptrdiff_t too_expensive_ = 0;
    std::ptrdiff_t reached_ = 0; // the entries that a search given up on has got past from both ends
    std::ptrdiff_t n_ = 0;
    std::ptrdiff_t m_ = 0;
    std::vector<Task> tasks_;
    std::vector<std::uint32_t> chain_;
    bool first_cut_ = true; // no range has been cut at anchors yet
    // rows_split()'s room, kept from one range to the next.
    std::vector<std::uint32_t> next_;
    std::vector<std::uint64_t> masks_;
    std::vector<std::uint64_t> row_;
    std::vector<std::uint32_t> best_;
};

void align(const AlignedFiles& files, const TextOptions& options, const AlignOptions& align_options, BlockMaker& blocks,
           const std::atomic<bool>& stop)
{
    LineEquality equal(files, options, align_options.line_ends_count);
    SlidingPairs pairs(files, equal, blocks);
    // The lines byte for byte the same at both ends that have no table are paired at
    // once; the rest are numbered here as in the tables, from h in the files.
    const std::uint64_t h = files.tabled_from();
    const std::uint64_t lines[2] = {files.table(old_side).count(), files.table(new_side).count()};
    pairs.pairs(0, 0, h);
    // Blank lines out of the comparison end the common first and last lines: they are
    // then paired with nothing.
    const auto common = [&](std::uint64_t i, std::uint64_t j) {
        return !files.ignored(old_side, h + i) && !files.ignored(new_side, h + j) && equal(old_side, i, new_side, j);
    };
    std::uint64_t head = 0;
    while (head < lines[0] && head < lines[1] && common(head, head)) {
        ++head;
        if ((head & 0xFFFF) == 0 && stop.load(std::memory_order_relaxed))
            throw Stopped{};
    }
    std::uint64_t tail = 0;
    while (tail < lines[0] - head && tail < lines[1] - head && common(lines[0] - 1 - tail, lines[1] - 1 - tail)) {
        ++tail;
        if ((tail & 0xFFFF) == 0 && stop.load(std::memory_order_relaxed))
            throw Stopped{};
    }
    pairs.pairs(h, h, head);
    const std::uint64_t first[2] = {head, head};
    const std::uint64_t limits[2] = {lines[0] - tail, lines[1] - tail};
    if (limits[0] > head && limits[1] > head) {
        Sequences q;
        {
            Kinds kinds(equal, align_options.cost_limit, stop);
            q = kinds.sequences(files, first, limits);
        }
        Search search(q, align_options.cost_limit, stop, files.table(old_side).probe());
        search.run([&](std::ptrdiff_t x, std::ptrdiff_t y, std::ptrdiff_t count) {
            // The run's pairs, as runs of lines that follow each other in both files.
            const std::uint32_t* ol = q.lines[0].data() + x;
            const std::uint32_t* nl = q.lines[1].data() + y;
            std::ptrdiff_t k = 0;
            while (k < count) {
                std::ptrdiff_t e = k + 1;
                while (e < count && ol[e] == ol[k] + (e - k) && nl[e] == nl[k] + (e - k))
                    ++e;
                pairs.pairs(h + head + ol[k], h + head + nl[k], static_cast<std::uint64_t>(e - k));
                k = e;
            }
        });
    }
    pairs.pairs(h + limits[0], h + limits[1], tail);
    pairs.pairs(h + lines[0], h + lines[1], files.lines(old_side) - h - lines[0]);
    pairs.finish();
}

// Hands the records of every block on.
class RecordingBlocks final : public BlockSink {
public:
    RecordingBlocks(RecordSink& to, bool show_same) : to_(to), show_same_(show_same) {}
    void put_block(const Block& block, const AlignedFiles& files) override
    {
        put_records(block, files, to_, show_same_);
    }

private:
    RecordSink& to_;
    bool show_same_;
};

// The lines that both files begin and end with, byte for byte: the bytes of each end and
// its lines. The ends do not overlap in either file.
struct ByteEnds {
    std::uint64_t head_bytes = 0;
    std::uint64_t head_lines = 0;
    std::uint64_t tail_bytes = 0;
    std::uint64_t tail_lines = 0;
};

[[nodiscard]] bool ends_line(unsigned char c) noexcept
{
    return c == '\n' || c == 0;
}

ByteEnds byte_ends(const FileBuffer& a, const FileBuffer& b, const std::atomic<bool>& stop)
{
    const unsigned char* const p = a.data();
    const unsigned char* const q = b.data();
    const std::uint64_t n = std::min(a.length(), b.length());
    constexpr std::uint64_t block = std::uint64_t{1} << 16;
    const auto check_stop = [&](std::uint64_t done) {
        if ((done & ((std::uint64_t{1} << 24) - 1)) == 0 && stop.load(std::memory_order_relaxed))
            throw Stopped{};
    };
    ByteEnds e;
    std::uint64_t same = 0;
    while (same < n) {
        const std::uint64_t len = std::min(block, n - same);
        if (std::memcmp(p + same, q + same, static_cast<std::size_t>(len)) != 0) {
            while (p[same] == q[same])
                ++same;
            break;
        }
        same += len;
        check_stop(same);
    }
    // Whole lines: up to the last line end among them.
    while (same > 0 && !ends_line(p[same - 1]))
        --same;
    e.head_bytes = same;
    bool stopped = false;
    e.head_lines = text::count_line_ends(p, same, &stop, stopped);
    if (stopped)
        throw Stopped{};
    const std::uint64_t room = n - same;
    std::uint64_t back = 0;
    while (back < room) {
        const std::uint64_t len = std::min(block, room - back);
        if (std::memcmp(p + a.length() - back - len, q + b.length() - back - len, static_cast<std::size_t>(len)) != 0) {
            while (p[a.length() - back - 1] == q[b.length() - back - 1])
                ++back;
            break;
        }
        back += len;
        check_stop(back);
    }
    // Whole lines: from a line that starts in both files.
    const auto starts_line = [](const FileBuffer& f, std::uint64_t at) {
        return at == 0 || ends_line(f.data()[at - 1]);
    };
    while (back > 0 && !(starts_line(a, a.length() - back) && starts_line(b, b.length() - back)))
        --back;
    e.tail_bytes = back;
    if (back > 0) {
        const unsigned char* const t = p + a.length() - back;
        e.tail_lines = text::count_line_ends(t, back, &stop, stopped) + (ends_line(t[back - 1]) ? 0 : 1);
        if (stopped)
            throw Stopped{};
    }
    return e;
}

// The lines of a table of the file's bytes [from, until), as LineTable counts them.
std::uint64_t lines_between(const FileBuffer& f, std::uint64_t from, std::uint64_t until, const std::atomic<bool>& stop)
{
    bool stopped = false;
    const std::uint64_t ends = text::count_line_ends(f.data() + from, until - from, &stop, stopped);
    if (stopped)
        throw Stopped{};
    return ends + (until > from && !ends_line(f.data()[until - 1]) ? 1 : 0);
}

// What the first phase of an alignment takes at once, besides the loaded files, with the
// requests of fits_in_memory() that it makes counted as asked: the two line tables (as
// LineTable asks), the sequences of kinds (4 bytes a line), and the windows of the
// changes at the common first lines. The table of keys raises the plan as it grows with
// the kinds found (Kinds::grow()). The second phase is reserved once the kinds are known (search_need()).
std::uint64_t alignment_need(const FileBuffer& old_file, const FileBuffer& new_file, const ByteEnds& ends,
                             const TextOptions& options, const std::atomic<bool>& stop)
{
    std::uint64_t all = 0;
    std::uint64_t need = 0;
    for (const FileBuffer* f : {&old_file, &new_file}) {
        const std::uint64_t until = f->length() - ends.tail_bytes;
        const std::uint64_t n = lines_between(*f, ends.head_bytes, until, stop);
        const bool wide = until + 1 >= (std::uint64_t{1} << 32);
        const std::uint64_t words = n / 64 + 1;
        need += (n + 1) * (wide ? 8 : 4) + words * 8 * (options.tab_count > 0 ? 2 : 1);
        all += n;
    }
    return need + 4 * all + 4096 + (std::uint64_t{1} << 20);
}

} // namespace

void put_records(const Block& block, const AlignedFiles& files, RecordSink& sink, bool show_same, bool with_ignored)
{
    TextRecord r;
    if (block.kind == Block::Kind::same) {
        if (!show_same)
            return;
        r.kind = RecordKind::same;
        for (std::uint64_t k = 0; k < block.old_count; ++k) {
            r.old_line = block.old_first + k;
            r.new_line = block.new_first + k;
            r.text = files.text(old_side, r.old_line);
            r.end = files.end(old_side, r.old_line);
            r.new_text = files.text(new_side, r.new_line);
            r.new_end = files.end(new_side, r.new_line);
            sink.put_record(r);
        }
        return;
    }
    if (block.kind == Block::Kind::ignored && !with_ignored)
        return;
    r.kind = RecordKind::deleted;
    r.new_line = block.new_first;
    for (std::uint64_t i = block.old_first; i < block.old_first + block.old_count; ++i) {
        r.ignored = files.ignored(old_side, i);
        if (r.ignored && !with_ignored)
            continue;
        r.old_line = i;
        r.text = files.text(old_side, i);
        r.end = files.end(old_side, i);
        sink.put_record(r);
    }
    r.kind = RecordKind::inserted;
    r.old_line = block.old_first + block.old_count;
    for (std::uint64_t j = block.new_first; j < block.new_first + block.new_count; ++j) {
        r.ignored = files.ignored(new_side, j);
        if (r.ignored && !with_ignored)
            continue;
        r.new_line = j;
        r.text = files.text(new_side, j);
        r.end = files.end(new_side, j);
        sink.put_record(r);
    }
}

TextEnd align_loaded(const FileBuffer& old_file, const FileBuffer& new_file, const TextOptions& options,
                     BlockSink& sink, const std::atomic<bool>& stop, Progress* progress,
                     const AlignOptions& align_options)
{
    if (progress != nullptr)
        progress->start(old_file.length() + new_file.length());
    const TextOptions limited = within_limits(options);
    try {
        const LineFile old_lines(old_file.data(), old_file.length());
        const LineFile new_lines(new_file.data(), new_file.length());
        // Blank lines out of the comparison are paired with nothing, also in the ends.
        const ByteEnds ends = align_options.untabled_ends && !limited.ignore_blank_lines
                                  ? byte_ends(old_file, new_file, stop)
                                  : ByteEnds{};
        // What the first phase of the alignment needs is reserved before anything is
        // built; the second is reserved when the kinds of lines are known.
        const MemoryPlan plan(alignment_need(old_file, new_file, ends, limited, stop), limited.probe);
        if (!plan.reserved())
            return TextEnd::no_memory;
        const LineTable old_table(old_lines, &stop, limited.tab_count > 0, ends.head_bytes, limited.probe,
                                  old_file.length() - ends.tail_bytes);
        if (old_table.stopped())
            return TextEnd::stopped;
        const LineTable new_table(new_lines, &stop, limited.tab_count > 0, ends.head_bytes, limited.probe,
                                  new_file.length() - ends.tail_bytes);
        if (new_table.stopped())
            return TextEnd::stopped;
        const AlignedFiles files(old_table, new_table, limited.ignore_blank_lines, ends.head_lines, ends.tail_lines);
        BlockMaker blocks(files, sink, stop, progress);
        align(files, limited, align_options, blocks, stop);
    } catch (const Stopped&) {
        return TextEnd::stopped;
    } catch (const std::bad_alloc&) {
        return TextEnd::no_memory;
    }
    if (stop.load(std::memory_order_acquire))
        return TextEnd::stopped;
    if (progress != nullptr)
        progress->at(old_file.length() + new_file.length());
    return TextEnd::completed;
}

TextEnd align_best_match(FileBuffer old_file, FileBuffer new_file, const TextOptions& options, BlockSink& sink,
                         const std::atomic<bool>& stop, Progress* progress, const AlignOptions& align_options)
{
    const TextEnd end = align_loaded(old_file, new_file, options, sink, stop, progress, align_options);
    if (end == TextEnd::completed)
        sink.take_files(std::move(old_file), std::move(new_file));
    return end;
}

TextEnd compare_best_match(FileBuffer old_file, FileBuffer new_file, const TextOptions& options, RecordSink& sink,
                           const std::atomic<bool>& stop, Progress* progress)
{
    RecordingBlocks blocks(sink, options.show_all);
    AlignOptions align;
    align.untabled_ends = true;
    return align_best_match(std::move(old_file), std::move(new_file), options, blocks, stop, progress, align);
}

} // namespace verodyne::engine
