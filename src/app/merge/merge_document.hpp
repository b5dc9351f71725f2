// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A three-way merge as the merge window shows it: MINE, OLDER and YOURS loaded, the
// engine's merge records, and how each conflict is resolved. The rows of the window stand
// the three files' lines of each record level with each other and with the result's:
// every change without a conflict is in the result already, a conflict is open until Take
// Mine, Take Yours or Take Both resolves it. The result is written as verodyne-cli --merge
// writes it, the conflicts still open with markers.
//
// The result can be edited as text: an edit replaces the result's bytes between two
// places, and the lines it touches become the user's own (the parts of a run of same
// lines that it does not touch stay as they were). A conflict whose lines in the result
// were edited counts as resolved: it is written as the user left it, never with markers;
// Take Mine, Take Yours, Take Both and Reopen Conflict put it back to their lines. Edits
// and resolutions are steps of one history, undone and redone in turn.
//
// Made on a worker (make()), then used on the window thread only.

#include "app/results/text_editing.hpp"
#include "engine/merge.hpp"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace verodyne::app {

// The columns of the merge window, left to right.
enum class MergeColumn : std::uint8_t { mine = 0, result = 1, yours = 2 };
inline constexpr int merge_columns = 3;

// How a conflict's lines go into the result.
enum class Resolution : std::uint8_t {
    open,  // not resolved: the result holds the conflict, written with markers
    mine,  // MINE's lines
    yours, // YOURS' lines
    both,  // MINE's lines, then YOURS'
    edited, // the user's own lines, edited in the result
};

// Why a merge could not be made.
struct MergeProblem {
    enum class Kind : std::uint8_t { none, unreadable, binary, no_memory, stopped } kind = Kind::none;
    engine::MergeSide side = engine::MergeSide::mine; // the file it is about
    int error_number = 0;                             // unreadable: errno
};

class MergeDocument final : public text_edit::Lines {
public:
    // Loads the three files (MINE, OLDER, YOURS) and merges them; null with `problem` when
    // that cannot be done. `stop` ends it early.
    [[nodiscard]] static std::unique_ptr<MergeDocument> make(const std::array<std::string, 3>& names,
                                                             const std::atomic<bool>& stop, MergeProblem& problem);

    // One side of a row: a line of a file (or of the result), a filler, or the place of a
    // conflict still open (the result's column).
    struct Cell {
        enum class Kind : std::uint8_t { line, filler, open_conflict } kind = Kind::filler;
        std::uint64_t number = 0; // the line, counted from 0 in its file (or the result)
        std::string_view text;    // without its line end
    };
    struct Row {
        std::size_t record = 0;
        Cell cells[merge_columns];
    };

    [[nodiscard]] std::uint64_t rows() const noexcept { return row_starts_.back(); }
    // Row `r` (< rows()); with `older` the middle column shows OLDER's lines in place of
    // the result's.
    [[nodiscard]] Row row(std::uint64_t r, bool older = false) const;

    [[nodiscard]] std::size_t records() const noexcept { return records_.size(); }
    [[nodiscard]] const engine::MergeRecord& record(std::size_t i) const noexcept { return records_[i]; }
    [[nodiscard]] Resolution resolution(std::size_t i) const noexcept { return resolutions_[i]; }
    [[nodiscard]] std::uint64_t first_row(std::size_t record) const noexcept { return row_starts_[record]; }
    [[nodiscard]] std::uint64_t row_count(std::size_t record) const noexcept
    {
        return row_starts_[record + 1] - row_starts_[record];
    }
    [[nodiscard]] std::size_t record_at(std::uint64_t row) const noexcept;

    [[nodiscard]] std::size_t conflicts() const noexcept { return conflicts_.size(); }
    [[nodiscard]] std::size_t conflicts_left() const noexcept;
    // The conflict still open after (forward) or before the one that holds or comes
    // before `row`, going round at the ends; none when none is open. Without a row, the
    // first (or last) open conflict.
    [[nodiscard]] std::optional<std::size_t> next_open_conflict(std::optional<std::uint64_t> row,
                                                                bool forward) const noexcept;
    // What a step (a resolution, an edit, an undo or a redo) changed: the rows from
    // `first_row` on, `old_rows` of them, are now `new_rows`; `record` is the record it
    // was about (to be shown), `caret` where the result's caret goes.
    struct Change {
        bool done = false;
        std::size_t record = 0;
        std::uint64_t first_row = 0;
        std::uint64_t old_rows = 0;
        std::uint64_t new_rows = 0;
        engine::TextPlace caret;
    };

    // Resolves the conflict of record `i` (a conflict) as `how` (not `edited`); `open`
    // opens it again. A step of the history.
    Change resolve(std::size_t i, Resolution how);

    // The result's lines and their count.
    [[nodiscard]] std::uint64_t result_lines() const noexcept { return result_starts_.back(); }
    [[nodiscard]] std::uint64_t result_first_line(std::size_t record) const noexcept { return result_starts_[record]; }
    [[nodiscard]] std::uint64_t result_line_count(std::size_t record) const noexcept
    {
        return result_starts_[record + 1] - result_starts_[record];
    }
    // The record that holds result line `line` (< result_lines()).
    [[nodiscard]] std::size_t record_of_line(std::uint64_t line) const noexcept;
    // Whether the record's lines in the result are the user's own.
    [[nodiscard]] bool edited(std::size_t i) const noexcept { return edits_[i] != nullptr; }

    // The result as text, for its editor: a line without its line end (nor the carriage
    // return before a line feed).
    [[nodiscard]] std::uint64_t lines() const noexcept override { return result_lines(); }
    [[nodiscard]] std::string_view text(std::uint64_t line) const noexcept override;
    [[nodiscard]] engine::LineEnd end(std::uint64_t line) const noexcept override;

    // Replaces the result's text from `from` to `to` by `text` (a line feed in it becomes
    // the result's line end: CR LF when MINE ends its first line so). `record` is the
    // record the caret stands in: text put in at a record without lines in the result
    // (an open conflict, or lines all erased) becomes lines of that record. A step of
    // the history; `caret` is after the text put in.
    Change replace(engine::TextPlace from, engine::TextPlace to, std::string_view text,
                   std::optional<std::size_t> record = std::nullopt);

    // Undo and Redo of the steps, resolutions and edits alike.
    Change undo();
    Change redo();
    [[nodiscard]] bool can_undo() const noexcept { return done_ > 0; }
    [[nodiscard]] bool can_redo() const noexcept { return done_ < steps_.size(); }

    // The result as verodyne-cli --merge writes it with `markers`: the conflicts resolved
    // with their lines, those still open with markers (or as markers.favor says).
    void write_result(engine::MergeOutput& out, const engine::MergeMarkers& markers) const;
    [[nodiscard]] std::string result_text(const engine::MergeMarkers& markers) const;

private:
    MergeDocument() = default;

    // A record's lines in the result as the user edited them: their bytes, line ends and
    // all, and where each line starts.
    struct EditedLines {
        std::string bytes;
        std::vector<std::size_t> starts;
    };
    // What a record is, for the history.
    struct State {
        engine::MergeRecord record;
        Resolution resolution = Resolution::open;
        std::shared_ptr<const EditedLines> edit;
    };
    // Records [first, first + before.size()) were `before`, and became `after`.
    struct Step {
        std::size_t first = 0;
        std::vector<State> before;
        std::vector<State> after;
        std::size_t record = 0; // the record shown after it
        engine::TextPlace caret_before;
        engine::TextPlace caret_after;
    };
    [[nodiscard]] State state(std::size_t i) const;
    // Puts `with` in place of `count` records from `first`; what changed in rows.
    Change put(std::size_t first, std::size_t count, const std::vector<State>& with);
    Change record_step(Step step);
    // The bytes the result has from record `i` (an open conflict: none).
    [[nodiscard]] std::string record_bytes(std::size_t i) const;
    // Record `r` cut at its `k`th line, for a run of same lines: the two parts.
    [[nodiscard]] std::pair<engine::MergeRecord, engine::MergeRecord> split(const engine::MergeRecord& r,
                                                                            std::uint64_t k) const noexcept;
    [[nodiscard]] static std::shared_ptr<const EditedLines> edited_lines(std::string bytes);
    [[nodiscard]] engine::MergeFiles merge_files() const noexcept;
    // The rows and result lines of the records from `from` on.
    void lay_out(std::size_t from);
    // The lines the result takes from record `i`: its side and lines (count 0: none).
    struct Taken {
        engine::MergeSide side = engine::MergeSide::mine;
        engine::MergeLines lines;
    };
    [[nodiscard]] std::array<Taken, 2> taken(std::size_t i) const noexcept;
    [[nodiscard]] std::uint64_t taken_lines(std::size_t i) const noexcept;
    [[nodiscard]] std::string_view line_text(engine::MergeSide side, std::uint64_t line) const noexcept;

    engine::FileBuffer files_[engine::merge_sides];
    std::vector<std::uint64_t> line_starts_[engine::merge_sides]; // each line's offset, and the end
    std::vector<engine::MergeRecord> records_;
    std::vector<Resolution> resolutions_;
    std::vector<std::size_t> conflicts_;      // the conflict records, in order
    std::vector<std::uint64_t> row_starts_;   // each record's first row, and the end
    std::vector<std::uint64_t> result_starts_; // each record's first result line, and the end
    std::vector<std::shared_ptr<const EditedLines>> edits_; // each record's lines edited (null: none)
    bool crlf_ = false; // a line feed typed into the result becomes CR LF
    std::vector<Step> steps_;
    std::size_t done_ = 0; // the steps in effect
};

} // namespace verodyne::app
