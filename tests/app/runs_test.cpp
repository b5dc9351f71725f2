// SPDX-License-Identifier: GPL-3.0-or-later
// The runs that Next and Previous Change go between, and the names the title gives.

#include "app/results/result_runs.hpp"
#include "app/window/title_names.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace verodyne::app {
namespace {

TEST(ResultRuns, LinesContinueARunWhenTheyFollowOnInTheirFile)
{
    const struct {
        const char* previous;
        const char* line;
        bool continues;
    } cases[] = {
        {"Del(#0001) b ", "Del(#0002) c ", true},
        {"Del(#0001) b ", "Del(#0003) d ", false},
        {"Ins(#0009) x ", "Ins(#0010) y ", true},
        {"Del(#0001) b ", "Ins(#0007) B ", true}, // deletions facing insertions
        {"Ins(#0007) B ", "Del(#0002) c ", true},
        {"0001/0001 a ", "Del(#0002) c ", false},
        {"Del(#0002) c ", "0003/0002 d ", false},
        {"Del(#9999) c ", "Del(#10000) d ", true}, // past four digits
        {"Del(#) c ", "Del(#0001) d ", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(continues_text_run(c.previous, c.line), c.continues) << c.previous << " | " << c.line;
    EXPECT_EQ(result_line_number("0012/0010 x "), 12u);
    EXPECT_EQ(hex_row_offset("0000A0\n"), 160u);
    EXPECT_FALSE(hex_row_offset("\n"));
}

// Rows given as a string: '.' a same row, a letter a change; equal letters side by side
// are one run.
RunRows rows_of(const std::string& s)
{
    return {s.size(), [s](std::size_t i) { return s[i] != '.'; }, [s](std::size_t i) { return s[i] == s[i - 1]; }};
}

TEST(ResultRuns, NextAndPreviousGoRoundAtTheEnds)
{
    const RunRows rows = rows_of("..aab..cc.");
    const struct {
        std::optional<std::size_t> current;
        bool forward;
        std::optional<std::size_t> expected;
    } cases[] = {
        {std::nullopt, true, 2}, {std::nullopt, false, 7}, {2, true, 4}, {3, true, 4}, {4, true, 7},
        {7, true, 2},            {8, true, 2},             {9, true, 2}, {2, false, 7}, {3, false, 7},
        {4, false, 2},           {8, false, 4},            {0, false, 7}, {5, false, 4},
    };
    for (const auto& c : cases)
        EXPECT_EQ(next_run(rows, c.current, c.forward), c.expected)
            << (c.current ? static_cast<int>(*c.current) : -1) << (c.forward ? " forward" : " back");
    EXPECT_FALSE(next_run(rows_of("...."), 1, true));
    EXPECT_FALSE(next_run(rows_of(""), std::nullopt, false));
    EXPECT_EQ(next_run(rows_of("a"), 0, true), 0u) << "the only run again";
    EXPECT_EQ(next_run(rows_of("aaa"), 2, false), 0u) << "from inside the only run back to its start";
}

TEST(TitleNames, NamesThatEndAlikeShowTheirPathsUntilTheyDiffer)
{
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

} // namespace
} // namespace verodyne::app
