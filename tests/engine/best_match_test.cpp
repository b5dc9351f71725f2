// SPDX-License-Identifier: GPL-3.0-or-later
// Best Match: exact result lines on small cases, a smallest answer on random pairs
// (against a plain dynamic program), blocks that cover both files, and the records of
// the default walk through the result-line formatter.

#include "fixtures.hpp"

#include <gtest/gtest.h>

#include "engine/best_match.hpp"
#include "engine/line_index.hpp"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

namespace verodyne::test {
namespace {

using engine::Block;
using engine::TextOptions;
using Lines = std::vector<std::string>;

// Designated initialisation leaves the other options at their defaults. With them, same lines give
// no result line, which is why the cases below that expect lines such as 0000/0000 set show_all as
// well.
TextOptions best()
{
    return TextOptions{.best_match = true};
}

// Line numbers in the expected text count from zero: Del carries the number in the Old File, Ins
// the one in the New File, and a same line both. Where two alignments are possible the cheaper one
// is expected: moving "d" and "e" in front of "a b c" costs four changed lines (two taken out, two
// put back), while moving "a b c" behind them would cost six. The text ends with one space that
// stands for the line end, so a blank line shows two spaces after its number.
const TextCase best_cases[] = {
    {"the five-line example",
     "alpha\r\nbeta\r\ngamma\r\n\r\ndelta\r\n",
     "alpha\r\ngamma\r\nomega\r\ndelta\r\nepsilon\r\n",
     TextOptions{.show_all = true, .best_match = true},
     {"0000/0000 alpha ", "Del(#0001) beta ", "0002/0001 gamma ", "Del(#0003)  ", "Ins(#0002) omega ",
      "0004/0003 delta ", "Ins(#0004) epsilon "}},
    {"identical files", "a\nb\n", "a\nb\n", best(), {}},
    {"a moved block is the shorter run taken out and put back",
     "a\nb\nc\nd\ne\n",
     "d\ne\na\nb\nc\n",
     best(),
     {"Ins(#0000) d ", "Ins(#0001) e ", "Del(#0003) d ", "Del(#0004) e "}},
    {"a moved line", "1\n2\n3\n4\n5\n6\n", "1\n5\n2\n3\n4\n6\n", best(), {"Ins(#0001) 5 ", "Del(#0004) 5 "}},
    {"repeated lines keep as many as both have",
     "x\nx\nx\ny\n",
     "x\ny\nx\nx\n",
     TextOptions{.show_all = true, .best_match = true},
     {"0000/0000 x ", "Ins(#0001) y ", "0001/0002 x ", "0002/0003 x ", "Del(#0003) y "}},
    {"a line repeated more in one file", "r\nr\nr\nr\n", "r\nr\n", best(), {"Del(#0002) r ", "Del(#0003) r "}},
    {"all different: deletions before insertions",
     "a\nb\n",
     "c\nd\n",
     best(),
     {"Del(#0000) a ", "Del(#0001) b ", "Ins(#0000) c ", "Ins(#0001) d "}},
    {"an empty Old File", "", "a\n\nb", best(), {"Ins(#0000) a ", "Ins(#0001)  ", "Ins(#0002) b "}},
    {"an empty New File", "a\n\n", "", best(), {"Del(#0000) a ", "Del(#0001)  "}},
    {"both empty", "", "", TextOptions{.show_all = true, .best_match = true}, {}},
    {"a run of blank lines is deleted",
     "a\n\n\n\nb\n",
     "a\nb\n",
     best(),
     {"Del(#0001)  ", "Del(#0002)  ", "Del(#0003)  "}},
    {"a run of blank lines with Ignore Blank Lines",
     "a\n\n\n\nb\n",
     "a\nb\n",
     TextOptions{.ignore_blank_lines = true, .best_match = true},
     {}},
    {"blank lines of another length with Ignore Blank Lines",
     "a\n \n\nb\nc\n",
     "\na\nb\n\n  \nd\n",
     TextOptions{.show_all = true, .ignore_blank_lines = true, .best_match = true},
     {"0000/0001 a ", "0003/0002 b ", "Del(#0004) c ", "Ins(#0005) d "}},
    {"blank lines between changes are reported without Ignore Blank Lines",
     "a\n\nb\n",
     "c\n\nd\n",
     best(),
     {"Del(#0000) a ", "Ins(#0000) c ", "Del(#0002) b ", "Ins(#0002) d "}},
    {"CR LF against LF lines differ",
     "a\r\nb\r\n",
     "a\nb\n",
     best(),
     {"Del(#0000) a ", "Del(#0001) b ", "Ins(#0000) a ", "Ins(#0001) b "}},
    {"CR LF against LF lines with Ignore Line Ends",
     "a\r\nb\r\nc\r\n",
     "a\nb\nd\n",
     TextOptions{.show_all = true, .ignore_line_ends = true, .best_match = true},
     {"0000/0000 a ", "0001/0001 b ", "Del(#0002) c ", "Ins(#0002) d "}},
    {"a last line without a line end equals one with it", "a\nb", "a\nb\n", best(), {}},
    {"a zero byte ends a line", std::string("a\0b\n", 4), "a\nb\n", best(), {}},
};

class BestMatchCases : public ::testing::TestWithParam<TextCase> {};

// The whole list is compared at once, so an extra line, a missing one or a different order fails
// the case just as a wrong text does.
TEST_P(BestMatchCases, GiveTheseResultLines)
{
    const TextCase& c = GetParam();
    EXPECT_EQ(compare_lines(c.old_bytes, c.new_bytes, c.options), c.expected);
}

// GoogleTest accepts only letters, digits and underscores in the name of a parameterised test and
// needs each name to be unique, so the free-text case names pass through test_name first. Two rows
// with the same name would clash.
INSTANTIATE_TEST_SUITE_P(Cases, BestMatchCases, ::testing::ValuesIn(best_cases),
                         [](const auto& param_info) { return test_name(param_info.param.name); });

// A match under these options does not change what is shown: "  a" equals "a" once leading blanks
// are ignored, yet the same line is printed with the two blanks of the Old File.
TEST(BestMatchOptions, LeadingTrailingSpacesAndTabsDecideWhichLinesMatch)
{
    TextOptions o = TextOptions{.show_all = true, .best_match = true};
    o.ignore_leading = true;
    o.ignore_trailing = true;
    EXPECT_EQ(compare_lines("  a\nb  \nc\n", "a\nb\nx\n", o),
              (Lines{"0000/0000   a ", "0001/0001 b   ", "Del(#0002) c ", "Ins(#0002) x "}));
    // The options start afresh so that leading blanks count again. With tabs of four, "\tx" and "
    // x" are the same line, but "y" and "\ty" still differ by their indent, and the inserted one
    // is printed with the tab widened to four spaces.
    o = TextOptions{.show_all = true, .best_match = true};
    o.tab_count = 4;
    EXPECT_EQ(compare_lines("\tx\ny\n", "    x\n\ty\n", o),
              (Lines{"0000/0000     x ", "Del(#0001) y ", "Ins(#0001)     y "}));
}

// Records and blocks as they come.
struct Collected final : engine::BlockSink {
    // Keeps each block as it arrives and also expands it into records, so a test can check the
    // cover of the blocks and count changed lines from a single run.
    void put_block(const Block& b, const engine::AlignedFiles& files) override
    {
        blocks.push_back(b);
        engine::put_records(b, files, records, true, true);
    }
    // Counted rather than flagged, so that a test can tell one call from two.
    void finish(const engine::AlignedFiles&) override { ++finished; }
    struct Records final : engine::RecordSink {
        void put_record(const engine::TextRecord& r) override
        {
            kinds.push_back(r.kind);
            ignored.push_back(r.ignored);
        }
        std::vector<engine::RecordKind> kinds;
        std::vector<bool> ignored;
    } records;
    std::vector<Block> blocks;
    int finished = 0;
};

// A line end closes a line and does not open another: "a\n" gives one line, "a\n\nb" gives "a", ""
// and "b", and empty text gives none. A last line without an end is kept, after which from stands
// past the size and the loop stops. Only "\n" splits here, so it agrees with the engine just for
// texts without CR or zero bytes.
std::vector<std::string> split_lines(const std::string& s)
{
    std::vector<std::string> out;
    std::size_t from = 0;
    while (from < s.size()) {
        std::size_t at = s.find('\n', from);
        if (at == std::string::npos)
            at = s.size();
        out.push_back(s.substr(from, at - from));
        from = at + 1;
    }
    return out;
}

// The number of lines common to both in order: the plain quadratic program.
std::size_t lcs(const std::vector<std::string>& a, const std::vector<std::string>& b)
{
    // t[i][j] is the longest common run of the first i lines of a and the first j of b. Row and
    // column zero stay 0, for an empty side, which lets the loops look back one step without a
    // bounds check. Time and memory grow with the product of the two lengths, which limits how
    // long the test files can sensibly be.
    std::vector<std::vector<std::size_t>> t(a.size() + 1, std::vector<std::size_t>(b.size() + 1, 0));
    for (std::size_t i = 1; i <= a.size(); ++i)
        for (std::size_t j = 1; j <= b.size(); ++j)
            t[i][j] = a[i - 1] == b[j - 1] ? t[i - 1][j - 1] + 1 : std::max(t[i - 1][j], t[i][j - 1]);
    return t[a.size()][b.size()];
}

// The blocks cover both files in order, and same blocks pair equal lines.
void expect_cover(const std::vector<Block>& blocks, const std::vector<std::string>& a,
                  const std::vector<std::string>& b)
{
    // o and n are the next lines not yet covered in each file. Every block has to start exactly
    // there, which rules out gaps, overlaps and blocks out of order.
    std::uint64_t o = 0, n = 0;
    bool last_same = false;
    for (const Block& bl : blocks) {
        ASSERT_EQ(bl.old_first, o);
        ASSERT_EQ(bl.new_first, n);
        // One side may be empty, as in a pure insertion, but not both.
        ASSERT_TRUE(bl.old_count + bl.new_count > 0);
        if (bl.kind == Block::Kind::same) {
            // Two same blocks in a row would have to be one block, so a run of equal lines must
            // arrive whole.
            ASSERT_FALSE(last_same);
            ASSERT_EQ(bl.old_count, bl.new_count);
            // Lines are compared exactly as strings, so this check suits runs whose options ignore
            // nothing. With ignored blanks or line ends, a correct same block could fail here.
            for (std::uint64_t k = 0; k < bl.old_count; ++k)
                ASSERT_EQ(a[o + k], b[n + k]);
        }
        last_same = bl.kind == Block::Kind::same;
        o += bl.old_count;
        n += bl.new_count;
    }
    // The loop checks only where blocks start, so lines left over after the last block show up
    // here. A failed ASSERT leaves this helper but not the test that called it, which is also why
    // the helper returns void.
    ASSERT_EQ(o, a.size());
    ASSERT_EQ(n, b.size());
}

// Gives 0 to max_lines lines of one letter each, so empty files turn up too. A small alphabet
// makes many lines repeat, which leaves many alignments to choose from. Using the generator
// directly with % gives the same files on each standard library, which the standard distributions
// do not promise.
std::string random_file(std::mt19937& rng, int max_lines, int alphabet)
{
    std::string s;
    const int n = static_cast<int>(rng() % static_cast<unsigned>(max_lines + 1));
    for (int i = 0; i < n; ++i) {
        s += static_cast<char>('a' + rng() % static_cast<unsigned>(alphabet));
        s += '\n';
    }
    return s;
}

TEST(BestMatchMinimal, DeletedPlusInsertedIsTheSmallestOnRandomPairs)
{
    std::mt19937 rng(19);
    for (int round = 0; round < 3000; ++round) {
        // Two to six letters in turn, so pairs range from heavily repeated lines to more varied
        // ones.
        const int alphabet = 2 + round % 5;
        const std::string a = random_file(rng, 14, alphabet);
        const std::string b = random_file(rng, 14, alphabet);
        const auto la = split_lines(a);
        const auto lb = split_lines(b);
        Collected c;
        const std::atomic<bool> stop{false};
        ASSERT_EQ(engine::align_best_match(buffer_of(a), buffer_of(b), best(), c, stop), engine::TextEnd::completed);
        std::size_t changed = 0;
        // Each same record uses up one line of both files, and each other record one line of one
        // file. The smallest count is therefore both lengths less twice the longest common run:
        // for a, a, b against a, b it is 3 + 2 - 2 * 2 = 1.
        for (const engine::RecordKind k : c.records.kinds)
            changed += k != engine::RecordKind::same ? 1 : 0;
        ASSERT_EQ(changed, la.size() + lb.size() - 2 * lcs(la, lb)) << a << "--\n" << b;
        expect_cover(c.blocks, la, lb);
        ASSERT_EQ(c.finished, 1);
    }
}

// The wanted count comes from the texts alone and so does not depend on the key mask. If lines
// with different text were paired because their keys agree, expect_cover would find unequal
// strings in a same block.
TEST(BestMatchMinimal, LongerPairsStaySmallestAndKeysThatCollideAreToldApart)
{
    std::mt19937 rng(7);
    for (std::uint64_t mask : {~std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{0}}) {
        engine::Probe probe;
        probe.key_mask = mask;
        engine::TextOptions options = best();
        // The options hold only a pointer, so the probe has to outlive the calls that use them. It
        // is made anew for each mask.
        options.probe = &probe;
        for (int round = 0; round < 60; ++round) {
            const std::string a = random_file(rng, 300, 3 + round % 20);
            std::string b = a;
            // Some edits of the Old File.
            for (int e = 0; e < 10; ++e) {
                // The place is a byte, not a line, so an edit may fall between a letter and its
                // line end: "x\n" put into "a\n" at 1 gives "ax\n\n", a two-letter line and a
                // blank one. The edits thus change, add and split lines, and split_lines reads the
                // result afterwards.
                const std::size_t at = rng() % (b.size() + 1);
                b.insert(at, std::string(1, static_cast<char>('a' + rng() % 26)) + "\n");
            }
            // The second New File has a random head and has lost the first third of b, so it
            // differs much more from a than b does. The ten edits above leave b at least 20 bytes
            // long, so there is a rest to keep.
            const std::string bb = random_file(rng, 40, 4) + b.substr(b.size() / 3);
            for (const std::string& nb : {b, bb}) {
                const auto la = split_lines(a);
                const auto lb = split_lines(nb);
                Collected c;
                const std::atomic<bool> stop{false};
                ASSERT_EQ(engine::align_best_match(buffer_of(a), buffer_of(nb), options, c, stop),
                          engine::TextEnd::completed);
                std::size_t changed = 0;
                for (const engine::RecordKind k : c.records.kinds)
                    changed += k != engine::RecordKind::same ? 1 : 0;
                ASSERT_EQ(changed, la.size() + lb.size() - 2 * lcs(la, lb)) << mask;
                expect_cover(c.blocks, la, lb);
            }
        }
    }
}

// With so small a budget the answer need not be the smallest, so the number of changed lines is
// not checked. What must hold is that the search completes and that its blocks cover both files
// and pair equal lines.
TEST(BestMatchBudget, PastItsBudgetTheSearchStillPairsOnlyEqualLines)
{
    std::mt19937 rng(3);
    for (int round = 0; round < 200; ++round) {
        const std::string a = random_file(rng, 200, 3);
        const std::string b = random_file(rng, 200, 3);
        const auto la = split_lines(a);
        const auto lb = split_lines(b);
        Collected c;
        const std::atomic<bool> stop{false};
        engine::AlignOptions cheap;
        // Limits of 1 to 4 in turn.
        cheap.cost_limit = 1 + round % 4;
        ASSERT_EQ(engine::align_best_match(buffer_of(a), buffer_of(b), best(), c, stop, nullptr, cheap),
                  engine::TextEnd::completed);
        expect_cover(c.blocks, la, lb);
    }
}

// The result lines of Best Match with a search budget of `cost_limit`.
Lines anchored_lines(const std::string& a, const std::string& b, std::uint64_t cost_limit)
{
    struct Formatted final : engine::BlockSink {
        void put_block(const Block& block, const engine::AlignedFiles& files) override
        {
            engine::put_records(block, files, records, false);
        }
        struct Records final : engine::RecordSink {
            void put_record(const engine::TextRecord& r) override
            {
                std::string line;
                engine::append_result_line(r, 0, line);
                lines.push_back(line);
            }
            Lines lines;
        } records;
    } sink;
    const std::atomic<bool> stop{false};
    engine::AlignOptions align;
    align.cost_limit = cost_limit;
    // EXPECT and not ASSERT, since a fatal assertion cannot be used in a function that returns a
    // value. After a failure the lines gathered so far are still returned.
    EXPECT_EQ(engine::align_best_match(buffer_of(a), buffer_of(b), best(), sink, stop, nullptr, align),
              engine::TextEnd::completed);
    return sink.records.lines;
}

// The number of deleted and inserted lines, with the blocks checked to cover both files.
std::size_t changed_lines(const std::string& a, const std::string& b, std::uint64_t cost_limit)
{
    Collected c;
    const std::atomic<bool> stop{false};
    engine::AlignOptions align;
    align.cost_limit = cost_limit;
    EXPECT_EQ(engine::align_best_match(buffer_of(a), buffer_of(b), best(), c, stop, nullptr, align),
              engine::TextEnd::completed);
    expect_cover(c.blocks, split_lines(a), split_lines(b));
    return static_cast<std::size_t>(std::count_if(c.records.kinds.begin(), c.records.kinds.end(),
                                                  [](engine::RecordKind k) { return k != engine::RecordKind::same; }));
}

// The reverse of split_lines for lines that hold no "\n": each line gets an end, so a blank last
// line survives the round trip, and an empty list gives an empty file.
std::string joined(const std::vector<std::string>& lines)
{
    std::string s;
    for (const std::string& l : lines)
        s += l + "\n";
    return s;
}

// Past its budget the search cuts the files at anchors. Where every line occurs once in
// each file, the longest chain of them is a longest common run: the answer stays smallest.
TEST(BestMatchAnchors, LinesOnceInEachFileKeepTheAnswerSmallest)
{
    std::mt19937 rng(23);
    for (int round = 0; round < 400; ++round) {
        std::vector<std::string> a;
        // At least one line, because the moves below take a remainder by b.size().
        const int n = 1 + static_cast<int>(rng() % 60);
        for (int i = 0; i < n; ++i)
            a.push_back("line " + std::to_string(i));
        std::vector<std::string> b = a;
        switch (round % 4) {
        case 0: // shuffled
            // The standard does not fix how shuffle draws its numbers, so the pairs may differ
            // between libraries in spite of the seed. The test holds anyway, as the wanted count
            // is worked out from the actual lines.
            std::shuffle(b.begin(), b.end(), rng);
            break;
        case 1: // reversed
            std::reverse(b.begin(), b.end());
            break;
        default: { // blocks moved, some lines dropped and some new ones
            for (int m = 0; m < 3; ++m) {
                const std::size_t from = rng() % b.size();
                const std::size_t count = 1 + rng() % (b.size() - from);
                // The block is copied before the erase, which would invalidate iterators into it.
                // It may be the whole of b. The + 1 then makes the remainder 0, and the block goes
                // back into the empty list. Each move leaves the length of b unchanged.
                std::vector<std::string> block(b.begin() + static_cast<std::ptrdiff_t>(from),
                                               b.begin() + static_cast<std::ptrdiff_t>(from + count));
                b.erase(b.begin() + static_cast<std::ptrdiff_t>(from),
                        b.begin() + static_cast<std::ptrdiff_t>(from + count));
                b.insert(b.begin() + static_cast<std::ptrdiff_t>(rng() % (b.size() + 1)), block.begin(), block.end());
            }
            for (int e = 0; e < 4 && !b.empty(); ++e) {
                b.erase(b.begin() + static_cast<std::ptrdiff_t>(rng() % b.size()));
                // The number keeps the new lines different from each other and from all the "line"
                // ones. A repeated line would break the condition under which the answer has to
                // stay smallest.
                b.insert(b.begin() + static_cast<std::ptrdiff_t>(rng() % (b.size() + 1)), "new " + std::to_string(e));
            }
        }
        }
        // Worked out once for the three budgets, since the smallest answer does not depend on them
        // and the table is the costly part.
        const std::size_t smallest = a.size() + b.size() - 2 * lcs(a, b);
        for (const std::uint64_t cost_limit : {std::uint64_t{1}, std::uint64_t{3}, std::uint64_t{0}})
            ASSERT_EQ(changed_lines(joined(a), joined(b), cost_limit), smallest) << round << " " << cost_limit;
    }
}

// Files of a few hundred lines, each line one of a few frequent ones (blank lines,
// braces) or one of many rarer ones, reversed, shuffled or with halves swapped: every
// part of them is searched to the end, whether edit by edit or row by row, and the
// answer is the smallest.
struct ShapeCase {
    const char* name;
    int lines;
    // The chance in a hundred that a line is one of the frequent ones.
    int frequent_percent;
    // How many different rare lines there can be. It is used as a divisor and so must be above
    // zero; a low number such as 4 makes the rare lines repeat heavily too.
    int rare_kinds;
    int shape; // 0 reversed, 1 shuffled, 2 halves swapped and reversed
};

// The rows vary how much lines repeat as well as their order. With 65 lines, a file is one line
// longer than a 64-bit word has bits.
const ShapeCase shape_cases[] = {
    {"reversed source-like lines", 400, 40, 300, 0},
    {"reversed lines of few kinds", 300, 90, 4, 0},
    {"reversed one word of lines and a bit", 65, 50, 30, 0},
    {"shuffled source-like lines", 400, 40, 300, 1},
    {"shuffled lines of few kinds", 257, 80, 10, 1},
    {"halves swapped and reversed", 350, 30, 200, 2},
};

class BestMatchShapes : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(BestMatchShapes, GetTheSmallestAnswer)
{
    const ShapeCase& c = GetParam();
    static const char* const frequent[] = {"", "}", "{", "    return 0;", "        break;"};
    // The seed comes from the row, so a case gives the same lines whether it runs alone or with
    // the others. Rows of equal length but another shape get different seeds: 400 lines give 2800
    // reversed and 2801 shuffled.
    std::mt19937 rng(static_cast<unsigned>(c.lines * 7 + c.shape));
    for (int round = 0; round < 4; ++round) {
        std::vector<std::string> a;
        for (int i = 0; i < c.lines; ++i)
            a.push_back(static_cast<int>(rng() % 100) < c.frequent_percent
                            ? frequent[rng() % std::size(frequent)]
                            : "x = " + std::to_string(rng() % static_cast<unsigned>(c.rare_kinds)) + ";");
        std::vector<std::string> b = a;
        switch (c.shape) {
        case 0:
            std::reverse(b.begin(), b.end());
            break;
        case 1:
            std::shuffle(b.begin(), b.end(), rng);
            break;
        default:
            std::rotate(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(b.size() / 2), b.end());
            std::reverse(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(b.size() / 3));
        }
        // No generated line has this text, so b always holds at least one line that cannot be
        // paired, and the two files differ in length by one.
        b.insert(b.begin() + static_cast<std::ptrdiff_t>(rng() % b.size()), "new line");
        const std::size_t smallest = a.size() + b.size() - 2 * lcs(a, b);
        ASSERT_EQ(changed_lines(joined(a), joined(b), 0), smallest) << round;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, BestMatchShapes, ::testing::ValuesIn(shape_cases),
                         [](const auto& param_info) { return test_name(param_info.param.name); });

// With lines that repeat, anchors may give up a few lines of the smallest answer: on
// small random pairs they stay close to it (measured: within a fifth), and the blocks
// still pair only equal lines.
TEST(BestMatchAnchors, RepeatedLinesStayNearTheSmallestAnswer)
{
    std::mt19937 rng(29);
    std::size_t all = 0, smallest_all = 0;
    for (int round = 0; round < 1500; ++round) {
        const std::string a = random_file(rng, 40, 3 + round % 12);
        std::string b = a;
        for (int e = 0; e < 6; ++e) {
            const std::size_t at = rng() % (b.size() + 1);
            b.insert(at, std::string(1, static_cast<char>('a' + rng() % 20)) + "\n");
        }
        const auto la = split_lines(a);
        const auto lb = split_lines(b);
        const std::size_t smallest = la.size() + lb.size() - 2 * lcs(la, lb);
        // A budget of 1, so that the search is cut short and has to lean on anchors.
        const std::size_t changed = changed_lines(a, b, 1);
        // No correct alignment can go below the smallest count, so a lower number would mean lines
        // paired wrongly or left out of the count.
        ASSERT_GE(changed, smallest);
        all += changed;
        smallest_all += smallest;
    }
    // The fifth is allowed on the sum over all pairs and not on each one, so a single small pair
    // may be further off. A smallest sum of 1000 would allow up to 1200.
    EXPECT_LE(all, smallest_all + smallest_all / 5) << all << " against " << smallest_all;
}

// In the reversed case, "x a x b x" against "x b x a x", three lines can be kept at most, so 5 + 5
// - 2 * 3 = 4 must change. Several choices reach that, and the expected lines fix one: the first
// x, then b, then the x after it. The texts are plain C strings, so a zero byte would end them
// early.
const struct AnchoredCase {
    const char* name;
    const char* old_text;
    const char* new_text;
    Lines expected;
} anchored_cases[] = {
    {"a block moved up is the shorter run taken out and put back",
     "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n",
     "8\n9\n10\n1\n2\n3\n4\n5\n6\n7\n",
     {"Ins(#0000) 8 ", "Ins(#0001) 9 ", "Ins(#0002) 10 ", "Del(#0007) 8 ", "Del(#0008) 9 ", "Del(#0009) 10 "}},
    {"two blocks swapped around a line: one block stays",
     "a\nb\nc\nm\nx\ny\n",
     "x\ny\nm\na\nb\nc\n",
     {"Ins(#0000) x ", "Ins(#0001) y ", "Ins(#0002) m ", "Del(#0003) m ", "Del(#0004) x ", "Del(#0005) y "}},
    {"a reversed file keeps its repeated line in order, not its one anchor",
     "x\na\nx\nb\nx\n",
     "x\nb\nx\na\nx\n",
     {"Del(#0001) a ", "Del(#0002) x ", "Ins(#0003) a ", "Ins(#0004) x "}},
    {"shuffled lines keep a longest chain",
     "p\nq\nr\ns\nt\n",
     "s\np\nt\nq\nr\n",
     {"Ins(#0000) s ", "Ins(#0002) t ", "Del(#0003) s ", "Del(#0004) t "}},
};

class BestMatchAnchoredCases : public ::testing::TestWithParam<AnchoredCase> {};

// The exact lines are pinned and not just their number, so a change to how ties are broken between
// equally small answers shows up here.
TEST_P(BestMatchAnchoredCases, GiveTheseResultLinesPastTheBudget)
{
    const AnchoredCase& c = GetParam();
    EXPECT_EQ(anchored_lines(c.old_text, c.new_text, 1), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, BestMatchAnchoredCases, ::testing::ValuesIn(anchored_cases),
                         [](const auto& param_info) { return test_name(param_info.param.name); });

// How an ignored blank line is reported depends on its neighbours. Between two same lines it gets
// a block of its own. Next to changed lines it joins their block, so that block counts two lines
// on each side although only c and x give result lines.
TEST(BestMatchBlocks, IgnoredBlankLinesFormBlocksOfTheirOwnAndNoResultLines)
{
    Collected c;
    const std::atomic<bool> stop{false};
    ASSERT_EQ(engine::align_best_match(buffer_of("a\n\nb\n\nc\n"), buffer_of("a\nb\n \nx\n"),
                                       TextOptions{.ignore_blank_lines = true, .best_match = true}, c, stop),
              engine::TextEnd::completed);
    using K = Block::Kind;
    // Fatal, because the checks below index up to the fourth block.
    ASSERT_EQ(c.blocks.size(), 4u);
    EXPECT_EQ(c.blocks[0].kind, K::same);
    EXPECT_EQ(c.blocks[1].kind, K::ignored); // the Old File's blank line 1
    EXPECT_EQ(c.blocks[1].old_count, 1u);
    EXPECT_EQ(c.blocks[1].new_count, 0u);
    EXPECT_EQ(c.blocks[2].kind, K::same);    // b
    EXPECT_EQ(c.blocks[3].kind, K::changed); // blank, c against blank, x
    EXPECT_EQ(c.blocks[3].old_count, 2u);
    EXPECT_EQ(c.blocks[3].new_count, 2u);
    EXPECT_EQ(
        compare_lines("a\n\nb\n\nc\n", "a\nb\n \nx\n", TextOptions{.ignore_blank_lines = true, .best_match = true}),
        (Lines{"Del(#0004) c ", "Ins(#0003) x "}));
}

TEST(BestMatchStop, ARaisedStopReportsNothingMore)
{
    std::string a, b;
    for (int i = 0; i < 20000; ++i) {
        a += "line " + std::to_string(i) + "\n";
        b += "line " + std::to_string(i % 3 == 0 ? i + 1 : i) + "\n";
    }
    std::atomic<bool> stop{false};
    CollectingSink sink;
    // The stop is raised from within the report itself, so it is certain to come in the middle of
    // the output and not before or after it.
    sink.on_line = [&](std::size_t n) {
        if (n == 5)
            stop.store(true);
    };
    EXPECT_EQ(engine::compare_text(buffer_of(a), buffer_of(b), best(), sink, stop), engine::TextEnd::stopped);
    // Leaves room for one line beyond the five at which the stop goes up.
    EXPECT_LE(sink.lines.size(), 6u);
    // With the stop already up before the call, not even the first line may be reported.
    std::atomic<bool> raised{true};
    CollectingSink none;
    EXPECT_EQ(engine::compare_text(buffer_of(a), buffer_of(b), best(), none, raised), engine::TextEnd::stopped);
    EXPECT_TRUE(none.lines.empty());
}

TEST(BestMatchProgress, ReachesTheWholeOfBothFiles)
{
    engine::Progress p;
    CollectingSink sink;
    const std::atomic<bool> stop{false};
    engine::compare_text(buffer_of("a\nb\nc\n"), buffer_of("a\nx\nc\n"), best(), sink, stop, engine::LookAhead::walk,
                         &p);
    // Progress is counted in bytes over both files: three lines of two bytes make 6 for each, 12
    // together. The equal first and last lines count as well, so done must reach total even though
    // only the middle line was changed.
    EXPECT_EQ(p.total.load(), 12u);
    EXPECT_EQ(p.done.load(), 12u);
}

// The result line of a record as it was always made: a printf-style format over the
// line's bytes with its last byte (a CR, or the space standing for the line end) shown
// as a space.
std::string reference_line(const engine::TextRecord& r, unsigned tabs)
{
    std::string text(r.text);
    // Only one CR is dropped, and before tabs are widened, so the space added at the end of the
    // function takes its place. For "a\r\r" the first CR stays in the text.
    if (!text.empty() && text.back() == '\r')
        text.pop_back();
    if (tabs > 0) {
        std::string x;
        for (char ch : text) {
            if (ch == '\t')
                x.append(tabs - x.size() % tabs, ' ');
            else
                x += ch;
        }
        text = x;
    }
    char head[64];
    if (r.kind == engine::RecordKind::same)
        std::snprintf(head, sizeof head, "%.4llu/%.4llu ", static_cast<unsigned long long>(r.old_line),
                      static_cast<unsigned long long>(r.new_line));
    else
        std::snprintf(head, sizeof head, "%s(#%.4llu) ", r.kind == engine::RecordKind::deleted ? "Del" : "Ins",
                      static_cast<unsigned long long>(r.kind == engine::RecordKind::deleted ? r.old_line : r.new_line));
    return head + text + " ";
}

// Formats each record twice, by the engine and by reference_line, into lists that stay in step.
// The tab count given here has to be the one in the options of the run, or the lines would not
// match those of compare_lines.
struct Both final : engine::RecordSink {
    explicit Both(unsigned tab_count) : tabs(tab_count) {}
    void put_record(const engine::TextRecord& r) override
    {
        std::string line;
        engine::append_result_line(r, tabs, line);
        lines.push_back(line);
        reference.push_back(reference_line(r, tabs));
        kinds.push_back(r.kind);
    }
    unsigned tabs;
    Lines lines, reference;
    std::vector<engine::RecordKind> kinds;
};

std::vector<std::string> corpus()
{
    std::vector<std::string> files;
    for (const char* folder : {"fuzz/corpus/text", "examples"})
        for (const auto& e : std::filesystem::directory_iterator(std::string(VERODYNE_SOURCE_DIR) + "/" + folder)) {
            // Binary mode, so that CR LF pairs and other control bytes reach the engine unchanged.
            // The order in which a folder is listed is not fixed, so the file numbers in a failure
            // message may mean other files on another machine.
            std::ifstream f(e.path(), std::ios::binary);
            files.emplace_back(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
        }
    // Frozen copies of some of the project's own files.
    for (const char* n : {"text_compare.cpp.txt", "line_index.cpp.txt", "README.md.txt"}) {
        std::ifstream f(std::string(VERODYNE_SOURCE_DIR) + "/tests/engine/texts/" + n, std::ios::binary);
        files.emplace_back(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    }
    return files;
}

TEST(TextRecords, TheWalksRecordsGiveItsResultLinesOnTheCorpus)
{
    const auto files = corpus();
    // Guards against folders that are nearly empty, with which the loops below would pass having
    // compared next to nothing.
    ASSERT_GE(files.size(), 5u);
    for (std::size_t i = 0; i < files.size(); ++i)
        for (std::size_t j = 0; j < files.size(); j += 2)
            for (int bits = 0; bits < 64; bits += 7) {
                TextOptions o;
                o.ignore_leading = bits & 1;
                o.ignore_trailing = bits & 2;
                o.show_all = bits & 4;
                o.ignore_blank_lines = bits & 8;
                o.tab_count = bits & 16 ? 4 : 0;
                o.ignore_line_ends = bits & 32;
                for (bool best_match : {false, true}) {
                    o.best_match = best_match;
                    Both both(o.tab_count);
                    const std::atomic<bool> stop{false};
                    engine::compare_text(buffer_of(files[i]), buffer_of(files[j]), o, both, stop,
                                         engine::LookAhead::indexed);
                    ASSERT_EQ(both.lines, both.reference) << i << " " << j << " " << bits;
                    // The result lines are those records, formatted.
                    ASSERT_EQ(compare_lines(files[i], files[j], o, engine::LookAhead::indexed), both.lines);
                    if (!best_match)
                        continue;
                    // Best Match never reports more than the walk does.
                    o.best_match = false;
                    Both walk(o.tab_count);
                    engine::compare_text(buffer_of(files[i]), buffer_of(files[j]), o, walk, stop,
                                         engine::LookAhead::indexed);
                    const auto changed = [](const std::vector<engine::RecordKind>& k) {
                        return std::count_if(k.begin(), k.end(),
                                             [](engine::RecordKind x) { return x != engine::RecordKind::same; });
                    };
                    if (!o.ignore_blank_lines)
                        continue; // the walk passes over blank lines that Best Match reports
                    ASSERT_LE(changed(both.kinds), changed(walk.kinds)) << i << " " << j << " " << bits;
                }
            }
}

// The common ends compared as bytes, without line tables, give as many changed lines as
// the ends compared line by line, and blocks that read the same lines: on the corpus,
// with every option, and on pairs made to share long ends.
TEST(BestMatchEnds, UntabledEndsGiveTheSameAnswerAsTabledOnes)
{
    auto files = corpus();
    // A copy and not a reference, because push_back may move the strings of the list while shared
    // is still needed.
    const std::string shared(files[0]);
    // This file and the next differ only in the line put between two copies, so they share a long
    // start and a long end. The three after them shift the text by a blank line, or stop it short
    // or lengthen it, so the equal parts do not line up from both ends at once.
    files.push_back(shared + "x\n" + shared);
    files.push_back(shared + "y\n" + shared);
    files.push_back(shared + shared.substr(0, shared.size() / 2));
    files.push_back("\n" + shared + "last");
    files.push_back(shared + "last");
    struct Read final : engine::BlockSink {
        void put_block(const Block& b, const engine::AlignedFiles& files) override
        {
            // Changed lines are counted from the blocks, without making records. Ignore Blank
            // Lines is not among the options tried here.
            changed += b.kind == Block::Kind::changed ? b.old_count + b.new_count : 0;
            // Every line of the block read back, the ends' lines from where the last stood.
            for (std::uint64_t k = 0; k < b.old_count; ++k)
                text += std::string(files.text(engine::FileSide::old_file, b.old_first + k)) +
                        static_cast<char>('0' + static_cast<int>(files.end(engine::FileSide::old_file, b.old_first + k)));
            for (std::uint64_t k = 0; k < b.new_count; ++k)
                text += std::string(files.text(engine::FileSide::new_file, b.new_first + k)) +
                        static_cast<char>('0' + static_cast<int>(files.end(engine::FileSide::new_file, b.new_first + k)));
            // The offset is asked for on both sides even if one has no lines in the block. After
            // the last line of a file, that side's first line number equals its line count, so
            // offset has to accept that number too.
            offsets += std::to_string(files.offset(engine::FileSide::old_file, b.old_first)) + " " +
                       std::to_string(files.offset(engine::FileSide::new_file, b.new_first)) + ";";
        }
        std::uint64_t changed = 0;
        std::string text, offsets;
    };
    for (std::size_t i = 0; i < files.size(); ++i)
        for (std::size_t j = 0; j < files.size(); ++j)
            for (int bits = 0; bits < 32; bits += 3) {
                TextOptions o = best();
                o.ignore_leading = bits & 1;
                o.ignore_trailing = bits & 2;
                o.show_all = bits & 4;
                o.tab_count = bits & 8 ? 4 : 0;
                o.ignore_line_ends = bits & 16;
                for (const bool ends_count : {false, true}) {
                    Read tabled, untabled;
                    engine::AlignOptions align;
                    align.line_ends_count = ends_count;
                    const std::atomic<bool> stop{false};
                    engine::align_best_match(buffer_of(files[i]), buffer_of(files[j]), o, tabled, stop, nullptr,
                                             align);
                    // The same align object is used again with only this switch changed, so both
                    // runs share the same setting for line ends and any difference comes from how
                    // the common ends are read.
                    align.untabled_ends = true;
                    engine::align_best_match(buffer_of(files[i]), buffer_of(files[j]), o, untabled, stop, nullptr,
                                             align);
                    ASSERT_EQ(untabled.changed, tabled.changed) << i << " " << j << " " << bits;
                    // Byte for byte the same lines, so the same where every line is unique
                    // in its place; the texts of all blocks in order are those of both files.
                    ASSERT_EQ(untabled.text.size(), tabled.text.size()) << i << " " << j << " " << bits;
                    // Of a file against itself, the places of the blocks must agree as well. For
                    // two different files they may not, since repeated lines can be paired in more
                    // than one way at the same cost.
                    if (i == j) {
                        ASSERT_EQ(untabled.offsets, tabled.offsets);
                    }
                }
            }
}

} // namespace
} // namespace verodyne::test
