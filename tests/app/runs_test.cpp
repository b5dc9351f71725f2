// SPDX-License-Identifier: GPL-3.0-or-later
// The runs that Next and Previous Change go between, and the names the title gives.

#include "app/results/result_runs.hpp"
#include "app/window/title_names.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace verodyne::app {
namespace {

// Small tables check how result rows are grouped into runs of changes, how a selection moves from
// run to run, and how file names are shortened for the title. Two helpers, rows_of and text_rows,
// turn a compact notation into a RunRows: a count, a test for a change, and a test for whether a
// row continues the one before it. The run functions see the rows through that alone, so no result
// list or window is needed. The title tests stand apart and work on plain strings.
TEST(ResultRuns, LinesContinueARunWhenTheyFollowOnInTheirFile)
{
    // Two lines of the same kind continue when the second number is one higher, so 1 to 2 does and
    // 1 to 3 does not. Between a deletion and an insertion the numbers are not compared, as they
    // count lines of different files: 1 followed by 7 continues. A same line on either side ends
    // the run, and so does a missing number.
    const struct {
        const char* previous;
        const char* line;
        bool continues;
    } cases[] = {
        {.previous = "Del(#0001) b ", .line = "Del(#0002) c ", .continues = true},
        {.previous = "Del(#0001) b ", .line = "Del(#0003) d ", .continues = false},
        {.previous = "Ins(#0009) x ", .line = "Ins(#0010) y ", .continues = true},
        {.previous = "Del(#0001) b ", .line = "Ins(#0007) B ", .continues = true}, // deletions facing insertions
        {.previous = "Ins(#0007) B ", .line = "Del(#0002) c ", .continues = true},
        {.previous = "0001/0001 a ", .line = "Del(#0002) c ", .continues = false},
        {.previous = "Del(#0002) c ", .line = "0003/0002 d ", .continues = false},
        {.previous = "Del(#9999) c ", .line = "Del(#10000) d ", .continues = true}, // past four digits
        {.previous = "Del(#) c ", .line = "Del(#0001) d ", .continues = false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(continues_text_run(c.previous, c.line), c.continues) << c.previous << " | " << c.line;
    // Of the two numbers of a same line, the first is taken.
    EXPECT_EQ(result_line_number("0012/0010 x "), 12u);
    // The offset is hexadecimal: A0 is 10 * 16 = 160.
    EXPECT_EQ(hex_row_offset("0000A0\n"), 160u);
    EXPECT_FALSE(hex_row_offset("\n"));
}

// Rows given as a string: '.' a same row, a letter a change; equal letters side by side
// are one run.
RunRows rows_of(const std::string& s)
{
    // Both functions hold their own copy of the string, since they are called after the parameter
    // is gone. The last one looks at row i - 1 and so must not be asked about row 0. It also holds
    // for two dots side by side, so it says nothing about a change by itself.
    return {s.size(), [s](std::size_t i) { return s[i] != '.'; }, [s](std::size_t i) { return s[i] == s[i - 1]; }};
}

TEST(ResultRuns, NextAndPreviousGoRoundAtTheEnds)
{
    // The runs start at rows 2, 4 and 7; "aa" and "b" touch but are two runs.
    const RunRows rows = rows_of("..aab..cc.");
    // Without a current row, forward gives the first run and back the last. Back from row 3 gives
    // 7, not 2: a row inside a run counts as that run, so the step goes to the run before it, here
    // round the end.
    const struct {
        std::optional<std::size_t> current;
        bool forward;
        std::optional<std::size_t> expected;
    } cases[] = {
        {.current = std::nullopt, .forward = true, .expected = 2},
        {.current = std::nullopt, .forward = false, .expected = 7},
        {.current = 2, .forward = true, .expected = 4},
        {.current = 3, .forward = true, .expected = 4},
        {.current = 4, .forward = true, .expected = 7},
        {.current = 7, .forward = true, .expected = 2},
        {.current = 8, .forward = true, .expected = 2},
        {.current = 9, .forward = true, .expected = 2},
        {.current = 2, .forward = false, .expected = 7},
        {.current = 3, .forward = false, .expected = 7},
        {.current = 4, .forward = false, .expected = 2},
        {.current = 8, .forward = false, .expected = 4},
        {.current = 0, .forward = false, .expected = 7},
        {.current = 5, .forward = false, .expected = 4},
    };
    for (const auto& c : cases)
        EXPECT_EQ(next_run(rows, c.current, c.forward), c.expected)
            << (c.current ? static_cast<int>(*c.current) : -1) << (c.forward ? " forward" : " back");
    // With no change among the rows there is nothing to select, and the search has to end without
    // a result instead of going round for ever.
    EXPECT_FALSE(next_run(rows_of("...."), 1, true));
    EXPECT_FALSE(next_run(rows_of(""), std::nullopt, false));
    EXPECT_EQ(next_run(rows_of("a"), 0, true), 0u) << "the only run again";
    EXPECT_EQ(next_run(rows_of("aaa"), 2, false), 0u) << "from inside the only run back to its start";
}

// Text rows as the list holds them: each a kind ('D' deleted, 'I' inserted, '.' same)
// with its places in the Old and the New File (from 0; a deleted line's New place is
// where it would stand, an inserted line's Old place the same).
struct Row {
    char kind;
    std::uint64_t old_line, new_line;
};

// Builds real TextRecords from the short rows, so the grouping is tested through the overload of
// continues_text_run that takes records, not the one that reads printed lines.
RunRows text_rows(const std::vector<Row>& rows)
{
    // Captures the rows by value, and is itself copied into the function returned below, so the
    // result stays usable after this call.
    const auto record = [rows](std::size_t i) {
        engine::TextRecord r;
        r.kind = rows[i].kind == 'D'   ? engine::RecordKind::deleted
                 : rows[i].kind == 'I' ? engine::RecordKind::inserted
                                       : engine::RecordKind::same;
        r.old_line = rows[i].old_line;
        r.new_line = rows[i].new_line;
        return r;
    };
    return {rows.size(), [rows](std::size_t i) { return rows[i].kind != '.'; },
            [record](std::size_t i) { return continues_text_run(record(i - 1), record(i)); }};
}

TEST(ResultRuns, TextRunsAreTheChangesThatFollowOnInBothFiles)
{
    // A deletion moves the Old place on by one, an insertion the New place; a row continues the
    // run when it stands exactly there. In the first case the insertion at 1, 1 leads to 1, 2,
    // where the deletion stands. That leads to 2, 2, but the next row is at 4, 4, so a new run
    // starts at row 2.
    const struct {
        const char* description;
        std::vector<Row> rows;
        std::vector<std::size_t> starts;
    } cases[] = {
        {"two one-line changes, insertions first (as the list gives them)",
         {{'I', 1, 1}, {'D', 1, 2}, {'I', 4, 4}, {'D', 4, 5}},
         {0, 2}},
        {"two one-line changes, deletions first (Best Match)",
         {{'D', 1, 1}, {'I', 2, 1}, {'D', 4, 4}, {'I', 5, 4}},
         {0, 2}},
        {"two lines changed: two deletions, then two insertions", {{'D', 1, 1}, {'D', 2, 1}, {'I', 3, 1}, {'I', 3, 2}}, {0}},
        {"deletions and insertions interleaved in one change",
         {{'D', 1, 1}, {'I', 2, 1}, {'D', 2, 2}, {'I', 3, 2}},
         {0}},
        {"a change, then a line inserted further on", {{'I', 4, 4}, {'D', 4, 5}, {'I', 6, 6}}, {0, 2}},
        {"deleted lines that do not follow on", {{'D', 1, 1}, {'D', 3, 2}}, {0, 1}},
        {"a same row between (Show all data)", {{'D', 1, 1}, {'.', 2, 1}, {'D', 3, 2}}, {0, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.description);
        const RunRows rows = text_rows(c.rows);
        std::vector<std::size_t> starts;
        // Row 0 is asked about too, although it has no row before it to continue.
        for (std::size_t i = 0; i < rows.count; ++i)
            if (is_run_start(rows, i))
                starts.push_back(i);
        EXPECT_EQ(starts, c.starts);
        // Next Change selects each run in turn, Previous Change each run before, each run
        // up to the row before the next one's start.
        const std::size_t n = c.starts.size();
        for (std::size_t k = 0; k < n; ++k) {
            const std::size_t start = c.starts[k];
            // Starts from the row before the next run, or from the last row of all, which may
            // still be a same row.
            std::size_t end = k + 1 < n ? c.starts[k + 1] - 1 : rows.count - 1;
            // In the last case the next run starts at row 2, so end goes from 1 back to 0. The
            // loop cannot pass the start, which is itself a change.
            while (!rows.is_change(end))
                --end;
            EXPECT_EQ(run_last(rows, start), end) << "run " << k;
            EXPECT_EQ(next_run(rows, start, true), c.starts[(k + 1) % n]) << "after run " << k;
            // n is added before 1 is taken away because the indices are unsigned: for k = 0 and n
            // = 2 this gives 1, the last run.
            EXPECT_EQ(next_run(rows, start, false), c.starts[(k + n - 1) % n]) << "before run " << k;
            // The end of a run must lead to the same place as its start, not back to its own
            // start.
            EXPECT_EQ(next_run(rows, end, false), c.starts[(k + n - 1) % n]) << "before run " << k << " from its end";
        }
    }
}

TEST(TitleNames, NamesThatEndAlikeShowTheirPathsUntilTheyDiffer)
{
    // Parts are added from the right until they differ: "src/a.c" is common to both names, so
    // "left" and "right" are put before it. A name that runs out of parts is shown whole, as "a.c"
    // beside "./a.c", and so are two equal names.
    const struct {
        std::string old_name, new_name, old_shown, new_shown;
    } cases[] = {
        {"/a/old.txt", "/b/new.txt", "old.txt", "new.txt"},
        {"/tmp/git-blob-a1/main.cpp", "src/main.cpp", "git-blob-a1/main.cpp", "src/main.cpp"},
        {"/x/left/src/a.c", "/x/right/src/a.c", "left/src/a.c", "right/src/a.c"},
        {"a.c", "./a.c", "a.c", "./a.c"},
        {"/same/file", "/same/file", "/same/file", "/same/file"},
        {"dir/", "other/dir", "dir/", "other/dir"},
        {"/x//a.c", "/y/a.c", "/x//a.c", "/y/a.c"},
    };
    for (const auto& c : cases) {
        const auto [a, b] = title_names(c.old_name, c.new_name);
        EXPECT_EQ(a, c.old_shown) << c.old_name;
        EXPECT_EQ(b, c.new_shown) << c.new_name;
    }
}

TEST(TitleNames, ThreeNamesShowTheirPathsUntilNoTwoAreAlike)
{
    // The last two parts separate "base" but leave the first and third name both at "mine/a.c".
    // All three then get a third part, including the one that was already distinct.
    const std::vector<std::string> names = {"/r/x/mine/a.c", "/r/x/base/a.c", "/r/y/mine/a.c"};
    EXPECT_EQ(title_names(names), (std::vector<std::string>{"x/mine/a.c", "x/base/a.c", "y/mine/a.c"}));
    EXPECT_EQ(title_names({"x.c", "y.c", "z.c"}), (std::vector<std::string>{"x.c", "y.c", "z.c"}));
    EXPECT_EQ(title_names({"a.c", "a.c", "b/a.c"}), (std::vector<std::string>{"a.c", "a.c", "b/a.c"}))
        << "the same name twice is shown as given";
}

} // namespace
} // namespace verodyne::app
