// SPDX-License-Identifier: GPL-3.0-or-later
// The text options Ignore Blank Lines, Translate Tabs, Ignore Line Ends and Nearest
// Match: small cases with their exact result lines, each option held against the same
// comparison of files changed by hand, and the indexed look-ahead against the walk in
// every combination of options.

#include "fixtures.hpp"

#include <gtest/gtest.h>

#include "engine/line_filter.hpp"
#include "engine/line_index.hpp"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <random>

namespace verodyne::test {
namespace {

using engine::LookAhead;
using engine::TextOptions;
using Lines = std::vector<std::string>;
using namespace std::string_literals;

constexpr LookAhead every_way[] = {LookAhead::walk, LookAhead::indexed, LookAhead::always_index};

class OptionCases : public ::testing::TestWithParam<TextCase> {};

TEST_P(OptionCases, GiveTheseResultLines)
{
    const TextCase& c = GetParam();
    for (LookAhead way : every_way)
        EXPECT_EQ(compare_lines(c.old_bytes, c.new_bytes, c.options, way), c.expected)
            << c.name << ", way " << static_cast<int>(way);
}

const TextOptions blanks{.ignore_blank_lines = true};
const TextOptions blanks_all{.show_all = true, .ignore_blank_lines = true};
const TextOptions ends{.ignore_line_ends = true};
const TextOptions nearest{.nearest_match = true};
TextOptions tabs(unsigned n)
{
    return TextOptions{.tab_count = n};
}

const TextCase option_cases[] = {
    // Ignore Blank Lines.
    {"without the option the second blank line in a row is compared",
     "a\n\n\n\nb\n",
     "a\nb\n",
     {.show_all = true},
     {"0000/0000 a ", "Del(#0002)  ", "0004/0001 b "}},
    {"a run of blank lines is passed whole", "a\n\n\n\nb\n", "a\nb\n", blanks_all, {"0000/0000 a ", "0004/0001 b "}},
    {"blank lines at the start and the end of both files",
     "\n \n\ta\n\n",
     "\r\n\ta\r\n\r\n \r\n",
     {.show_all = true, .ignore_blank_lines = true, .ignore_line_ends = true},
     {"0002/0001 \ta "}},
    {"blank lines in the old tail are not reported", "a\n\nb\n  \n", "", blanks, {"Del(#0000) a ", "Del(#0002) b "}},
    {"blank lines in the new tail are not reported", "", "\r\nx\r\n \r\n", blanks, {"Ins(#0001) x "}},
    {"without the option blank lines in the tails are reported",
     "",
     "\r\nx\r\n \r\n",
     {},
     {"Ins(#0000)  ", "Ins(#0001) x ", "Ins(#0002)   "}},
    // The New File's look-ahead for p no longer stops at its blank line: it finds p two
    // lines on (the blank line not counted), the Old File's finds q one line on.
    {"a blank line no longer ends a look-ahead",
     "p\nq\n",
     "q\n\nz\np\n",
     blanks,
     {"Del(#0000) p ", "Ins(#0002) z ", "Ins(#0003) p "}},
    {"a blank line used to end that look-ahead",
     "p\nq\n",
     "q\n\nz\np\n",
     {},
     {"Ins(#0000) q ", "Ins(#0002) z ", "Del(#0001) q "}},
    {"only blank lines against nothing", "\n \n\n", "", blanks, {}},

    // Translate Tabs.
    {"a tab indent equals spaces up to the next stop",
     "\tx\n",
     "    x\n",
     TextOptions{.show_all = true, .tab_count = 4},
     {"0000/0000     x "}},
    {"without translation a tab is a byte", "\tx\n", "    x\n", {}, {"Ins(#0000)     x ", "Del(#0000) \tx "}},
    {"tabs at several columns, count 4", "ab\tc\td\n", "", tabs(4), {"Del(#0000) ab  c   d "}},
    {"tabs at several columns, count 8", "ab\tc\td\n", "", tabs(8), {"Del(#0000) ab      c       d "}},
    {"count 1: each tab is one space", "ab\tc\t\td\n", "", tabs(1), {"Del(#0000) ab c  d "}},
    {"a tab at a stop goes to the next stop", "abcd\te\n", "", tabs(4), {"Del(#0000) abcd    e "}},
    {"count 10", "\tx\n", "", tabs(10), {"Del(#0000)           x "}},
    {"a counted column is a byte, not a character", "\xc3\xa9\tx\n", "", tabs(4), {"Del(#0000) \xc3\xa9  x "}},
    {"tabs before a CR are expanded, the CR stays the line end", "a\t\r\n", "a   \r\n", tabs(4), {}},
    {"tabs with ignore leading",
     "\t  x\n",
     "x\n",
     {.ignore_leading = true, .show_all = true, .tab_count = 2},
     {"0000/0000     x "}},
    {"ignore leading alone does not pass a tab",
     "\t  x\n",
     "x\n",
     {.ignore_leading = true},
     {"Ins(#0000) x ", "Del(#0000) \t  x "}},
    {"tabs with ignore trailing", "x\t\r\n", "x\r\n", {.ignore_trailing = true, .tab_count = 4}, {}},
    {"ignore trailing alone keeps a trailing tab",
     "x\t\r\n",
     "x\r\n",
     {.ignore_trailing = true},
     {"Ins(#0000) x ", "Del(#0000) x\t "}},
    {"a line of tabs is blank once tabs are spaces", "\t\t\nb\n", "b\n", tabs(4), {}},
    {"a line of tabs is not blank otherwise", "\t\t\nb\n", "b\n", {}, {"Del(#0000) \t\t "}},
    {"lines of tabs with blank lines ignored",
     "a\n\t\n \t\nb\n",
     "a\nb\n",
     {.ignore_blank_lines = true, .tab_count = 4},
     {}},
    {"a count above 10 is taken as 10", "\tx\n", "", tabs(99), {"Del(#0000)           x "}},

    // Ignore Line Ends.
    {"CR LF equals LF",
     "a\r\nb\r\n",
     "a\nb\n",
     {.show_all = true, .ignore_line_ends = true},
     {"0000/0000 a ", "0001/0001 b "}},
    {"CR LF and LF differ without it",
     "a\r\nb\r\n",
     "a\nb\n",
     {},
     {"Ins(#0000) a ", "Ins(#0001) b ", "Del(#0000) a ", "Del(#0001) b "}},
    {"a last line with a CR and no line feed", "a\r\nb\r", "a\nb", ends, {}},
    {"a line of only a CR is blank, as an empty one",
     "x\r\n\r\n",
     "x\n\n",
     {.show_all = true, .ignore_line_ends = true},
     {"0000/0000 x "}},
    {"bare CR line ends make one line",
     "a\rb\r",
     "a\nb\n",
     ends,
     {"Ins(#0000) a ", "Ins(#0001) b ", "Del(#0000) a\rb "}},
    {"CRs inside a line still count", "a\rb\r", "a\rb\n", ends, {}},
    {"only one CR is the line end", "a\r\r\n", "a\r\n", ends, {"Ins(#0000) a ", "Del(#0000) a\r "}},
    {"ignore trailing and line ends", "ab \r\n", "ab\n", {.ignore_trailing = true, .ignore_line_ends = true}, {}},

    // Nearest Match.
    {"equal distances choose the insertion",
     "red\ngreen\nred\n",
     "blue\ngreen\nred\n",
     nearest,
     {"Ins(#0000) blue ", "Ins(#0001) green ", "Del(#0001) green ", "Del(#0002) red "}},
    // After four insertions the New File's numbers are ahead: p against q, the Old
    // look-ahead finds q 2 lines on (line 2), the New one stops at the blank 1 line on
    // (line 5). The numbers choose the deletion, the distances the insertion.
    {"distances after the files drifted apart",
     "p\nx\nq\n",
     "i0\ni1\ni2\ni3\nq\n\np\n",
     nearest,
     {"Ins(#0000) i0 ", "Ins(#0001) i1 ", "Ins(#0002) i2 ", "Ins(#0003) i3 ", "Ins(#0004) q ", "Del(#0001) x ",
      "Del(#0002) q "}},
    {"the line numbers, after the files drifted apart",
     "p\nx\nq\n",
     "i0\ni1\ni2\ni3\nq\n\np\n",
     {},
     {"Ins(#0000) i0 ", "Ins(#0001) i1 ", "Ins(#0002) i2 ", "Ins(#0003) i3 ", "Del(#0000) p ", "Del(#0001) x ",
      "Ins(#0005)  ", "Ins(#0006) p "}},
    // With blank lines ignored the distances count the other lines only: q is 2 lines
    // on in the Old File (5 with its blank lines), p 3 lines on in the New File.
    {"distances with blank lines ignored",
     "p\n\n\n\nx\nq\n",
     "i0\ni1\ni2\ni3\nq\ny\nz\np\n",
     {.ignore_blank_lines = true, .nearest_match = true},
     {"Ins(#0000) i0 ", "Ins(#0001) i1 ", "Ins(#0002) i2 ", "Ins(#0003) i3 ", "Del(#0000) p ", "Del(#0004) x ",
      "Ins(#0005) y ", "Ins(#0006) z ", "Ins(#0007) p "}},

    // Together.
    {"every option at once",
     "\tA\r\n\r\n  b  \r\n\t\r\n",
     "    A\n b\n",
     {.ignore_leading = true,
      .ignore_trailing = true,
      .show_all = true,
      .ignore_blank_lines = true,
      .tab_count = 4,
      .ignore_line_ends = true,
      .nearest_match = true},
     {"0000/0000     A ", "0002/0001   b   "}},
};

INSTANTIATE_TEST_SUITE_P(Options, OptionCases, ::testing::ValuesIn(option_cases),
                         [](const auto& param) { return test_name(param.param.name); });

// ---- each option against the files changed by hand -------------------------------------

// The lines of a file as the comparison finds them: ended by a line feed or a zero byte,
// a last line without either ends at the file's end.
Lines split(const std::string& bytes)
{
    Lines lines;
    std::string line;
    for (char c : bytes) {
        if (c == '\n' || c == '\0') {
            lines.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

std::string join(const Lines& lines)
{
    std::string s;
    for (const std::string& l : lines)
        s += l + "\n";
    return s;
}

std::string expand_tabs(const std::string& bytes, unsigned count)
{
    Lines lines = split(bytes);
    for (std::string& l : lines) {
        std::string out;
        for (char c : l) {
            if (c == '\t')
                out.append(count - out.size() % count, ' ');
            else
                out += c;
        }
        l = out;
    }
    return join(lines);
}

// A line that ends in two CRs would have its second CR read as the line end again: the
// random texts have none.
std::string drop_line_end_crs(const std::string& bytes)
{
    Lines lines = split(bytes);
    for (std::string& l : lines)
        if (!l.empty() && l.back() == '\r')
            l.pop_back();
    return join(lines);
}

bool blank(std::string l, bool tabs_are_spaces)
{
    if (!l.empty() && l.back() == '\r')
        l.pop_back();
    for (char c : l)
        if (c != ' ' && !(tabs_are_spaces && c == '\t'))
            return false;
    return true;
}

// The file without its blank lines, and for each line left its number in the file.
std::string drop_blank_lines(const std::string& bytes, bool tabs_are_spaces, std::vector<int>& numbers)
{
    Lines kept;
    const Lines lines = split(bytes);
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (!blank(lines[i], tabs_are_spaces)) {
            kept.push_back(lines[i]);
            numbers.push_back(static_cast<int>(i));
        }
    return join(kept);
}

std::string number4(int n)
{
    char b[16];
    std::snprintf(b, sizeof b, "%.4d", n);
    return b;
}

// A result line of the files without blank lines, with the line numbers of the files.
std::string renumbered(const std::string& line, const std::vector<int>& old_numbers,
                       const std::vector<int>& new_numbers)
{
    const bool del = line.rfind("Del(#", 0) == 0;
    if (del || line.rfind("Ins(#", 0) == 0) {
        const std::size_t close = line.find(')');
        const int n = std::stoi(line.substr(5, close - 5));
        return line.substr(0, 5) + number4((del ? old_numbers : new_numbers)[static_cast<std::size_t>(n)]) +
               line.substr(close);
    }
    const std::size_t slash = line.find('/');
    const std::size_t space = line.find(' ');
    const int o = std::stoi(line.substr(0, slash));
    const int n = std::stoi(line.substr(slash + 1, space - slash - 1));
    return number4(old_numbers[static_cast<std::size_t>(o)]) + "/" + number4(new_numbers[static_cast<std::size_t>(n)]) +
           line.substr(space);
}

// Random text with what the options are about: tabs at any place, lines of spaces and
// tabs, CR LF and LF line ends mixed, lone CRs, runs of blank lines.
std::string random_text(std::mt19937& rng, int lines, int alphabet)
{
    std::uniform_int_distribution<int> pct(0, 99);
    std::string s;
    for (int i = 0; i < lines; ++i) {
        const int r = pct(rng);
        if (r < 12) {
            const char* blank_texts[] = {"", " ", "\t", " \t ", "  "};
            s += blank_texts[rng() % 5];
        } else {
            if (pct(rng) < 20)
                s += pct(rng) < 50 ? "  " : "\t";
            s += static_cast<char>('a' + rng() % static_cast<unsigned>(alphabet));
            if (pct(rng) < 15)
                s += pct(rng) < 50 ? "\t" : " ";
            if (pct(rng) < 30)
                s += static_cast<char>('a' + rng() % static_cast<unsigned>(alphabet));
            if (pct(rng) < 3)
                s += "\rz"; // a CR inside a line (never right before the line end: see drop_line_end_crs)
            if (pct(rng) < 15)
                s += pct(rng) < 50 ? " " : "\t";
        }
        s += pct(rng) < 40 ? "\r\n" : "\n";
    }
    if (pct(rng) < 30 && !s.empty())
        s.pop_back(); // sometimes no final line feed, sometimes a last line ending in a CR
    return s;
}

// Every combination of the options: bits for leading, trailing, show all, blank lines,
// line ends, nearest, and a tab count.
TextOptions combination(int bits, unsigned tab_count)
{
    return TextOptions{.ignore_leading = (bits & 1) != 0,
                       .ignore_trailing = (bits & 2) != 0,
                       .show_all = (bits & 4) != 0,
                       .ignore_blank_lines = (bits & 8) != 0,
                       .tab_count = tab_count,
                       .ignore_line_ends = (bits & 16) != 0,
                       .nearest_match = (bits & 32) != 0};
}

TEST(TextOptionRules, EachOptionIsTheComparisonOfTheFilesChangedByHand)
{
    std::mt19937 rng(10);
    for (int round = 0; round < 12; ++round) {
        const std::string a = random_text(rng, 60 + static_cast<int>(rng() % 100), 3 + round % 4);
        const std::string b = random_text(rng, 60 + static_cast<int>(rng() % 100), 3 + round % 4);
        for (int bits = 0; bits < 64; ++bits)
            for (unsigned tab_count : {0u, 1u, 3u, 8u}) {
                const TextOptions o = combination(bits, tab_count);
                const auto where = [&] {
                    return "round " + std::to_string(round) + " bits " + std::to_string(bits) + " tabs " +
                           std::to_string(tab_count);
                };
                if (tab_count > 0) {
                    // Tabs translated are the files with their tabs written as spaces.
                    TextOptions without = o;
                    without.tab_count = 0;
                    ASSERT_EQ(compare_lines(a, b, o),
                              compare_lines(expand_tabs(a, tab_count), expand_tabs(b, tab_count), without))
                        << where();
                }
                if (o.ignore_line_ends) {
                    // Line ends ignored are the files without the CRs that end lines.
                    TextOptions without = o;
                    without.ignore_line_ends = false;
                    ASSERT_EQ(compare_lines(a, b, o),
                              compare_lines(drop_line_end_crs(a), drop_line_end_crs(b), without))
                        << where();
                }
                if (o.ignore_blank_lines) {
                    // Blank lines ignored are the files without them, with the files' own
                    // line numbers.
                    TextOptions without = o;
                    without.ignore_blank_lines = false;
                    std::vector<int> old_numbers, new_numbers;
                    const std::string a2 = drop_blank_lines(a, tab_count > 0, old_numbers);
                    const std::string b2 = drop_blank_lines(b, tab_count > 0, new_numbers);
                    Lines expected;
                    for (const std::string& l : compare_lines(a2, b2, without))
                        expected.push_back(renumbered(l, old_numbers, new_numbers));
                    ASSERT_EQ(compare_lines(a, b, o), expected) << where();
                }
            }
    }
}

// ---- the indexed look-ahead against the walk --------------------------------------------

TEST(TextOptionLookAhead, IndexedGivesTheWalksResultsInEveryCombination)
{
    std::mt19937 rng(2026);
    for (int alphabet : {2, 4, 9})
        for (int bits = 0; bits < 64; ++bits)
            for (unsigned tab_count : {0u, 2u, 8u}) {
                const int lines = 80 + static_cast<int>(rng() % 300);
                const std::string a = random_text(rng, lines, alphabet);
                const std::string b = random_text(rng, lines + static_cast<int>(rng() % 40), alphabet);
                const TextOptions o = combination(bits, tab_count);
                const Lines walked = compare_lines(a, b, o, LookAhead::walk);
                for (LookAhead way : {LookAhead::indexed, LookAhead::always_index})
                    ASSERT_EQ(walked, compare_lines(a, b, o, way))
                        << "alphabet " << alphabet << " bits " << bits << " tabs " << tab_count << " way "
                        << static_cast<int>(way);
            }
}

TEST(TextOptionLookAhead, LongStretchesBuildTheIndexWithTheWalksResults)
{
    // Few blank lines and lines that mostly differ: the walks go far and the index is
    // built part way through; with blank lines ignored no blank line stops a walk at all.
    std::mt19937 rng(31);
    std::string a, b;
    for (int i = 0; i < 4000; ++i) {
        const std::string indent = rng() % 3 == 0 ? "\t" : "    ";
        const std::string line = indent + "v" + std::to_string(rng() % 700) + (rng() % 4 == 0 ? " \r" : "");
        a += line + "\n";
        b += (rng() % 4 == 0 ? "\tw" + std::to_string(rng() % 500) : line) + (rng() % 5 == 0 ? "\r\n" : "\n");
        if (rng() % 300 == 0)
            a += "\n";
    }
    for (int bits : {0, 8, 16, 32, 8 | 16 | 32, 1 | 2 | 8 | 16 | 32})
        for (unsigned tab_count : {0u, 4u}) {
            engine::Probe probe;
            TextOptions o = combination(bits, tab_count);
            o.probe = &probe;
            const Lines walked = compare_lines(a, b, o, LookAhead::walk);
            const std::uint64_t builds = probe.index_builds;
            EXPECT_EQ(walked, compare_lines(a, b, o, LookAhead::indexed)) << bits << " tabs " << tab_count;
            EXPECT_EQ(probe.index_builds, builds + 1) << bits << " tabs " << tab_count;
            EXPECT_EQ(walked, compare_lines(a, b, o, LookAhead::always_index)) << bits << " tabs " << tab_count;
        }
}

TEST(TextOptionLookAhead, LinesThatShareAKeyButDifferAreToldApart)
{
    engine::Probe probe;
    probe.key_mask = 0x3;
    std::mt19937 rng(77);
    for (int round = 0; round < 64; ++round) {
        const std::string a = random_text(rng, 150, 5);
        const std::string b = random_text(rng, 170, 5);
        TextOptions o = combination(round, round % 3 == 0 ? 0u : 4u);
        o.probe = &probe;
        EXPECT_EQ(compare_lines(a, b, o, LookAhead::walk), compare_lines(a, b, o, LookAhead::always_index)) << round;
    }
}

} // namespace
} // namespace verodyne::test

namespace verodyne::test {
namespace {

// Text filters: the text that their matches cover takes no part in the comparison of a
// line; the result lines show the lines as they are. The walk in every way, Best Match
// and the pair of Side by Side agree.
TEST(TextFilters, LeaveWhatTheyMatchOutOfTheComparisonOfALine)
{
    const struct {
        const char* name;
        std::vector<std::string> filters;
        std::string old_bytes;
        std::string new_bytes;
        Lines expected; // with Show all data, from the walk
    } cases[] = {
        {"a keyword's value", {"\\$Id[^$]*\\$"}, "a $Id: 1 $ b\nsame\n", "a $Id: 22 $ b\nsame\n",
         {"0000/0000 a $Id: 1 $ b ", "0001/0001 same "}},
        {"every match in a line, of each expression",
         {"[0-9]+", "x"},
         "a1b22c333x\n",
         "a4b5cxx\n",
         {"0000/0000 a1b22c333x "}},
        {"what is left still differs", {"[0-9]+"}, "v1 alpha\n", "v2 beta\n", {"Ins(#0000) v2 beta ", "Del(#0000) v1 alpha "}},
        {"anchored at the line's start only", {"^#"}, "#a\nb#\n", "a\nb\n", {"0000/0000 #a ", "Ins(#0001) b ", "Del(#0001) b# "}},
        {"lines left empty are equal", {"^//.*"}, "// note\ncode\n", "// other\ncode\n",
         {"0000/0000 // note ", "0001/0001 code "}},
        {"an expression that matches nothing but empty text leaves the line", {"q*"}, "ab\n", "ab \n",
         {"Ins(#0000) ab  ", "Del(#0000) ab "}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine::LineFilter filters(engine::LineFilter::Syntax::extended);
        for (const std::string& f : c.filters)
            ASSERT_EQ(filters.add(f), "");
        TextOptions o{.show_all = true};
        o.text_filters = &filters;
        for (LookAhead way : every_way)
            EXPECT_EQ(compare_lines(c.old_bytes, c.new_bytes, o, way), c.expected) << static_cast<int>(way);
        // Best Match lists a change's deletions before its insertions.
        TextOptions best = o;
        best.best_match = true;
        Lines by_best = compare_lines(c.old_bytes, c.new_bytes, best);
        Lines by_walk = c.expected;
        std::sort(by_best.begin(), by_best.end());
        std::sort(by_walk.begin(), by_walk.end());
        EXPECT_EQ(by_best, by_walk);
        // Side by Side pairs the lines the same way: changed rows only where lines differ.
        const bool differ = std::any_of(c.expected.begin(), c.expected.end(),
                                        [](const std::string& l) { return l.rfind("Del", 0) == 0; });
        const Lines rows = rows_of(*pair_of(c.old_bytes, c.new_bytes, o));
        EXPECT_EQ(std::any_of(rows.begin(), rows.end(), [](const std::string& r) { return r[0] != '='; }), differ)
            << ::testing::PrintToString(rows);
    }
}

TEST(TextFilters, CombineWithCaseAndSpaces)
{
    engine::LineFilter filters(engine::LineFilter::Syntax::extended);
    ASSERT_EQ(filters.add("[0-9]+"), "");
    TextOptions o{.show_all = true, .ignore_case = true, .ignore_all_space = true};
    o.text_filters = &filters;
    EXPECT_EQ(compare_lines("Run 1 Of 2\n", "run of\n", o), (Lines{"0000/0000 Run 1 Of 2 "}));
    o.ignore_all_space = false;
    EXPECT_EQ(compare_lines("Run 1 Of 2\n", "run of\n", o), (Lines{"Ins(#0000) run of ", "Del(#0000) Run 1 Of 2 "}));
}

} // namespace
} // namespace verodyne::test
