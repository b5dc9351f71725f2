// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/results/result_runs.hpp"

#include "engine/verdict.hpp"

namespace verodyne::app {

namespace {

// Decides which neighbouring result rows form one run and finds the run before or after a row.
// Text lines and records are both reduced to a kind and a line number, which continues_change
// judges, so the two forms of continues_text_run follow one rule. next_run and is_run_start know
// nothing of the rows themselves and ask through the callbacks of RunRows. Numbers are read by
// digits_from, which gives nothing when there is no digit at the given place.
std::optional<std::uint64_t> digits_from(std::string_view text, std::size_t at, int base) noexcept
{
    std::uint64_t n = 0;
    std::size_t i = at;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        int d = -1;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (base == 16 && c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else if (base == 16 && c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        if (d < 0)
            break;
        // Tested before multiplying, since the product could wrap: n * base + d fits exactly when
        // n is at most (max - d) / base, rounded down. A number too large counts as no number.
        if (n > (UINT64_MAX - static_cast<std::uint64_t>(d)) / static_cast<std::uint64_t>(base))
            return std::nullopt;
        n = n * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(d);
    }
    if (i == at)
        return std::nullopt;
    return n;
}

} // namespace

std::optional<std::uint64_t> result_line_number(std::string_view line) noexcept
{
    if (engine::line_kind(line) != engine::LineKind::same)
        return digits_from(line, 5, 10); // after "Del(#" or "Ins(#"
    return digits_from(line, 0, 10);
}

namespace {

// Both lines changes, of different kinds or the second the one after the first in its file.
bool continues_change(engine::LineKind before, std::optional<std::uint64_t> before_number, engine::LineKind kind,
                      std::optional<std::uint64_t> number) noexcept
{
    using engine::LineKind;
    if (before == LineKind::same || kind == LineKind::same)
        return false;
    if (before != kind)
        return true;
    return before_number && number && *number == *before_number + 1;
}

} // namespace

bool continues_text_run(std::string_view previous, std::string_view line) noexcept
{
    return continues_change(engine::line_kind(previous), result_line_number(previous), engine::line_kind(line),
                            result_line_number(line));
}

bool continues_text_run(const engine::TextRecord& previous, const engine::TextRecord& record) noexcept
{
    using engine::RecordKind;
    if (previous.kind == RecordKind::same || record.kind == RecordKind::same)
        return false;
    // No line of either file between them: the record stands where the one before it
    // leaves off, in both files. (Two changes, even of different kinds one beside the
    // other in the list, have a same line between them.)
    const std::uint64_t old_after = previous.old_line + (previous.kind == RecordKind::deleted ? 1 : 0);
    const std::uint64_t new_after = previous.new_line + (previous.kind == RecordKind::inserted ? 1 : 0);
    return record.old_line == old_after && record.new_line == new_after;
}

std::optional<std::uint64_t> hex_row_offset(const char* offset_text) noexcept
{
    if (offset_text == nullptr)
        return std::nullopt;
    return digits_from(offset_text, 0, 16);
}

bool is_run_start(const RunRows& rows, std::size_t row)
{
    if (row >= rows.count || !rows.is_change(row))
        return false;
    // Row 0, and a change after a row that is none, start a run without continues being asked.
    // That keeps to its terms: it answers just for a change that follows a change.
    return row == 0 || !rows.is_change(row - 1) || !rows.continues(row);
}

std::size_t run_last(const RunRows& rows, std::size_t first)
{
    std::size_t last = first;
    while (last + 1 < rows.count && rows.is_change(last + 1) && rows.continues(last + 1))
        ++last;
    return last;
}

std::optional<std::size_t> next_run(const RunRows& rows, std::optional<std::size_t> current, bool forward)
{
    const std::size_t n = rows.count;
    if (n == 0)
        return std::nullopt;
    if (current && *current >= n)
        current = n - 1;
    if (forward) {
        // From the row after the current one round to the current one itself.
        const std::size_t from = current ? *current + 1 : 0;
        for (std::size_t k = 0; k < n; ++k) {
            const std::size_t row = (from + k) % n;
            if (is_run_start(rows, row))
                return row;
        }
        return std::nullopt;
    }
    // Back to the start of the run that holds the current row; the run before that one.
    std::size_t from = current ? *current : 0;
    if (current) {
        while (from > 0 && rows.is_change(from) && !is_run_start(rows, from))
            --from;
    }
    // Goes back from the row before `from`, round the start, and ends at `from` itself. With ten
    // rows, runs starting at 2 and 6 and the current row 7, `from` is 6, and rows 5, 4 and 3 are
    // passed over until 2. Without a current row `from` is 0, so the last row is tried first.
    for (std::size_t k = 1; k <= n; ++k) {
        const std::size_t row = (from + n - k) % n;
        if (is_run_start(rows, row))
            return row;
    }
    return std::nullopt;
}

} // namespace verodyne::app
