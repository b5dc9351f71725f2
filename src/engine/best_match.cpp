// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/best_match.hpp"

#include "engine/edit_search.hpp"
#include "engine/line_index.hpp"
#include "engine/memory.hpp"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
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

// Whether two lines count as equal under the options.
class LineEquality {
public:
    LineEquality(const AlignedFiles& files, const TextOptions& options, bool line_ends_count)
        : files_(files), options_(options), line_ends_count_(line_ends_count)
    {
    }

    [[nodiscard]] bool operator()(FileSide a, std::uint64_t i, FileSide b, std::uint64_t j)
    {
        const std::string_view ta = files_.text(a, i);
        const std::string_view tb = files_.text(b, j);
        if (line_ends_count_ && files_.end(a, i) != files_.end(b, j))
            return false;
        if (ta == tb)
            return true;
        const LineTable& la = files_.table(a);
        const LineTable& lb = files_.table(b);
        const Line pa = la.line(i);
        const Line pb = lb.line(j);
        if (!text::ends_match(la.file(), pa, lb.file(), pb, options_))
            return false;
        if (options_.tab_count == 0 || (!la.tabbed(i) && !lb.tabbed(j)))
            return text::compared_body(la.file().body(pa), options_) ==
                   text::compared_body(lb.file().body(pb), options_);
        return text_a_.compared(la.file(), pa) == text_b_.compared(lb.file(), pb);
    }

    // A key that equal lines share.
    [[nodiscard]] std::uint64_t key(FileSide side, std::uint64_t i)
    {
        const LineTable& t = files_.table(side);
        std::uint64_t k = line_key(t.file(), t.line(i), options_, text_a_, t.probe());
        if (line_ends_count_)
            k ^= (static_cast<std::uint64_t>(files_.end(side, i)) + 1) * 0x9E3779B97F4A7C15ull;
        return k;
    }

private:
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

// The lines between the common first and last lines, as numbers of their kinds of
// line: two lines get the same number exactly when they are equal. Lines that are in one
// file only are left out: they cannot be part of what the files have in common.
struct Sequences {
    std::vector<std::uint32_t> kinds[2];
    std::vector<std::uint32_t> lines[2]; // each entry's line, counted from the first line looked at
};

class Kinds {
public:
    Kinds(LineEquality& equal, const std::atomic<bool>& stop) : equal_(equal), stop_(stop) {}

    // Gives every line of both files from `first` (below `limits`) that is not ignored
    // its kind, and keeps the lines whose kind is in both files.
    Sequences sequences(const AlignedFiles& files, const std::uint64_t (&first)[2], const std::uint64_t (&limits)[2])
    {
        std::vector<std::uint32_t> kind_of[2];
        for (int s = 0; s < 2; ++s) {
            const auto side = static_cast<FileSide>(s);
            const std::uint64_t n = limits[s] - first[s];
            if (n >= (std::uint64_t{1} << 31) - 8 || !fits_in_memory(n * 16, files.table(side).probe()))
                throw std::bad_alloc();
            kind_of[s].resize(static_cast<std::size_t>(n));
            for (std::uint64_t i = 0; i < n; ++i) {
                if ((i & 0xFFFF) == 0 && stop_.load(std::memory_order_relaxed))
                    throw Stopped{};
                const std::uint64_t line = first[s] + i;
                kind_of[s][i] = files.ignored(side, line) ? no_kind : kind(side, line, s);
            }
        }
        Sequences q;
        for (int s = 0; s < 2; ++s) {
            const std::vector<std::uint32_t>& other = counts_[1 - s];
            std::size_t kept = 0;
            for (const std::uint32_t k : kind_of[s])
                kept += k != no_kind && other[k] != 0 ? 1 : 0;
            q.kinds[s].reserve(kept);
            q.lines[s].reserve(kept);
            for (std::size_t i = 0; i < kind_of[s].size(); ++i) {
                const std::uint32_t k = kind_of[s][i];
                if (k != no_kind && other[k] != 0) {
                    q.kinds[s].push_back(k);
                    q.lines[s].push_back(static_cast<std::uint32_t>(i));
                }
            }
        }
        return q;
    }

private:
    static constexpr std::uint32_t no_kind = ~std::uint32_t{0};

    std::uint32_t kind(FileSide side, std::uint64_t line, int s)
    {
        if (slots_.size() < 2 * (keys_.size() + 1))
            grow();
        const std::uint64_t key = equal_.key(side, line);
        std::size_t at = slot_of(key);
        for (;;) {
            const std::uint32_t k = slots_[at];
            if (k == 0)
                break;
            if (keys_[k - 1] == key && equal_(firsts_[k - 1].side, firsts_[k - 1].line, side, line)) {
                ++counts_[s][k - 1];
                return k - 1;
            }
            at = (at + 1) & (slots_.size() - 1);
        }
        const auto k = static_cast<std::uint32_t>(keys_.size());
        keys_.push_back(key);
        firsts_.push_back({side, line});
        counts_[0].push_back(0);
        counts_[1].push_back(0);
        ++counts_[s][k];
        slots_[at] = k + 1;
        return k;
    }

    [[nodiscard]] std::size_t slot_of(std::uint64_t key) const noexcept
    {
        return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> shift_);
    }

    void grow()
    {
        const std::size_t size = slots_.empty() ? 1024 : slots_.size() * 2;
        slots_.assign(size, 0);
        shift_ = 64 - std::countr_zero(size);
        for (std::size_t k = 0; k < keys_.size(); ++k) {
            std::size_t at = slot_of(keys_[k]);
            while (slots_[at] != 0)
                at = (at + 1) & (size - 1);
            slots_[at] = static_cast<std::uint32_t>(k + 1);
        }
    }

    struct First {
        FileSide side;
        std::uint64_t line;
    };
    LineEquality& equal_;
    const std::atomic<bool>& stop_;
    std::vector<std::uint32_t> slots_; // kind + 1, or 0 for an empty slot
    int shift_ = 64;
    std::vector<std::uint64_t> keys_; // each kind's key
    std::vector<First> firsts_;       // each kind's first line
    std::vector<std::uint32_t> counts_[2];
};

void align(const AlignedFiles& files, const TextOptions& options, const AlignOptions& align_options, BlockMaker& blocks,
           const std::atomic<bool>& stop)
{
    LineEquality equal(files, options, align_options.line_ends_count);
    const std::uint64_t lines[2] = {files.lines(old_side), files.lines(new_side)};
    // Blank lines out of the comparison end the common first and last lines: they are
    // then paired with nothing.
    const auto common = [&](std::uint64_t i, std::uint64_t j) {
        return !files.ignored(old_side, i) && !files.ignored(new_side, j) && equal(old_side, i, new_side, j);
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
    blocks.pairs(0, 0, head);
    const std::uint64_t first[2] = {head, head};
    const std::uint64_t limits[2] = {lines[0] - tail, lines[1] - tail};
    if (limits[0] > head && limits[1] > head) {
        Sequences q;
        {
            Kinds kinds(equal, stop);
            q = kinds.sequences(files, first, limits);
        }
        EditSearch search(q.kinds[0].data(), q.kinds[0].size(), q.kinds[1].data(), q.kinds[1].size(),
                          align_options.cost_limit, stop, files.table(old_side).probe());
        search.run([&](std::ptrdiff_t x, std::ptrdiff_t y, std::ptrdiff_t count) {
            // The run's pairs, as runs of lines that follow each other in both files.
            const std::uint32_t* ol = q.lines[0].data() + x;
            const std::uint32_t* nl = q.lines[1].data() + y;
            std::ptrdiff_t k = 0;
            while (k < count) {
                std::ptrdiff_t e = k + 1;
                while (e < count && ol[e] == ol[k] + (e - k) && nl[e] == nl[k] + (e - k))
                    ++e;
                blocks.pairs(head + ol[k], head + nl[k], static_cast<std::uint64_t>(e - k));
                k = e;
            }
        });
    }
    blocks.pairs(limits[0], limits[1], tail);
    blocks.finish();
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
        const LineTable old_table(old_lines, &stop, limited.tab_count > 0, 0, limited.probe);
        if (old_table.stopped())
            return TextEnd::stopped;
        const LineTable new_table(new_lines, &stop, limited.tab_count > 0, 0, limited.probe);
        if (new_table.stopped())
            return TextEnd::stopped;
        const AlignedFiles files(old_table, new_table, limited.ignore_blank_lines);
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
    return align_best_match(std::move(old_file), std::move(new_file), options, blocks, stop, progress);
}

} // namespace verodyne::engine
