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
// within the budget: near-linear, no longer always smallest.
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
class AlignedFiles {
public:
    AlignedFiles(const text::LineTable& old_lines, const text::LineTable& new_lines, bool ignore_blank_lines) noexcept
        : tables_{&old_lines, &new_lines}, ignore_blank_lines_(ignore_blank_lines)
    {
    }

    [[nodiscard]] std::uint64_t lines(FileSide side) const noexcept { return table(side).count(); }
    // A line's bytes without the byte that ends it (a carriage return before a line feed stays).
    [[nodiscard]] std::string_view text(FileSide side, std::uint64_t line) const noexcept
    {
        const text::Line l = table(side).line(line);
        return {reinterpret_cast<const char*>(table(side).file().bytes() + l.start),
                static_cast<std::size_t>(l.end - l.start)};
    }
    [[nodiscard]] LineEnd end(FileSide side, std::uint64_t line) const noexcept
    {
        const text::Line l = table(side).line(line);
        const text::LineFile& f = table(side).file();
        return l.end >= f.length() ? LineEnd::none : f.bytes()[l.end] == 0 ? LineEnd::zero : LineEnd::line_feed;
    }
    // A blank line that Ignore Blank Lines takes out of the comparison.
    [[nodiscard]] bool ignored(FileSide side, std::uint64_t line) const noexcept
    {
        return ignore_blank_lines_ && table(side).blank(line);
    }
    // The offset of a line's first byte in its file (the file's length past the last line).
    [[nodiscard]] std::uint64_t offset(FileSide side, std::uint64_t line) const noexcept
    {
        return line < lines(side) ? table(side).line(line).start : table(side).file().length();
    }

    [[nodiscard]] const text::LineTable& table(FileSide side) const noexcept
    {
        return *tables_[static_cast<int>(side)];
    }

private:
    const text::LineTable* tables_[2];
    bool ignore_blank_lines_;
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
