// SPDX-License-Identifier: GPL-3.0-or-later
// The text comparison: the worked examples, the line rules, the options and stopping.

#include "fixtures.hpp"

#include <gtest/gtest.h>

#include "engine/line_index.hpp"
#include "engine/line_search.hpp"
#include "engine/memory.hpp"
#include "engine/text_lines.hpp"

#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <thread>
#include <vector>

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
    const Lines expected{"0000/0000 alpha ",  "Del(#0001) beta ", "0002/0001 gamma ",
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

TextOptions opts(bool leading, bool trailing, bool all)
{
    TextOptions o;
    o.ignore_leading = leading;
    o.ignore_trailing = trailing;
    o.show_all = all;
    return o;
}

class TextCases : public ::testing::TestWithParam<TextCase> {};

TEST_P(TextCases, GiveTheseResultLines)
{
    const TextCase& c = GetParam();
    EXPECT_EQ(compare_lines(c.old_bytes, c.new_bytes, c.options), c.expected) << c.name;
    EXPECT_EQ(compare_lines(c.old_bytes, c.new_bytes, c.options, LookAhead::indexed), c.expected) << c.name;
    EXPECT_EQ(compare_lines(c.old_bytes, c.new_bytes, c.options, LookAhead::always_index), c.expected) << c.name;
}

const TextCase text_cases[] = {
    {"identical files report nothing", "a\nb\n", "a\nb\n", {}, {}},
    {"identical files with show all skip the blank lines passed over",
     "a\n\nb\n",
     "a\n\nb\n",
     {.show_all = true},
     {"0000/0000 a ", "0002/0002 b "}},
    {"empty old file inserts every line, blank ones too",
     "",
     "a\r\n\r\nb\r\n",
     {},
     {"Ins(#0000) a ", "Ins(#0001)  ", "Ins(#0002) b "}},
    {"empty new file deletes every line", "a\nb\n", "", {}, {"Del(#0000) a ", "Del(#0001) b "}},
    {"both empty", "", "", {.show_all = true}, {}},
    {"a one-byte file has one line", "x", "", {}, {"Del(#0000) x "}},
    {"a one-byte line feed file has one empty line", "\n", "", {}, {"Del(#0000)  "}},
    {"old used up first: rest of new inserted", "a\n", "a\nb\nc\n", {}, {"Ins(#0001) b ", "Ins(#0002) c "}},
    {"a second blank line in a row is compared",
     "a\r\n\r\n\r\nb\r\n",
     "a\r\nb\r\n",
     {.show_all = true},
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
    {"ignore leading: spaces pass, the old line is shown",
     "  b\n",
     "b\n",
     {.ignore_leading = true, .show_all = true},
     {"0000/0000   b "}},
    {"ignore leading does not pass a tab",
     "\tb\n",
     "b\n",
     {.ignore_leading = true},
     {"Ins(#0000) b ", "Del(#0000) \tb "}},
    {"without ignore leading the spaces count", "  b\n", "b\n", {}, {"Ins(#0000) b ", "Del(#0000)   b "}},
    {"ignore trailing in LF files", "ab  \n", "ab\n", {.ignore_trailing = true}, {}},
    {"ignore trailing before a CR", "ab  \r\n", "ab\r\n", {.ignore_trailing = true}, {}},
    {"ignore trailing still compares the CR",
     "ab \r\n",
     "ab\n",
     {.ignore_trailing = true},
     {"Ins(#0000) ab ", "Del(#0000) ab  "}},
    {"without ignore trailing the spaces count", "ab  \n", "ab\n", {}, {"Ins(#0000) ab ", "Del(#0000) ab   "}},
    {"both ignore options",
     "  ab  \n",
     "ab\n",
     {.ignore_leading = true, .ignore_trailing = true, .show_all = true},
     {"0000/0000   ab   "}},
    {"a zero byte ends its line and line feeds still end lines behind it",
     "a\nb\0x\ny\n"s,
     "a\nb\0x\nz\n"s,
     {},
     {"Ins(#0003) z ", "Del(#0003) y "}},
    {"a zero byte in the middle of a line",
     "ab\0cd\n"s,
     "ab\0cd\n"s,
     {.show_all = true},
     {"0000/0000 ab ", "0001/0001 cd "}},
    {"file content behind a zero byte cannot forge a result line",
     "a\0b\nDel(#0000) fake\n"s,
     "a\0c\n"s,
     {},
     {"Ins(#0001) c ", "Del(#0001) b ", "Del(#0002) Del(#0000) fake "}},
    {"a zero byte and the line feed behind it end two lines",
     "x\0\ny\0"s,
     "x\n\ny\n"s,
     {.show_all = true},
     {"0000/0000 x ", "0002/0002 y "}},
    {"zero bytes in a row are empty lines", "\0\0"s, ""s, {}, {"Del(#0000)  ", "Del(#0001)  "}},
};

INSTANTIATE_TEST_SUITE_P(Rules, TextCases, ::testing::ValuesIn(text_cases),
                         [](const auto& param) { return test_name(param.param.name); });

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
    for (int i = 0; i < n; ++i) {
        // Appended piece by piece: GCC 12 at -O3 takes prefix + std::string for an
        // overlapping copy (a false -Wrestrict).
        s += prefix;
        s += std::to_string(i);
        s += '\n';
    }
    return s;
}

TEST(TextStop, NothingIsReportedOnceTheStopIsRaised)
{
    for (std::size_t stop_after :
         {std::size_t{0}, std::size_t{1}, std::size_t{5}, std::size_t{150}, std::size_t{299}, std::size_t{350}}) {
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

// A stop raised from another thread while the comparison is in one of its long phases:
// the phase must end within a few thousand lines of the stop. The stopper waits until
// the phase's work count shows it under way, raises the stop and notes the count; the
// work counted after that is what the comparison did past the stop.
TEST(TextStop, EveryLongPhaseEndsSoonAfterTheStop)
{
    engine::Probe work;
    TextOptions probed;
    probed.probe = &work;
    const std::string four_million = numbered("o", 4'000'000);
    const struct {
        const char* phase;
        std::atomic<std::uint64_t>& counter;
        std::string new_bytes;
        LookAhead look_ahead;
        std::uint64_t under_way; // the count that shows the phase running
        std::uint64_t bound;     // the most work it may do past the stop
    } phases[] = {
        {"line tables", work.lines_tabled, numbered("n", 4'000'000), LookAhead::walk, 2 << 16, 2 << 16},
        {"line index", work.lines_keyed, numbered("n", 4'000'000), LookAhead::always_index, 2 << 15, 2 << 15},
        // 50 New File lines, none in the Old File: each step walks all of the Old File.
        {"look-ahead walk", work.lines_walked, numbered("n", 50), LookAhead::walk, 1 << 20, 2 << 12},
    };
    for (const auto& p : phases) {
        std::atomic<bool> stop{false};
        std::atomic<std::uint64_t> at_stop{0};
        const std::uint64_t start = p.counter.load();
        std::thread stopper([&] {
            while (p.counter.load() - start < p.under_way)
                std::this_thread::yield();
            stop = true;
            at_stop = p.counter.load();
        });
        CollectingSink sink;
        const engine::TextEnd end =
            engine::compare_text(buffer_of(four_million), buffer_of(p.new_bytes), probed, sink, stop, p.look_ahead);
        stopper.join();
        EXPECT_EQ(end, engine::TextEnd::stopped) << p.phase;
        EXPECT_LE(p.counter.load() - at_stop, p.bound) << p.phase;
        EXPECT_LT(sink.lines.size(), 50u) << p.phase;
    }
}

TEST(TextStop, ARaisedStopEndsTheTablesAndTheIndexBeforeTheyAreBuilt)
{
    const engine::FileBuffer a = buffer_of(numbered("o", 100'000));
    const engine::FileBuffer b = buffer_of(numbered("n", 100'000));
    const engine::text::LineFile fa(a.data(), a.length());
    const engine::text::LineFile fb(b.data(), b.length());
    const std::atomic<bool> stop{true};
    const engine::text::LineTable stopped_table(fa, &stop);
    EXPECT_TRUE(stopped_table.stopped());
    EXPECT_EQ(stopped_table.count(), 0u);

    const engine::text::LineTable ta(fa), tb(fb);
    EXPECT_FALSE(ta.stopped());
    EXPECT_EQ(ta.count(), 100'000u);
    engine::LineIndex index;
    EXPECT_FALSE(index.build(ta, tb, {}, &stop));
    EXPECT_FALSE(index.built());
}

// What does not fit in the memory that the system has is refused before it is allotted.
// The memory available is set through the probe of `probed`.
class TextMemory : public ::testing::Test {
protected:
    TextMemory() { probed.probe = &probe; }

    engine::Probe probe;
    TextOptions probed;
};

TEST_F(TextMemory, LineTablesThatDoNotFitEndTheComparisonWithNothingReported)
{
    probe.available_memory = 1000;
    CollectingSink sink;
    const std::atomic<bool> stop{false};
    EXPECT_EQ(engine::compare_text(buffer_of(numbered("o", 1000)), buffer_of("x\n"), probed, sink, stop),
              engine::TextEnd::no_memory);
    EXPECT_TRUE(sink.lines.empty());
}

TEST_F(TextMemory, AnIndexThatDoesNotFitLeavesTheWalkWithTheSameResults)
{
    const std::string a = numbered("o", 3000) + "same\n";
    const std::string b = numbered("n", 3000) + "same\n";
    const engine::FileBuffer fa_buffer = buffer_of(a), fb_buffer = buffer_of(b);
    const engine::text::LineFile fa(fa_buffer.data(), fa_buffer.length());
    const engine::text::LineFile fb(fb_buffer.data(), fb_buffer.length());
    const engine::text::LineTable ta(fa), tb(fb);
    const Lines walked = compare_lines(a, b, {}, LookAhead::walk);

    probe.available_memory = 100'000; // the tables fit, the index does not
    engine::LineIndex refused;
    EXPECT_FALSE(refused.build(ta, tb, {}, nullptr, &probe));
    EXPECT_EQ(compare_lines(a, b, probed, LookAhead::always_index), walked);

    probe.available_memory = 0;
    engine::LineIndex index;
    EXPECT_TRUE(index.build(ta, tb, {}, nullptr, &probe));
}

// Files without a line in common and without blank lines make every look-ahead walk to
// the end: without the index that is quadratic, so the walks have a bound and the
// comparison ends as out of memory with the lines it reported until then.
TEST_F(TextMemory, WalksWithoutTheIndexEndAtTheirBound)
{
    const std::size_t n = 200'000;
    std::string zs, xs;
    for (std::size_t i = 0; i < n; ++i) {
        zs += "z\n";
        xs += "x\n";
    }
    probe.available_memory = 20 * n; // the tables fit, the index does not
    for (const LookAhead look_ahead : {LookAhead::indexed, LookAhead::always_index}) {
        CollectingSink sink;
        const std::atomic<bool> stop{false};
        EXPECT_EQ(engine::compare_text(buffer_of(zs), buffer_of(xs), probed, sink, stop, look_ahead),
                  engine::TextEnd::no_memory);
        ASSERT_FALSE(sink.lines.empty());
        EXPECT_LT(sink.lines.size(), n);
        for (std::size_t i = 0; i < sink.lines.size(); ++i) {
            char expected[32];
            std::snprintf(expected, sizeof expected, "Ins(#%04zu) x ", i);
            ASSERT_EQ(sink.lines[i], expected) << "what was reported is the result's start";
        }
    }
}

TEST(TextLines, LineEndsAreCountedInEveryPosition)
{
    // The counting runs eight bytes at a time: line ends at every place in a word and in
    // the bytes behind the last whole word, and bytes that are neither (0x0B, 0x8A, 0x80).
    std::mt19937 rng(5);
    const unsigned char alphabet[] = {'\n', 0, 'a', 0x0B, 0x8A, 0x80, 0x09, 0xFF};
    for (int round = 0; round < 300; ++round) {
        std::string bytes(static_cast<std::size_t>(rng() % 3000), 'x');
        for (char& c : bytes)
            c = static_cast<char>(alphabet[rng() % 8]);
        std::uint64_t expected = 0;
        for (char c : bytes)
            expected += c == '\n' || c == 0 ? 1 : 0;
        bool stopped = true;
        EXPECT_EQ(engine::text::count_line_ends(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                                                nullptr, stopped),
                  expected);
        EXPECT_FALSE(stopped);
    }
}

TEST(TextLines, TheTableFindsEveryLineFromAnyStart)
{
    // The line ends are found sixteen bytes at a time: lines of every length, ends at
    // every place of a step and in the bytes behind the last whole step, blank lines of
    // spaces (and tabs), and tables that start at a later line; held against a plain
    // split of the same bytes.
    std::mt19937 rng(11);
    const char alphabet[] = {'\n', '\0', 'a', ' ', ' ', '\t', '\r', 'b'};
    for (int round = 0; round < 200; ++round) {
        std::string bytes(static_cast<std::size_t>(rng() % 700), 'x');
        for (char& c : bytes)
            c = alphabet[rng() % (round % 2 == 0 ? 8 : 3)];
        const engine::FileBuffer buffer = buffer_of(bytes);
        const engine::text::LineFile file(buffer.data(), buffer.length());
        std::vector<engine::text::Line> lines;
        for (std::uint64_t at = 0; at < bytes.size();) {
            std::uint64_t end = at;
            while (end < bytes.size() && bytes[end] != '\n' && bytes[end] != '\0')
                ++end;
            lines.push_back({at, end});
            at = end + 1;
        }
        const std::size_t first = lines.empty() ? 0 : rng() % lines.size();
        const std::uint64_t from = lines.empty() ? 0 : lines[first].start;
        for (const bool tabs : {false, true}) {
            const engine::text::LineTable table(file, nullptr, tabs, from);
            ASSERT_EQ(table.count(), lines.size() - first) << round;
            for (std::size_t i = first; i < lines.size(); ++i) {
                const engine::text::Line l = table.line(i - first);
                ASSERT_EQ(l.start, lines[i].start) << round << " line " << i;
                ASSERT_EQ(l.end, lines[i].end) << round << " line " << i;
                const std::string body = bytes.substr(lines[i].start, lines[i].end - lines[i].start);
                const std::string shown = !body.empty() && body.back() == '\r' ? body.substr(0, body.size() - 1) : body;
                const bool blank = shown.find_first_not_of(tabs ? " \t" : " ") == std::string::npos;
                ASSERT_EQ(table.blank(i - first), blank) << round << " line " << i;
                if (tabs) {
                    ASSERT_EQ(table.tabbed(i - first), body.find('\t') != std::string::npos) << round << " line " << i;
                }
            }
        }
    }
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
                        const std::string b =
                            random_file(rng, lines + static_cast<int>(rng() % 50), alphabet, blank_percent, crlf, true);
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

// Two files of a few MiB have their line tables made side by side, on two threads, when
// the memory leaves room for both at their largest; with less memory (the probe's) one
// after the other. With many lines in each, the line index makes the New File's keys on
// a thread of its own. Every way gives the results of the walk with tables made in turn.
TEST(TextTables, TablesAndKeysMadeOnTwoThreadsGiveTheWalksResults)
{
    std::mt19937 rng(2212);
    // Numbered lines with every tenth one changed, a blank one among every few, tabs and
    // trailing spaces in some, and a long common start in one of the pairs.
    const auto pair = [&](int lines, int blank_every, std::size_t same_start) {
        std::string a, b;
        for (int i = 0; i < lines; ++i) {
            std::string line =
                i % blank_every == 0 ? std::string(rng() % 3, ' ') : "line " + std::to_string(i) + " with some text";
            if (rng() % 8 == 0)
                line += rng() % 2 ? "\tend" : "  ";
            a += line + "\n";
            if (static_cast<std::size_t>(i) >= same_start && rng() % 10 == 0)
                b += rng() % 2 ? "changed " + std::to_string(rng() % 1000) + "\n" : "";
            else
                b += line + (rng() % 50 == 0 ? "\r\n" : "\n");
        }
        return std::pair{a, b};
    };
    const struct {
        const char* name;
        std::pair<std::string, std::string> files;
    } cases[] = {
        {"changes all through", pair(120'000, 7, 0)},
        {"a long common start", pair(220'000, 11, 100'000)},
    };
    for (const auto& c : cases) {
        ASSERT_GE(c.files.first.size(), std::size_t{1} << 21) << c.name;
        // (Walks stop at blank lines: with blank lines ignored, walking these files in
        // turn would take minutes.)
        for (int bits : {0, 3, 4}) {
            TextOptions o = opts(bits & 1, bits & 2, bits & 4);
            o.tab_count = bits == 3 ? 4 : 0;
            engine::Probe in_turn;
            in_turn.available_memory = 256 << 20; // enough for the comparison, not for the side by side
            TextOptions with_in_turn = o;
            with_in_turn.probe = &in_turn;
            const Lines walked = compare_lines(c.files.first, c.files.second, with_in_turn, LookAhead::walk);
            EXPECT_EQ(in_turn.tables_apart.load(), 0u) << c.name;
            ASSERT_FALSE(walked.empty()) << c.name;
            for (const LookAhead way : {LookAhead::walk, LookAhead::indexed, LookAhead::always_index}) {
                engine::Probe apart;
                apart.available_memory = std::uint64_t{1} << 40;
                TextOptions with_apart = o;
                with_apart.probe = &apart;
                EXPECT_EQ(compare_lines(c.files.first, c.files.second, with_apart, way), walked)
                    << c.name << " options " << bits << " way " << static_cast<int>(way);
                EXPECT_EQ(apart.tables_apart.load(), 1u) << c.name;
                if (way == LookAhead::always_index) {
                    EXPECT_EQ(apart.index_builds.load(), 1u) << c.name;
                }
            }
        }
    }
}

TEST(TextLookAhead, IndexedGivesTheWalksResultsOnSourceLikeFiles)
{
    // Real-looking text: long runs without blank lines and many changes, so that walks
    // go far and the index is used.
    std::mt19937 rng(7);
    std::string a, b;
    for (int i = 0; i < 3000; ++i) {
        const std::string line =
            "    value_" + std::to_string(rng() % 500) + " = compute(" + std::to_string(i % 97) + ");";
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

// Stretches of lines without a blank one, where every look-ahead walks to the stretch's
// end: the index must be built part way through (the walks up to then count, short as
// each one is), and the results must stay the walk's.
struct Stretches {
    const char* name;
    int lines;
    int blank_every;
    int width = 0;    // 0: short lines; else lines of this length that share all but the last bytes
    int alphabet = 0; // distinct line texts; 0: no line of one file is in the other
    bool crlf = false;
};

std::string stretches_file(const Stretches& s, int side, std::mt19937& rng)
{
    std::string out;
    for (int i = 0; i < s.lines; ++i) {
        if (i % s.blank_every == s.blank_every - 1) {
            out += s.crlf ? "\r\n" : "\n";
            continue;
        }
        const unsigned n = s.alphabet == 0 ? static_cast<unsigned>(2 * i + side)
                                           : static_cast<unsigned>(rng() % static_cast<unsigned>(s.alphabet));
        const std::string tail = std::to_string(n);
        if (s.width > 0)
            out += std::string(static_cast<std::size_t>(s.width) - tail.size(), 'x');
        else if (rng() % 4 == 0)
            out += "  ";
        out += tail;
        if (rng() % 8 == 0)
            out += " ";
        out += s.crlf ? "\r\n" : "\n";
    }
    return out;
}

TEST(TextLookAhead, ShortWalksBetweenBlankLinesCountTowardTheIndex)
{
    const Stretches shapes[] = {
        {.name = "unrelated, blank every 50", .lines = 4000, .blank_every = 50},
        {.name = "unrelated, blank every 255", .lines = 4000, .blank_every = 255},
        {.name = "unrelated, blank every 300", .lines = 4000, .blank_every = 300, .crlf = true},
        {.name = "shared prefix, blank every 250", .lines = 3000, .blank_every = 250, .width = 109},
        {.name = "shared prefix, a few texts, blank every 250",
         .lines = 3000,
         .blank_every = 250,
         .width = 60,
         .alphabet = 40,
         .crlf = true},
        {.name = "short lines, many texts, blank every 120", .lines = 5000, .blank_every = 120, .alphabet = 3000},
    };
    std::mt19937 rng(14);
    for (const Stretches& shape : shapes) {
        const std::string a = stretches_file(shape, 0, rng);
        const std::string b = stretches_file(shape, 1, rng);
        for (int option_bits : {0, 3, 4}) {
            engine::Probe probe;
            TextOptions o = opts(option_bits & 1, option_bits & 2, option_bits & 4);
            o.probe = &probe;
            const Lines walked = compare_lines(a, b, o, LookAhead::walk);
            const std::uint64_t builds = probe.index_builds;
            EXPECT_EQ(walked, compare_lines(a, b, o, LookAhead::indexed)) << shape.name << ", options " << option_bits;
            EXPECT_EQ(probe.index_builds, builds + 1) << shape.name << ", options " << option_bits;
            EXPECT_EQ(walked, compare_lines(a, b, o, LookAhead::always_index))
                << shape.name << ", options " << option_bits;
        }
    }
}

TEST(TextLookAhead, AFewWalksToTheEndOfTheFileBuildTheIndex)
{
    // No blank line and no line in common: every look-ahead walks to the end of the file,
    // so the index is built by the time the first results are out.
    const std::string a = numbered("old line ", 3000);
    const std::string b = numbered("new line ", 3000);
    engine::Probe probe;
    TextOptions o;
    o.probe = &probe;
    const std::uint64_t builds = probe.index_builds;
    std::uint64_t built_by_third_result = 0;
    CollectingSink sink;
    sink.on_line = [&](std::size_t n) {
        if (n == 3)
            built_by_third_result = probe.index_builds - builds;
    };
    const std::atomic<bool> stop{false};
    engine::compare_text(buffer_of(a), buffer_of(b), o, sink, stop, LookAhead::indexed);
    EXPECT_EQ(built_by_third_result, 1u);
    EXPECT_EQ(sink.lines, compare_lines(a, b, {}, LookAhead::walk));
}

TEST(TextLookAhead, NearBlankLinesTheIndexIsNotBuilt)
{
    // Source-like shape: a blank line every few lines and a few changes.
    std::string a, b;
    for (int i = 0; i < 3000; ++i) {
        const std::string line = i % 7 == 6 ? "" : "line " + std::to_string(i % 50);
        a += line + "\n";
        b += (i % 97 == 0 ? "changed " + line : line) + "\n";
    }
    engine::Probe probe;
    TextOptions o;
    o.probe = &probe;
    const std::uint64_t builds = probe.index_builds;
    EXPECT_EQ(compare_lines(a, b, o, LookAhead::indexed), compare_lines(a, b, {}, LookAhead::walk));
    EXPECT_EQ(probe.index_builds, builds);
}

TEST(TextLookAhead, LinesThatShareAKeyButDifferAreToldApart)
{
    engine::Probe probe;
    probe.key_mask = 0x3; // four keys for all lines
    std::mt19937 rng(99);
    for (int round = 0; round < 40; ++round) {
        const std::string a = random_file(rng, 200, 6, round % 2 == 0 ? 0 : 5, round % 3 == 0, true);
        const std::string b = random_file(rng, 220, 6, round % 2 == 0 ? 0 : 5, round % 3 == 0, true);
        TextOptions o = opts(round & 4, round & 8, round & 16);
        o.probe = &probe;
        EXPECT_EQ(compare_lines(a, b, o, LookAhead::walk), compare_lines(a, b, o, LookAhead::always_index)) << round;
    }
}

TEST(TextLookAhead, IndexedGivesTheWalksResultsOnRealFiles)
{
    // Frozen copies of some of the project's own files, compared pairwise.
    const char* names[] = {"text_compare.cpp.txt", "hex_compare.cpp.txt",       "line_index.cpp.txt",
                           "cli_main.cpp.txt",     "text_compare_test.cpp.txt", "README.md.txt"};
    std::vector<std::string> files;
    for (const char* n : names) {
        std::ifstream f(std::string(VERODYNE_SOURCE_DIR) + "/tests/engine/texts/" + n, std::ios::binary);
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

// The lines both files begin with are passed by comparing bytes (with the index at hand):
// the results, line numbers and all, must be the plain walk's under every option.
TextOptions option_set(int bits)
{
    TextOptions o;
    o.ignore_leading = (bits & 1) != 0;
    o.ignore_trailing = (bits & 2) != 0;
    o.ignore_blank_lines = (bits & 4) != 0;
    o.tab_count = (bits & 8) != 0 ? 4 : 0;
    o.ignore_line_ends = (bits & 16) != 0;
    o.show_all = (bits & 32) != 0;
    o.nearest_match = (bits & 64) != 0;
    return o;
}

void expect_prefix_pass_as_walk(const std::string& a, const std::string& b, const std::string& name, int bits)
{
    const TextOptions o = option_set(bits);
    const Lines walked = compare_lines(a, b, o, LookAhead::walk);
    for (LookAhead way : {LookAhead::indexed, LookAhead::always_index})
        ASSERT_EQ(compare_lines(a, b, o, way), walked) << name << " options " << bits << " way "
                                                       << static_cast<int>(way);
}

TEST(TextPrefix, PassingTheCommonStartGivesTheWalksResults)
{
    const struct {
        const char* name;
        std::string old_bytes;
        std::string new_bytes;
    } cases[] = {
        {"change on the last line", "a\nb\nc\nd\n", "a\nb\nc\nx\n"},
        {"change mid-line", "a\nb\ncommon start\nd\n", "a\nb\ncommon stop\nd\n"},
        {"change in the first line", "abc\nd\n", "abd\nd\n"},
        {"identical", "a\nb\n\nc\n", "a\nb\n\nc\n"},
        {"identical, no final line feed", "a\nb\nc", "a\nb\nc"},
        {"no final line feed in one", "a\nb\nc", "a\nb\nc\n"},
        {"one file is the other's start", "a\nb\n", "a\nb\nc\nd\n"},
        {"the other way", "a\nb\nc\nd\n", "a\nb\n"},
        {"empty against lines", "", "a\nb\n"},
        {"one blank line at the boundary", "a\nb\n\nc\nb\n", "a\nb\n\nb\nc\n"},
        {"two blank lines at the boundary", "a\nb\n\n\nc\nb\n", "a\nb\n\n\nb\nc\n"},
        {"three blank lines at the boundary", "a\n\n\n\nc\n\nb\n", "a\n\n\n\n\nb\nc\n"},
        {"blank lines of spaces that differ", "a\n \n  \nx\n", "a\n \n   \nx\n"},
        {"blank then differing blanks", "a\n\n \nx\ny\n", "a\n\n  \ny\nx\n"},
        {"only blank lines", "\n\n\n\n", "\n\n\n \n"},
        {"tab and spaces blank", "a\n\t\n  \nx\n", "a\n\t\n\t \nx\n"},
        {"CR at the boundary", "a\r\nb\r\nc\r\n", "a\r\nb\r\nc\n"},
        {"CR mid-line", "a\r\nb\rc\n", "a\r\nb\rd\n"},
        {"line ends only differ", "a\nb\nc\n", "a\nb\r\nc\r\n"},
        {"spaces only differ", "a\nb\n  c\nd \n", "a\nb\nc\nd\n"},
        {"tabs only differ", "a\nb\n\tc\n", "a\nb\n    c\n"},
        {"zero bytes end lines", "a\0b\0c\n"s, "a\0b\0d\n"s},
        {"zero at the difference", "a\nb\0c\n"s, "a\nb\nc\n"},
        {"moved line after the start", "a\nb\nc\nd\ne\n", "a\nb\nd\ne\nc\n"},
        {"repeated lines", "x\nx\nx\nx\nx\nx\n", "x\nx\nx\ny\nx\nx\n"},
    };
    // Every set of the text options and Show all data; Nearest Match with a few.
    for (const auto& c : cases)
        for (int bits = 0; bits < 68; ++bits)
            expect_prefix_pass_as_walk(c.old_bytes, c.new_bytes, c.name, bits < 64 ? bits : bits * 2 - 64 + 1);
}

TEST(TextPrefix, PassingTheCommonStartGivesTheWalksResultsOnRealFiles)
{
    // Each frozen file against copies of itself with one place changed: a line replaced,
    // a line cut short, a blank line put in or taken out, the end cut off.
    const char* names[] = {"text_compare.cpp.txt", "hex_compare.cpp.txt",       "line_index.cpp.txt",
                           "cli_main.cpp.txt",     "text_compare_test.cpp.txt", "README.md.txt"};
    std::mt19937 rng(22);
    for (const char* n : names) {
        std::ifstream f(std::string(VERODYNE_SOURCE_DIR) + "/tests/engine/texts/" + n, std::ios::binary);
        const std::string a{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
        ASSERT_FALSE(a.empty()) << n;
        for (int round = 0; round < 6; ++round) {
            const std::size_t at = rng() % a.size();
            const std::size_t line_start = a.rfind('\n', at) == std::string::npos ? 0 : a.rfind('\n', at) + 1;
            std::string b;
            switch (round % 6) {
            case 0: b = a.substr(0, line_start) + "changed line\n" + a.substr(line_start); break;
            case 1: b = a.substr(0, at) + a.substr(a.find('\n', at) == std::string::npos ? a.size() : a.find('\n', at)); break;
            case 2: b = a.substr(0, line_start) + "\n" + a.substr(line_start); break;
            case 3: b = a.substr(0, line_start) + "   \n\n" + a.substr(line_start); break;
            case 4: b = a.substr(0, at); break;
            default: b = a.substr(0, line_start) + "\t" + a.substr(line_start); break;
            }
            for (int bits : {0, 3, 4, 8, 16, 31, 36, 64}) {
                expect_prefix_pass_as_walk(a, b, n, bits);
                expect_prefix_pass_as_walk(b, a, n, bits);
            }
        }
    }
}

// Past the common start, the stretches that both files go on with byte for byte and the
// rest that is the same in both are passed by comparing bytes: the results must be the
// plain walk's under every set of the text options, Show all data on and off.
TEST(TextEnds, PassingEqualStretchesAndTheEqualRestGivesTheWalksResults)
{
    const struct {
        const char* name;
        std::string old_bytes;
        std::string new_bytes;
    } cases[] = {
        {"one line changed, the rest the same", "a\nb\nc\nd\ne\n", "a\nx\nc\nd\ne\n"},
        {"first line changed", "x\nx\nx\nx\n", "y\nx\nx\nx\n"},
        {"a line put in, the rest one line longer", "x\nx\nx\nx\n", "y\nx\nx\nx\nx\n"},
        {"a line taken out", "a\nb\nc\nd\n", "a\nc\nd\n"},
        {"the same rest behind a blank line", "a\nb\n\nc\nd\n", "a\nz\n\nc\nd\n"},
        {"the same rest of blank lines", "a\nb\n\n\n\n", "a\nz\n\n\n\n"},
        {"the same rest of two blank lines and a line", "a\nb\n\n\nc\n", "z\nb\n\n\nc\n"},
        {"the same rest of three blank lines and a line", "a\nb\n\n\n\nc\n", "b\nz\n\n\n\nc\n"},
        {"the same rest without a final line feed", "a\nb\nc", "z\nb\nc"},
        {"one ends in a line feed", "a\nb\nc", "z\nb\nc\n"},
        {"the rest differs in its line ends", "a\nb\nc\r\n", "z\nb\nc\n"},
        {"CR LF rest", "a\r\nb\r\n\r\nc\r\n", "z\r\nb\r\n\r\nc\r\n"},
        {"spaces and tabs in the rest", "a\n  b\n\t\n c \nd\n", "z\n  b\n\t\n c \nd\n"},
        {"blank lines of spaces in the rest", "a\n \n  \nb\n", "z\n \n  \nb\n"},
        {"case and spaces differ before the rest", "A b\nc\nd\n", "a  B\nc\nd\n"},
        {"zero bytes end lines", "a\0b\0c\n"s, "z\0b\0c\n"s},
        {"a zero byte against a line feed", "a\nb\0c\n"s, "z\nb\nc\n"},
        {"stretches the same between changes", "a\nb\nc\nd\ne\nf\ng\n", "a\nB\nc\nd\nE\nf\ng\n"},
        {"a stretch that ends in blank lines", "a\nb\nc\n\n\nx\nd\n", "z\nb\nc\n\n\ny\nd\n"},
        {"a stretch that ends in one blank line", "a\nb\n\nx\n\nd\n", "z\nb\n\ny\n\nd\n"},
        {"shifted copies", "p\nq\nr\np\nq\nr\n", "q\nr\np\nq\nr\np\n"},
        {"repeated lines with one changed in the middle", "x\nx\nx\nx\nx\nx\nx\n", "x\nx\nx\ny\nx\nx\nx\n"},
        {"the rest is only the last line", "a\nb\nc\n", "a\nz\nc\n"},
        {"only blank lines", "\n\n\n\n", "\n\n \n\n"},
        {"one file is empty", "", "a\nb\n"},
    };
    for (const auto& c : cases)
        for (int bits = 0; bits < 1024; ++bits) {
            TextOptions o;
            o.ignore_leading = (bits & 1) != 0;
            o.ignore_trailing = (bits & 2) != 0;
            o.ignore_blank_lines = (bits & 4) != 0;
            o.tab_count = (bits & 8) != 0 ? 4 : 0;
            o.ignore_line_ends = (bits & 16) != 0;
            o.show_all = (bits & 32) != 0;
            o.nearest_match = (bits & 64) != 0;
            o.ignore_case = (bits & 128) != 0;
            o.ignore_all_space = (bits & 256) != 0;
            o.ignore_space_change = (bits & 512) != 0;
            for (const bool turned : {false, true}) {
                const std::string& a = turned ? c.new_bytes : c.old_bytes;
                const std::string& b = turned ? c.old_bytes : c.new_bytes;
                const Lines walked = compare_lines(a, b, o, LookAhead::walk);
                for (LookAhead way : {LookAhead::indexed, LookAhead::always_index})
                    ASSERT_EQ(compare_lines(a, b, o, way), walked)
                        << c.name << (turned ? " (turned)" : "") << " options " << bits << " way "
                        << static_cast<int>(way);
            }
        }
}

// Larger pairs with a long common end: look-aheads walk far into the lines of the end
// (which have no table until the line index is built, mid-walk or from the first
// look-ahead), and the results stay the plain walk's.
TEST(TextEnds, LookAheadsIntoALongCommonEndGiveTheWalksResults)
{
    const auto repeated = [](const std::string& line, int n, int blank_every) {
        std::string s;
        for (int i = 1; i <= n; ++i)
            s += blank_every > 0 && i % blank_every == 0 ? "\n" : line + "\n";
        return s;
    };
    const std::string x = repeated("x", 2000, 0);
    const std::string xb = repeated("x", 2000, 300);
    const std::string src = numbered("value = compute(", 2000);
    const struct {
        const char* name;
        std::string old_bytes;
        std::string new_bytes;
    } cases[] = {
        {"the first line changed", x, "y\n" + x.substr(2)},
        {"a line put in first", x, "y\n" + x},
        {"a line changed in the middle", x, x.substr(0, 2000) + "y\n" + x.substr(2002)},
        {"the first line changed, blank lines now and then", xb, "y\n" + xb.substr(2)},
        {"lines taken out at the start", src, src.substr(src.find('\n', 1500) + 1)},
        {"a block moved to the front", src, src.substr(20000, 2000) + src.substr(0, 20000) + src.substr(22000)},
        {"a changed line, CR LF in the end", "a\n" + repeated("x\r", 1000, 0), "b\n" + repeated("x\r", 1000, 0)},
        {"tabs in the end", "a\n" + repeated("\tx  y", 1000, 0), "b\n" + repeated("\tx  y", 1000, 0)},
    };
    for (const auto& c : cases)
        for (int bits = 0; bits < 512; bits += 11) {
            TextOptions o;
            o.ignore_leading = (bits & 1) != 0;
            o.ignore_trailing = (bits & 2) != 0;
            o.tab_count = (bits & 8) != 0 ? 4 : 0;
            o.ignore_line_ends = (bits & 16) != 0;
            o.nearest_match = (bits & 64) != 0;
            o.ignore_case = (bits & 128) != 0;
            o.ignore_all_space = (bits & 256) != 0;
            o.ignore_space_change = (bits & 4) != 0;
            o.show_all = (bits & 32) != 0;
            const Lines walked = compare_lines(c.old_bytes, c.new_bytes, o, LookAhead::walk);
            for (LookAhead way : {LookAhead::indexed, LookAhead::always_index})
                ASSERT_EQ(compare_lines(c.old_bytes, c.new_bytes, o, way), walked)
                    << c.name << " options " << bits << " way " << static_cast<int>(way);
        }
}


// `n` lines of `line`, each ended by a line feed.
std::string many(const std::string& line, std::size_t n)
{
    std::string s;
    s.reserve((line.size() + 1) * n);
    for (std::size_t i = 0; i < n; ++i)
        s += line + "\n";
    return s;
}

// A look-ahead that passes lines by searching their bytes must find what its steps find,
// line for line, and cost what they cost: the same result lines, the same lines walked,
// the line index built at the same result line, and without the index the same bound.
struct WalkTrace {
    Lines lines;
    engine::TextEnd end = engine::TextEnd::completed;
    std::vector<std::uint64_t> builds_by_line; // indexes built when each result line came
    std::uint64_t lines_walked = 0;
    bool operator==(const WalkTrace&) const = default;
};

void PrintTo(const WalkTrace& t, std::ostream* os)
{
    *os << t.lines.size() << " lines, end " << static_cast<int>(t.end) << ", " << t.lines_walked << " walked, index at";
    for (std::size_t i = 0; i < t.builds_by_line.size(); ++i)
        if (t.builds_by_line[i] != (i == 0 ? 0 : t.builds_by_line[i - 1]))
            *os << " line " << i;
    for (std::size_t i = 0; i < t.lines.size() && i < 6; ++i)
        *os << "\n  " << t.lines[i];
}

WalkTrace trace_walk(const std::string& a, const std::string& b, TextOptions o, bool every_line,
                     std::uint64_t memory = 0)
{
    engine::Probe probe;
    probe.walk_every_line = every_line;
    probe.available_memory = memory;
    o.probe = &probe;
    CollectingSink sink;
    WalkTrace t;
    sink.on_line = [&](std::size_t) { t.builds_by_line.push_back(probe.index_builds); };
    const std::atomic<bool> stop{false};
    t.end = engine::compare_text(buffer_of(a), buffer_of(b), o, sink, stop, LookAhead::indexed);
    t.lines = sink.lines;
    t.lines_walked = probe.lines_walked;
    return t;
}

// Lines drawn from a few texts (and blank ones of every kind) with long runs of one text,
// so that look-aheads pass thousands of lines, lines start at every place of a block of
// bytes, and the sought line stands anywhere in them.
std::string searched_file(std::mt19937& rng, int lines, const std::vector<std::string>& texts, int blank_per_mille,
                          const char* end)
{
    static const char* const blanks[] = {"", " ", "   ", "\r", "  \r"};
    std::string s;
    int run = 0;
    std::size_t text = 0;
    for (int i = 0; i < lines; ++i) {
        if (static_cast<int>(rng() % 1000) < blank_per_mille) {
            s += blanks[rng() % 5];
        } else {
            if (run-- <= 0) {
                text = rng() % texts.size();
                run = static_cast<int>(rng() % 3 == 0 ? rng() % 2000 : rng() % 8);
            }
            s += texts[text];
        }
        s += rng() % 50 == 0 ? "\r\n" : rng() % 200 == 0 ? std::string(1, '\0') : std::string(end);
    }
    if (rng() % 3 == 0 && !s.empty())
        s.pop_back();
    return s;
}

// The same file with a few lines changed, put in or taken out.
std::string edited(std::mt19937& rng, const std::string& file, const std::vector<std::string>& texts)
{
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < file.size()) {
        const std::size_t end = file.find('\n', at);
        lines.push_back(file.substr(at, end == std::string::npos ? std::string::npos : end + 1 - at));
        at = end == std::string::npos ? file.size() : end + 1;
    }
    const int edits = 1 + static_cast<int>(rng() % 6);
    for (int e = 0; e < edits && !lines.empty(); ++e) {
        const std::size_t i = rng() % 4 == 0 ? 0 : rng() % 4 == 0 ? lines.size() - 1 : rng() % lines.size();
        const std::string line = texts[rng() % texts.size()] + "\n";
        switch (rng() % 3) {
        case 0: lines[i] = line; break;
        case 1: lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(i), line); break;
        default: lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i)); break;
        }
    }
    std::string out;
    for (const std::string& l : lines)
        out += l;
    return out;
}

TEST(TextLookAheadSearch, FindsWhatTheStepsFindAtTheirCost)
{
    const std::string x = many("x", 5000);
    const std::string wide(100, 'w');
    const struct {
        const char* name;
        std::vector<std::string> texts; // the lines the files are made of
        int blank_per_mille;
        const char* end;
    } shapes[] = {
        {"one-letter lines", {"x", "y", "z"}, 0, "\n"},
        {"one-letter lines, blank now and then", {"x", "y"}, 2, "\n"},
        // Lines as long as the sought one that share its first byte, its last, or both.
        {"lines that share the sought line's ends", {"ab", "ba", "aab", "abb", "aXb", "aYb", "b"}, 1, "\n"},
        {"CR LF", {"x", "xy", "x\r", "yx"}, 1, "\r\n"},
        {"spaces in and around", {" x", "x ", " ", "x  x", "  x"}, 1, "\n"},
        {"lines longer than a block",
         {wide + "1", wide + "2", "1" + wide, wide.substr(0, 63), wide.substr(0, 64), "x"},
         1,
         "\n"},
    };
    std::mt19937 rng(32);
    int indexed = 0;
    for (const auto& shape : shapes)
        for (int round = 0; round < 6; ++round) {
            const std::string a = searched_file(rng, 1000 + static_cast<int>(rng() % 6000), shape.texts,
                                                shape.blank_per_mille, shape.end);
            const std::string b = edited(rng, a, shape.texts);
            for (int bits = 0; bits < 8; ++bits) {
                TextOptions o;
                o.show_all = (bits & 1) != 0;
                o.ignore_line_ends = (bits & 2) != 0;
                o.nearest_match = (bits & 4) != 0;
                const WalkTrace searched = trace_walk(a, b, o, false);
                ASSERT_EQ(searched, trace_walk(a, b, o, true)) << shape.name << " round " << round << " options " << bits;
                ASSERT_EQ(searched.lines, compare_lines(a, b, o, LookAhead::walk))
                    << shape.name << " round " << round << " options " << bits;
                indexed += searched.builds_by_line.empty() || searched.builds_by_line.back() == 0 ? 0 : 1;
            }
        }
    // Some of the pairs cost enough for the index, and at different lines.
    EXPECT_GT(indexed, 0);
}

TEST(TextLookAheadSearch, TheOtherOptionsAndTheLongEqualRunsGiveTheWalksResults)
{
    // The options that change what counts as equal, or let blank lines pass, take the
    // steps; every option with the runs before and after the sought line.
    const std::string x = many("x", 5000);
    const std::string crlf = many("x\r", 5000);
    const struct {
        const char* name;
        std::string old_bytes, new_bytes;
    } cases[] = {
        {"the first line changed", x, "y\n" + x.substr(2)},
        {"the last line changed", x, x.substr(0, x.size() - 2) + "y\n"},
        {"the sought line just behind a long run", x + "y\n" + x, "y\n" + x + x},
        {"a blank line just behind a long run", x + "\n" + x, "y\n" + x + x},
        {"a blank line of spaces and a CR behind a long run", x + "  \r\n" + x, "y\n" + x + x},
        {"CR LF, the first line changed", crlf, "y\r\n" + crlf.substr(3)},
        {"CR LF against LF", crlf, "y\n" + x.substr(2)},
        {"no line end at the end", x + "y", "y\n" + x},
    };
    for (const auto& c : cases)
        for (int bits = 0; bits < 512; bits += 13) {
            TextOptions o;
            o.ignore_leading = (bits & 1) != 0;
            o.ignore_trailing = (bits & 2) != 0;
            o.ignore_space_change = (bits & 4) != 0;
            o.tab_count = (bits & 8) != 0 ? 4 : 0;
            o.ignore_line_ends = (bits & 16) != 0;
            o.show_all = (bits & 32) != 0;
            o.nearest_match = (bits & 64) != 0;
            o.ignore_case = (bits & 128) != 0;
            o.ignore_blank_lines = (bits & 256) != 0;
            const WalkTrace searched = trace_walk(c.old_bytes, c.new_bytes, o, false);
            ASSERT_EQ(searched, trace_walk(c.old_bytes, c.new_bytes, o, true)) << c.name << " options " << bits;
            ASSERT_EQ(searched.lines, compare_lines(c.old_bytes, c.new_bytes, o, LookAhead::walk))
                << c.name << " options " << bits;
        }
}

TEST(TextLookAheadSearch, ABlankOrSoughtLineAtEveryPlaceOfABlock)
{
    // The search starts behind the walk's first steps; a line of `width` bytes before the
    // one it should stop at puts that one at every place of a block of 64 bytes, and
    // lines that fall short of it (one space and a letter, a CR not at the end, the
    // sought line with a letter more) stand just before.
    const char* const stops[] = {"", " ", "   ", "\r", "  \r", "y", " \r\r", " y", "yy"};
    for (const char* end : {"\n", "\r\n"})
        for (const char* stop : stops)
            for (std::size_t width = 0; width < 140; ++width) {
                std::string a;
                for (int i = 0; i < 300; ++i)
                    a += std::string("x") + end;
                a += std::string(width, 'w') + end + " y" + end + "\r \r" + end + "yx" + end + stop + end;
                for (int i = 0; i < 300; ++i)
                    a += std::string("x") + end;
                const std::string b = std::string("y") + end + a;
                for (const bool line_ends : {false, true}) {
                    TextOptions o;
                    o.ignore_line_ends = line_ends;
                    const WalkTrace searched = trace_walk(a, b, o, false);
                    ASSERT_EQ(searched, trace_walk(a, b, o, true)) << "stop \"" << stop << "\" width " << width;
                    ASSERT_EQ(searched.lines, compare_lines(a, b, o, LookAhead::walk))
                        << "stop \"" << stop << "\" width " << width;
                }
            }
}

TEST(TextLookAheadSearch, StopsWhereALineByLineReadingStops)
{
    // Random lines of letters, spaces, CRs and both line ends, searched from a random
    // line on in stretches of random length, against a reading line by line: the same
    // first line that is blank or of a shape with the wanted first and last bytes, and
    // the same counts of the lines passed.
    std::mt19937 rng(64);
    const auto run = [&](char c, std::size_t most) { return std::string(rng() % (most + 1), c); };
    const auto letters = [&](std::size_t most) {
        std::string t = run('a', most);
        for (char& c : t)
            c = rng() % 3 == 0 ? 'b' : 'a';
        return t;
    };
    for (int round = 0; round < 3000; ++round) {
        std::string bytes;
        const int count = static_cast<int>(rng() % 40);
        const std::size_t most = round % 2 == 0 ? 4 : 90; // short lines, or some longer than a block
        for (int i = 0; i < count; ++i) {
            switch (rng() % 7) {
            case 0: bytes += run(' ', most); break;
            case 1: bytes += run(' ', most) + "\r"; break;
            case 2: bytes += run(' ', most) + "\r" + run(' ', 2) + "\r"; break;
            case 3: bytes += run(' ', most) + letters(most); break;
            case 4: bytes += letters(most) + run(' ', most); break;
            default: bytes += letters(most); break;
            }
            bytes += rng() % 10 == 0 ? std::string(1, '\0') : rng() % 5 == 0 ? std::string("\r\n") : std::string("\n");
        }
        if (rng() % 3 == 0 && !bytes.empty())
            bytes.pop_back();
        const engine::FileBuffer buffer = buffer_of(bytes);
        const engine::text::LineFile file(buffer.data(), buffer.length());
        std::vector<engine::text::Line> lines;
        for (std::uint64_t at = 0; at < bytes.size();) {
            const engine::text::Line l = file.line_at(at);
            lines.push_back(l);
            at = l.end + 1;
        }
        const std::size_t first_line = lines.empty() ? 0 : rng() % lines.size();
        const std::uint64_t from = lines.empty() ? 0 : lines[first_line].start;
        // Shapes as long as lines of the file, most of the time.
        engine::text::LineShape shapes[2];
        const int shape_count = static_cast<int>(rng() % 3);
        for (int s = 0; s < shape_count; ++s) {
            const engine::text::Line model = lines.empty() ? engine::text::Line{} : lines[rng() % lines.size()];
            const std::uint64_t length = lines.empty() || rng() % 4 == 0 ? rng() % 70 : model.end - model.start + 1;
            // A line sought behind a carriage return holds a byte before it: three at least.
            const std::uint64_t least = s == 0 ? 2 : 3;
            shapes[s] = {length < least ? least : length, s == 0 ? 1u : 2u};
        }
        const bool sought = rng() % 4 != 0;
        const unsigned char first = rng() % 2 ? 'a' : 'b';
        const unsigned char last = rng() % 2 ? 'a' : ' ';
        // Line by line.
        engine::text::SearchedLines expected;
        expected.next = bytes.size();
        for (std::size_t i = first_line; i < lines.size(); ++i) {
            const engine::text::Line& l = lines[i];
            const std::uint64_t length = l.end - l.start + 1;
            bool stops = engine::text::is_blank(file.body(l));
            for (int s = 0; s < shape_count; ++s)
                stops = stops || (sought && length == shapes[s].bytes && buffer.data()[l.start] == first &&
                                  buffer.data()[l.end - shapes[s].back] == last);
            if (stops) {
                expected.next = l.start;
                expected.end = l.end;
                expected.at_line = true;
                expected.blank = engine::text::is_blank(file.body(l));
                break;
            }
            ++expected.lines;
            for (int s = 0; s < shape_count; ++s)
                expected.shaped[s] += length == shapes[s].bytes ? 1 : 0;
        }
        // In stretches.
        const engine::text::LineSearch search(file, shapes, shape_count, sought, first, last);
        engine::text::SearchedLines got;
        got.next = from;
        for (;;) {
            const engine::text::SearchedLines part = search.search(got.next, got.next + rng() % 200);
            got.lines += part.lines;
            got.shaped[0] += part.shaped[0];
            got.shaped[1] += part.shaped[1];
            ASSERT_TRUE(part.next > got.next || part.at_line || part.next >= bytes.size()) << round;
            got.next = part.next;
            got.at_line = part.at_line;
            got.blank = part.blank;
            got.end = part.end;
            if (part.at_line || part.next >= bytes.size())
                break;
        }
        if (!got.at_line)
            got.next = bytes.size();
        ASSERT_EQ(got.lines, expected.lines) << round;
        ASSERT_EQ(got.shaped[0], expected.shaped[0]) << round;
        ASSERT_EQ(got.shaped[1], expected.shaped[1]) << round;
        ASSERT_EQ(got.at_line, expected.at_line) << round;
        ASSERT_EQ(got.next, expected.next) << round;
        if (expected.at_line) {
            ASSERT_EQ(got.end, expected.end) << round;
            ASSERT_EQ(got.blank, expected.blank) << round;
        }
    }
}

TEST(TextLookAheadSearch, WithoutTheIndexTheWalksEndAtTheSameBound)
{
    // No line in common and none blank: every look-ahead passes the whole Old File, each
    // line of it compared (as long as the sought one), until the bound of the walks
    // without the index ends the comparison at the same result line.
    const std::size_t n = 200'000;
    const std::string zs = many("z", n);
    for (const std::string& xs : {many("x", n), many("xx", n)}) {
        const WalkTrace searched = trace_walk(zs, xs, {}, false, 20 * n);
        EXPECT_EQ(searched.end, engine::TextEnd::no_memory);
        EXPECT_FALSE(searched.lines.empty());
        EXPECT_EQ(searched, trace_walk(zs, xs, {}, true, 20 * n));
    }
}

} // namespace
} // namespace verodyne::test
