// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A three-way merge as the merge window shows it: MINE, OLDER and YOURS loaded, the
// engine's merge records, and how each conflict is resolved. The rows of the window stand
// the three files' lines of each record level with each other and with the result's:
// every change without a conflict is in the result already, a conflict is open until Take
// Mine, Take Yours or Take Both resolves it. The result is written as verodyne-cli --merge
// writes it, the conflicts still open with markers.
//
// Made on a worker (make()), then used on the window thread only.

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
};

// Why a merge could not be made.
struct MergeProblem {
    enum class Kind : std::uint8_t { none, unreadable, binary, no_memory, stopped } kind = Kind::none;
    engine::MergeSide side = engine::MergeSide::mine; // the file it is about
    int error_number = 0;                             // unreadable: errno
};

class MergeDocument {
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
    // Resolves the conflict of record `i` (a conflict) as `how`; `open` opens it again.
    // True when its rows changed in number (the rows after it moved).
    bool resolve(std::size_t i, Resolution how);

    // The result's lines and their count.
    [[nodiscard]] std::uint64_t result_lines() const noexcept { return result_starts_.back(); }

    // The result as verodyne-cli --merge writes it with `markers`: the conflicts resolved
    // with their lines, those still open with markers (or as markers.favor says).
    void write_result(engine::MergeOutput& out, const engine::MergeMarkers& markers) const;
    [[nodiscard]] std::string result_text(const engine::MergeMarkers& markers) const;

private:
    MergeDocument() = default;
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
};

} // namespace verodyne::app
