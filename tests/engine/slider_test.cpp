// SPDX-License-Identifier: GPL-3.0-or-later
// Where Best Match puts a block of deleted or inserted lines that could stand a few lines
// up or down: small C and Python snippets with the hunks a reader expects (the same as
// git diff's), the changed lines never more than before.

#include "fixtures.hpp"

#include <gtest/gtest.h>

#include "engine/best_match.hpp"
#include "engine/slider.hpp"
#include "engine/unified_diff.hpp"

#include <algorithm>
#include <random>

namespace verodyne::test {
namespace {

// The hunks of `diff -U0` from Best Match, as -u makes them (line ends count, the equal
// ends untabled), without the two header lines.
std::string hunks(const std::string& old_text, const std::string& new_text)
{
    std::string out;
    engine::UnifiedDiff diff("a", "b", 0, false, out, [] {});
    engine::AlignOptions align;
    align.line_ends_count = true;
    align.untabled_ends = true;
    const std::atomic<bool> stop{false};
    EXPECT_EQ(engine::align_best_match(buffer_of(old_text), buffer_of(new_text), engine::TextOptions{}, diff, stop, nullptr, align),
              engine::TextEnd::completed);
    const std::size_t body = out.find("@@");
    return body == std::string::npos ? std::string() : out.substr(body);
}

// Three lines that differ from each other before the snippet, and a first and last line
// changed in both, so that the search (not the equal ends) places the block.
std::string old_c(const std::string& s)
{
    return "first\nint p;\nint q;\n" + s + "last\n";
}
std::string new_c(const std::string& s)
{
    return "FIRST\nint p;\nint q;\n" + s + "LAST\n";
}
std::string old_py(const std::string& s)
{
    return "first\nimport os\nimport re\n" + s + "last\n";
}
std::string new_py(const std::string& s)
{
    return "FIRST\nimport os\nimport re\n" + s + "LAST\n";
}

const struct SliderCase {
    const char* name;
    std::string old_text;
    std::string new_text;
    const char* expected; // the hunk between the first and the last line's
} slider_cases[] = {
    {"a duplicated C block deleted is the first copy, the return after it kept",
     old_c("    if (a) {\n        z();\n    }\n    if (a) {\n        z();\n    }\n    return 0;\n"),
     new_c("    if (a) {\n        z();\n    }\n    return 0;\n"),
     "@@ -4,3 +3,0 @@\n-    if (a) {\n-        z();\n-    }\n"},
    {"a duplicated Python loop deleted is the first copy",
     old_py("    for x in y:\n        go(x)\n    for x in y:\n        go(x)\n    done()\n"),
     new_py("    for x in y:\n        go(x)\n    done()\n"),
     "@@ -4,2 +3,0 @@\n-    for x in y:\n-        go(x)\n"},
    {"a C function inserted ends at the blank line after it",
     old_c("int f()\n{\n    x();\n}\n\nint g()\n{\n}\n"),
     new_c("int f()\n{\n    x();\n}\n\nint h()\n{\n    x();\n}\n\nint g()\n{\n}\n"),
     "@@ -8,0 +9,5 @@\n+int h()\n+{\n+    x();\n+}\n+\n"},
    {"a Python method inserted ends at the blank line after it",
     old_py("class A:\n    def f(self):\n        pass\n\n    def h(self):\n        pass\n"),
     new_py("class A:\n    def f(self):\n        pass\n\n    def g(self):\n        pass\n\n    def h(self):\n        pass\n"),
     "@@ -7,0 +8,3 @@\n+    def g(self):\n+        pass\n+\n"},
    {"a Python function deleted takes its two blank lines",
     old_py("def f():\n    go()\n\n\ndef f():\n    go()\n\n\ndef g():\n    go()\n"),
     new_py("def f():\n    go()\n\n\ndef g():\n    go()\n"),
     "@@ -8,4 +7,0 @@\n-def f():\n-    go()\n-\n-\n"},
};

class SliderCases : public ::testing::TestWithParam<SliderCase> {};

TEST_P(SliderCases, StandWhereAReaderExpectsThem)
{
    const SliderCase& c = GetParam();
    const std::string h = hunks(c.old_text, c.new_text);
    // Three hunks: the first line's, the one looked at, the last line's.
    std::vector<std::string> each;
    for (std::size_t at = 0; at < h.size();) {
        const std::size_t e = h.find('\n', at) + 1;
        if (h.compare(at, 2, "@@") == 0)
            each.emplace_back();
        each.back() += h.substr(at, e - at);
        at = e;
    }
    ASSERT_EQ(each.size(), 3u) << h;
    EXPECT_EQ(each[0], "@@ -1 +1 @@\n-first\n+FIRST\n");
    EXPECT_EQ(each[1], c.expected) << h;
}

INSTANTIATE_TEST_SUITE_P(Cases, SliderCases, ::testing::ValuesIn(slider_cases),
                         [](const auto& param_info) { return test_name(param_info.param.name); });

// A block that a change of the other file stands next to in one of its places joins
// that change: one hunk, not two, as git puts it.
const struct JoinCase {
    const char* name;
    const char* old_text;
    const char* new_text;
    const char* expected;
} join_cases[] = {
    {"an inserted C function joins the changed line above it",
     "first\n    foo();\n    bar();\n}\n\nint g()\n{\nlast\n",
     "FIRST\n    foo();\n    bar();\n}\n\nint f()\n{\n    foo();\n    bar();\n}\n\nint g()\n{\nLAST\n",
     "@@ -1 +1,7 @@\n-first\n+FIRST\n+    foo();\n+    bar();\n+}\n+\n+int f()\n+{\n@@ -8 +14 @@\n-last\n+LAST\n"},
    {"a deleted Python method joins the changed line above it",
     "first\n        pass\n\n    def f(self):\n        pass\n\n    def g(self):\nlast\n",
     "FIRST\n        pass\n\n    def g(self):\nLAST\n",
     "@@ -1,4 +1 @@\n-first\n-        pass\n-\n-    def f(self):\n+FIRST\n@@ -8 +5 @@\n-last\n+LAST\n"},
    {"a repeated comment and declaration inserted join the changed line above",
     "first\n/* one */\nint a;\n/* two */\nlast\n",
     "FIRST\n/* one */\nint a;\n/* one */\nint a;\n/* two */\nLAST\n",
     "@@ -1 +1,3 @@\n-first\n+FIRST\n+/* one */\n+int a;\n@@ -5 +7 @@\n-last\n+LAST\n"},
};

class SliderJoins : public ::testing::TestWithParam<JoinCase> {};

TEST_P(SliderJoins, StandAgainstTheOtherFilesChange)
{
    const JoinCase& c = GetParam();
    EXPECT_EQ(hunks(c.old_text, c.new_text), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, SliderJoins, ::testing::ValuesIn(join_cases),
                         [](const auto& param_info) { return test_name(param_info.param.name); });

TEST(Sliders, ABlockThatCannotMoveStaysWhereItIs)
{
    // No line of the block equals the one beyond it: nothing moves.
    EXPECT_EQ(hunks("a\nb\nc\n", "a\nx\nb\nc\n"), "@@ -1,0 +2 @@\n+x\n");
}

TEST(Sliders, IndentIsColumnsOfLeadingWhiteSpace)
{
    const struct {
        const char* text;
        int indent;
    } cases[] = {
        {"x", 0}, {"    x", 4}, {"\tx", 8}, {"  \tx", 8}, {"\t  x", 10}, {"", -1}, {"  \t ", -1}, {"\r", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(engine::slider_indent(c.text), c.indent) << c.text;
    EXPECT_EQ(engine::slider_indent(std::string(500, ' ') + "x"), 200);
}

// Moving blocks keeps the number of changed lines and pairs only equal lines: random
// pairs of few kinds of line (many blocks can move), with -u's hunks read back.
TEST(Sliders, MovedBlocksKeepTheCountOfChangedLines)
{
    std::mt19937 rng(41);
    const char* kinds[] = {"", "}", "    x();", "{", "int f()"};
    for (int round = 0; round < 500; ++round) {
        std::string a, b;
        const int n = 1 + static_cast<int>(rng() % 20);
        for (int i = 0; i < n; ++i) {
            const std::string line = std::string(kinds[rng() % 5]) + "\n";
            if (rng() % 4 != 0)
                a += line;
            if (rng() % 4 != 0)
                b += line;
        }
        const std::string h = hunks(a, b);
        // Each hunk's lines rebuild the New File from the Old File.
        std::vector<std::string> old_lines, rebuilt;
        for (std::size_t at = 0; at < a.size();) {
            const std::size_t e = a.find('\n', at);
            old_lines.push_back(a.substr(at, e - at));
            at = e + 1;
        }
        std::size_t next_old = 0;
        std::size_t changed = 0;
        for (std::size_t at = 0; at < h.size();) {
            const std::size_t e = h.find('\n', at);
            const std::string line = h.substr(at, e - at);
            at = e + 1;
            if (line.rfind("@@ -", 0) == 0) {
                std::size_t first = std::stoul(line.substr(4));
                const std::size_t comma = line.find(',');
                const bool empty = comma != std::string::npos && comma < line.find(' ', 4) && line[comma + 1] == '0';
                if (!empty)
                    --first;
                while (next_old < first)
                    rebuilt.push_back(old_lines[next_old++]);
            } else if (line[0] == '-') {
                ASSERT_EQ(line.substr(1), old_lines[next_old]) << h;
                ++next_old;
                ++changed;
            } else if (line[0] == '+') {
                rebuilt.push_back(line.substr(1));
                ++changed;
            }
        }
        while (next_old < old_lines.size())
            rebuilt.push_back(old_lines[next_old++]);
        std::string r;
        for (const std::string& l : rebuilt)
            r += l + "\n";
        ASSERT_EQ(r, b) << a << "--\n" << b << "--\n" << h;
        // The fewest changed lines: the plain quadratic program.
        std::vector<std::string> new_lines;
        for (std::size_t at = 0; at < b.size();) {
            const std::size_t e = b.find('\n', at);
            new_lines.push_back(b.substr(at, e - at));
            at = e + 1;
        }
        std::vector<std::vector<std::size_t>> t(old_lines.size() + 1, std::vector<std::size_t>(new_lines.size() + 1));
        for (std::size_t i = 1; i <= old_lines.size(); ++i)
            for (std::size_t j = 1; j <= new_lines.size(); ++j)
                t[i][j] = old_lines[i - 1] == new_lines[j - 1] ? t[i - 1][j - 1] + 1 : std::max(t[i - 1][j], t[i][j - 1]);
        ASSERT_EQ(changed, old_lines.size() + new_lines.size() - 2 * t[old_lines.size()][new_lines.size()]) << h;
    }
}

} // namespace
} // namespace verodyne::test
