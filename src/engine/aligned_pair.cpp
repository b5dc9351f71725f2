// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/aligned_pair.hpp"

#include "engine/find_text.hpp"
#include "engine/map_guard.hpp"
#include "engine/text_lines.hpp"
#include "engine/unified_diff.hpp"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <new>
#include <tuple>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace verodyne::engine {

namespace {

constexpr std::size_t npos = std::string_view::npos;

// A block that is not the same in both files, with the row it starts at.
struct KeptBlock {
    std::uint64_t old_first = 0;
    std::uint64_t old_count = 0;
    std::uint64_t new_first = 0;
    std::uint64_t new_count = 0;
    std::uint64_t first_row = 0;
    std::uint64_t change = no_line; // its number among the changes; no_line for ignored lines
    Block::Kind kind = Block::Kind::changed;

    [[nodiscard]] std::uint64_t rows() const noexcept
    {
        return kind == Block::Kind::ignored ? old_count + new_count : std::max(old_count, new_count);
    }
    [[nodiscard]] std::uint64_t end_row() const noexcept { return first_row + rows(); }
    [[nodiscard]] std::uint64_t first(FileSide side) const noexcept
    {
        return side == FileSide::old_file ? old_first : new_first;
    }
    [[nodiscard]] std::uint64_t count(FileSide side) const noexcept
    {
        return side == FileSide::old_file ? old_count : new_count;
    }
};

// A line and the offset of its first byte.
struct LineMark {
    std::uint64_t line = 0;
    std::uint64_t offset = 0;
};

int index_of(FileSide side) noexcept
{
    return static_cast<int>(side);
}

// Where a hit of Find lies, in the order Find goes through the rows.
struct Place {
    std::uint64_t row = 0;
    int side = 0;
    std::uint64_t byte = 0;
    bool operator<(const Place& o) const noexcept
    {
        return std::tie(row, side, byte) < std::tie(o.row, o.side, o.byte);
    }
};

} // namespace

struct AlignedPair::Parts {
    TextOptions options;
    FileBuffer files[2];
    std::uint64_t lines[2] = {0, 0};
    std::uint64_t longest[2] = {0, 0};
    // Lines whose first byte is kept: the first line, and then the first line that is
    // line_stride lines or byte_stride bytes past the last one kept.
    std::vector<LineMark> marks[2];
    std::vector<KeptBlock> blocks;      // in order of rows, and of lines in both files
    std::vector<std::uint64_t> changes; // the changed blocks, as indexes into blocks
    std::uint64_t rows = 0;
    std::uint64_t deleted = 0;
    std::uint64_t inserted = 0;

    [[nodiscard]] const unsigned char* bytes(FileSide side) const noexcept { return files[index_of(side)].data(); }
    [[nodiscard]] std::uint64_t length(FileSide side) const noexcept { return files[index_of(side)].length(); }

    [[nodiscard]] bool damaged() const noexcept
    {
        for (const FileBuffer& f : files)
            if (f.guard() != 0 && map_guard::damaged(f.guard()))
                return true;
        return false;
    }

    // The offset of the byte that ends the line starting at `start` (a line feed, a zero
    // byte, or the file's end). The line feed behind the file ends the search.
    [[nodiscard]] std::uint64_t line_end(FileSide side, std::uint64_t start) const noexcept
    {
        const std::uint64_t n = length(side);
        if (start >= n)
            return n;
        const char* from = reinterpret_cast<const char*>(bytes(side) + start);
        const char* hit = ::strchrnul(from, '\n');
        return std::min(n, start + static_cast<std::uint64_t>(hit - from));
    }

    // The offset of a line's first byte; the file's length for the line past the last.
    [[nodiscard]] std::uint64_t line_start(FileSide side, std::uint64_t line) const noexcept
    {
        const int s = index_of(side);
        if (line >= lines[s])
            return length(side);
        const std::vector<LineMark>& m = marks[s];
        const auto it =
            std::upper_bound(m.begin(), m.end(), line, [](std::uint64_t l, const LineMark& k) { return l < k.line; }) -
            1;
        std::uint64_t pos = it->offset;
        for (std::uint64_t k = line - it->line; k > 0; --k)
            pos = std::min(length(side), line_end(side, pos) + 1);
        return pos;
    }

    // The line that holds the byte at `offset` (below the file's length).
    [[nodiscard]] std::uint64_t line_of_offset(FileSide side, std::uint64_t offset) const noexcept
    {
        const std::vector<LineMark>& m = marks[index_of(side)];
        const auto it = std::upper_bound(m.begin(), m.end(), offset,
                                         [](std::uint64_t o, const LineMark& k) { return o < k.offset; }) -
                        1;
        std::uint64_t line = it->line;
        std::uint64_t pos = it->offset;
        const std::uint64_t last = lines[index_of(side)] - 1;
        while (line < last) {
            const std::uint64_t end = line_end(side, pos);
            if (offset <= end)
                break;
            pos = end + 1;
            ++line;
        }
        return line;
    }

    // The last kept block that starts at or before row `r`, or null.
    [[nodiscard]] const KeptBlock* block_at_row(std::uint64_t r) const noexcept
    {
        const auto it = std::upper_bound(blocks.begin(), blocks.end(), r,
                                         [](std::uint64_t row, const KeptBlock& b) { return row < b.first_row; });
        return it == blocks.begin() ? nullptr : &*(it - 1);
    }

    // The last kept block that starts at or before `line` of `side`, or null.
    [[nodiscard]] const KeptBlock* block_at_line(FileSide side, std::uint64_t line) const noexcept
    {
        const auto it = std::upper_bound(blocks.begin(), blocks.end(), line,
                                         [side](std::uint64_t l, const KeptBlock& b) { return l < b.first(side); });
        return it == blocks.begin() ? nullptr : &*(it - 1);
    }

    [[nodiscard]] AlignedRow row(std::uint64_t r) const noexcept
    {
        AlignedRow row;
        const KeptBlock* b = block_at_row(r);
        if (b == nullptr) {
            row.line[0] = row.line[1] = r;
            return row;
        }
        if (r >= b->end_row()) {
            const std::uint64_t d = r - b->end_row();
            for (const FileSide side : {FileSide::old_file, FileSide::new_file})
                row.line[index_of(side)] = b->first(side) + b->count(side) + d;
            return row;
        }
        const std::uint64_t k = r - b->first_row;
        if (b->kind == Block::Kind::ignored) {
            row.kind = RowKind::ignored;
            if (k < b->old_count)
                row.line[0] = b->old_first + k;
            else
                row.line[1] = b->new_first + (k - b->old_count);
            return row;
        }
        row.kind = b->old_count == 0 ? RowKind::inserted : b->new_count == 0 ? RowKind::deleted : RowKind::changed;
        row.change = b->change;
        for (const FileSide side : {FileSide::old_file, FileSide::new_file})
            if (k < b->count(side))
                row.line[index_of(side)] = b->first(side) + k;
        return row;
    }

    [[nodiscard]] std::uint64_t row_of_line(FileSide side, std::uint64_t line) const noexcept
    {
        const KeptBlock* b = block_at_line(side, line);
        if (b == nullptr)
            return line;
        const std::uint64_t first = b->first(side);
        if (line >= first + b->count(side))
            return b->end_row() + (line - first - b->count(side));
        if (b->kind == Block::Kind::ignored && side == FileSide::new_file)
            return b->first_row + b->old_count + (line - first);
        return b->first_row + (line - first);
    }

    // The first line of `side` shown at row `r` or below it (lines(side) past the last).
    [[nodiscard]] std::uint64_t first_line_from(FileSide side, std::uint64_t r) const noexcept
    {
        if (r >= rows)
            return lines[index_of(side)];
        const AlignedRow at = row(r);
        const std::uint64_t line = at.line_of(side);
        if (line != no_line)
            return line;
        // A filler: it stands in a kept block, beside or after that block's lines.
        const KeptBlock* b = block_at_row(r);
        if (b->kind == Block::Kind::ignored && side == FileSide::new_file)
            return b->new_first;
        return b->first(side) + b->count(side);
    }

    [[nodiscard]] std::string_view text(FileSide side, std::uint64_t line) const noexcept
    {
        if (line >= lines[index_of(side)] || damaged())
            return {};
        const std::uint64_t start = line_start(side, line);
        const std::uint64_t end = line_end(side, start);
        return {reinterpret_cast<const char*>(bytes(side) + start), static_cast<std::size_t>(end - start)};
    }

    [[nodiscard]] Place place_of(FileSide side, std::uint64_t offset) const noexcept
    {
        const std::uint64_t line = line_of_offset(side, offset);
        return {row_of_line(side, line), index_of(side), offset - line_start(side, line)};
    }

    using Searcher = TextFinder;
};

AlignedPair::AlignedPair(std::unique_ptr<Parts> parts) noexcept : parts_(std::move(parts))
{
}

AlignedPair::~AlignedPair() = default;

std::uint64_t AlignedPair::rows() const noexcept
{
    return parts_->rows;
}

AlignedRow AlignedPair::row(std::uint64_t r) const noexcept
{
    return parts_->row(r);
}

std::uint64_t AlignedPair::lines(FileSide side) const noexcept
{
    return parts_->lines[index_of(side)];
}

std::string_view AlignedPair::text(FileSide side, std::uint64_t line) const noexcept
{
    return parts_->text(side, line);
}

LineEnd AlignedPair::end(FileSide side, std::uint64_t line) const noexcept
{
    if (line >= lines(side) || parts_->damaged())
        return LineEnd::none;
    const std::uint64_t end = parts_->line_end(side, parts_->line_start(side, line));
    return end >= parts_->length(side)     ? LineEnd::none
           : parts_->bytes(side)[end] == 0 ? LineEnd::zero
                                           : LineEnd::line_feed;
}

std::uint64_t AlignedPair::longest_line(FileSide side) const noexcept
{
    return parts_->longest[index_of(side)];
}

std::uint64_t AlignedPair::row_of_line(FileSide side, std::uint64_t line) const noexcept
{
    return parts_->row_of_line(side, line);
}

std::uint64_t AlignedPair::changes() const noexcept
{
    return parts_->changes.size();
}

std::uint64_t AlignedPair::deleted() const noexcept
{
    return parts_->deleted;
}

std::uint64_t AlignedPair::inserted() const noexcept
{
    return parts_->inserted;
}

std::uint64_t AlignedPair::change_row(std::uint64_t change) const noexcept
{
    // Past the last change: the end of the rows.
    return change < changes() ? parts_->blocks[parts_->changes[change]].first_row : parts_->rows;
}

std::uint64_t AlignedPair::change_rows(std::uint64_t change) const noexcept
{
    return change < changes() ? parts_->blocks[parts_->changes[change]].rows() : 0;
}

std::optional<std::uint64_t> AlignedPair::next_change(std::uint64_t row, bool forward) const noexcept
{
    const std::uint64_t n = changes();
    if (n == 0)
        return std::nullopt;
    // The number of changes that start at or before the row.
    const auto& p = *parts_;
    const auto at = static_cast<std::uint64_t>(
        std::upper_bound(p.changes.begin(), p.changes.end(), row,
                         [&p](std::uint64_t r, std::uint64_t b) { return r < p.blocks[b].first_row; }) -
        p.changes.begin());
    if (forward)
        return at < n ? at : 0;
    if (at == 0)
        return n - 1;
    // Inside change at - 1 the one before it is meant; after it, that change itself.
    const std::uint64_t c = at - 1;
    if (row < change_row(c) + change_rows(c))
        return c == 0 ? n - 1 : c - 1;
    return c;
}

InlineMarks AlignedPair::marks(std::uint64_t row) const
{
    const AlignedRow r = parts_->row(row);
    if (r.kind != RowKind::changed || r.line[0] == no_line || r.line[1] == no_line)
        return {};
    return inline_marks(text(FileSide::old_file, r.line[0]), text(FileSide::new_file, r.line[1]));
}

std::optional<PairMatch> AlignedPair::find(std::string_view needle, bool match_case, std::uint64_t row, FileSide side,
                                           std::size_t after, bool forward) const
{
    const Parts& p = *parts_;
    if (needle.empty() || needle.find('\n') != npos || needle.find('\0') != npos || p.damaged() || p.rows == 0)
        return std::nullopt;
    row = std::min(row, p.rows - 1);
    const Parts::Searcher searcher(needle, match_case);
    const AlignedRow at = p.row(row);
    // Where each file's search begins (forward) or ends (backward), from the place given:
    // the rest of its line on its own side; on the other side the line of the same row
    // is still ahead going forward from the left, and behind going back from the right.
    std::uint64_t bound[2];
    for (const FileSide s : {FileSide::old_file, FileSide::new_file}) {
        const std::uint64_t line = at.line_of(s);
        std::uint64_t b = 0;
        if (s == side && line != no_line) {
            const std::uint64_t start = p.line_start(s, line);
            if (forward)
                b = after == npos ? start : start + after + 1;
            else
                b = after == npos ? p.line_end(s, start) + 1 : start + after;
        } else {
            // The Old File's line of this row stands before the place, the New File's after it.
            b = p.line_start(s, p.first_line_from(s, s == FileSide::old_file ? row + 1 : row));
        }
        bound[index_of(s)] = b;
    }
    for (int pass = 0; pass < 2; ++pass) {
        std::optional<Place> best;
        for (const FileSide s : {FileSide::old_file, FileSide::new_file}) {
            const int i = index_of(s);
            const std::uint64_t length = p.length(s);
            // Round from the other end, up to where the first pass began.
            const std::uint64_t hit =
                pass == 0 ? (forward ? searcher.first(p.bytes(s), length, bound[i])
                                     : searcher.last(p.bytes(s), length, bound[i]))
                : forward ? searcher.first(p.bytes(s), std::min(length, bound[i] + needle.size() - 1), 0)
                          : searcher.last(p.bytes(s), length, length, bound[i]);
            if (hit == npos)
                continue;
            const Place place = p.place_of(s, hit);
            if (!best || (forward ? place < *best : *best < place))
                best = place;
        }
        if (best)
            return PairMatch{
                best->row, static_cast<FileSide>(best->side),
                ByteRange{static_cast<std::size_t>(best->byte), static_cast<std::size_t>(best->byte + needle.size())}};
    }
    return std::nullopt;
}

bool AlignedPair::damaged() const noexcept
{
    return parts_->damaged();
}

namespace {

// Whether lines the options tell equal are always byte for byte the same, their line
// ends apart.
bool exact(const TextOptions& o) noexcept
{
    return !o.ignore_leading && !o.ignore_trailing && !o.ignore_blank_lines && o.tab_count == 0 && !o.ignore_line_ends;
}

} // namespace

bool AlignedPair::binary() const noexcept
{
    return parts_->files[0].holds_zero_byte() || parts_->files[1].holds_zero_byte();
}

void AlignedPair::write_unified(std::string& out, const std::string& old_header, const std::string& new_header,
                                std::uint64_t context) const
{
    const Parts& p = *parts_;
    if (p.damaged())
        return;
    const FileBuffer& old_file = p.files[0];
    const FileBuffer& new_file = p.files[1];
    UnifiedDiff diff(old_header, new_header, context, false, out, [] {});
    // Aligns the kept files afresh, lines equal only when they are the same to their
    // line ends.
    const auto align_exactly = [&] {
        const std::atomic<bool> stop{false};
        AlignOptions align;
        align.line_ends_count = true;
        if (align_loaded(old_file, new_file, TextOptions{}, diff, stop, nullptr, align) == TextEnd::no_memory)
            throw std::bad_alloc();
    };
    // The blocks shown may pair lines that differ in their bytes.
    if (!exact(p.options) || old_file.holds_zero_byte() || new_file.holds_zero_byte()) {
        align_exactly();
        return;
    }
    const text::LineFile old_bytes(old_file.data(), old_file.length());
    const text::LineFile new_bytes(new_file.data(), new_file.length());
    const text::LineTable old_table(old_bytes);
    const text::LineTable new_table(new_bytes);
    // A mapped file written over in place since the comparison no longer has the lines
    // the blocks count.
    if (old_table.count() != p.lines[0] || new_table.count() != p.lines[1]) {
        align_exactly();
        return;
    }
    const AlignedFiles files(old_table, new_table, false);
    std::uint64_t old_at = 0;
    std::uint64_t new_at = 0;
    // Lines are told equal whatever ends them: the last line of either file, when it has
    // no line end, may face a line that has one as the same. Such a pair is written as a
    // change of one line. The same lines up to Old line `old_line`:
    const std::uint64_t last_old = p.lines[0] == 0 ? no_line : p.lines[0] - 1;
    const std::uint64_t last_new = p.lines[1] == 0 ? no_line : p.lines[1] - 1;
    const auto same_up_to = [&](std::uint64_t old_line) {
        const std::uint64_t count = old_line - old_at;
        std::uint64_t from = 0; // lines of the run already written
        const auto [near, far] = std::minmax({last_old - old_at, last_new - new_at});
        for (const std::uint64_t k : {near, far}) {
            if (k >= count || k < from ||
                files.end(FileSide::old_file, old_at + k) == files.end(FileSide::new_file, new_at + k))
                continue;
            if (k > from)
                diff.put_block(Block{Block::Kind::same, old_at + from, k - from, new_at + from, k - from}, files);
            diff.put_block(Block{Block::Kind::changed, old_at + k, 1, new_at + k, 1}, files);
            from = k + 1;
        }
        if (count > from)
            diff.put_block(Block{Block::Kind::same, old_at + from, count - from, new_at + from, count - from}, files);
    };
    for (const KeptBlock& b : p.blocks) {
        same_up_to(b.old_first);
        diff.put_block(Block{b.kind, b.old_first, b.old_count, b.new_first, b.new_count}, files);
        old_at = b.old_first + b.old_count;
        new_at = b.new_first + b.new_count;
    }
    same_up_to(p.lines[0]);
    diff.finish(files);
}

AlignedPairBuilder::AlignedPairBuilder(const TextOptions& options) : parts_(std::make_unique<AlignedPair::Parts>())
{
    parts_->options = options;
}

AlignedPairBuilder::~AlignedPairBuilder() = default;

void AlignedPairBuilder::put_block(const Block& block, const AlignedFiles& files)
{
    AlignedPair::Parts& p = *parts_;
    if (block.kind == Block::Kind::same) {
        p.rows += block.old_count;
        return;
    }
    KeptBlock kept{block.old_first, block.old_count, block.new_first, block.new_count, p.rows, no_line, block.kind};
    if (block.kind == Block::Kind::changed) {
        kept.change = p.changes.size();
        p.changes.push_back(p.blocks.size());
        for (std::uint64_t i = block.old_first; i < block.old_first + block.old_count; ++i)
            p.deleted += files.ignored(FileSide::old_file, i) ? 0 : 1;
        for (std::uint64_t j = block.new_first; j < block.new_first + block.new_count; ++j)
            p.inserted += files.ignored(FileSide::new_file, j) ? 0 : 1;
    }
    p.blocks.push_back(kept);
    p.rows = kept.end_row();
}

void AlignedPairBuilder::finish(const AlignedFiles& files)
{
    AlignedPair::Parts& p = *parts_;
    for (const FileSide side : {FileSide::old_file, FileSide::new_file}) {
        const int s = index_of(side);
        const text::LineTable& table = files.table(side);
        const std::uint64_t n = table.count();
        p.lines[s] = n;
        std::vector<LineMark>& marks = p.marks[s];
        marks.reserve(static_cast<std::size_t>(n / AlignedPair::line_stride + 1));
        marks.push_back({0, 0});
        std::uint64_t longest = 0;
        for (std::uint64_t i = 0; i < n; ++i) {
            const text::Line l = table.line(i);
            if (i - marks.back().line >= AlignedPair::line_stride ||
                l.start - marks.back().offset >= AlignedPair::byte_stride)
                marks.push_back({i, l.start});
            longest = std::max(longest, l.end - l.start);
        }
        p.longest[s] = longest;
    }
    finished_ = true;
}

void AlignedPairBuilder::take_files(FileBuffer&& old_file, FileBuffer&& new_file)
{
    parts_->files[0] = std::move(old_file);
    parts_->files[1] = std::move(new_file);
    files_taken_ = true;
}

std::shared_ptr<const AlignedPair> AlignedPairBuilder::take()
{
    if (!finished_ || !files_taken_ || !parts_)
        return nullptr;
    return std::make_shared<const AlignedPair>(std::move(parts_));
}

} // namespace verodyne::engine
