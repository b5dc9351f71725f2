// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/aligned_pair.hpp"

#include "engine/file_save.hpp"
#include "engine/find_text.hpp"
#include "engine/map_guard.hpp"
#include "engine/text_lines.hpp"
#include "engine/unified_diff.hpp"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <exception>
#include <new>
#include <system_error>
#include <thread>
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
    // Its lines that count as deleted and inserted (blank lines out of the comparison not).
    std::uint64_t deleted = 0;
    std::uint64_t inserted = 0;

    [[nodiscard]] std::uint64_t rows() const noexcept
    {
        return kind == Block::Kind::ignored ? old_count + new_count : std::max(old_count, new_count);
    }
    [[nodiscard]] std::uint64_t end_row() const noexcept { return first_row + rows(); }
    [[nodiscard]] std::uint64_t first(int side) const noexcept { return side == 0 ? old_first : new_first; }
    [[nodiscard]] std::uint64_t count(int side) const noexcept { return side == 0 ? old_count : new_count; }
    [[nodiscard]] std::uint64_t end(int side) const noexcept { return first(side) + count(side); }
    [[nodiscard]] std::uint64_t first(FileSide side) const noexcept { return first(static_cast<int>(side)); }
    [[nodiscard]] std::uint64_t count(FileSide side) const noexcept { return count(static_cast<int>(side)); }
};

// A block as the pair keeps it: its counts of deleted and inserted lines taken from the
// files it was found in.
KeptBlock kept_of(const Block& block, const AlignedFiles& files)
{
    KeptBlock kept{block.old_first, block.old_count, block.new_first, block.new_count, 0, no_line, block.kind};
    if (block.kind == Block::Kind::changed) {
        for (std::uint64_t i = block.old_first; i < block.old_first + block.old_count; ++i)
            kept.deleted += files.ignored(FileSide::old_file, i) ? 0 : 1;
        for (std::uint64_t j = block.new_first; j < block.new_first + block.new_count; ++j)
            kept.inserted += files.ignored(FileSide::new_file, j) ? 0 : 1;
    }
    return kept;
}

// A line and the offset of its first byte.
struct LineMark {
    std::uint64_t line = 0;
    std::uint64_t offset = 0;
};

// The line ends (line feeds and zero bytes) among the bytes from `at` on, up to 64 of
// them and none from `end` on, as bits.
std::uint64_t line_end_bits(const unsigned char* bytes, std::uint64_t at, std::uint64_t end) noexcept
{
#if defined(__SSE2__)
    if (end - at >= 64) {
        const __m128i feed = _mm_set1_epi8('\n');
        const __m128i zero = _mm_setzero_si128();
        std::uint64_t m = 0;
        for (int k = 0; k < 4; ++k) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at + 16 * k));
            const __m128i ends = _mm_or_si128(_mm_cmpeq_epi8(v, feed), _mm_cmpeq_epi8(v, zero));
            m |= static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(ends))) << (16 * k);
        }
        return m;
    }
#endif
    std::uint64_t m = 0;
    const std::uint64_t n = end - at < 64 ? end - at : 64;
    for (std::uint64_t k = 0; k < n; ++k)
        if (bytes[at + k] == '\n' || bytes[at + k] == 0)
            m |= std::uint64_t{1} << k;
    return m;
}

// Whether `zeros` has a run of at least `run` set bits that starts at one of the bits of
// `where`.
bool has_run(std::uint64_t zeros, std::uint64_t run, std::uint64_t where) noexcept
{
    if (run > 64)
        return false;
    std::uint64_t y = zeros; // bit i: bits i to i + k - 1 are set
    std::uint64_t k = 1;
    while (2 * k <= run) {
        y &= y >> k;
        k *= 2;
    }
    if (k < run)
        y &= y >> (run - k);
    return (y & where) != 0;
}

// Keeps the marks of `count` lines of a file that are in no table, lines `first` on,
// the first of them at offset `from`, and their longest in `longest`. The line ends are
// taken 64 bytes at a time; where no mark falls among them and no line between them is
// longer than the longest so far, they are passed as one.
void note_untabled(const text::LineFile& file, std::uint64_t first, std::uint64_t count, std::uint64_t from,
                   std::vector<LineMark>& marks, std::uint64_t& longest)
{
    if (count == 0)
        return;
    const unsigned char* bytes = file.bytes();
    const std::uint64_t end = file.length() + 1; // with the line feed kept behind the bytes
    LineMark last = marks.back();
    std::uint64_t most = longest;
    std::uint64_t line = first;  // the line that starts at `start`
    std::uint64_t start = from;
    const std::uint64_t stop = first + count;
    for (std::uint64_t base = from; line < stop && base < end; base += 64) {
        std::uint64_t m = line_end_bits(bytes, base, end);
        if (m == 0)
            continue;
        const std::uint64_t k = static_cast<std::uint64_t>(std::popcount(m));
        const std::uint64_t low = static_cast<std::uint64_t>(std::countr_zero(m));
        const std::uint64_t high = 63 - static_cast<std::uint64_t>(std::countl_zero(m));
        const std::uint64_t between =
            high - low < 2 ? 0 : ((std::uint64_t{1} << high) - 1) & ~((std::uint64_t{2} << low) - 1);
        if (line + k <= stop && line + k - 1 - last.line < AlignedPair::line_stride &&
            base + high - last.offset < AlignedPair::byte_stride && base + low - start <= most &&
            !has_run(~m, most + 1, between)) {
            line += k;
            start = base + high + 1;
            continue;
        }
        for (; m != 0 && line < stop; m &= m - 1, ++line) {
            const std::uint64_t at = base + static_cast<std::uint64_t>(std::countr_zero(m));
            if (line - last.line >= AlignedPair::line_stride || start - last.offset >= AlignedPair::byte_stride) {
                last = {line, start};
                marks.push_back(last);
            }
            most = at - start > most ? at - start : most;
            start = at + 1;
        }
    }
    longest = most;
}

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

// Where the lines of a piece come from: a loaded file (0 the Old File, 1 the New File),
// or the pair's store of lines written anew.
constexpr int added_lines = 2;

// A run of whole lines of a side's text, one after another in memory, each with its
// line end (the last line of a side may have none).
struct Piece {
    std::uint64_t at = 0;     // its first line in the side's text
    std::uint64_t offset = 0; // its first byte in the side's text
    std::uint64_t first = 0;  // its first line in its source: a file's line, or a line of the store
    std::uint64_t count = 0;  // its lines
    std::uint64_t bytes = 0;  // its bytes, line ends and all
    const unsigned char* data = nullptr;
    int source = 0;
};

// A line written anew: its bytes (without the byte that ends it) and its line end.
struct AddedLine {
    const unsigned char* data = nullptr;
    std::uint64_t size = 0;
    LineEnd end = LineEnd::none;
};

// A line of a side as it stands.
struct LineView {
    const unsigned char* data = nullptr;
    std::uint64_t size = 0; // without the byte that ends it
    LineEnd end = LineEnd::none;
    [[nodiscard]] std::string_view text() const noexcept
    {
        return {reinterpret_cast<const char*>(data), static_cast<std::size_t>(size)};
    }
    [[nodiscard]] std::uint64_t with_end() const noexcept { return size + (end == LineEnd::none ? 0 : 1); }
};

// One step of a side's undo: lines [line, line + removed_lines) gave way to the inserted
// pieces' lines.
struct Step {
    std::uint64_t line = 0;
    std::uint64_t removed_lines = 0;
    std::uint64_t inserted_lines = 0;
    std::vector<Piece> removed;
    std::vector<Piece> inserted;
    TextPlace undone_end; // where the text that an undo puts back ends
    TextPlace done_end;   // where the edit's own text ends
};

constexpr std::size_t never = static_cast<std::size_t>(-1);

struct History {
    std::vector<Step> steps;
    std::size_t done = 0;  // the steps in effect
    std::size_t saved = 0; // the steps in effect when the text was loaded or saved; never once lost
};

// A point of the alignment: the lines of each side before it. Before and after it the
// blocks are apart.
struct Cut {
    std::uint64_t line[2] = {0, 0};
    [[nodiscard]] std::uint64_t sum() const noexcept { return line[0] + line[1]; }
};

// Keeps the blocks that are not the same of an alignment of two runs of lines.
class BlockCollector final : public BlockSink {
public:
    void put_block(const Block& block, const AlignedFiles& files) override
    {
        if (block.kind != Block::Kind::same)
            blocks.push_back(kept_of(block, files));
    }
    std::vector<KeptBlock> blocks;
};

} // namespace

struct AlignedPair::Parts {
    TextOptions options;
    FileBuffer files[2];
    std::uint64_t file_lines[2] = {0, 0}; // the lines of each file as loaded
    // Lines of each file whose first byte is kept: the first line, and then the first
    // line that is line_stride lines or byte_stride bytes past the last one kept.
    std::vector<LineMark> marks[2];
    // Each side's text as it stands.
    std::vector<Piece> pieces[2];
    std::uint64_t lines[2] = {0, 0};
    std::uint64_t length[2] = {0, 0};
    std::uint64_t longest[2] = {0, 0};
    std::vector<KeptBlock> blocks;      // in order of rows, and of lines in both files
    std::vector<std::uint64_t> changes; // the changed blocks, as indexes into blocks
    std::uint64_t rows = 0;
    std::uint64_t deleted = 0;
    std::uint64_t inserted = 0;

    // The store of lines written anew: chunks that are never moved or freed while the
    // pair lives, each line in one chunk, every batch followed by a line feed of its own.
    static constexpr std::size_t chunk_size = 64 * 1024;
    std::vector<std::unique_ptr<unsigned char[]>> chunks;
    unsigned char* chunk_at = nullptr;
    std::size_t chunk_room = 0;
    std::vector<AddedLine> added;
    History history[2];
    int line_break[2] = {-1, -1}; // 1: CR LF, 0: a line feed, -1 not looked for yet

    // -- The loaded files.

    [[nodiscard]] const unsigned char* file_bytes(int f) const noexcept { return files[f].data(); }
    [[nodiscard]] std::uint64_t file_length(int f) const noexcept { return files[f].length(); }

    [[nodiscard]] bool damaged() const noexcept
    {
        for (const FileBuffer& f : files)
            if (f.guard() != 0 && map_guard::damaged(f.guard()))
                return true;
        return false;
    }

    // The offset of the byte that ends the line starting at `start` (a line feed, a zero
    // byte, or the file's end). The line feed behind the file ends the search.
    [[nodiscard]] std::uint64_t file_line_end(int f, std::uint64_t start) const noexcept
    {
        const std::uint64_t n = file_length(f);
        if (start >= n)
            return n;
        const char* from = reinterpret_cast<const char*>(file_bytes(f) + start);
        const char* hit = ::strchrnul(from, '\n');
        return std::min(n, start + static_cast<std::uint64_t>(hit - from));
    }

    // The offset of a file line's first byte; the file's length for the line past the last.
    [[nodiscard]] std::uint64_t file_line_start(int f, std::uint64_t line) const noexcept
    {
        if (line >= file_lines[f])
            return file_length(f);
        const std::vector<LineMark>& m = marks[f];
        const auto it =
            std::upper_bound(m.begin(), m.end(), line, [](std::uint64_t l, const LineMark& k) { return l < k.line; }) -
            1;
        std::uint64_t pos = it->offset;
        for (std::uint64_t k = line - it->line; k > 0; --k)
            pos = std::min(file_length(f), file_line_end(f, pos) + 1);
        return pos;
    }

    // The file line that holds the byte at `offset` (below the file's length).
    [[nodiscard]] std::uint64_t file_line_of_offset(int f, std::uint64_t offset) const noexcept
    {
        const std::vector<LineMark>& m = marks[f];
        const auto it = std::upper_bound(m.begin(), m.end(), offset,
                                         [](std::uint64_t o, const LineMark& k) { return o < k.offset; }) -
                        1;
        std::uint64_t line = it->line;
        std::uint64_t pos = it->offset;
        const std::uint64_t last = file_lines[f] - 1;
        while (line < last) {
            const std::uint64_t end = file_line_end(f, pos);
            if (offset <= end)
                break;
            pos = end + 1;
            ++line;
        }
        return line;
    }

    // -- The sides' texts.

    // The piece that holds `line` (below the side's lines).
    [[nodiscard]] std::size_t piece_of_line(int s, std::uint64_t line) const noexcept
    {
        const std::vector<Piece>& v = pieces[s];
        return static_cast<std::size_t>(
            std::upper_bound(v.begin(), v.end(), line, [](std::uint64_t l, const Piece& p) { return l < p.at; }) -
            v.begin() - 1);
    }

    // The last piece that starts at or before byte `offset` (the side holds a piece).
    [[nodiscard]] std::size_t piece_of_offset(int s, std::uint64_t offset) const noexcept
    {
        const std::vector<Piece>& v = pieces[s];
        const auto it =
            std::upper_bound(v.begin(), v.end(), offset, [](std::uint64_t o, const Piece& p) { return o < p.offset; });
        return it == v.begin() ? 0 : static_cast<std::size_t>(it - v.begin() - 1);
    }

    // The first byte of line k of a piece (k <= count: the byte after it for k == count).
    [[nodiscard]] const unsigned char* start_in(const Piece& p, std::uint64_t k) const noexcept
    {
        if (k >= p.count)
            return p.data + p.bytes;
        if (p.source == added_lines)
            return added[p.first + k].data;
        return file_bytes(p.source) + file_line_start(p.source, p.first + k);
    }

    [[nodiscard]] LineView line_view(int s, std::uint64_t line) const noexcept
    {
        const Piece& p = pieces[s][piece_of_line(s, line)];
        const std::uint64_t k = line - p.at;
        if (p.source == added_lines) {
            const AddedLine& a = added[p.first + k];
            return {a.data, a.size, a.end};
        }
        const int f = p.source;
        const std::uint64_t start = file_line_start(f, p.first + k);
        const std::uint64_t end = file_line_end(f, start);
        const LineEnd e = end >= file_length(f)     ? LineEnd::none
                          : file_bytes(f)[end] == 0 ? LineEnd::zero
                                                    : LineEnd::line_feed;
        return {file_bytes(f) + start, end - start, e};
    }

    // The offset of a line's first byte in the side's text; its length past the last line.
    [[nodiscard]] std::uint64_t offset_of_line(int s, std::uint64_t line) const noexcept
    {
        if (line >= lines[s])
            return length[s];
        const Piece& p = pieces[s][piece_of_line(s, line)];
        return p.offset + static_cast<std::uint64_t>(start_in(p, line - p.at) - p.data);
    }

    // The line that holds byte `offset` of the side's text (below its length).
    [[nodiscard]] std::uint64_t line_of_offset(int s, std::uint64_t offset) const noexcept
    {
        const Piece& p = pieces[s][piece_of_offset(s, offset)];
        const unsigned char* at = p.data + (offset - p.offset);
        std::uint64_t k = 0;
        if (p.source == added_lines) {
            const auto begin = added.begin() + static_cast<std::ptrdiff_t>(p.first);
            const auto end = begin + static_cast<std::ptrdiff_t>(p.count);
            k = static_cast<std::uint64_t>(
                std::upper_bound(begin, end, at,
                                 [](const unsigned char* a, const AddedLine& l) { return a < l.data; }) -
                begin - 1);
        } else {
            const std::uint64_t line =
                file_line_of_offset(p.source, static_cast<std::uint64_t>(at - file_bytes(p.source)));
            k = std::min(line - p.first, p.count - 1);
        }
        return p.at + k;
    }

    // The first hit of the finder in the side's text that begins at or after `from` and
    // ends by `limit`, or npos.
    [[nodiscard]] std::uint64_t first_hit(const TextFinder& finder, int s, std::uint64_t from,
                                          std::uint64_t limit) const noexcept
    {
        const std::vector<Piece>& v = pieces[s];
        limit = std::min(limit, length[s]);
        if (v.empty() || from >= limit)
            return TextFinder::npos;
        for (std::size_t i = piece_of_offset(s, from); i < v.size() && v[i].offset < limit; ++i) {
            const Piece& p = v[i];
            const std::uint64_t hit =
                finder.first(p.data, std::min(limit - p.offset, p.bytes), from > p.offset ? from - p.offset : 0);
            if (hit != TextFinder::npos)
                return p.offset + hit;
        }
        return TextFinder::npos;
    }

    // The last hit that begins before `before` and at `floor` or after, or npos.
    [[nodiscard]] std::uint64_t last_hit(const TextFinder& finder, int s, std::uint64_t before,
                                         std::uint64_t floor) const noexcept
    {
        const std::vector<Piece>& v = pieces[s];
        before = std::min(before, length[s]);
        if (v.empty() || before <= floor)
            return TextFinder::npos;
        for (std::size_t i = piece_of_offset(s, before - 1) + 1; i-- > 0;) {
            const Piece& p = v[i];
            if (p.offset + p.bytes <= floor)
                break;
            const std::uint64_t hit = finder.last(p.data, p.bytes, std::min(before - p.offset, p.bytes),
                                                  floor > p.offset ? floor - p.offset : 0);
            if (hit != TextFinder::npos)
                return p.offset + hit;
            if (p.offset <= floor)
                break;
        }
        return TextFinder::npos;
    }

    // Appends the bytes of the side's lines [from, to) to `out` (a string or a buffer's room).
    template <class Put>
    void each_run(int s, std::uint64_t from, std::uint64_t to, Put&& put) const
    {
        if (from >= to)
            return;
        const std::vector<Piece>& v = pieces[s];
        for (std::size_t i = piece_of_line(s, from); i < v.size() && v[i].at < to; ++i) {
            const Piece& p = v[i];
            const unsigned char* begin = start_in(p, from > p.at ? from - p.at : 0);
            const unsigned char* end = start_in(p, std::min(to - p.at, p.count));
            put(begin, static_cast<std::size_t>(end - begin));
        }
    }

    void append_lines(int s, std::uint64_t from, std::uint64_t to, std::string& out) const
    {
        each_run(s, from, to,
                 [&out](const unsigned char* b, std::size_t n) { out.append(reinterpret_cast<const char*>(b), n); });
    }

    // The side's lines [from, to) as a loaded buffer. False when the memory cannot be had.
    bool buffer_of(int s, std::uint64_t from, std::uint64_t to, FileBuffer& out) const
    {
        const std::uint64_t n = offset_of_line(s, to) - offset_of_line(s, from);
        if (!out.allot(n))
            return false;
        std::uint64_t at = 0;
        each_run(s, from, to, [&](const unsigned char* b, std::size_t size) {
            std::memcpy(out.data() + at, b, size);
            at += size;
        });
        out.set_length(n);
        return true;
    }

    // Whether the side's text is the loaded file's as it is.
    [[nodiscard]] bool as_loaded(int s) const noexcept
    {
        const std::vector<Piece>& v = pieces[s];
        if (file_lines[s] == 0)
            return v.empty();
        return v.size() == 1 && v[0].source == s && v[0].first == 0 && v[0].count == file_lines[s];
    }

    // The longest line of a piece, in bytes.
    [[nodiscard]] std::uint64_t longest_in(const Piece& p) const noexcept
    {
        std::uint64_t most = 0;
        if (p.source == added_lines) {
            for (std::uint64_t k = 0; k < p.count; ++k)
                most = std::max(most, added[p.first + k].size);
            return most;
        }
        const unsigned char* at = p.data;
        const unsigned char* const end = p.data + p.bytes;
        while (at < end) {
            const auto* hit =
                reinterpret_cast<const unsigned char*>(::strchrnul(reinterpret_cast<const char*>(at), '\n'));
            const unsigned char* stop = std::min(hit, end);
            most = std::max(most, static_cast<std::uint64_t>(stop - at));
            at = stop + 1;
        }
        return most;
    }

    // -- Rows.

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
        return line_view(index_of(side), line).text();
    }

    [[nodiscard]] Place place_of(FileSide side, std::uint64_t offset) const noexcept
    {
        const int s = index_of(side);
        const std::uint64_t line = line_of_offset(s, offset);
        return {row_of_line(side, line), s, offset - offset_of_line(s, line)};
    }

    // -- Editing.

    // Whether a '\n' typed into the side becomes CR LF: as the loaded file ends its first
    // line that has an end.
    [[nodiscard]] bool crlf(int s)
    {
        if (line_break[s] < 0) {
            const std::uint64_t n = file_length(s);
            std::uint64_t at = n;
            if (n > 0) {
                const char* from = reinterpret_cast<const char*>(file_bytes(s));
                at = static_cast<std::uint64_t>(::strchrnul(from, '\n') - from);
            }
            line_break[s] = at < n && at > 0 && file_bytes(s)[at] == '\n' && file_bytes(s)[at - 1] == '\r' ? 1 : 0;
        }
        return line_break[s] == 1;
    }

    // Writes `bytes` into the store as lines (a last one without a line end when they do
    // not end in one) and gives them as a piece (its place in a side not set).
    Piece store(std::string_view bytes)
    {
        const std::size_t need = bytes.size() + 1;
        if (chunk_room < need) {
            const std::size_t size = std::max(chunk_size, need);
            chunks.emplace_back(new unsigned char[size]);
            chunk_at = chunks.back().get();
            chunk_room = size;
        }
        unsigned char* at = chunk_at;
        std::memcpy(at, bytes.data(), bytes.size());
        at[bytes.size()] = '\n';
        chunk_at += need;
        chunk_room -= need;
        Piece p;
        p.source = added_lines;
        p.first = added.size();
        p.data = at;
        p.bytes = bytes.size();
        std::uint64_t pos = 0;
        while (pos < bytes.size()) {
            const char* from = reinterpret_cast<const char*>(at + pos);
            const auto end = pos + static_cast<std::uint64_t>(::strchrnul(from, '\n') - from);
            if (end >= bytes.size()) {
                added.push_back({at + pos, bytes.size() - pos, LineEnd::none});
                break;
            }
            added.push_back({at + pos, end - pos, at[end] == 0 ? LineEnd::zero : LineEnd::line_feed});
            pos = end + 1;
        }
        p.count = added.size() - p.first;
        return p;
    }

    // Cuts the side's pieces so that one begins at `line` (up to lines[s]); its index.
    std::size_t cut_at(int s, std::uint64_t line)
    {
        std::vector<Piece>& v = pieces[s];
        if (line >= lines[s])
            return v.size();
        const std::size_t i = piece_of_line(s, line);
        if (v[i].at == line)
            return i;
        Piece right = v[i];
        const std::uint64_t k = line - right.at;
        const unsigned char* at = start_in(right, k);
        right.at = line;
        right.first += k;
        right.count -= k;
        right.offset += static_cast<std::uint64_t>(at - right.data);
        right.bytes -= static_cast<std::uint64_t>(at - right.data);
        right.data = at;
        v[i].count = k;
        v[i].bytes = static_cast<std::uint64_t>(at - v[i].data);
        v.insert(v.begin() + static_cast<std::ptrdiff_t>(i) + 1, right);
        return i + 1;
    }

    // Lines [line, line + count) of the side give way to the pieces' lines; the pieces
    // that held them.
    std::vector<Piece> splice(int s, std::uint64_t line, std::uint64_t count, const std::vector<Piece>& with)
    {
        const std::size_t i = cut_at(s, line);
        const std::size_t j = cut_at(s, line + count);
        std::vector<Piece>& v = pieces[s];
        std::vector<Piece> removed(v.begin() + static_cast<std::ptrdiff_t>(i),
                                   v.begin() + static_cast<std::ptrdiff_t>(j));
        v.erase(v.begin() + static_cast<std::ptrdiff_t>(i), v.begin() + static_cast<std::ptrdiff_t>(j));
        std::vector<Piece> kept;
        for (const Piece& p : with)
            if (p.count > 0)
                kept.push_back(p);
        v.insert(v.begin() + static_cast<std::ptrdiff_t>(i), kept.begin(), kept.end());
        std::uint64_t at = i == 0 ? 0 : v[i - 1].at + v[i - 1].count;
        std::uint64_t offset = i == 0 ? 0 : v[i - 1].offset + v[i - 1].bytes;
        for (std::size_t k = i; k < v.size(); ++k) {
            v[k].at = at;
            v[k].offset = offset;
            at += v[k].count;
            offset += v[k].bytes;
        }
        lines[s] = at;
        length[s] = offset;
        return removed;
    }

    // The pieces that hold the side's lines [from, to), cut to them (places not set).
    [[nodiscard]] std::vector<Piece> pieces_of(int s, std::uint64_t from, std::uint64_t to) const
    {
        std::vector<Piece> out;
        if (from >= to)
            return out;
        const std::vector<Piece>& v = pieces[s];
        for (std::size_t i = piece_of_line(s, from); i < v.size() && v[i].at < to; ++i) {
            Piece p = v[i];
            const std::uint64_t k0 = from > p.at ? from - p.at : 0;
            const std::uint64_t k1 = std::min(to - p.at, p.count);
            const unsigned char* begin = start_in(p, k0);
            const unsigned char* end = start_in(p, k1);
            p.first += k0;
            p.count = k1 - k0;
            p.data = begin;
            p.bytes = static_cast<std::uint64_t>(end - begin);
            out.push_back(p);
        }
        return out;
    }

    // The place after lines [line, line + count) of the side as it stands.
    [[nodiscard]] TextPlace place_after(int s, std::uint64_t line, std::uint64_t count) const noexcept
    {
        if (count == 0)
            return {line, 0};
        const std::uint64_t last = line + count - 1;
        const LineView v = line_view(s, last);
        if (v.end == LineEnd::none)
            return {last, static_cast<std::size_t>(v.size)};
        return {last + 1, 0};
    }

    // The sides' cut at or before line `x` of side s, outside every block: inside a run of
    // same lines, else at the start of the block that holds x or ends at it.
    [[nodiscard]] Cut cut_before(int s, std::uint64_t x) const noexcept
    {
        const int o = 1 - s;
        const auto idx = static_cast<std::size_t>(
            std::partition_point(blocks.begin(), blocks.end(), [&](const KeptBlock& b) { return b.end(s) < x; }) -
            blocks.begin());
        Cut c;
        if (idx < blocks.size() && blocks[idx].first(s) <= x) {
            c.line[0] = blocks[idx].old_first;
            c.line[1] = blocks[idx].new_first;
            return c;
        }
        c.line[s] = x;
        c.line[o] = idx == 0 ? x : x - blocks[idx - 1].end(s) + blocks[idx - 1].end(o);
        return c;
    }

    // The cut at or after line `y` of side s: inside a run of same lines, else at the end
    // of the block that holds y or starts at it.
    [[nodiscard]] Cut cut_after(int s, std::uint64_t y) const noexcept
    {
        const int o = 1 - s;
        const auto idx = static_cast<std::size_t>(
            std::partition_point(blocks.begin(), blocks.end(), [&](const KeptBlock& b) { return b.first(s) <= y; }) -
            blocks.begin());
        Cut c;
        if (idx > 0 && blocks[idx - 1].end(s) >= y) {
            c.line[0] = blocks[idx - 1].end(0);
            c.line[1] = blocks[idx - 1].end(1);
            return c;
        }
        c.line[s] = y;
        c.line[o] = idx == 0 ? y : y - blocks[idx - 1].end(s) + blocks[idx - 1].end(o);
        return c;
    }

    // Same lines taken on each side of an edit when it is aligned again.
    static constexpr std::uint64_t context_lines = 8;

    // The most lines (of both sides) that an edit aligns again with Best Match.
    static constexpr std::uint64_t max_realigned_lines = std::uint64_t{1} << 18;

    // The blocks of a region that is not aligned again (too large, or no memory for it):
    // its first and last lines that are the same byte for byte stay paired (found going
    // through the bytes once, as a change pushed across makes them; blank lines too, which
    // Ignore Blank Lines would leave unpaired), the lines between them are one change.
    // Lines from `lo`, n[s] a side.
    [[nodiscard]] std::vector<KeptBlock> one_change(const Cut& lo, const std::uint64_t (&n)[2]) const
    {
        // Forward from the region's first lines.
        std::size_t piece[2];
        const unsigned char* at[2];
        for (int s = 0; s < 2; ++s) {
            if (lo.line[s] < lines[s]) {
                piece[s] = piece_of_line(s, lo.line[s]);
                at[s] = start_in(pieces[s][piece[s]], lo.line[s] - pieces[s][piece[s]].at);
            }
        }
        const auto next = [&](int s) {
            while (at[s] == pieces[s][piece[s]].data + pieces[s][piece[s]].bytes) {
                ++piece[s];
                at[s] = pieces[s][piece[s]].data;
            }
            const unsigned char* end = pieces[s][piece[s]].data + pieces[s][piece[s]].bytes;
            const auto* stop = std::min(
                end, reinterpret_cast<const unsigned char*>(::strchrnul(reinterpret_cast<const char*>(at[s]), '\n')));
            const std::string_view body(reinterpret_cast<const char*>(at[s]), static_cast<std::size_t>(stop - at[s]));
            at[s] = stop < end ? stop + 1 : stop;
            return body;
        };
        std::uint64_t head = 0;
        while (head < n[0] && head < n[1]) {
            const std::string_view a = next(0);
            if (a != next(1))
                break;
            ++head;
        }
        // Back from the region's last lines: `back[s]` is just past the line's last byte.
        const unsigned char* back[2];
        std::uint64_t line[2];
        for (int s = 0; s < 2; ++s) {
            line[s] = lo.line[s] + n[s];
            if (n[s] > head) {
                piece[s] = piece_of_line(s, line[s] - 1);
                const Piece& p = pieces[s][piece[s]];
                back[s] = start_in(p, line[s] - p.at);
            }
        }
        const auto previous = [&](int s) {
            while (back[s] == pieces[s][piece[s]].data) {
                --piece[s];
                back[s] = pieces[s][piece[s]].data + pieces[s][piece[s]].bytes;
            }
            --line[s];
            const unsigned char* begin = pieces[s][piece[s]].data;
            const unsigned char* end = back[s];
            // Every line but a side's last ends in its line end; that one may have none.
            if (end[-1] == '\n' || end[-1] == 0)
                --end;
            const unsigned char* start = end;
            while (start > begin && start[-1] != '\n' && start[-1] != 0)
                --start;
            back[s] = start;
            return std::string_view(reinterpret_cast<const char*>(start), static_cast<std::size_t>(end - start));
        };
        std::uint64_t tail = 0;
        while (tail < n[0] - head && tail < n[1] - head) {
            const std::string_view a = previous(0);
            if (a != previous(1))
                break;
            ++tail;
        }
        KeptBlock b{head, n[0] - head - tail, head, n[1] - head - tail, 0, no_line, Block::Kind::changed};
        if (b.old_count + b.new_count == 0)
            return {};
        b.deleted = counted_lines(0, lo.line[0] + b.old_first, b.old_count);
        b.inserted = counted_lines(1, lo.line[1] + b.new_first, b.new_count);
        if (b.deleted + b.inserted == 0 && options.ignore_blank_lines)
            b.kind = Block::Kind::ignored;
        return {b};
    }

    // The lines of side s from `from` that count as changed: all but the blank ones that
    // Ignore Blank Lines takes out.
    [[nodiscard]] std::uint64_t counted_lines(int s, std::uint64_t from, std::uint64_t count) const
    {
        if (!options.ignore_blank_lines)
            return count;
        std::uint64_t counted = 0;
        const bool tabs = within_limits(options).tab_count > 0;
        each_run(s, from, from + count, [&](const unsigned char* b, std::size_t size) {
            const unsigned char* at = b;
            const unsigned char* const end = b + size;
            while (at < end) {
                const auto* hit =
                    reinterpret_cast<const unsigned char*>(::strchrnul(reinterpret_cast<const char*>(at), '\n'));
                const unsigned char* stop = std::min(hit, end);
                std::string_view body(reinterpret_cast<const char*>(at), static_cast<std::size_t>(stop - at));
                if (!body.empty() && body.back() == '\r')
                    body.remove_suffix(1);
                counted += text::is_blank(body, tabs) ? 0 : 1;
                at = stop + 1;
            }
        });
        return counted;
    }

    // Side s's lines [a, old_end) have become [a, new_end) (the side had old_lines):
    // the blocks around them are aligned again, the rest move by the lines gained or lost.
    void realign(int s, std::uint64_t a, std::uint64_t old_end, std::uint64_t new_end, std::uint64_t old_lines)
    {
        const int o = 1 - s;
        const Cut lo = cut_before(s, a > context_lines ? a - context_lines : 0);
        const Cut hi = cut_after(s, std::min(old_end + context_lines, old_lines));
        const auto ib = static_cast<std::size_t>(
            std::partition_point(blocks.begin(), blocks.end(),
                                 [&](const KeptBlock& b) { return b.old_first + b.new_first < lo.sum(); }) -
            blocks.begin());
        const auto ie = static_cast<std::size_t>(
            std::partition_point(blocks.begin() + static_cast<std::ptrdiff_t>(ib), blocks.end(),
                                 [&](const KeptBlock& b) { return b.old_first + b.new_first < hi.sum(); }) -
            blocks.begin());
        const std::uint64_t gained = new_end - old_end; // modulo 2^64: may stand for a loss
        Cut new_hi = hi;
        new_hi.line[s] += gained;

        // The region's lines of both sides, aligned afresh, unless there are too many of
        // them to align in an edit's time.
        std::vector<KeptBlock> found;
        const std::uint64_t n[2] = {new_hi.line[0] - lo.line[0], new_hi.line[1] - lo.line[1]};
        bool aligned = false;
        if (n[0] + n[1] <= max_realigned_lines) {
            FileBuffer region[2];
            if (buffer_of(s, lo.line[s], new_hi.line[s], region[s]) &&
                buffer_of(o, lo.line[o], new_hi.line[o], region[o])) {
                BlockCollector collector;
                const std::atomic<bool> stop{false};
                aligned = align_loaded(region[0], region[1], options, collector, stop) == TextEnd::completed;
                found = std::move(collector.blocks);
            }
        }
        if (!aligned)
            found = one_change(lo, n);

        // Rows: the region's start, and how many it had and has.
        std::uint64_t row = lo.line[0];
        if (ib > 0) {
            const KeptBlock& before = blocks[ib - 1];
            row = before.end_row() + (lo.line[0] - before.end(0));
        }
        const std::uint64_t lo_row = row;
        std::uint64_t at_old = lo.line[0];
        for (std::size_t k = ib; k < ie; ++k) {
            deleted -= blocks[k].deleted;
            inserted -= blocks[k].inserted;
            row = blocks[k].end_row();
            at_old = blocks[k].end(0);
        }
        const std::uint64_t old_end_row = row + (hi.line[0] - at_old);
        row = lo_row;
        at_old = lo.line[0];
        for (KeptBlock& b : found) {
            b.old_first += lo.line[0];
            b.new_first += lo.line[1];
            row += b.old_first - at_old;
            b.first_row = row;
            row = b.end_row();
            at_old = b.end(0);
            deleted += b.deleted;
            inserted += b.inserted;
        }
        const std::uint64_t new_end_row = row + (new_hi.line[0] - at_old);
        const std::uint64_t row_gain = new_end_row - old_end_row; // modulo 2^64

        const std::size_t removed = ie - ib;
        if (found.size() > removed) {
            blocks.insert(blocks.begin() + static_cast<std::ptrdiff_t>(ie), found.size() - removed, KeptBlock{});
        } else {
            blocks.erase(blocks.begin() + static_cast<std::ptrdiff_t>(ib + found.size()),
                         blocks.begin() + static_cast<std::ptrdiff_t>(ie));
        }
        std::copy(found.begin(), found.end(), blocks.begin() + static_cast<std::ptrdiff_t>(ib));
        for (std::size_t k = ib + found.size(); k < blocks.size(); ++k) {
            KeptBlock& b = blocks[k];
            (s == 0 ? b.old_first : b.new_first) += gained;
            b.first_row += row_gain;
        }
        rows += row_gain;
        // The changes from the region on are numbered afresh.
        changes.erase(std::lower_bound(changes.begin(), changes.end(), static_cast<std::uint64_t>(ib)), changes.end());
        for (std::size_t k = ib; k < blocks.size(); ++k) {
            KeptBlock& b = blocks[k];
            if (b.kind == Block::Kind::changed) {
                b.change = changes.size();
                changes.push_back(k);
            } else {
                b.change = no_line;
            }
        }
    }

    // Lines [line, line + count) of side s give way to the pieces' lines, and the blocks
    // follow. The pieces that held them.
    std::vector<Piece> apply(int s, std::uint64_t line, std::uint64_t count, const std::vector<Piece>& with)
    {
        const std::uint64_t old_lines = lines[s];
        std::vector<Piece> removed = splice(s, line, count, with);
        const std::uint64_t put = lines[s] - (old_lines - count);
        realign(s, line, line + count, line + put, old_lines);
        return removed;
    }

    // A new step of side s's undo, done.
    EditOutcome record(int s, Step step)
    {
        History& h = history[s];
        h.steps.resize(h.done);
        if (h.saved != never && h.saved > h.done)
            h.saved = never;
        const TextPlace caret = step.done_end;
        h.steps.push_back(std::move(step));
        ++h.done;
        return {true, static_cast<FileSide>(s), caret};
    }

    // The place made valid for side s: within the text, before the CR of a CR LF.
    [[nodiscard]] TextPlace valid(int s, TextPlace t) const noexcept
    {
        const std::uint64_t n = lines[s];
        if (t.line >= n) {
            if (n == 0 || line_view(s, n - 1).end != LineEnd::none)
                return {n, 0};
            t = {n - 1, static_cast<std::size_t>(-1)};
        }
        const LineView v = line_view(s, t.line);
        std::uint64_t most = v.size;
        if (v.end == LineEnd::line_feed && most > 0 && v.data[most - 1] == '\r')
            --most;
        t.byte = static_cast<std::size_t>(std::min<std::uint64_t>(t.byte, most));
        return t;
    }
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
    return parts_->line_view(index_of(side), line).end;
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
    const TextFinder searcher(needle, match_case);
    const AlignedRow at = p.row(row);
    // Where each side's search begins (forward) or ends (backward), from the place given:
    // the rest of its line on its own side; on the other side the line of the same row
    // is still ahead going forward from the left, and behind going back from the right.
    std::uint64_t bound[2];
    for (const FileSide s : {FileSide::old_file, FileSide::new_file}) {
        const int i = index_of(s);
        const std::uint64_t line = at.line_of(s);
        std::uint64_t b = 0;
        if (s == side && line != no_line) {
            const std::uint64_t start = p.offset_of_line(i, line);
            if (forward)
                b = after == npos ? start : start + after + 1;
            else
                b = after == npos ? start + p.line_view(i, line).size + 1 : start + after;
        } else {
            // The Old File's line of this row stands before the place, the New File's after it.
            b = p.offset_of_line(i, p.first_line_from(s, s == FileSide::old_file ? row + 1 : row));
        }
        bound[i] = b;
    }
    for (int pass = 0; pass < 2; ++pass) {
        std::optional<Place> best;
        for (const FileSide s : {FileSide::old_file, FileSide::new_file}) {
            const int i = index_of(s);
            const std::uint64_t length = p.length[i];
            // Round from the other end, up to where the first pass began.
            const std::uint64_t hit =
                pass == 0
                    ? (forward ? p.first_hit(searcher, i, bound[i], length) : p.last_hit(searcher, i, bound[i], 0))
                : forward ? p.first_hit(searcher, i, 0, std::min(length, bound[i] + needle.size() - 1))
                          : p.last_hit(searcher, i, length, bound[i]);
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
    return !o.ignore_leading && !o.ignore_trailing && !o.ignore_blank_lines && o.tab_count == 0 && !o.ignore_line_ends &&
           !text::folds(o);
}

} // namespace

bool AlignedPair::binary() const noexcept
{
    const Parts& p = *parts_;
    for (int s = 0; s < 2; ++s) {
        if (p.as_loaded(s)) {
            if (p.files[s].holds_zero_byte())
                return true;
            continue;
        }
        for (const Piece& piece : p.pieces[s])
            if (piece.bytes > 0 && std::memchr(piece.data, 0, static_cast<std::size_t>(piece.bytes)) != nullptr)
                return true;
    }
    return false;
}

void AlignedPair::write_unified(std::string& out, const std::string& old_header, const std::string& new_header,
                                std::uint64_t context) const
{
    const Parts& p = *parts_;
    if (p.damaged())
        return;
    // An edited side is written out whole first: the diff is of the texts as they stand.
    FileBuffer made[2];
    const FileBuffer* sides[2] = {&p.files[0], &p.files[1]};
    for (int s = 0; s < 2; ++s) {
        if (p.as_loaded(s))
            continue;
        if (!p.buffer_of(s, 0, p.lines[s], made[s]))
            throw std::bad_alloc();
        sides[s] = &made[s];
    }
    const FileBuffer& old_file = *sides[0];
    const FileBuffer& new_file = *sides[1];
    UnifiedDiff diff(old_header, new_header, context, false, out, [] {});
    // Aligns the texts afresh, lines equal only when they are the same to their line ends.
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

EditOutcome AlignedPair::replace(FileSide side, TextPlace from, TextPlace to, std::string_view text)
{
    Parts& p = *parts_;
    const int s = index_of(side);
    if (p.damaged())
        return {false, side, from};
    from = p.valid(s, from);
    to = p.valid(s, to);
    if (std::tie(to.line, to.byte) < std::tie(from.line, from.byte))
        std::swap(from, to);
    const std::uint64_t n = p.lines[s];
    const std::uint64_t first = from.line;
    const std::uint64_t last = std::min(to.line + 1, n);
    // The lines as they become: the start of the first line, the text, the rest of the
    // last line with its line end.
    std::string bytes;
    if (first < n)
        bytes.append(p.line_view(s, first).text().substr(0, from.byte));
    const std::string_view line_break = p.crlf(s) ? "\r\n" : "\n";
    std::uint64_t breaks = 0;
    std::size_t line_begin = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n' || (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) {
            i += c == '\r' ? 1 : 0;
            bytes.append(line_break);
        } else if (c == '\0') {
            bytes.push_back(c);
        } else {
            bytes.push_back(c);
            continue;
        }
        ++breaks;
        line_begin = bytes.size();
    }
    const TextPlace caret{first + breaks, bytes.size() - line_begin};
    if (to.line < n) {
        const LineView v = p.line_view(s, to.line);
        bytes.append(v.text().substr(to.byte));
        if (v.end != LineEnd::none)
            bytes.push_back(v.end == LineEnd::zero ? '\0' : '\n');
    }
    std::string before;
    p.append_lines(s, first, last, before);
    if (before == bytes)
        return {false, side, from};
    Step step;
    step.line = first;
    step.removed_lines = last - first;
    if (!bytes.empty()) {
        step.inserted.push_back(p.store(bytes));
        step.inserted_lines = step.inserted.back().count;
        p.longest[s] = std::max(p.longest[s], p.longest_in(step.inserted.back()));
    }
    step.undone_end = to;
    step.done_end = caret;
    step.removed = p.apply(s, step.line, step.removed_lines, step.inserted);
    return p.record(s, std::move(step));
}

EditOutcome AlignedPair::undo(FileSide side)
{
    Parts& p = *parts_;
    const int s = index_of(side);
    History& h = p.history[s];
    if (h.done == 0 || p.damaged())
        return {false, side, {}};
    const Step& step = h.steps[h.done - 1];
    p.apply(s, step.line, step.inserted_lines, step.removed);
    --h.done;
    return {true, side, step.undone_end};
}

EditOutcome AlignedPair::redo(FileSide side)
{
    Parts& p = *parts_;
    const int s = index_of(side);
    History& h = p.history[s];
    if (h.done == h.steps.size() || p.damaged())
        return {false, side, {}};
    const Step& step = h.steps[h.done];
    p.apply(s, step.line, step.removed_lines, step.inserted);
    ++h.done;
    return {true, side, step.done_end};
}

bool AlignedPair::can_undo(FileSide side) const noexcept
{
    return parts_->history[index_of(side)].done > 0;
}

bool AlignedPair::can_redo(FileSide side) const noexcept
{
    const History& h = parts_->history[index_of(side)];
    return h.done < h.steps.size();
}

EditOutcome AlignedPair::push_change(std::uint64_t change, FileSide from)
{
    Parts& p = *parts_;
    const int f = index_of(from);
    const int t = 1 - f;
    const auto to = static_cast<FileSide>(t);
    if (change >= p.changes.size() || p.damaged())
        return {false, to, {}};
    const KeptBlock b = p.blocks[p.changes[change]];
    if (b.count(f) == 0 && b.count(t) == 0)
        return {false, to, {}};
    Step step;
    step.line = b.first(t);
    step.removed_lines = b.count(t);
    step.inserted = p.pieces_of(f, b.first(f), b.end(f));
    const auto with_line_feed = [&p](int s, std::uint64_t line) {
        std::string bytes(p.line_view(s, line).text());
        bytes.push_back('\n');
        return p.store(bytes);
    };
    // Lines pushed after a last line without a line end: that line takes one. (A change
    // ends both sides' texts or neither: pushed lines never end without a line end
    // before other lines.)
    if (b.count(f) > 0 && b.first(t) == p.lines[t] && b.first(t) > 0 &&
        p.line_view(t, b.first(t) - 1).end == LineEnd::none) {
        --step.line;
        ++step.removed_lines;
        step.inserted.insert(step.inserted.begin(), with_line_feed(t, step.line));
    }
    for (const Piece& piece : step.inserted) {
        step.inserted_lines += piece.count;
        p.longest[t] = std::max(p.longest[t], p.longest_in(piece));
    }
    step.undone_end = p.place_after(t, step.line, step.removed_lines);
    step.removed = p.apply(t, step.line, step.removed_lines, step.inserted);
    step.done_end = p.place_after(t, step.line, step.inserted_lines);
    return p.record(t, std::move(step));
}

bool AlignedPair::edited(FileSide side) const noexcept
{
    const History& h = parts_->history[index_of(side)];
    return h.done != h.saved;
}

void AlignedPair::write_side(FileSide side, std::string& out) const
{
    const Parts& p = *parts_;
    if (p.damaged())
        return;
    const int s = index_of(side);
    out.reserve(out.size() + static_cast<std::size_t>(p.length[s]));
    p.append_lines(s, 0, p.lines[s], out);
}

bool AlignedPair::save_side(FileSide side, const std::string& name, std::string& reason)
{
    Parts& p = *parts_;
    if (p.damaged()) {
        reason = "a compared file changed on disk since it was read";
        return false;
    }
    const int s = index_of(side);
    const bool saved = save_through_temporary(
        name,
        [&p, s](int fd) {
            for (const Piece& piece : p.pieces[s])
                if (const int error = write_all(fd, piece.data, static_cast<std::size_t>(piece.bytes)); error != 0)
                    return error;
            return 0;
        },
        reason);
    if (saved)
        p.history[s].saved = p.history[s].done;
    return saved;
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
    KeptBlock kept = kept_of(block, files);
    kept.first_row = p.rows;
    if (block.kind == Block::Kind::changed) {
        kept.change = p.changes.size();
        p.changes.push_back(p.blocks.size());
        p.deleted += kept.deleted;
        p.inserted += kept.inserted;
    }
    p.blocks.push_back(kept);
    p.rows = kept.end_row();
}

void AlignedPairBuilder::finish(const AlignedFiles& files)
{
    AlignedPair::Parts& p = *parts_;
    const auto side_marks = [&p, &files](FileSide side) {
        const int s = index_of(side);
        const text::LineTable& table = files.table(side);
        // The lines both files begin and end with may be in no table: they are found
        // from their bytes, one pass over each end.
        const std::uint64_t head = files.tabled_from();
        const std::uint64_t tabled = table.count();
        const std::uint64_t n = files.lines(side);
        p.file_lines[s] = n;
        p.lines[s] = n;
        std::vector<LineMark>& marks = p.marks[s];
        marks.reserve(static_cast<std::size_t>(n / AlignedPair::line_stride + 1));
        marks.push_back({0, 0});
        std::uint64_t longest = 0;
        note_untabled(table.file(), 0, head, 0, marks, longest);
        for (std::uint64_t i = 0; i < tabled; ++i) {
            const text::Line l = table.line(i);
            if (head + i - marks.back().line >= AlignedPair::line_stride ||
                l.start - marks.back().offset >= AlignedPair::byte_stride)
                marks.push_back({head + i, l.start});
            longest = std::max(longest, l.end - l.start);
        }
        note_untabled(table.file(), head + tabled, n - head - tabled, table.tabled_end(), marks, longest);
        p.longest[s] = longest;
    };
    // Two sides of many lines each are gone through side by side, the Old File's on a
    // thread of its own.
    constexpr std::uint64_t apart_from = std::uint64_t{1} << 20;
    std::exception_ptr old_failure;
    std::thread old_side;
    if (files.lines(FileSide::old_file) >= apart_from && files.lines(FileSide::new_file) >= apart_from) {
        try {
            old_side = std::thread([&] {
                try {
                    side_marks(FileSide::old_file);
                } catch (...) {
                    old_failure = std::current_exception();
                }
            });
        } catch (const std::system_error&) {
            // No thread to be had: one side after the other.
        }
    }
    if (!old_side.joinable())
        side_marks(FileSide::old_file);
    try {
        side_marks(FileSide::new_file);
    } catch (...) {
        if (old_side.joinable())
            old_side.join();
        throw;
    }
    if (old_side.joinable())
        old_side.join();
    if (old_failure)
        std::rethrow_exception(old_failure);
    finished_ = true;
}

void AlignedPairBuilder::take_files(FileBuffer&& old_file, FileBuffer&& new_file)
{
    AlignedPair::Parts& p = *parts_;
    p.files[0] = std::move(old_file);
    p.files[1] = std::move(new_file);
    files_taken_ = true;
}

std::shared_ptr<AlignedPair> AlignedPairBuilder::take()
{
    if (!finished_ || !files_taken_ || !parts_)
        return nullptr;
    // Each side's text: its loaded file as one piece.
    AlignedPair::Parts& p = *parts_;
    for (int s = 0; s < 2; ++s) {
        p.length[s] = p.files[s].length();
        if (p.file_lines[s] > 0)
            p.pieces[s].push_back(Piece{0, 0, 0, p.file_lines[s], p.files[s].length(), p.files[s].data(), s});
    }
    return std::make_shared<AlignedPair>(std::move(parts_));
}

} // namespace verodyne::engine
