// The text comparison: the worked examples, the line rules, the options and stopping.

#include "fixtures.hpp"

#include <gtest/gtest.h>

#include "engine/line_index.hpp"

#include <cctype>
#include <fstream>
#include <iterator>
#include <random>

namespace verodyne::test {
namespace {

using engine::LookAhead;
using engine::TextOptions;
using Lines = std::vector<std::string>;
using namespace std::string_literals;

TextOptions show_all()
{
    TextOptions o;
    o.show_all = true;
    return o;
}

// The five-line example, in CR LF and in LF form.
const std::string example_old_crlf = "alpha\r\nbeta\r\ngamma\r\n\r\ndelta\r\n";
const std::string example_new_crlf = "alpha\r\ngamma\r\nomega\r\ndelta\r\nepsilon\r\n";
const std::string example_old_lf = "alpha\nbeta\ngamma\n\ndelta\n";
const std::string example_new_lf = "alpha\ngamma\nomega\ndelta\nepsilon\n";

TEST(TextExample, ReportsDeletedAndInsertedLinesInOrder)
{
    const Lines expected{"Del(#0001) beta ", "Ins(#0002) omega ", "Ins(#0004) epsilon "};
    EXPECT_EQ(compare_lines(example_old_crlf, example_new_crlf), expected);
    EXPECT_EQ(compare_lines(example_old_lf, example_new_lf), expected);
}

TEST(TextExample, ShowAllListsTheSameLinesToo)
{
    const Lines expected{"0000/0000 alpha ", "Del(#0001) beta ",   "0002/0001 gamma ",
                         "Ins(#0002) omega ", "0004/0003 delta ", "Ins(#0004) epsilon "};
    EXPECT_EQ(compare_lines(example_old_crlf, example_new_crlf, show_all()), expected);
    EXPECT_EQ(compare_lines(example_old_lf, example_new_lf, show_all()), expected);
}

TEST(TextExample, TieBreakComparesLineNumbersNotDistances)
{
    EXPECT_EQ(compare_lines("red\r\ngreen\r\nred\r\n", "blue\r\ngreen\r\nred\r\n"),
              (Lines{"Ins(#0000) blue ", "Del(#0000) red "}));
    EXPECT_EQ(compare_lines("red\ngreen\nred\n", "blue\ngreen\nred\n", show_all()),
              (Lines{"Ins(#0000) blue ", "Del(#0000) red ", "0001/0001 green ", "0002/0002 red "}));
}

TEST(TextExample, EqualLineNumbersChooseTheInsertion)
{
    // x against y: the Old look-ahead finds y at Old line 1, the New look-ahead finds x
    // at New line 1; 1 >= 1 chooses the insertion.
    EXPECT_EQ(compare_lines("x\ny\n", "y\nx\n"), (Lines{"Ins(#0000) y ", "Del(#0001) y "}));
}

struct Case {
    const char* name;
    std::string old_bytes;
    std::string new_bytes;
    TextOptions options;
    Lines expected;
};

TextOptions opts(bool leading, bool trailing, bool all)
{
    TextOptions o;
    o.ignore_leading = leading;
    o.ignore_trailing = trailing;
    o.show_all = all;
    return o;
}

class TextCases : public ::testing::TestWithParam<Case> {};

TEST_P(TextCases, GiveTheseResultLines)
{
    const Case& c = GetParam();
    EXPECT_EQ(compare_lines(c.old_bytes, c.new_bytes, c.options), c.expected) << c.name;
    EXPECT_EQ(compare_lines(c.old_bytes, c.new_bytes, c.options, LookAhead::indexed), c.expected) << c.name;
    EXPECT_EQ(compare_lines(c.old_bytes, c.new_bytes, c.options, LookAhead::always_index), c.expected) << c.name;
}

const Case text_cases[] = {
    {"identical files report nothing", "a\nb\n", "a\nb\n", {}, {}},
    {"identical files with show all skip the blank lines passed over", "a\n\nb\n", "a\n\nb\n", opts(0, 0, 1),
     {"0000/0000 a ", "0002/0002 b "}},
    {"empty old file inserts every line, blank ones too", "", "a\r\n\r\nb\r\n", {},
     {"Ins(#0000) a ", "Ins(#0001)  ", "Ins(#0002) b "}},
    {"empty new file deletes every line", "a\nb\n", "", {}, {"Del(#0000) a ", "Del(#0001) b "}},
    {"both empty", "", "", opts(0, 0, 1), {}},
    {"a one-byte file has one line", "x", "", {}, {"Del(#0000) x "}},
    {"a one-byte line feed file has one empty line", "\n", "", {}, {"Del(#0000)  "}},
    {"old used up first: rest of new inserted", "a\n", "a\nb\nc\n", {}, {"Ins(#0001) b ", "Ins(#0002) c "}},
    {"a second blank line in a row is compared", "a\r\n\r\n\r\nb\r\n", "a\r\nb\r\n", opts(0, 0, 1),
     {"0000/0000 a ", "Del(#0002)  ", "0003/0001 b "}},
    {"passing a blank last line uses up the old file", "a\r\n \r\n", "a\r\nb\r\n", {}, {"Ins(#0001) b "}},
    {"passing a blank last line uses up the new file", "a\r\nb\r\n", "a\r\n\r\n", {}, {"Del(#0001) b "}},
    {"both ending in an empty line report nothing for it", "a\r\n\r\n", "a\r\n\r\n", {}, {}},
    {"a line feed line is shown whole", "hello\n", "", {}, {"Del(#0000) hello "}},
    {"a last line without a line end is compared", "a\nbc", "a\n", {}, {"Del(#0001) bc "}},
    {"a last line of one byte without a line end is compared", "a\nb", "a\n", {}, {"Del(#0001) b "}},
    {"a last line without a line end equals one with it", "a\nb", "a\nb\n", {}, {}},
    {"a one-character line is not blank", "}\nb\n", "b\n", {}, {"Del(#0000) } "}},
    {"a line of tabs is not blank", "\t\r\nb\r\n", "b\r\n", {}, {"Del(#0000) \t "}},
    {"a line of spaces before its CR is blank", "   \r\nb\r\n", "b\r\n", {}, {}},
    {"a line of spaces without CR is blank", "   \nb\n", "b\n", {}, {}},
    {"CR LF and LF lines differ", "a\r\n", "a\n", {}, {"Ins(#0000) a ", "Del(#0000) a "}},
    {"ignore leading: spaces pass, the old line is shown", "  b\n", "b\n", opts(1, 0, 1), {"0000/0000   b "}},
    {"ignore leading does not pass a tab", "\tb\n", "b\n", opts(1, 0, 0), {"Ins(#0000) b ", "Del(#0000) \tb "}},
    {"without ignore leading the spaces count", "  b\n", "b\n", {}, {"Ins(#0000) b ", "Del(#0000)   b "}},
    {"ignore trailing in LF files", "ab  \n", "ab\n", opts(0, 1, 0), {}},
    {"ignore trailing before a CR", "ab  \r\n", "ab\r\n", opts(0, 1, 0), {}},
    {"ignore trailing still compares the CR", "ab \r\n", "ab\n", opts(0, 1, 0), {"Ins(#0000) ab ", "Del(#0000) ab  "}},
    {"without ignore trailing the spaces count", "ab  \n", "ab\n", {}, {"Ins(#0000) ab ", "Del(#0000) ab   "}},
    {"both ignore options", "  ab  \n", "ab\n", opts(1, 1, 1), {"0000/0000   ab   "}},
    {"a zero byte ends its line and then only zero bytes end lines", "a\nb\0x\ny\n"s, "a\nb\0x\nz\n"s, {},
     {"Ins(#0002) x\nz\n ", "Del(#0002) x\ny\n "}},
    {"a zero byte in the middle of a line", "ab\0cd\n"s, "ab\0cd\n"s, opts(0, 0, 1),
     {"0000/0000 ab ", "0001/0001 cd\n "}},
};

std::string case_name(const ::testing::TestParamInfo<Case>& info)
{
    std::string n;
    for (const char* p = info.param.name; *p != '\0'; ++p)
        n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return n;
}

INSTANTIATE_TEST_SUITE_P(Rules, TextCases, ::testing::ValuesIn(text_cases), case_name);

TEST(TextNumbers, FiveOrMoreDigitsArePrintedInFull)
{
    std::string common;
    for (int i = 0; i < 10000; ++i)
        common += "x\n";
    const Lines got = compare_lines(common + "y\n", common);
    EXPECT_EQ(got, (Lines{"Del(#10000) y "}));
}

TEST(TextNumbers, LinesInsideBinaryLikeContentKeepEveryByte)
{
    const std::string bytes = "\x01\x7f\xff\xfe\r\n";
    EXPECT_EQ(compare_lines(bytes, ""), (Lines{"Del(#0000) \x01\x7f\xff\xfe "}));
}

// A long file whose lines all differ: the look-aheads walk far.
std::string numbered(const char* prefix, int n)
{
    std::string s;
    for (int i = 0; i < n; ++i)
        s += prefix + std::to_string(i) + "\n";
    return s;
}

TEST(TextStop, NothingIsReportedOnceTheStopIsRaised)
{
    for (std::size_t stop_after : {std::size_t{0}, std::size_t{1}, std::size_t{5}, std::size_t{150}, std::size_t{299}, std::size_t{350}}) {
        CollectingSink sink;
        std::atomic<bool> stop{stop_after == 0};
        sink.on_line = [&](std::size_t n) {
            if (n == stop_after)
                stop = true;
        };
        // No line matches: the main loop inserts the 300 New File lines, the tail deletes
        // the 100 Old File lines.
        engine::compare_text(buffer_of(numbered("o", 100)), buffer_of(numbered("n", 300)), {}, sink, stop);
        EXPECT_EQ(sink.lines.size(), stop_after) << "stop after " << stop_after;
    }
}

TEST(TextStop, AStopRaisedAfterTheLastLineChangesNothing)
{
    CollectingSink sink;
    std::atomic<bool> stop{false};
    sink.on_line = [&](std::size_t n) {
        if (n == 3)
            stop = true;
    };
    engine::compare_text(buffer_of(example_old_lf), buffer_of(example_new_lf), {}, sink, stop);
    EXPECT_EQ(sink.lines.size(), 3u);
}

// The indexed look-ahead must make exactly the walk's decisions.
std::string random_file(std::mt19937& rng, int lines, int alphabet, int blank_percent, bool crlf, bool trailing_spaces)
{
    std::string s;
    std::uniform_int_distribution<int> pick(0, alphabet - 1);
    std::uniform_int_distribution<int> pct(0, 99);
    for (int i = 0; i < lines; ++i) {
        const int r = pct(rng);
        if (r < blank_percent) {
            s += r % 3 == 0 ? " " : "";
        } else {
            if (pct(rng) < 20)
                s += "  ";
            s += static_cast<char>('a' + pick(rng));
            if (pct(rng) < 30)
                s += static_cast<char>('a' + pick(rng));
            if (trailing_spaces && pct(rng) < 25)
                s += " ";
        }
        s += crlf ? "\r\n" : "\n";
    }
    if (pct(rng) < 30 && !s.empty())
        s.pop_back(); // sometimes no final line feed
    return s;
}

TEST(TextLookAhead, IndexedGivesTheWalksResultsOnRandomPairs)
{
    std::mt19937 rng(20261221);
    int pairs = 0;
    for (int alphabet : {2, 3, 8})
        for (int blank_percent : {0, 3, 30})
            for (bool crlf : {false, true})
                for (int option_bits = 0; option_bits < 8; ++option_bits)
                    for (int round = 0; round < 3; ++round) {
                        const int lines = 50 + static_cast<int>(rng() % 400);
                        const std::string a = random_file(rng, lines, alphabet, blank_percent, crlf, true);
                        const std::string b = random_file(rng, lines + static_cast<int>(rng() % 50), alphabet,
                                                          blank_percent, crlf, true);
                        const TextOptions o = opts(option_bits & 1, option_bits & 2, option_bits & 4);
                        const Lines walked = compare_lines(a, b, o, LookAhead::walk);
                        for (LookAhead way : {LookAhead::indexed, LookAhead::always_index})
                            ASSERT_EQ(walked, compare_lines(a, b, o, way))
                                << "alphabet " << alphabet << " blanks " << blank_percent << "% crlf " << crlf
                                << " options " << option_bits << " way " << static_cast<int>(way);
                        ++pairs;
                    }
    EXPECT_GT(pairs, 0);
}

TEST(TextLookAhead, IndexedGivesTheWalksResultsOnSourceLikeFiles)
{
    // Real-looking text: long runs without blank lines and many changes, so that walks
    // go far and the index is used.
    std::mt19937 rng(7);
    std::string a, b;
    for (int i = 0; i < 3000; ++i) {
        const std::string line = "    value_" + std::to_string(rng() % 500) + " = compute(" + std::to_string(i % 97) + ");";
        a += line + "\n";
        if (rng() % 5 == 0)
            b += "    changed_" + std::to_string(rng() % 300) + ";\n";
        else
            b += line + "\n";
        if (rng() % 400 == 0) {
            a += "\n";
            b += "\n";
        }
    }
    for (int option_bits = 0; option_bits < 8; ++option_bits) {
        const TextOptions o = opts(option_bits & 1, option_bits & 2, option_bits & 4);
        const Lines walked = compare_lines(a, b, o, LookAhead::walk);
        EXPECT_EQ(walked, compare_lines(a, b, o, LookAhead::indexed)) << option_bits;
        EXPECT_EQ(walked, compare_lines(a, b, o, LookAhead::always_index)) << option_bits;
    }
}

TEST(TextLookAhead, LinesThatShareAKeyButDifferAreToldApart)
{
    engine::LineIndex::weaken_keys_for_testing(0x3); // four keys for all lines
    std::mt19937 rng(99);
    for (int round = 0; round < 40; ++round) {
        const std::string a = random_file(rng, 200, 6, round % 2 == 0 ? 0 : 5, round % 3 == 0, true);
        const std::string b = random_file(rng, 220, 6, round % 2 == 0 ? 0 : 5, round % 3 == 0, true);
        const TextOptions o = opts(round & 4, round & 8, round & 16);
        EXPECT_EQ(compare_lines(a, b, o, LookAhead::walk), compare_lines(a, b, o, LookAhead::always_index)) << round;
    }
    engine::LineIndex::weaken_keys_for_testing(~std::uint64_t{0});
}

TEST(TextLookAhead, IndexedGivesTheWalksResultsOnRealFiles)
{
    // The project's own sources, compared pairwise.
    const char* names[] = {"src/engine/text_compare.cpp", "src/engine/hex_compare.cpp", "src/engine/line_index.cpp",
                           "src/cli/main.cpp", "tests/engine/text_compare_test.cpp", "README.md"};
    std::vector<std::string> files;
    for (const char* n : names) {
        std::ifstream f(std::string(VERODYNE_SOURCE_DIR) + "/" + n, std::ios::binary);
        files.emplace_back(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
        ASSERT_FALSE(files.back().empty()) << n;
    }
    for (const std::string& a : files)
        for (const std::string& b : files)
            for (int option_bits : {0, 3, 4}) {
                const TextOptions o = opts(option_bits & 1, option_bits & 2, option_bits & 4);
                const Lines walked = compare_lines(a, b, o, LookAhead::walk);
                ASSERT_EQ(walked, compare_lines(a, b, o, LookAhead::indexed));
                ASSERT_EQ(walked, compare_lines(a, b, o, LookAhead::always_index));
            }
}

} // namespace
} // namespace verodyne::test
