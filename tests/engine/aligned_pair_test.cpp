// SPDX-License-Identifier: GPL-3.0-or-later
// The side-by-side pair: rows and fillers on a table of pairs, every line's text and row
// read back through the sparse index, navigation between changes, Find across both
// sides, in-line marks, and the unified form applied with patch.

#include "fixtures.hpp"

#include <gtest/gtest.h>

#include "engine/aligned_pair.hpp"
#include "engine/compare_files.hpp"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <ostream>
#include <sstream>

namespace verodyne::test {
namespace {

using engine::AlignedPair;
using engine::FileSide;
using engine::no_line;
using engine::RowKind;
using engine::TextOptions;
using Rows = std::vector<std::string>;
using namespace std::string_literals;

constexpr FileSide old_side = FileSide::old_file;
constexpr FileSide new_side = FileSide::new_file;


// The lines of a file as the text comparison cuts them: every line feed and zero byte
// ends one.
std::vector<std::string> split(const std::string& bytes)
{
    // Cuts the bytes without using the engine, so that the engine's line index is checked against
    // something independent. A carriage return stays in the line's text.
    std::vector<std::string> lines;
    std::string line;
    for (const char c : bytes) {
        if (c == '\n' || c == '\0') {
            lines.push_back(line);
            line.clear();
        } else {
            line.push_back(c);
        }
    }
    // A last line without an end still counts, but an end adds no empty line after it: "a\nb"
    // gives two lines, "a\n" one and an empty file none.
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

// Every line reads back as it stands in its file, and its row shows it.
void expect_lines_read_back(const AlignedPair& p, const std::string& old_bytes, const std::string& new_bytes)
{
    // Each side is checked alone, against its own bytes.
    for (const auto& [side, bytes] : {std::pair{old_side, &old_bytes}, std::pair{new_side, &new_bytes}}) {
        const std::vector<std::string> lines = split(*bytes);
        // A failed ASSERT leaves only this helper; the calling test goes on. The count is checked
        // first because the loop below reads that many lines from the pair.
        ASSERT_EQ(p.lines(side), lines.size());
        std::uint64_t longest = 0;
        for (std::uint64_t i = 0; i < lines.size(); ++i) {
            ASSERT_EQ(p.text(side, i), lines[i]) << "line " << i;
            // Lengths are in bytes without the line end, but with a carriage return where one
            // stands before it.
            longest = std::max<std::uint64_t>(longest, lines[i].size());
            // Goes from line to row and back to the line, so a row index that is off by even one
            // filler fails at the first line it misplaces.
            const std::uint64_t r = p.row_of_line(side, i);
            // Stops before row() is asked for a row past the end.
            ASSERT_LT(r, p.rows());
            const engine::AlignedRow row = p.row(r);
            ASSERT_EQ(row.line_of(side), i) << "line " << i << " at row " << r;
        }
        EXPECT_EQ(p.longest_line(side), longest);
    }
}

// One comparison and what it must give: the rows in their string form, and the counts of deleted
// and inserted lines, which can be lower than the number of marked rows.
struct PairCase {
    const char* name;
    std::string old_bytes;
    std::string new_bytes;
    TextOptions options;
    Rows rows;
    std::uint64_t deleted;
    std::uint64_t inserted;
};

TextOptions blank_lines_out()
{
    TextOptions o;
    o.ignore_blank_lines = true;
    return o;
}

TextOptions line_ends_out()
{
    TextOptions o;
    o.ignore_line_ends = true;
    return o;
}

// gtest finds this by its name and argument types and prints the case's name instead of the raw
// bytes of its texts.
void PrintTo(const PairCase& c, std::ostream* os)
{
    *os << c.name;
}

class PairRows : public ::testing::TestWithParam<PairCase> {};

TEST_P(PairRows, BlocksBecomeRowsWithFillers)
{
    const PairCase& c = GetParam();
    const auto p = pair_of(c.old_bytes, c.new_bytes, c.options);
    // ASSERT, since everything below dereferences the pair.
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(rows_of(*p), c.rows);
    EXPECT_EQ(p->deleted(), c.deleted);
    EXPECT_EQ(p->inserted(), c.inserted);
    // Every change's rows are the rows that name it.
    for (std::uint64_t k = 0; k < p->changes(); ++k)
        for (std::uint64_t r = p->change_row(k); r < p->change_row(k) + p->change_rows(k); ++r)
            EXPECT_EQ(p->row(r).change, k);
    // The row strings show only line numbers; this checks that the text behind them is right too.
    expect_lines_read_back(*p, c.old_bytes, c.new_bytes);
}

// A change takes as many rows as its longer side. Two old lines against one new make two rows, the
// second with a filler on the right, and count 2 deleted and 1 inserted. With blank lines out, a
// blank line alone becomes a ~ row in no change. A blank line inside a change takes its row and
// its change number but is not counted: "\nq\n" deleted gives two - rows and a count of 1. How a
// line ends, by line feed, zero byte or the end of the file, makes no difference, but a carriage
// return does unless line ends are ignored.
INSTANTIATE_TEST_SUITE_P(
    Pairs, PairRows,
    ::testing::Values(
        PairCase{"the same", "a\nb\n", "a\nb\n", {}, {"= 1 1", "= 2 2"}, 0, 0},
        PairCase{"a line deleted", "a\nb\nc\n", "a\nc\n", {}, {"= 1 1", "- 2 . #0", "= 3 2"}, 1, 0},
        PairCase{"a line inserted", "a\nc\n", "a\nb\nc\n", {}, {"= 1 1", "+ . 2 #0", "= 2 3"}, 0, 1},
        PairCase{
            "two lines face one", "a\nb\nc\nd\n", "a\nX\nd\n", {}, {"= 1 1", "* 2 2 #0", "* 3 . #0", "= 4 3"}, 2, 1},
        PairCase{"one line faces three",
                 "a\nb\nz\n",
                 "a\nX\nY\nW\nz\n",
                 {},
                 {"= 1 1", "* 2 2 #0", "* . 3 #0", "* . 4 #0", "= 3 5"},
                 1,
                 3},
        PairCase{"two changes",
                 "a\nb\nc\nd\ne\n",
                 "x\nb\nc\ne\n",
                 {},
                 {"* 1 1 #0", "= 2 2", "= 3 3", "- 4 . #1", "= 5 4"},
                 2,
                 1},
        PairCase{"blank lines out of the comparison",
                 "a\n\nb\n",
                 "a\nb\n\n",
                 blank_lines_out(),
                 {"= 1 1", "~ 2 .", "= 3 2", "~ . 3"},
                 0,
                 0},
        PairCase{"blank lines inside a change are not counted",
                 "a\n\nq\nb\n",
                 "a\nb\n",
                 blank_lines_out(),
                 {"= 1 1", "- 2 . #0", "- 3 . #0", "= 4 2"},
                 1,
                 0},
        PairCase{"both empty", "", "", {}, {}, 0, 0},
        PairCase{"the Old File empty", "", "a\nb", {}, {"+ . 1 #0", "+ . 2 #0"}, 0, 2},
        PairCase{"no final line feed", "a\nb", "a\nb\n", {}, {"= 1 1", "= 2 2"}, 0, 0},
        PairCase{"CR LF against LF", "a\r\nb\r\n", "a\nb\n", {}, {"* 1 1 #0", "* 2 2 #0"}, 2, 2},
        PairCase{
            "CR LF against LF, line ends ignored", "a\r\nb\r\n", "a\nb\n", line_ends_out(), {"= 1 1", "= 2 2"}, 0, 0},
        PairCase{"a zero byte ends a line", std::string("a\0b\n", 4), "a\nb\n", {}, {"= 1 1", "= 2 2"}, 0, 0}),
    [](const auto& param_info) { return test_name(param_info.param.name); });

// Lines far apart in both files, read back through the sparse index from either end of
// its strides, with changes that move the rows apart.
TEST(AlignedPair, LinesAcrossTheSparseIndexReadBack)
{
    std::string old_bytes;
    std::string new_bytes;
    const std::uint64_t n = 3 * AlignedPair::line_stride + 17;
    for (std::uint64_t i = 0; i < n; ++i) {
        // Zero to six trailing spaces keep the line lengths uneven, so a line's start cannot come
        // out right by multiplying a fixed length.
        const std::string line = "line " + std::to_string(i) + std::string(i % 7, ' ') + "\n";
        old_bytes += line;
        if (i == 300)
            new_bytes += "new a\nnew b\nnew c\n";
        if (i == 600)
            new_bytes += "changed\n";
        else if (i != 700)
            new_bytes += line;
    }
    // Becomes line n of the Old File, the one line with no end.
    old_bytes += "no end";
    new_bytes += "no end";
    const auto p = pair_of(old_bytes, new_bytes);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->changes(), 3u);
    EXPECT_EQ(p->deleted(), 2u);
    EXPECT_EQ(p->inserted(), 4u);
    // Each of the n + 1 old lines has a row, and the three inserted lines add theirs. The replaced
    // line shares its row with its replacement, and the deleted one already had a row.
    EXPECT_EQ(p->rows(), n + 1 + 3);
    expect_lines_read_back(*p, old_bytes, new_bytes);
    EXPECT_EQ(p->end(old_side, n), engine::LineEnd::none);
    EXPECT_EQ(p->end(old_side, n - 1), engine::LineEnd::line_feed);
    EXPECT_EQ(row_text(*p, p->row_of_line(old_side, 700)), "- 701 . #2");
}

// Declared ahead because the next test uses it before its definition further down.
std::string hit_text(const engine::PairMatch& m);

// Long lines: the index keeps a line start sooner than every line_stride lines.
TEST(AlignedPair, LongLinesReadBackAndAreFound)
{
    std::string old_bytes;
    std::string new_bytes;
    for (std::uint64_t i = 0; i < 600; ++i) {
        // Lengths jump between a few bytes and nearly 3000, so places kept by bytes fall at uneven
        // line numbers.
        const std::string line = std::to_string(i) + std::string(i * 37 % 3000, 'x') + "\n";
        old_bytes += line;
        // One changed line in the middle of otherwise equal files; both sides keep the same line
        // count, so row and line numbers agree throughout.
        new_bytes += i == 500 ? "changed\n" : line;
    }
    old_bytes += "the end";
    new_bytes += "the end";
    const auto p = pair_of(old_bytes, new_bytes);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(rows_of(*p)[500], "* 501 501 #0");
    expect_lines_read_back(*p, old_bytes, new_bytes);
    // Backward from row 0 there is nothing before the start, so Find wraps to the last row, 600.
    // There the right side comes first going backward, hence R and not L.
    const auto m = p->find("THE END", false, 0, old_side, std::string_view::npos, false);
    ASSERT_TRUE(m);
    EXPECT_EQ(hit_text(*m), "600 R 0-7");
}

TEST(AlignedPair, NextChangeGoesInOrderAndWrapsRound)
{
    // Changes at rows 1, 3-4 and 6.
    const auto p = pair_of("a\nb\nc\nd\ne\nf\ng\n", "a\nB\nc\nD\nE\nX\nf\nG\n");
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->changes(), 3u);
    // Rows: 0 equal, 1 changed, 2 equal, 3 to 5 changed, 6 equal, 7 changed. The second change has
    // two old lines against three new ones, so it takes three rows, the last with a filler on the
    // left.
    EXPECT_EQ(p->change_row(0), 1u);
    EXPECT_EQ(p->change_row(1), 3u);
    EXPECT_EQ(p->change_rows(1), 3u);
    EXPECT_EQ(p->change_row(2), 7u);
    // A row to start from, the direction, and the number of the change that must come next.
    struct Step {
        std::uint64_t row;
        bool forward;
        std::uint64_t change;
    };
    for (const Step s : {Step{0, true, 0}, Step{1, true, 1}, Step{2, true, 1}, Step{4, true, 2}, Step{6, true, 2},
                         Step{7, true, 0}, Step{0, false, 2}, Step{1, false, 2}, Step{2, false, 0}, Step{3, false, 0},
                         Step{5, false, 0}, Step{6, false, 1}, Step{7, false, 1}}) {
        // Forward takes the first change that starts after the row; past the last it goes round to
        // change 0. Backward from inside a change leaves it rather than going to its own first
        // row: from row 5, within rows 3 to 5 of change 1, it gives change 0. From row 0 or 1 it
        // wraps to change 2.
        const auto next = p->next_change(s.row, s.forward);
        ASSERT_TRUE(next.has_value());
        EXPECT_EQ(*next, s.change) << "from row " << s.row << (s.forward ? " forward" : " backward");
    }
    // With no change there is nothing to wrap to, so both directions must give an empty result.
    const auto same = pair_of("a\n", "a\n");
    EXPECT_FALSE(same->next_change(0, true).has_value());
    EXPECT_FALSE(same->next_change(0, false).has_value());
}

// The row from 0, L or R for the side, and the byte range within the line with its end left out:
// "beta" at the start of row 1 on the right is "1 R 0-4".
std::string hit_text(const engine::PairMatch& m)
{
    return std::to_string(m.row) + (m.side == old_side ? " L " : " R ") + std::to_string(m.bytes.begin) + "-" +
           std::to_string(m.bytes.end);
}

// All hits, following Find from the start until it comes round again.
std::vector<std::string> all_hits(const AlignedPair& p, std::string_view needle, bool match_case, bool forward)
{
    std::vector<std::string> hits;
    // npos stands for no current hit, so the line the search starts from is searched whole.
    // Backward begins at the opposite corner, the right side of the last row.
    auto m = p.find(needle, match_case, forward ? 0 : p.rows() - 1, forward ? old_side : new_side,
                    std::string_view::npos, forward);
    // Kept so that coming round can be told: Find wraps and never reports an end by itself.
    const auto first = m;
    // The bound ends the loop should Find circle without meeting its first hit again; the lists
    // expected here are far shorter.
    while (m && hits.size() < 50) {
        hits.push_back(hit_text(*m));
        // Starting from the current hit's first byte must give the next one, not the same again,
        // unless it is the only one.
        m = p.find(needle, match_case, m->row, m->side, m->bytes.begin, forward);
        if (m && hit_text(*m) == hit_text(*first))
            break;
    }
    return hits;
}

TEST(AlignedPair, FindGoesThroughBothSidesRowByRowAndWraps)
{
    // Rows: alpha|alpha, Beta|beta, gamma|delta gamma, then a line only in the New File.
    const auto p = pair_of("alpha\nBeta\ngamma\nend\n", "alpha\nbeta\ndelta gamma\nend\nla\n");
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->rows(), 5u);
    // Order is by row, then left before right, then by byte. Row 3 holds no "a", and row 4 has a
    // line only on the right.
    const std::vector<std::string> forward = {"0 L 0-1", "0 L 4-5", "0 R 0-1", "0 R 4-5", "1 L 3-4",   "1 R 3-4",
                                              "2 L 1-2", "2 L 4-5", "2 R 4-5", "2 R 7-8", "2 R 10-11", "4 R 1-2"};
    EXPECT_EQ(all_hits(*p, "a", true, true), forward);
    // Backward must visit exactly the same hits in reverse, so no separate list is written out
    // that could drift from the first.
    EXPECT_EQ(all_hits(*p, "a", true, false), std::vector<std::string>(forward.rbegin(), forward.rend()));
    // Matching case leaves out "Beta" on the left of the same row; without it both sides are hits.
    EXPECT_EQ(all_hits(*p, "beta", true, true), std::vector<std::string>{"1 R 0-4"});
    EXPECT_EQ(all_hits(*p, "BETA", false, true), (std::vector<std::string>{"1 L 0-4", "1 R 0-4"}));
    EXPECT_EQ(all_hits(*p, "BETA", false, false), (std::vector<std::string>{"1 R 0-4", "1 L 0-4"}));
    // From the right side of row 0 the next is on the left of row 1; back from the left
    // of row 1 it is on the right of row 0.
    auto m = p->find("a", true, 0, new_side, 4, true);
    ASSERT_TRUE(m);
    EXPECT_EQ(hit_text(*m), "1 L 3-4");
    // Byte 3 is where the hit in "Beta" begins; there is no "a" before it, so the search leaves
    // the line and crosses to the row above.
    m = p->find("a", true, 1, old_side, 3, false);
    ASSERT_TRUE(m);
    EXPECT_EQ(hit_text(*m), "0 R 4-5");
    // The needle begins with a space, so it fits only inside "delta gamma", from byte 5; the
    // "gamma" on the left has nothing before it.
    EXPECT_EQ(all_hits(*p, " GAMMA", false, true), std::vector<std::string>{"2 R 5-11"});
    EXPECT_EQ(all_hits(*p, "ALPHA", true, true), std::vector<std::string>{});
    // Bytes that are not letters keep their case: '@' is not '`'.
    const auto signs = pair_of("a`b\n", "a@b\n");
    // In ASCII '@' and '`' differ by the same single bit as 'A' and 'a'. Folding case by that bit
    // for every byte would report a false hit on the left.
    EXPECT_EQ(all_hits(*signs, "@", false, true), std::vector<std::string>{"0 R 1-2"});
    // The letters still fold around a sign that must match exactly, so only the right side fits.
    EXPECT_EQ(all_hits(*signs, "A@B", false, false), std::vector<std::string>{"0 R 0-3"});
    // A needle never runs across a line end.
    for (const std::string_view needle : {"haBeta", "ha\nBeta", "a\n", "zzz", ""})
        EXPECT_FALSE(p->find(needle, true, 0, old_side, std::string_view::npos, true).has_value()) << needle;
}

TEST(AlignedPair, FindBackwardCrossesMegabytesToAFarHit)
{
    // The only hit is in the very first line, with 40000 lines of 71 bytes after it, about 2.8 MB
    // to cross backward.
    std::string old_bytes = "needle here\n";
    for (int i = 0; i < 40000; ++i)
        old_bytes += std::string(70, 'x') + "\n";
    const auto p = pair_of(old_bytes, "other\n");
    ASSERT_NE(p, nullptr);
    // Starts on the right side of the last row, where there is just a filler, so a side without a
    // line must be passed over and not end the search.
    const auto m = p->find("NEEDLE", false, p->rows() - 1, new_side, std::string_view::npos, false);
    ASSERT_TRUE(m);
    EXPECT_EQ(hit_text(*m), "0 L 0-6");
    // From row 1 forward, row 0 is reached only by passing the end and starting again.
    const auto f = p->find("needle", true, 1, old_side, std::string_view::npos, true);
    ASSERT_TRUE(f) << "forward wraps round to it";
    EXPECT_EQ(hit_text(*f), "0 L 0-6");
}

TEST(AlignedPair, MarksOnlyForChangedRowsWithBothLines)
{
    const auto p = pair_of("same\nold word here\nx \ngone\n", "same\nold ward here\nx\n");
    ASSERT_NE(p, nullptr);
    // Fixes which row is which before the marks are read by row number below.
    ASSERT_EQ(rows_of(*p), (Rows{"= 1 1", "* 2 2 #0", "* 3 3 #0", "* 4 . #0"}));
    const engine::InlineMarks word = p->marks(1);
    // One letter differs between "word" and "ward", but the mark covers the whole word, bytes 4 to
    // 8 with the end left out.
    EXPECT_EQ(word.old_marks, (std::vector<engine::ByteRange>{{4, 8}}));
    EXPECT_EQ(word.new_marks, (std::vector<engine::ByteRange>{{4, 8}}));
    const engine::InlineMarks space = p->marks(2);
    // The extra space exists only in the old line, so there is nothing to mark in the new one.
    EXPECT_EQ(space.old_marks, (std::vector<engine::ByteRange>{{1, 2}})) << "the trailing space";
    EXPECT_TRUE(space.new_marks.empty());
    // Row 0 is equal, and row 3 is part of a change but has no new line to be compared with;
    // neither gets marks.
    for (const std::uint64_t r : {0u, 3u}) {
        EXPECT_TRUE(p->marks(r).old_marks.empty()) << r;
        EXPECT_TRUE(p->marks(r).new_marks.empty()) << r;
    }
}

// Runs patch on the Old File with the diff; the file it makes.
std::string patched(const TempDir& dir, const std::string& old_bytes, const std::string& diff)
{
    // Writes both inputs into the caller's folder under fixed names, so a second call with the
    // same folder would replace them.
    const std::string old_name = dir.write("old", old_bytes);
    const std::string diff_name = dir.write("diff", diff);
    const std::string out_name = (dir.path() / "out").string();
    // The quotes keep a folder name with spaces in one piece, --batch keeps patch from waiting for
    // an answer, and -o leaves the Old File as it is. This needs the patch program on the machine.
    const std::string command =
        "patch --quiet --batch -o '" + out_name + "' '" + old_name + "' -i '" + diff_name + "' >/dev/null 2>&1";
    // patch ends with 0 only when every hunk was applied. A failure shows the diff itself, since
    // patch's own output is thrown away.
    EXPECT_EQ(std::system(command.c_str()), 0) << diff;
    std::ifstream in(out_name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Two texts and the options they are compared with; no expected diff is kept, as patch is the
// judge.
struct UnifiedCase {
    const char* name;
    std::string old_bytes;
    std::string new_bytes;
    TextOptions options;
};

void PrintTo(const UnifiedCase& c, std::ostream* os)
{
    *os << c.name;
}

class PairUnified : public ::testing::TestWithParam<UnifiedCase> {};

TEST_P(PairUnified, PatchMakesTheNewFile)
{
    const UnifiedCase& c = GetParam();
    const auto p = pair_of(c.old_bytes, c.new_bytes, c.options);
    ASSERT_NE(p, nullptr);
    std::string diff;
    p->write_unified(diff, "old\t2026-01-01", "new\t2026-01-01", 3);
    // Files with the same bytes give no output at all, not even the two header lines. The rest of
    // the test needs a diff to work on.
    if (c.old_bytes == c.new_bytes) {
        EXPECT_EQ(diff, "");
        return;
    }
    // Only the headers and the start of the first hunk are fixed here; whether the hunks are right
    // is left to patch.
    EXPECT_EQ(diff.rfind("--- old\t2026-01-01\n+++ new\t2026-01-01\n@@ -", 0), 0u) << diff;
    const TempDir dir;
    // The result must be the New File byte for byte, even where the options call lines equal. With
    // line ends ignored, "a\r\n" and "a\n" are an equal row, yet the diff must still carry the
    // difference, or patch would keep the old line end.
    EXPECT_EQ(patched(dir, c.old_bytes, diff), c.new_bytes);
}

std::string numbered(int from, int to)
{
    std::string s;
    for (int i = from; i < to; ++i)
        s += "line " + std::to_string(i) + "\n";
    return s;
}

// All the ignoring options together, so that lines may count as equal while their bytes differ in
// indent, trailing blanks and line end at once.
TextOptions everything_ignored()
{
    TextOptions o;
    o.ignore_leading = true;
    o.ignore_trailing = true;
    o.ignore_blank_lines = true;
    o.tab_count = 4;
    o.ignore_line_ends = true;
    return o;
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, PairUnified,
    ::testing::Values(
        UnifiedCase{"the same", "a\nb\n", "a\nb\n", {}},
        UnifiedCase{
            "changes far apart", numbered(0, 40), numbered(0, 5) + "new\n" + numbered(6, 30) + numbered(31, 40), {}},
        UnifiedCase{"a final line feed added", "a\nb", "a\nb\n", {}},
        UnifiedCase{"a final line feed taken away", numbered(0, 10), numbered(0, 10) + "last", {}},
        UnifiedCase{"the Old File's last line faces a line before the New File's last", "one", "\ntwo\none\n2", {}},
        UnifiedCase{"the New File's last line faces a line before the Old File's last", "x\nb\nc\n", "b", {}},
        UnifiedCase{"CR LF against LF", "a\r\nb\r\nc\r\n", "a\nb\nc\n", {}},
        UnifiedCase{"from an empty file", "", "a\nb\n", {}}, UnifiedCase{"to an empty file", "a\nb\n", "", {}},
        UnifiedCase{"lines the options tell equal", " a\t\r\n\nb \nc\n", "a    \nb\n\n\nc\nd\n", everything_ignored()},
        UnifiedCase{"line ends ignored", "a\r\nb\nc\n", "a\nb\r\nc\n", line_ends_out()}),
    [](const auto& param_info) { return test_name(param_info.param.name); });

// Through compare_files: the pair comes also for files that are the same, the outcome
// counts its lines, and the files stay readable after the comparison.
TEST(AlignedPair, CompareFilesHandsOverThePair)
{
    const TempDir dir;
    const std::string a = dir.write("a", "one\ntwo\nthree\n");
    const std::string b = dir.write("b", "one\n2\nthree\nfour\n");
    const std::string c = dir.write("c", "one\ntwo\nthree\n");
    const std::atomic<bool> stop{false};
    engine::CompareRequest request;
    request.old_name = a.c_str();
    request.new_name = b.c_str();
    // The pair is handed over only through the address given in the outputs; shared, so the test
    // can hold it after compare_files has returned.
    std::shared_ptr<AlignedPair> pair;
    const engine::CompareOutcome r = engine::compare_files(request, {.pair = &pair}, {.stop = stop});
    EXPECT_EQ(r.end, engine::CompareEnd::completed);
    ASSERT_NE(pair, nullptr);
    EXPECT_EQ(r.deleted, 1u);
    EXPECT_EQ(r.inserted, 2u);
    // "two" and "2" share a row, which counts one deleted and one inserted line; "four" has no
    // partner and brings the inserted count to 2.
    EXPECT_EQ(rows_of(*pair), (Rows{"= 1 1", "* 2 2 #0", "= 3 3", "+ . 4 #1"}));
    // Read after the comparison has ended, so the pair must still be able to reach the file's
    // bytes.
    EXPECT_EQ(pair->text(new_side, 3), "four");
    EXPECT_FALSE(pair->damaged());

    // The same request is used again with just the New File's name changed.
    request.new_name = c.c_str();
    std::shared_ptr<AlignedPair> same;
    const engine::CompareOutcome s = engine::compare_files(request, {.pair = &same}, {.stop = stop});
    EXPECT_TRUE(s.identical);
    // Files found identical still give a pair, with every row equal, so that they can be shown
    // side by side.
    ASSERT_NE(same, nullptr);
    EXPECT_EQ(rows_of(*same), (Rows{"= 1 1", "= 2 2", "= 3 3"}));

    request.new_name = "/nonexistent/file";
    std::shared_ptr<AlignedPair> none;
    const engine::CompareOutcome f = engine::compare_files(request, {.pair = &none}, {.stop = stop});
    EXPECT_EQ(f.end, engine::CompareEnd::open_failed);
    // When a file cannot be opened the pointer stays empty; a caller has to look at the outcome
    // before using it.
    EXPECT_EQ(none, nullptr);
}

// The lines both files begin and end with are counted, not tabled, and read from their
// bytes: the pair shows the same rows, lines, line ends and longest line as the pair made
// with every line tabled, and compare_files gives it so.
TEST(AlignedPair, CommonEndsInNoTableGiveTheSamePair)
{
    // More lines than the index's stride and a line longer than its byte stride, in each
    // end.
    std::string head;
    // Kept apart from the head so that each case can put its change between the two, before the
    // tail or after the head.
    std::string tail;
    for (std::uint64_t i = 0; i < 2 * AlignedPair::line_stride + 5; ++i) {
        // Mixed line ends in the head and empty lines in the tail make the two options tried below
        // matter inside the common ends as well.
        head += "head " + std::to_string(i) + (i % 5 == 0 ? "\r\n" : "\n");
        tail += i % 9 == 0 ? "\n" : "tail " + std::to_string(i) + "\n";
        // Lines longer than those before them, one among short ones and one across
        // many bytes.
        if (i == 100 || i == 400) {
            // Swapped between the ends: the head gets 40 bytes and later 300, the tail 300 and
            // later 40. The longest line is thus met late in one and early in the other.
            head += std::string(i == 100 ? 40 : 300, 'l') + "\n";
            tail += std::string(i == 100 ? 300 : 40, 'l') + "\n";
        }
    }
    // Seventeen lines of 4 bytes fill 68, so the line of 50 that follows takes bytes 68 to 117 and
    // lies wholly within the second 64.
    std::string within_64;
    for (int i = 0; i < 17; ++i)
        within_64 += "abc\n";
    within_64 += std::string(50, 'm') + "\n";
    for (int i = 0; i < 100; ++i)
        within_64 += "z\n";
    // Without a line past the byte stride the longest line is one of those above.
    const std::string short_head = head;
    // Copies taken now, before the very long lines go on below; strings copy their contents, so
    // the appends do not reach them.
    const std::string short_tail = tail;
    // The two long lines differ in length, 10 and 20 bytes past the stride, so a longest line
    // taken from the wrong end gives a wrong number.
    head += std::string(AlignedPair::byte_stride + 10, 'h') + "\n";
    tail += std::string(AlignedPair::byte_stride + 20, 't') + "\n" + "last";
    // The change is placed so that both common ends, just one of them, or the whole of a file is
    // left out of the table; where one file is empty there is no common end.
    const struct {
        const char* name;
        std::string old_bytes;
        std::string new_bytes;
    } cases[] = {
        {"a line changed between the ends", head + "old\n" + tail, head + "new\n" + tail},
        {"a line put in", head + tail, head + "new\n" + tail},
        {"the first line changed", "a\n" + tail, "b\n" + tail},
        {"the last line changed", head + "a", head + "b"},
        {"identical", head + tail, head + tail},
        {"one is the other's start", head, head + tail},
        {"zero bytes in the ends", head + "a\0b\n"s + tail + "\0"s, head + "c\0b\n"s + tail + "\0"s},
        {"one empty", "", head},
        // Read 64 bytes at a time: the longest line lies within the second 64 bytes.
        {"the longest line within 64 bytes of the head", within_64 + "a\n", within_64 + "b\n"},
        {"the longest line within 64 bytes of the tail", "a\n" + within_64, "b\n" + within_64},
        {"short ends", short_head + "old\n" + short_tail, short_head + "new\n" + short_tail},
        {"the longest line in the head", short_head + "old\n", short_head + "new\n"},
        {"the longest line in the tail", "a\n" + short_tail, "b\n" + short_tail},
    };
    TextOptions blank_lines;
    blank_lines.ignore_blank_lines = true;
    for (const auto& c : cases)
        for (const TextOptions& o : {TextOptions{}, line_ends_out(), blank_lines}) {
            // Only this switch differs between the two pairs, so any difference below comes from
            // leaving the ends out of the table.
            engine::AlignOptions untabled;
            untabled.untabled_ends = true;
            // The pair with every line tabled is the reference for the other.
            const auto whole = pair_of(c.old_bytes, c.new_bytes, o);
            const auto counted = pair_of(c.old_bytes, c.new_bytes, o, untabled);
            ASSERT_NE(whole, nullptr);
            ASSERT_NE(counted, nullptr);
            // Checked before the loop, which reads rows of both pairs up to this one count.
            ASSERT_EQ(counted->rows(), whole->rows()) << c.name;
            for (std::uint64_t r = 0; r < whole->rows(); ++r)
                ASSERT_EQ(row_text(*counted, r), row_text(*whole, r)) << c.name << " row " << r;
            EXPECT_EQ(counted->changes(), whole->changes()) << c.name;
            for (const FileSide side : {old_side, new_side}) {
                ASSERT_EQ(counted->lines(side), whole->lines(side)) << c.name;
                // The row strings do not show how a line ends, so that is compared line by line
                // here.
                for (std::uint64_t i = 0; i < whole->lines(side); ++i)
                    ASSERT_EQ(counted->end(side, i), whole->end(side, i)) << c.name << " line " << i;
            }
            // Compares with the input itself, so a mistake that both pairs share would still be
            // seen, and checks the longest line on each side.
            expect_lines_read_back(*counted, c.old_bytes, c.new_bytes);
        }
}

} // namespace
} // namespace verodyne::test
