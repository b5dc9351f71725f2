// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Best Match: the text comparison that finds a smallest set of deleted and inserted
// lines, a longest run of lines common to both files in order (the O(ND) difference
// algorithm, searching from both ends for a middle snake so that it needs memory only in
// proportion to the files). The common first and last lines are taken off before the
// search; lines are told equal through their keys and then byte by byte, under every
// text option. Where a search would cost more than its budget (files of very many lines
// that differ throughout, moved blocks, shuffled lines), the files are cut at anchors
// (lines once in each file, or every kind's lines paired in order) into stretches
// searched one by one, and only a stretch without anchors takes the best split found
// within the budget: near-linear, no longer always smallest. A block of deleted or
// inserted lines that could stand a few lines up or down is placed as slider.hpp says
// before it is reported; the changed lines stay the same in number.
//
// The result is a sequence of blocks that covers both files from their first line to
// their last, in order; each block is reported as soon as it is known. From the blocks
// come the records (text_records.hpp) and every format made of them.

#include "engine/file_buffer.hpp"
#include "engine/progress.hpp"
#include "engine/text_compare.hpp"
#include "engine/text_lines.hpp"
#include "engine/text_records.hpp"

#include <atomic>
#include <cstdint>
#include <string_view>

namespace verodyne::engine {

enum class FileSide : std::uint8_t { old_file = 0, new_file = 1 };

// A run of lines of both files: Old File lines [old_first, old_first + old_count) and
// New File lines [new_first, new_first + new_count). Each block begins where the one
// before it ended, in both files; two same blocks never follow each other.
struct Block {
    enum class Kind : std::uint8_t {
        same,    // as many lines in both; Old line old_first + k equals New line new_first + k
        changed, // the Old File's lines are deleted and the New File's inserted (one count may be 0)
        ignored, // blank lines only, taken out of the comparison by Ignore Blank Lines
    };
    Kind kind = Kind::same;
    std::uint64_t old_first = 0;
    std::uint64_t old_count = 0;
    std::uint64_t new_first = 0;
    std::uint64_t new_count = 0;
};

// Both files' lines as the alignment reads them; valid while the comparison runs (during
// the calls of a BlockSink).
//
// With AlignOptions::untabled_ends the lines that both files begin and end with, byte
// for byte, are in no table: table(side) then holds only the lines between them (its
// line 0 is line tabled_from() of the file), and those of the ends are found from the
// nearest one looked at, so that reading them in order, or near their edges, costs only
// their bytes.
class AlignedFiles {
public:
    AlignedFiles(const text::LineTable& old_lines, const text::LineTable& new_lines, bool ignore_blank_lines) noexcept
        : tables_{&old_lines, &new_lines}, ignore_blank_lines_(ignore_blank_lines)
    {
    }
    // The tables hold the lines from `head_lines` on; behind them come `tail_lines` more,
    // the same in both files.
    AlignedFiles(const text::LineTable& old_lines, const text::LineTable& new_lines, bool ignore_blank_lines,
                 std::uint64_t head_lines, std::uint64_t tail_lines) noexcept
        : tables_{&old_lines, &new_lines}, ignore_blank_lines_(ignore_blank_lines), head_(head_lines),
          tail_(tail_lines)
    {
        for (int s = 0; s < 2; ++s) {
            tail_start_[s] = tables_[s]->tabled_end();
            at_[s] = {0, 0};
        }
    }

    [[nodiscard]] std::uint64_t lines(FileSide side) const noexcept { return head_ + table(side).count() + tail_; }
    // A line's bytes without the byte that ends it (a carriage return before a line feed stays).
    [[nodiscard]] std::string_view text(FileSide side, std::uint64_t line) const noexcept
    {
        const text::Line l = find(side, line);
        return {reinterpret_cast<const char*>(table(side).file().bytes() + l.start),
                static_cast<std::size_t>(l.end - l.start)};
    }
    [[nodiscard]] LineEnd end(FileSide side, std::uint64_t line) const noexcept
    {
        const text::Line l = find(side, line);
        const text::LineFile& f = table(side).file();
        return l.end >= f.length() ? LineEnd::none : f.bytes()[l.end] == 0 ? LineEnd::zero : LineEnd::line_feed;
    }
    // A blank line that Ignore Blank Lines takes out of the comparison (the ends are left
    // untabled only without it).
    [[nodiscard]] bool ignored(FileSide side, std::uint64_t line) const noexcept
    {
        return ignore_blank_lines_ && table(side).blank(line - head_);
    }
    // The offset of a line's first byte in its file (the file's length past the last line).
    [[nodiscard]] std::uint64_t offset(FileSide side, std::uint64_t line) const noexcept
    {
        return line < lines(side) ? find(side, line).start : table(side).file().length();
    }

    [[nodiscard]] const text::LineTable& table(FileSide side) const noexcept
    {
        return *tables_[static_cast<int>(side)];
    }
    // The number of the file's line that is line 0 of its table.
    [[nodiscard]] std::uint64_t tabled_from() const noexcept { return head_; }

private:
    struct At {
        std::uint64_t line;
        std::uint64_t start;
    };

    [[nodiscard]] text::Line find(FileSide side, std::uint64_t line) const noexcept
    {
        const text::LineTable& t = table(side);
        if (line >= head_ && line - head_ < t.count())
            return t.line(line - head_);
        const int s = static_cast<int>(side);
        // A line of the ends: from the last one found, or from the start of its end.
        At& at = at_[s];
        const bool in_head = line < head_;
        const At edge = in_head ? At{0, 0} : At{head_ + t.count(), tail_start_[s]};
        const bool at_in_same_end = in_head ? at.line < head_ : at.line >= edge.line;
        if (!at_in_same_end || (line < at.line && line - edge.line < at.line - line))
            at = edge;
        const unsigned char* const b = t.file().bytes();
        while (at.line < line) {
            while (b[at.start] != '\n' && b[at.start] != 0)
                ++at.start;
            ++at.start;
            ++at.line;
        }
        while (at.line > line) {
            --at.start; // the end of the line before
            while (at.start > 0 && b[at.start - 1] != '\n' && b[at.start - 1] != 0)
                --at.start;
            --at.line;
        }
        std::uint64_t e = at.start;
        while (e < t.file().length() && b[e] != '\n' && b[e] != 0)
            ++e;
        return {at.start, e};
    }

    const text::LineTable* tables_[2];
    bool ignore_blank_lines_;
    std::uint64_t head_ = 0;
    std::uint64_t tail_ = 0;
    std::uint64_t tail_start_[2] = {0, 0};
    mutable At at_[2] = {{0, 0}, {0, 0}};
};

// Receives the blocks in order, on the comparison's thread.
class BlockSink {
public:
    virtual ~BlockSink() = default;
    virtual void put_block(const Block& block, const AlignedFiles& files) = 0;
    // After the last block of a comparison that was not stopped, while the lines can
    // still be read.
    virtual void finish(const AlignedFiles& files) { static_cast<void>(files); }
    // After finish(), once the lines are no longer read: the two loaded files, which a
    // sink that goes on reading them (the side-by-side pair) may take for its own. Those
    // left in place are released.
    virtual void take_files(FileBuffer&& old_file, FileBuffer&& new_file)
    {
        static_cast<void>(old_file);
        static_cast<void>(new_file);
    }
};

struct AlignOptions {
    // A line is equal to another only when both end alike (line feed, zero byte, or the
    // end of the file), as a format that rebuilds the New File needs.
    bool line_ends_count = false;
    // The cost (edits searched from each end) past which one search for a middle snake
    // takes the best split it has; 0 chooses it from the number of lines.
    std::uint64_t cost_limit = 0;
    // The lines that both files begin and end with, byte for byte, are found by comparing
    // bytes and counted, and get no line table (AlignedFiles); a sink that reads every
    // line through table() leaves this off (the side-by-side pair reads the lines of the
    // ends from their bytes). No effect with Ignore Blank Lines.
    bool untabled_ends = false;
};

// Aligns the two loaded files and reports every block to `sink`. The buffers are
// consumed: released when the comparison ends, stopped or not. `stop` is looked at while
// the tables are built, between lines while the ends are taken off and lines keyed, and
// at every step of a search; once it is raised nothing more is reported. `progress`,
// when given, counts the bytes of both files before the first lines not yet reported.
TextEnd align_best_match(FileBuffer old_file, FileBuffer new_file, const TextOptions& options, BlockSink& sink,
                         const std::atomic<bool>& stop, Progress* progress = nullptr, const AlignOptions& align = {});
// The same alignment of two loaded files that stay the caller's: they are read, never
// released, and sink.take_files() is not called.
TextEnd align_loaded(const FileBuffer& old_file, const FileBuffer& new_file, const TextOptions& options,
                     BlockSink& sink, const std::atomic<bool>& stop, Progress* progress = nullptr,
                     const AlignOptions& align = {});

// The records of one block, in order: its same lines (with `show_same`), else its
// deleted Old File lines and then its inserted New File lines, both in line order.
// Blank lines out of the comparison are given, marked ignored, only with `with_ignored`.
void put_records(const Block& block, const AlignedFiles& files, RecordSink& sink, bool show_same,
                 bool with_ignored = false);

// Best Match as records: the deleted and inserted lines of every block, and the same
// lines when options.show_all is set.
TextEnd compare_best_match(FileBuffer old_file, FileBuffer new_file, const TextOptions& options, RecordSink& sink,
                           const std::atomic<bool>& stop, Progress* progress = nullptr);

} // namespace verodyne::engine
