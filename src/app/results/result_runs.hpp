// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The runs of results that Next Change and Previous Change go between: in the text list
// a run of deleted and inserted lines that follow on in their files, in the hex list a
// run of differing rows at consecutive offsets. Only the neighbouring row is looked at,
// so the rows need not all be in memory at once.

#include "engine/text_records.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace verodyne::app {

// The line number a text result line gives: its own for a deleted or inserted line
// ("Del(#0012) ..." is 12), the Old File's for a same line ("0012/0010 ..."). Empty when
// the line has none.
[[nodiscard]] std::optional<std::uint64_t> result_line_number(std::string_view line) noexcept;

// True when the text result line `line` belongs to the same run as `previous`, the row
// before it: both are deleted or inserted lines, and either they are of different kinds
// (deletions facing insertions, in either order) or the line is the one after `previous`
// in its file.
[[nodiscard]] bool continues_text_run(std::string_view previous, std::string_view line) noexcept;
// The same for the records of the two lines, told by their places in both files: the
// record stands where the one before it leaves off in the Old File and in the New, so
// that two changes side by side in the list (a same line between them in the files) are
// two runs, whatever their kinds.
[[nodiscard]] bool continues_text_run(const engine::TextRecord& previous, const engine::TextRecord& record) noexcept;

// The offset a hex row's offset text gives ("0000A0\n" is 160); empty when it holds none.
[[nodiscard]] std::optional<std::uint64_t> hex_row_offset(const char* offset_text) noexcept;

// How a list answers for its rows.
struct RunRows {
    std::size_t count = 0;
    // Row i is a change (a deleted or inserted line, a row with a differing byte).
    std::function<bool(std::size_t)> is_change;
    // Row i (a change, after a change) belongs to the run of row i - 1.
    std::function<bool(std::size_t)> continues;
};

// The first row of the run after the one that holds `current` (or after the row
// `current`), going round from the end to the start; with `forward` false the first row
// of the run before it, going round from the start to the end. Without a current row the
// first or the last run. Empty when there is no change at all.
[[nodiscard]] std::optional<std::size_t> next_run(const RunRows& rows, std::optional<std::size_t> current,
                                                  bool forward);

// True when `row` is a change that starts a run.
[[nodiscard]] bool is_run_start(const RunRows& rows, std::size_t row);

// The last row of the run that starts at `first`.
[[nodiscard]] std::size_t run_last(const RunRows& rows, std::size_t first);

} // namespace verodyne::app
