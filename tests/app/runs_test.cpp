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

TEST(TitleNames, ThreeNamesShowTheirPathsUntilNoTwoAreAlike)
{
    const std::vector<std::string> names = {"/r/x/mine/a.c", "/r/x/base/a.c", "/r/y/mine/a.c"};
    EXPECT_EQ(title_names(names), (std::vector<std::string>{"x/mine/a.c", "x/base/a.c", "y/mine/a.c"}));
    EXPECT_EQ(title_names({"x.c", "y.c", "z.c"}), (std::vector<std::string>{"x.c", "y.c", "z.c"}));
    EXPECT_EQ(title_names({"a.c", "a.c", "b/a.c"}), (std::vector<std::string>{"a.c", "a.c", "b/a.c"}))
        << "the same name twice is shown as given";
}

} // namespace
} // namespace verodyne::app
