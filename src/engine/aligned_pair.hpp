// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Two files side by side: Best Match's alignment of a pair of text files, kept with the
// files themselves (mapped or loaded) so that any row can be drawn while the pair is
// shown. It holds the blocks that are not the same (a few words each) and a sparse index
// of line starts (one offset every `line_stride` lines, or sooner where the lines are
// long), never a copy of the lines: its memory grows with the number of changes, not
// with the size of the files.
//
// Rows: the rows of the two panes, in order. A block of same lines gives one row a line
// pair; a changed block gives max(deleted, inserted) rows, its deleted and inserted lines
// facing each other from its first row, the shorter side filled; a block of blank lines
// taken out by Ignore Blank Lines gives one row a line, facing a filler, and is no change.
//
// Built on the comparison's thread (AlignedPairBuilder is a BlockSink), then read on any
// threads, several at once (the window draws while Save As writes the diff): every const
// call touches only the files and the tables.
//
// Editing: either side's text may be changed (replace, undo, redo, push_change). The
// files stay as they were loaded; a side's text is a table of pieces, each a run of whole
// lines that are either lines of a loaded file or lines written anew into an
// append-only store of the pair, so that memory grows with the edits, not with the files.
// After every edit the blocks around it are aligned again with Best Match and the rows,
// changes and counts follow at once. Edits come from one thread only (the window's), and
// never while another thread reads the pair: the caller sees to that (a pair being
// written out by another thread is not edited until it is done). A view of a line that
// text() gave stays valid for as long as the pair lives, edited or not.

#include "engine/best_match.hpp"
#include "engine/file_buffer.hpp"
#include "engine/inline_diff.hpp"

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace verodyne::engine {

inline constexpr std::uint64_t no_line = std::numeric_limits<std::uint64_t>::max();

enum class RowKind : std::uint8_t {
    same,     // equal lines on both sides (as the options judge them)
    deleted,  // a line of the Old File only; the right side is a filler
    inserted, // a line of the New File only; the left side is a filler
    changed,  // a row of a block with lines deleted and inserted: either side may be a filler
    ignored,  // a blank line out of the comparison (Ignore Blank Lines) facing a filler
};

struct AlignedRow {
    RowKind kind = RowKind::same;
    // The line each side shows, counted from 0 (no_line: a filler), indexed by side: the
    // Old File's on the left, the New File's on the right.
    std::uint64_t line[2] = {no_line, no_line};
    std::uint64_t change = no_line; // the change it belongs to (0..changes()-1), else no_line

    [[nodiscard]] constexpr std::uint64_t line_of(FileSide side) const noexcept
    {
        return line[static_cast<std::size_t>(side)];
    }
};

// A place in a side's text: a line (from 0) and a byte of that line, from 0 to
// text(side, line).size(). The place after the last line end is {lines(side), 0} (for an
// empty side {0, 0}); a place past the carriage return of a line that ends in CR LF
// stands before it, so that the CR LF goes as one.
struct TextPlace {
    std::uint64_t line = 0;
    std::size_t byte = 0;
    friend constexpr bool operator==(const TextPlace&, const TextPlace&) = default;
};

// What an edit did: `done` false when nothing changed; `caret` the place after the
// edit's text, on `side` (after an undo or a redo: where the text undone or redone ends).
struct EditOutcome {
    bool done = false;
    FileSide side = FileSide::old_file;
    TextPlace caret;
};

// One hit of Find: a line of one side and the bytes of it that match.
struct PairMatch {
    std::uint64_t row = 0;
    FileSide side = FileSide::old_file;
    ByteRange bytes; // within AlignedPair::text(side, line)
};

class AlignedPair {
public:
    // The sparse index keeps a line's offset once this many lines, or this many bytes,
    // have passed since the last one kept.
    static constexpr std::uint64_t line_stride = 256;
    static constexpr std::uint64_t byte_stride = 65536;

    [[nodiscard]] std::uint64_t rows() const noexcept;
    [[nodiscard]] AlignedRow row(std::uint64_t r) const noexcept; // r < rows(); O(log changes)

    [[nodiscard]] std::uint64_t lines(FileSide side) const noexcept;
    // A line's bytes without the byte that ends it (a carriage return before a line feed
    // stays), read from the file: found from the index in O(line_stride) lines and
    // byte_stride bytes at most, and the line itself.
    [[nodiscard]] std::string_view text(FileSide side, std::uint64_t line) const noexcept;
    [[nodiscard]] LineEnd end(FileSide side, std::uint64_t line) const noexcept;
    // The longest line of a side, in bytes (for the panes' width). Once the side is
    // edited, the longest it has had: it grows with lines added and never shrinks.
    [[nodiscard]] std::uint64_t longest_line(FileSide side) const noexcept;
    // The row that shows `line` of `side` (line < lines(side)).
    [[nodiscard]] std::uint64_t row_of_line(FileSide side, std::uint64_t line) const noexcept;

    // The changes: changed blocks (deleted, inserted or both), in order.
    [[nodiscard]] std::uint64_t changes() const noexcept;
    [[nodiscard]] std::uint64_t deleted() const noexcept;                         // lines deleted over all changes
    [[nodiscard]] std::uint64_t inserted() const noexcept;                        // lines inserted over all changes
    [[nodiscard]] std::uint64_t change_row(std::uint64_t change) const noexcept;  // its first row
    [[nodiscard]] std::uint64_t change_rows(std::uint64_t change) const noexcept; // its rows
    // The next change after `row` (forward) or before it, wrapping round at the ends, as
    // its number (0..changes()-1; change_row() gives its first row); nullopt when there
    // are none. A row inside a change counts as that change's.
    [[nodiscard]] std::optional<std::uint64_t> next_change(std::uint64_t row, bool forward) const noexcept;

    // The characters that differ between the two lines of a changed row that has a line
    // on both sides (empty marks for any other row).
    [[nodiscard]] InlineMarks marks(std::uint64_t row) const;

    // Find: the first hit of `needle` after (forward) or before (backward) the hit at
    // `row`/`side`/`after` (a byte of that line), going through the left side and then
    // the right side of each row, and wrapping round; nullopt when there is none.
    // Without `match_case`, ASCII letters match either case. `after` = npos stands for
    // the place before the line's first byte going forward, after its last going
    // backward, so that a search can start at a line. A needle holds no line end: one
    // with a line feed or a zero byte is never found.
    [[nodiscard]] std::optional<PairMatch> find(std::string_view needle, bool match_case, std::uint64_t row,
                                                FileSide side, std::size_t after, bool forward) const;

    // Whether a mapped file has shrunk since the pair was built: nothing may then be read
    // (text() is then empty, find() and write_unified() find nothing, write_side() writes
    // nothing, and edits and saves are refused).
    [[nodiscard]] bool damaged() const noexcept;

    // Whether a side holds a zero byte: a line end that a unified diff cannot hold (it
    // would be written as a line feed). Looks through both sides' texts as they stand.
    [[nodiscard]] bool binary() const noexcept;

    // The differences as a unified diff (as verodyne-cli -u writes them, `context` lines
    // around each hunk; nothing when the files are the same), which patch applies to the
    // Old File to make the New File byte for byte (unless binary()). Made from the kept
    // blocks and files when the alignment told lines equal only when they are byte for
    // byte the same; else (options that pass over spaces, line ends, tabs or blank lines,
    // or a file with a zero byte) from an exact alignment of the kept files made for it.
    // Of an edited pair, the diff of the texts as they stand: an edited side is written
    // out whole first. Throws std::bad_alloc when the line tables (or the copies of the
    // edited sides) it needs do not fit.
    void write_unified(std::string& out, const std::string& old_header, const std::string& new_header,
                       std::uint64_t context = 3) const;

    // Editing (from one thread, never while another reads the pair).
    //
    // Replaces the text from `from` to `to` (places of `side`, taken in order, each within
    // the side's text) by `text`. A line feed in `text`, or a CR LF, becomes the side's
    // line end: CR LF when the side's loaded file ends its first line that has an end
    // with CR LF, else a line feed; a carriage return alone is kept as a byte, and a zero
    // byte ends a line as it does in a file. A last line without a line end keeps that
    // unless the text put at the very end ends in a line feed. One step of the side's
    // undo. Refused (done false) when the pair is damaged().
    EditOutcome replace(FileSide side, TextPlace from, TextPlace to, std::string_view text);
    EditOutcome undo(FileSide side);
    EditOutcome redo(FileSide side);
    [[nodiscard]] bool can_undo(FileSide side) const noexcept;
    [[nodiscard]] bool can_redo(FileSide side) const noexcept;
    // Change `change` (0..changes()-1): the lines of `from` in it, as they stand, replace
    // the other side's lines of it; one undo step of the other side. Lines pushed after
    // the other side's last line, when that has no line end, give it a line feed. False
    // done when neither side has lines there.
    EditOutcome push_change(std::uint64_t change, FileSide from);
    // Whether the side's text is not the one loaded or last saved (undone back to it:
    // false again).
    [[nodiscard]] bool edited(FileSide side) const noexcept;
    // The side's whole text as it stands, byte for byte, appended to `out`.
    void write_side(FileSide side, std::string& out) const;
    // Writes the side into `name` through a temporary file in name's folder: written,
    // flushed to the disk, then renamed over `name`, with the old file's permission bits
    // (and its owner and group when run as root); the folder is flushed after the rename.
    // A symbolic link is written through to the file it names. On success the side counts
    // as saved (edited() false). False, with the system's reason, on failure: `name` is
    // then left as it was.
    bool save_side(FileSide side, const std::string& name, std::string& reason);

    // How the pair's numbers are reached, and its files (defined in aligned_pair.cpp).
    struct Parts;
    explicit AlignedPair(std::unique_ptr<Parts> parts) noexcept;
    ~AlignedPair();

private:
    std::unique_ptr<Parts> parts_;
};

// Builds the pair from Best Match's blocks: give it to align_best_match() as its sink;
// once the alignment has completed (and handed over the files), take() gives the pair.
class AlignedPairBuilder final : public BlockSink {
public:
    // The options the files are aligned under.
    explicit AlignedPairBuilder(const TextOptions& options);
    ~AlignedPairBuilder() override;

    void put_block(const Block& block, const AlignedFiles& files) override;
    void finish(const AlignedFiles& files) override;
    void take_files(FileBuffer&& old_file, FileBuffer&& new_file) override;

    // The pair, once the alignment has completed; else null. Once only.
    [[nodiscard]] std::shared_ptr<AlignedPair> take();

private:
    std::unique_ptr<AlignedPair::Parts> parts_;
    bool finished_ = false;
    bool files_taken_ = false;
};

} // namespace verodyne::engine
