// SPDX-License-Identifier: GPL-3.0-or-later
// Editing the side-by-side pair: exact edits and the rows after them, undo and redo back
// to the bytes loaded, changes pushed across until the sides are equal, random edits
// against a fresh alignment of the texts they make, and saving a side.

#include "fixtures.hpp"

#include <gtest/gtest.h>

#include "engine/aligned_pair.hpp"
#include "engine/compare_files.hpp"
#include "engine/file_save.hpp"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <ostream>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace verodyne::test {
namespace {

using engine::AlignedPair;
using engine::EditOutcome;
using engine::FileSide;
using engine::no_line;
using engine::RowKind;
using engine::TextOptions;
using engine::TextPlace;
using Rows = std::vector<std::string>;

// Short names for the tables below; they also index arrays of two in the checks, where 0 is the
// old side and 1 the new.
constexpr FileSide old_side = FileSide::old_file;
constexpr FileSide new_side = FileSide::new_file;


// The bytes of a side as the pair would write them out. The tests take this as the truth about a
// side and hold the pair's other answers against it.
std::string side_text(const AlignedPair& p, FileSide side)
{
    std::string s;
    p.write_side(side, s);
    return s;
}

// The lines of a text as the comparison cuts them, each with the byte that ends it.
std::vector<std::string> split_ended(const std::string& bytes)
{
    // A zero byte ends a line just as a line feed does, so "a\0b\n" gives "a\0" and "b\n". A
    // carriage return is left in the line. What follows the last end becomes a line of its own
    // only if it is not empty.
    std::vector<std::string> lines;
    std::string line;
    for (const char c : bytes) {
        line.push_back(c);
        if (c == '\n' || c == '\0') {
            lines.push_back(line);
            line.clear();
        }
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

// Everything the pair answers agrees with its texts as write_side() gives them: the lines
// and their ends, rows that go through both sides' lines in order, same rows of equal
// lines, changes numbered in order with their counts.
void expect_consistent(const AlignedPair& p, const TextOptions& options = {})
{
    for (const FileSide side : {old_side, new_side}) {
        const std::vector<std::string> lines = split_ended(side_text(p, side));
        // These are ASSERTs because the loops below index by the counts and a wrong one would make
        // the later checks meaningless. An ASSERT leaves only this function, so a caller that must
        // stop as well has to ask for it.
        ASSERT_EQ(p.lines(side), lines.size());
        for (std::uint64_t i = 0; i < lines.size(); ++i) {
            std::string line = lines[i];
            // Takes the ending byte off to compare text and line end separately. Of "a\r\n" the
            // text is "a\r" and the end a line feed: the CR counts as text here.
            engine::LineEnd end = engine::LineEnd::none;
            if (!line.empty() && (line.back() == '\n' || line.back() == '\0')) {
                end = line.back() == '\n' ? engine::LineEnd::line_feed : engine::LineEnd::zero;
                line.pop_back();
            }
            ASSERT_EQ(p.text(side, i), line) << "line " << i;
            ASSERT_EQ(p.end(side, i), end) << "line " << i;
            // Tested as an upper bound only; after a long line is deleted the answer may stay
            // larger than any line left.
            ASSERT_GE(p.longest_line(side), line.size());
            // Going from a line to its row and back must give the same line, which ties the lookup
            // by line to the rows walked below.
            ASSERT_EQ(p.row(p.row_of_line(side, i)).line_of(side), i);
        }
    }
    // The line each side must show next. A row without a line on one side has no_line there and
    // does not advance that side.
    std::uint64_t next[2] = {0, 0};
    std::uint64_t change = 0;
    std::uint64_t deleted = 0;
    std::uint64_t inserted = 0;
    std::uint64_t last_change = no_line;
    for (std::uint64_t r = 0; r < p.rows(); ++r) {
        const engine::AlignedRow row = p.row(r);
        for (int s = 0; s < 2; ++s)
            if (row.line[s] != no_line) {
                ASSERT_EQ(row.line[s], next[s]) << "row " << r;
                ++next[s];
            }
        if (row.kind == RowKind::same) {
            const std::string_view a = p.text(old_side, row.line[0]);
            const std::string_view b = p.text(new_side, row.line[1]);
            // With these options two lines can count as the same and still differ in their bytes,
            // so the texts cannot be compared. Leaving out blank lines is not among them: it does
            // not make two different lines equal.
            if (options.ignore_line_ends || options.ignore_leading || options.ignore_trailing || options.tab_count)
                continue;
            ASSERT_EQ(a, b) << "row " << r;
        }
        if (row.change != no_line) {
            // The first row of a change. Its number must be the next one in order, and
            // change_row() must lead back to this row; further rows of the change repeat the
            // number and are only counted.
            if (row.change != last_change) {
                ASSERT_EQ(row.change, change) << "row " << r;
                ASSERT_EQ(p.change_row(change), r);
                last_change = row.change;
                ++change;
            }
            // A row with lines on both sides counts once as deleted and once as inserted, so "* 2
            // 2 #0" adds one to each.
            deleted += row.line[0] != no_line ? 1 : 0;
            inserted += row.line[1] != no_line ? 1 : 0;
        }
    }
    // Together with the check in the loop this shows that the rows hold each line of both sides
    // once, in order, with none left out at the end.
    EXPECT_EQ(next[0], p.lines(old_side));
    EXPECT_EQ(next[1], p.lines(new_side));
    EXPECT_EQ(change, p.changes());
    // With blank lines left out, the pair's counts skip lines that still stand in a change's rows.
    // AnEditInAVeryLargeChange has such a case: 140002 lines inserted, 140001 counted.
    if (!options.ignore_blank_lines) {
        EXPECT_EQ(deleted, p.deleted());
        EXPECT_EQ(inserted, p.inserted());
    }
}

// Aligning only around each edit may miss a pairing that a whole new alignment of the
// texts finds, or break a tie the other way: the lines told changed may be more than a
// fresh alignment's, by at most a quarter and a few lines. The excess; a failure past it.
std::uint64_t expect_near_a_fresh_alignment(const AlignedPair& p, const TextOptions& options = {})
{
    const auto fresh = pair_of(side_text(p, old_side), side_text(p, new_side), options);
    const std::uint64_t changed = p.deleted() + p.inserted();
    const std::uint64_t best = fresh->deleted() + fresh->inserted();
    // If a fresh alignment tells 40 lines changed, up to 40 + 10 + 6 = 56 pass. The constant
    // matters for small counts, where a quarter rounds down to nothing.
    EXPECT_LE(changed, best + best / 4 + 6);
    // The numbers are unsigned, so a pair that does better than the fresh alignment must give 0
    // here and not a difference that wraps around.
    return changed > best ? changed - best : 0;
}

// One edit and all it should lead to. Places count lines and bytes from 0 and the edit replaces
// what lies from `from` up to `to`, so {1, 1} is behind the first byte of the second line. The
// rows are written with line numbers from 1 and change numbers from 0: "=" for the same line, "*"
// for a changed row, "-" and "+" for a line on one side only, with a dot for the side that has
// none.
struct EditCase {
    const char* name;
    std::string old_bytes;
    std::string new_bytes;
    FileSide side;
    TextPlace from;
    TextPlace to;
    std::string text;
    std::string edited; // the side's text after the edit
    // Where the caret stands after the edit: behind the text put in, with the line ends counted as
    // they were stored.
    TextPlace caret;
    Rows rows;
};

void PrintTo(const EditCase& c, std::ostream* os)
{
    *os << c.name;
}

class PairEdits : public ::testing::TestWithParam<EditCase> {};

TEST_P(PairEdits, TextAndRowsAfterTheEdit)
{
    const EditCase& c = GetParam();
    const auto p = pair_of(c.old_bytes, c.new_bytes);
    const FileSide other = c.side == old_side ? new_side : old_side;
    // Read before the edit, to show that the other side keeps its bytes, and used again below for
    // the pair compared afresh.
    const std::string other_before = side_text(*p, other);
    const EditOutcome done = p->replace(c.side, c.from, c.to, c.text);
    ASSERT_TRUE(done.done);
    EXPECT_EQ(done.side, c.side);
    EXPECT_EQ(done.caret, c.caret);
    EXPECT_EQ(side_text(*p, c.side), c.edited);
    EXPECT_EQ(side_text(*p, other), other_before);
    EXPECT_EQ(rows_of(*p), c.rows);
    EXPECT_TRUE(p->edited(c.side));
    EXPECT_FALSE(p->edited(other));
    expect_consistent(*p);
    // The same rows as a pair of the texts compared afresh.
    const auto fresh = c.side == old_side ? pair_of(c.edited, other_before) : pair_of(other_before, c.edited);
    // Stronger than expect_near_a_fresh_alignment(): in texts as small as these, the rows after an
    // edit have to be exactly those of a new comparison.
    EXPECT_EQ(rows_of(*fresh), c.rows);
}

INSTANTIATE_TEST_SUITE_P(Pairs, PairEdits,
                         ::testing::Values(EditCase{"typing in a same line makes a change",
                                                    "a\nb\nc\n",
                                                    "a\nb\nc\n",
                                                    new_side,
                                                    {1, 1},
                                                    {1, 1},
                                                    "X",
                                                    "a\nbX\nc\n",
                                                    {1, 2},
                                                    {"= 1 1", "* 2 2 #0", "= 3 3"}},
                                           EditCase{"typing in the old side",
                                                    "a\nb\nc\n",
                                                    "a\nb\nc\n",
                                                    old_side,
                                                    {0, 0},
                                                    {0, 0},
                                                    ">",
                                                    ">a\nb\nc\n",
                                                    {0, 1},
                                                    {"* 1 1 #0", "= 2 2", "= 3 3"}},
                                           EditCase{"deleting a whole changed block",
                                                    "a\nb\nc\n",
                                                    "a\nX\nY\nc\n",
                                                    new_side,
                                                    {1, 0},
                                                    {3, 0},
                                                    "",
                                                    "a\nc\n",
                                                    {1, 0},
                                                    {"= 1 1", "- 2 . #0", "= 3 2"}},
                                           EditCase{"an edit that makes two lines equal removes the change",
                                                    "a\nb\nc\n",
                                                    "a\nB\nc\n",
                                                    new_side,
                                                    {1, 0},
                                                    {1, 1},
                                                    "b",
                                                    "a\nb\nc\n",
                                                    {1, 1},
                                                    {"= 1 1", "= 2 2", "= 3 3"}},
                                           EditCase{"joining two lines",
                                                    "a\nb\nc\n",
                                                    "a\nb\nc\n",
                                                    new_side,
                                                    {0, 1},
                                                    {1, 0},
                                                    "",
                                                    "ab\nc\n",
                                                    {0, 1},
                                                    {"* 1 1 #0", "* 2 . #0", "= 3 2"}},
                                           EditCase{"lines inserted at the start",
                                                    "a\nb\n",
                                                    "a\nb\n",
                                                    new_side,
                                                    {0, 0},
                                                    {0, 0},
                                                    "x\ny\n",
                                                    "x\ny\na\nb\n",
                                                    {2, 0},
                                                    {"+ . 1 #0", "+ . 2 #0", "= 1 3", "= 2 4"}},
                                           EditCase{"lines inserted at the end",
                                                    "a\nb\n",
                                                    "a\nb\n",
                                                    new_side,
                                                    {2, 0},
                                                    {2, 0},
                                                    "z\n",
                                                    "a\nb\nz\n",
                                                    {3, 0},
                                                    {"= 1 1", "= 2 2", "+ . 3 #0"}},
                                           EditCase{"a line inserted into an empty side",
                                                    "",
                                                    "",
                                                    old_side,
                                                    {0, 0},
                                                    {0, 0},
                                                    "only",
                                                    "only",
                                                    {0, 4},
                                                    {"- 1 . #0"}},
                                           EditCase{"a CR LF side keeps CR LF",
                                                    "a\r\nb\r\n",
                                                    "a\r\nb\r\n",
                                                    new_side,
                                                    {0, 1},
                                                    {0, 1},
                                                    "1\n2",
                                                    "a1\r\n2\r\nb\r\n",
                                                    {1, 1},
                                                    {"* 1 1 #0", "* . 2 #0", "= 2 3"}},
                                           EditCase{"a place past the CR of a CR LF stands before it",
                                                    "a\r\nb\r\n",
                                                    "a\r\nb\r\n",
                                                    new_side,
                                                    {0, 2},
                                                    {0, 2},
                                                    "x",
                                                    "ax\r\nb\r\n",
                                                    {0, 2},
                                                    {"* 1 1 #0", "= 2 2"}},
                                           EditCase{"pasted CR LF takes the line feeds of an LF side",
                                                    "a\n",
                                                    "a\n",
                                                    new_side,
                                                    {1, 0},
                                                    {1, 0},
                                                    "p\r\nq\r\n",
                                                    "a\np\nq\n",
                                                    {3, 0},
                                                    {"= 1 1", "+ . 2 #0", "+ . 3 #0"}},
                                           EditCase{"a carriage return alone stays a byte",
                                                    "a\n",
                                                    "a\n",
                                                    new_side,
                                                    {0, 1},
                                                    {0, 1},
                                                    "\rb",
                                                    "a\rb\n",
                                                    {0, 3},
                                                    {"* 1 1 #0"}},
                                           EditCase{"a side without a final line feed keeps that",
                                                    "a\nb",
                                                    "a\nb",
                                                    new_side,
                                                    {1, 1},
                                                    {1, 1},
                                                    "c",
                                                    "a\nbc",
                                                    {1, 2},
                                                    {"= 1 1", "* 2 2 #0"}},
                                           EditCase{"a line feed typed at the very end adds one",
                                                    "a\nb",
                                                    "a\nb",
                                                    new_side,
                                                    {1, 1},
                                                    {1, 1},
                                                    "\n",
                                                    "a\nb\n",
                                                    {2, 0},
                                                    {"= 1 1", "= 2 2"}},
                                           EditCase{"the final line feed deleted",
                                                    "a\nb\n",
                                                    "a\nb\n",
                                                    old_side,
                                                    {1, 1},
                                                    {2, 0},
                                                    "",
                                                    "a\nb",
                                                    {1, 1},
                                                    {"= 1 1", "= 2 2"}},
                                           EditCase{"the last line deleted from a side without a final line feed",
                                                    "a\nb",
                                                    "a\nb",
                                                    new_side,
                                                    {1, 0},
                                                    {1, 1},
                                                    "",
                                                    "a\n",
                                                    {1, 0},
                                                    {"= 1 1", "- 2 . #0"}},
                                           EditCase{"a zero byte ending a line stays",
                                                    std::string("a\0b\n", 4),
                                                    std::string("a\0b\n", 4),
                                                    new_side,
                                                    {0, 1},
                                                    {0, 1},
                                                    "!",
                                                    std::string("a!\0b\n", 5),
                                                    {0, 2},
                                                    {"* 1 1 #0", "= 2 2"}},
                                           EditCase{"a selection across a change replaced",
                                                    "a\nb\nc\nd\n",
                                                    "a\nB\nC\nd\n",
                                                    new_side,
                                                    {0, 1},
                                                    {3, 0},
                                                    "",
                                                    "ad\n",
                                                    {0, 1},
                                                    {"* 1 1 #0", "* 2 . #0", "* 3 . #0", "* 4 . #0"}},
                                           EditCase{"places out of range are taken as the end",
                                                    "a\n",
                                                    "a\n",
                                                    new_side,
                                                    {9, 9},
                                                    {7, 0},
                                                    "z",
                                                    "a\nz",
                                                    {1, 1},
                                                    {"= 1 1", "+ . 2 #0"}}),
                         [](const auto& param_info) { return test_name(param_info.param.name); });

TEST(PairEdit, NothingChangedIsNoEdit)
{
    const auto p = pair_of("a\nb\n", "a\nc\n");
    const Rows rows = rows_of(*p);
    EXPECT_FALSE(p->replace(new_side, {1, 0}, {1, 0}, "").done);
    // Replacing "c" by "c" must not leave an undo step or mark the side as edited, though the
    // range is not empty.
    EXPECT_FALSE(p->replace(new_side, {1, 0}, {1, 1}, "c").done) << "the same text over itself";
    EXPECT_FALSE(p->can_undo(new_side));
    EXPECT_FALSE(p->edited(new_side));
    EXPECT_FALSE(p->undo(new_side).done);
    EXPECT_FALSE(p->redo(new_side).done);
    // The pair has one change, number 0, so 1 is the first number out of range. A refused push has
    // to leave the rows as they were.
    EXPECT_FALSE(p->push_change(1, old_side).done) << "no such change";
    EXPECT_EQ(rows_of(*p), rows);
}

// Lines far apart, with changes between them and past the sparse index's strides.
std::string numbered(int from, int to, const char* tag = "line")
{
    std::string s;
    for (int i = from; i < to; ++i)
        s += std::string(tag) + " " + std::to_string(i) + "\n";
    return s;
}

TEST(PairEdit, UndoAndRedoGoBackToTheExactBytes)
{
    const std::string old_bytes = numbered(0, 700) + "no end";
    const std::string new_bytes = numbered(0, 300) + "new\n" + numbered(301, 650) + numbered(660, 700) + "no end";
    const auto p = pair_of(old_bytes, new_bytes);
    const Rows rows = rows_of(*p);
    struct Edit {
        FileSide side;
        TextPlace from, to;
        const char* text;
    };
    const Edit edits[] = {
        {new_side, {10, 2}, {10, 4}, "NE"},       {old_side, {0, 0}, {0, 0}, "first\n"},
        {new_side, {300, 0}, {301, 0}, ""},       {new_side, {500, 3}, {520, 1}, "joined"},
        {old_side, {700, 6}, {700, 6}, "\n"},     {old_side, {701, 0}, {701, 0}, "tail"},
        {new_side, {0, 0}, {50, 0}, "a\nb\nc\n"}, {old_side, {650, 0}, {660, 0}, ""},
    };
    // Both texts and the rows after every edit, so that after undoing edit k the state can be
    // compared with the one after edit k - 1.
    std::vector<std::string> after[2];
    std::vector<Rows> rows_after;
    for (const Edit& e : edits) {
        const EditOutcome done = p->replace(e.side, e.from, e.to, e.text);
        ASSERT_TRUE(done.done);
        expect_consistent(*p);
        after[0].push_back(side_text(*p, old_side));
        after[1].push_back(side_text(*p, new_side));
        rows_after.push_back(rows_of(*p));
    }
    // Undone in turn, each side's own steps.
    for (std::size_t k = std::size(edits); k-- > 0;) {
        const EditOutcome undone = p->undo(edits[k].side);
        ASSERT_TRUE(undone.done) << k;
        // Undo puts the caret at the end of the range the edit had replaced, not at its start.
        EXPECT_EQ(undone.caret, (TextPlace{edits[k].to.line, edits[k].to.byte})) << k;
        expect_consistent(*p);
        if (k > 0) {
            // Edit 0 has no recorded state before it; undoing it is checked against the loaded
            // bytes and rows after the loop.
            EXPECT_EQ(side_text(*p, old_side), after[0][k - 1]) << k;
            EXPECT_EQ(side_text(*p, new_side), after[1][k - 1]) << k;
            EXPECT_EQ(rows_of(*p), rows_after[k - 1]) << k;
        }
    }
    EXPECT_EQ(side_text(*p, old_side), old_bytes);
    EXPECT_EQ(side_text(*p, new_side), new_bytes);
    EXPECT_EQ(rows_of(*p), rows);
    EXPECT_FALSE(p->edited(old_side));
    EXPECT_FALSE(p->edited(new_side));
    EXPECT_FALSE(p->can_undo(old_side));
    EXPECT_TRUE(p->can_redo(new_side));
    // Redone in the order they were made, for the same reason that undo goes backward.
    for (std::size_t k = 0; k < std::size(edits); ++k)
        ASSERT_TRUE(p->redo(edits[k].side).done) << k;
    EXPECT_EQ(side_text(*p, old_side), after[0].back());
    EXPECT_EQ(side_text(*p, new_side), after[1].back());
    EXPECT_EQ(rows_of(*p), rows_after.back());
    EXPECT_FALSE(p->can_redo(old_side));
    // A new edit after an undo drops what could be redone.
    ASSERT_TRUE(p->undo(new_side).done);
    ASSERT_TRUE(p->replace(new_side, {0, 0}, {0, 0}, "x").done);
    EXPECT_FALSE(p->can_redo(new_side));
}

TEST(PairEdit, EditedFollowsTheSavedPlaceInTheUndo)
{
    const TempDir dir;
    const auto p = pair_of("a\n", "a\n");
    ASSERT_TRUE(p->replace(new_side, {0, 1}, {0, 1}, "1").done);
    ASSERT_TRUE(p->replace(new_side, {0, 2}, {0, 2}, "2").done);
    std::string reason;
    // Saving marks the present place in the undo steps. The side counts as edited whenever it
    // stands elsewhere, whether before or after that place.
    ASSERT_TRUE(p->save_side(new_side, (dir.path() / "saved").string(), reason)) << reason;
    EXPECT_FALSE(p->edited(new_side));
    ASSERT_TRUE(p->undo(new_side).done);
    EXPECT_TRUE(p->edited(new_side));
    ASSERT_TRUE(p->redo(new_side).done);
    EXPECT_FALSE(p->edited(new_side)) << "back at the text saved";
    ASSERT_TRUE(p->undo(new_side).done);
    // The saved text was "a12". Undo goes back to "a1", and typing "3" drops the step that led to
    // "a12". The next undo gives "a1" again, at the same depth as before but with no step left
    // that leads to the saved text, so the side must stay edited.
    ASSERT_TRUE(p->replace(new_side, {0, 2}, {0, 2}, "3").done);
    ASSERT_TRUE(p->undo(new_side).done);
    EXPECT_TRUE(p->edited(new_side)) << "the text saved can no longer be reached";
}

// A pair of source-like texts with many changes of every kind.
std::string random_text(std::mt19937& rng, int lines, const char* alphabet_tag)
{
    std::string s;
    // 31 numbers with two endings make at most 62 different lines, so a text of some hundred lines
    // repeats itself a lot and the alignment often has several partners to choose from.
    std::uniform_int_distribution<int> word(0, 30);
    for (int i = 0; i < lines; ++i)
        s += std::string(alphabet_tag) + std::to_string(word(rng)) + (word(rng) < 3 ? "" : " x") + "\n";
    return s;
}

std::string mutated(std::mt19937& rng, const std::string& text)
{
    const std::vector<std::string> lines = split_ended(text);
    std::string out;
    std::uniform_int_distribution<int> pick(0, 99);
    for (const std::string& line : lines) {
        // Of 100 draws, 6 delete the line, 6 replace it, 4 put a line behind it and 84 keep it.
        // For 400 lines that is about 64 places touched, well above the 20 changes the push test
        // asks for.
        const int r = pick(rng);
        if (r < 6)
            continue; // deleted
        if (r < 12)
            out += "changed " + std::to_string(pick(rng)) + "\n";
        else if (r < 16)
            out += line + "inserted " + std::to_string(pick(rng)) + "\n";
        else
            out += line;
    }
    return out;
}

TEST(PairEdit, PushingEveryChangeOneWayMakesTheSidesEqual)
{
    std::mt19937 rng(7);
    const std::string old_bytes = random_text(rng, 400, "w");
    const std::string new_bytes = mutated(rng, old_bytes);
    for (const FileSide from : {old_side, new_side}) {
        const FileSide to = from == old_side ? new_side : old_side;
        const auto p = pair_of(old_bytes, new_bytes);
        // Makes sure that the loop below has work to do; with few changes it would pass without
        // saying much.
        ASSERT_GT(p->changes(), 20u);
        const std::string source = side_text(*p, from);
        std::uint64_t pushes = 0;
        // From the last change back, and then from the first on: both orders.
        while (p->changes() > 0) {
            // Changes are numbered anew after each push, so the number is taken from the present
            // count: the last one on even pushes, the first one on odd ones. This also tests that
            // the numbers of the changes left are right after a push before them.
            const std::uint64_t c = pushes % 2 == 0 ? p->changes() - 1 : 0;
            const std::uint64_t before = p->changes();
            const EditOutcome done = p->push_change(c, from);
            ASSERT_TRUE(done.done);
            EXPECT_EQ(done.side, to);
            // One less each time, neither joined with a neighbor nor split. The loop relies on it
            // too: if a push left the count as it was, it would not end.
            ASSERT_EQ(p->changes(), before - 1) << "a pushed change is gone";
            ++pushes;
        }
        expect_consistent(*p);
        EXPECT_EQ(side_text(*p, to), source);
        EXPECT_EQ(side_text(*p, from), source);
        EXPECT_EQ(p->deleted() + p->inserted(), 0u);
        EXPECT_TRUE(p->edited(to));
        // Lines are pushed out of `from`, which itself must not change or get an undo step.
        EXPECT_FALSE(p->edited(from));
        // Each push is one step back.
        for (std::uint64_t k = 0; k < pushes; ++k)
            ASSERT_TRUE(p->undo(to).done);
        EXPECT_FALSE(p->can_undo(to));
        EXPECT_EQ(side_text(*p, old_side), old_bytes);
        EXPECT_EQ(side_text(*p, new_side), new_bytes);
        expect_consistent(*p);
        // The bytes must be back exactly, but the rows are aligned again by each undo and are only
        // asked to be close to a fresh alignment.
        expect_near_a_fresh_alignment(*p);
    }
}

struct PushCase {
    const char* name;
    std::string old_bytes;
    std::string new_bytes;
    // The side whose lines are taken. The edit, and so the undo step, belongs to the other side.
    FileSide from;
    std::string pushed; // the other side after the push of change 0
};

void PrintTo(const PushCase& c, std::ostream* os)
{
    *os << c.name;
}

class PairPushes : public ::testing::TestWithParam<PushCase> {};

TEST_P(PairPushes, TheOtherSideTakesTheLines)
{
    const PushCase& c = GetParam();
    const auto p = pair_of(c.old_bytes, c.new_bytes);
    ASSERT_GE(p->changes(), 1u);
    const EditOutcome done = p->push_change(0, c.from);
    ASSERT_TRUE(done.done);
    const FileSide to = c.from == old_side ? new_side : old_side;
    EXPECT_EQ(side_text(*p, to), c.pushed);
    // Each case is built with a single change, so pushing it must leave none.
    EXPECT_EQ(p->changes(), 0u);
    expect_consistent(*p);
    ASSERT_TRUE(p->undo(to).done);
    // The receiving side gets its own bytes back, its line ends included, and not merely lines
    // that compare as equal.
    EXPECT_EQ(side_text(*p, to), c.from == old_side ? c.new_bytes : c.old_bytes);
}

// Bytes are pushed as they are: "a\r\n" over "a\n" brings the CR along, and "b" without a line end
// over the last line "c\n" leaves the text ending in "a\nb". In the last case the side "a" has no
// line end, and "b\n" is to go behind it; the result "a\nb\n" shows that "a" is given one first,
// without which the two would run together as "ab".
INSTANTIATE_TEST_SUITE_P(
    Pairs, PairPushes,
    ::testing::Values(PushCase{"lines replaced", "a\nb\nc\n", "a\nX\nY\nc\n", old_side, "a\nb\nc\n"},
                      PushCase{"lines taken out", "a\nb\nc\n", "a\nc\n", new_side, "a\nc\n"},
                      PushCase{"lines put in", "a\nc\n", "a\nb\nc\n", new_side, "a\nb\nc\n"},
                      PushCase{"CR LF lines stay CR LF", "a\r\nb\r\n", "a\nb\r\n", old_side, "a\r\nb\r\n"},
                      PushCase{"a last line without a line end pushed", "a\nb", "a\nc\n", old_side, "a\nb"},
                      PushCase{"lines pushed after a last line without a line end", "a\nb\n", "a", old_side, "a\nb\n"}),
    [](const auto& param_info) { return test_name(param_info.param.name); });

// Random edits of both sides, typed, pasted, deleted, undone, redone and pushed: after
// each the pair is consistent, and once in a while it is held against a fresh alignment
// of its texts.
TEST(PairEdit, RandomEditsAgreeWithAFreshAlignment)
{
    // The second set leaves out blank lines and blanks at line ends, built by a lambda called on
    // the spot.
    const TextOptions option_sets[] = {TextOptions{}, [] {
                                           TextOptions o;
                                           o.ignore_blank_lines = true;
                                           o.ignore_trailing = true;
                                           return o;
                                       }()};
    for (const TextOptions& options : option_sets) {
        // Seeded inside the loop, so both option sets start from the same two texts.
        std::mt19937 rng(11);
        const std::string old_bytes = random_text(rng, 300, "v");
        const auto p = pair_of(old_bytes, mutated(rng, old_bytes), options);
        std::uniform_int_distribution<int> pick(0, 99);
        const std::string pieces[] = {"v3 x\n", "v7\n", "", "\n", "zz", "v12 x\nv13 x\n", " ", "v1 x\nchanged 4\n"};
        std::uint64_t worst_slack = 0;
        for (int step = 0; step < 400; ++step) {
            const FileSide side = pick(rng) < 50 ? old_side : new_side;
            const int what = pick(rng);
            const auto place = [&] {
                const std::uint64_t n = p->lines(side);
                // Scales a draw from 0 to 99 to the side's length. The largest result is 99 * n /
                // 100, which is below n, so the line exists whenever the side has any.
                const std::uint64_t line = n == 0 ? 0 : static_cast<std::uint64_t>(pick(rng)) * n / 100;
                const std::size_t size = p->text(side, line).size();
                // The rest of the division is by size + 1, so the place behind the last byte of
                // the line can be drawn as well.
                return TextPlace{line, size == 0 ? 0 : static_cast<std::size_t>(pick(rng)) % (size + 1)};
            };
            // Of 100 draws, 10 undo, 5 redo, 7 push a change, 38 put text in at one place and 40
            // replace a range. A push drawn while there is no change falls through to the last
            // branch, which also keeps the division by changes() from being one by zero.
            if (what < 10) {
                p->undo(side);
            } else if (what < 15) {
                p->redo(side);
            } else if (what < 22 && p->changes() > 0) {
                p->push_change(static_cast<std::uint64_t>(pick(rng)) % p->changes(), side);
            } else {
                TextPlace from = place();
                TextPlace to = what < 60 ? from : place();
                // Two places are drawn without regard to order, so they are put in order by line
                // and then by byte.
                if (std::tie(to.line, to.byte) < std::tie(from.line, from.byte))
                    std::swap(from, to);
                // Holds a range to twelve line ends, so that a few wide deletions do not empty the
                // texts early in the 400 steps. The byte is left as drawn and can lie past the end
                // of the line it now belongs to; replace() has to cope with that.
                if (to.line > from.line + 12)
                    to.line = from.line + 12;
                // Several pieces are lines that the random texts contain too, so an edit can
                // create a match as well as break one. An empty piece at a single place changes
                // nothing, which is why the outcome is not checked.
                p->replace(side, from, to, pieces[static_cast<std::size_t>(pick(rng)) % std::size(pieces)]);
            }
            // A failed ASSERT in the helper returns only from the helper. This ends the test at
            // the first bad step, before later edits pile further failures onto it.
            ASSERT_NO_FATAL_FAILURE(expect_consistent(*p, options)) << "step " << step;
            // Passes on at steps 19, 39 and so on, 20 times for each option set: a whole new
            // alignment costs far more than the edit it checks.
            if (step % 20 != 19)
                continue;
            const std::uint64_t slack = expect_near_a_fresh_alignment(*p, options);
            // The helper reports with EXPECT, which does not stop anything, so the test stops
            // itself here.
            ASSERT_FALSE(HasFailure()) << "step " << step;
            worst_slack = std::max(worst_slack, slack);
        }
        // Goes into the test report. Both option sets use one key, so the value of the second
        // replaces that of the first.
        RecordProperty("worst_slack", static_cast<int>(worst_slack));
    }
}

// A change of more lines than an edit aligns again stays one change, its common first
// and last lines paired.
TEST(PairEdit, AnEditInAVeryLargeChange)
{
    for (const bool blank_lines_out : {false, true}) {
        TextOptions options;
        options.ignore_blank_lines = blank_lines_out;
        // 140002 lines: the head, 140000 numbered lines that are not equal to any on the other
        // side, and a blank one at the end.
        const std::string old_bytes = "head\n" + numbered(0, 140000, "old") + "\n";
        const std::string new_bytes = "head\n" + numbered(0, 140000, "new") + "\n";
        const auto p = pair_of(old_bytes, new_bytes, options);
        ASSERT_EQ(p->changes(), 1u);
        ASSERT_TRUE(p->replace(new_side, {70000, 0}, {70000, 0}, "old 69999\n\n").done);
        EXPECT_EQ(p->changes(), 1u);
        EXPECT_EQ(p->change_row(0), 1u);
        EXPECT_EQ(p->deleted(), 140000u);
        EXPECT_EQ(p->inserted(), blank_lines_out ? 140001u : 140002u);
        // The head, 140002 rows of the change and the closing blank line. The change is as long as
        // its longer side, with 140000 old lines against 140002 new ones, whether or not the blank
        // one is counted as inserted.
        EXPECT_EQ(p->rows(), 140004u);
        EXPECT_EQ(row_text(*p, 70000), "* 70001 70001 #0");
        // The closing blank line stays paired (with blank lines out as well).
        EXPECT_EQ(row_text(*p, 140003), "= 140002 140004");
        EXPECT_EQ(p->text(new_side, 70000), "old 69999");
        EXPECT_EQ(p->text(new_side, 70002), "new 69999");
        ASSERT_TRUE(p->undo(new_side).done);
        EXPECT_EQ(side_text(*p, new_side), new_bytes);
        EXPECT_EQ(p->changes(), 1u);
        EXPECT_EQ(p->rows(), 140002u);
        // Pushed across, the change leaves the sides the same.
        ASSERT_TRUE(p->push_change(0, new_side).done);
        EXPECT_EQ(p->changes(), 0u);
        EXPECT_EQ(p->deleted() + p->inserted(), 0u);
        EXPECT_EQ(side_text(*p, old_side), new_bytes);
        // Checks a row deep inside what was the change: its lines are now paired as the same and
        // not merely left out of the count.
        EXPECT_EQ(row_text(*p, 100000), "= 100001 100001");
    }
}

TEST(PairEdit, FindAndTheUnifiedDiffSeeTheTextsAsTheyStand)
{
    const std::string old_bytes = numbered(0, 600);
    const auto p = pair_of(old_bytes, old_bytes);
    ASSERT_TRUE(p->replace(new_side, {400, 0}, {400, 0}, "needle\n").done);
    ASSERT_TRUE(p->replace(old_side, {100, 4}, {100, 4}, " needle").done);
    ASSERT_EQ(p->changes(), 2u);
    auto m = p->find("NEEDLE", false, 0, old_side, std::string_view::npos, true);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->row, 100u);
    EXPECT_EQ(m->side, old_side);
    EXPECT_EQ(m->bytes.begin, 5u);
    // Goes on from the match before: given its row, side and first byte, find() must return the
    // next one and not the same again.
    m = p->find("needle", true, m->row, m->side, m->bytes.begin, true);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->row, 400u) << "the inserted line's row";
    EXPECT_EQ(m->side, new_side);
    m = p->find("needle", true, m->row, m->side, m->bytes.begin, true);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->row, 100u) << "round again";
    m = p->find("needle", true, 0, old_side, std::string_view::npos, false);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->row, 400u) << "backward from the start wraps to the last";
    // The two lines do follow each other in the new side, but a search stays within a line.
    EXPECT_FALSE(p->find("line 400\nneedle", true, 0, old_side, std::string_view::npos, true));
    // The edit put " needle" in at byte 4, yet the mark covers bytes 5 to 12, "needle ". Both
    // lines begin with "line " and that common start is taken first, so the blank after the word
    // is marked and not the one before it.
    EXPECT_EQ(p->marks(100).old_marks, (std::vector<engine::ByteRange>{{5, 12}}));

    std::string diff;
    p->write_unified(diff, "a", "b", 0);
    EXPECT_EQ(diff, "--- a\n+++ b\n@@ -101 +101 @@\n-line needle 100\n+line 100\n@@ -400,0 +401 @@\n+needle\n");
    EXPECT_FALSE(p->binary());
    // Built by count, as a literal would end at its zero byte and put nothing in. The answer of
    // binary() has to follow the edits and not only the bytes loaded.
    ASSERT_TRUE(p->replace(new_side, {0, 0}, {0, 0}, std::string(1, '\0')).done);
    EXPECT_TRUE(p->binary());
}

std::string read_file(const std::string& name)
{
    std::ifstream in(name, std::ios::binary);
    // Reads byte by byte without skipping white space or changing line ends; a file that does not
    // open gives an empty string.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::size_t files_in(const std::filesystem::path& folder)
{
    // Counts folder entries of any kind, links and folders too, which is how the save tests notice
    // a temporary file left behind.
    return static_cast<std::size_t>(
        std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()));
}

// The pair of two named files, as the window has it (mapped when large enough).
std::shared_ptr<AlignedPair> compared(const std::string& a, const std::string& b)
{
    const std::atomic<bool> stop{false};
    engine::CompareRequest request;
    // The request takes bare pointers, so both names must live until compare_files() has returned.
    request.old_name = a.c_str();
    request.new_name = b.c_str();
    std::shared_ptr<AlignedPair> pair;
    EXPECT_EQ(engine::compare_files(request, {.pair = &pair}, {.stop = stop}).end, engine::CompareEnd::completed);
    // Null if the comparison gave no pair; the caller checks before it uses it.
    return pair;
}

TEST(PairSave, WritesTheSideOverItsFileKeepingItsPermissions)
{
    const TempDir dir;
    std::string big = numbered(0, 30000, "a somewhat longer line of text");
    const std::string a = dir.write("a", big);
    const std::string b = dir.write("b", "x\r\ny\r\n" + big);
    // A mode set on purpose, so that a save which creates a new file and leaves it with default
    // permissions is noticed.
    ASSERT_EQ(::chmod(b.c_str(), 0640), 0);
    // The window holds the pair as it was handed over; it edits it on its own thread.
    const auto shown = compared(a, b);
    ASSERT_NE(shown, nullptr);
    auto p = std::const_pointer_cast<AlignedPair>(shown);
    // Typed behind "y", before the CR LF of that line. The line feed is stored as CR LF, like the
    // lines around it, though the 30000 lines that follow end in a line feed alone.
    ASSERT_TRUE(p->replace(new_side, {1, 1}, {1, 1}, "+\n").done);
    const std::string text = side_text(*p, new_side);
    EXPECT_EQ(text.substr(0, 12), "x\r\ny+\r\n\r\na s");
    std::string reason;
    ASSERT_TRUE(p->save_side(new_side, b, reason)) << reason;
    EXPECT_EQ(read_file(b), text);
    EXPECT_FALSE(p->edited(new_side));
    struct stat st {};
    ASSERT_EQ(::stat(b.c_str(), &st), 0);
    // The mask drops the file type, which st_mode holds as well, and keeps all the permission
    // bits.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(files_in(dir.path()), 2u) << "no temporary file left";
    // The pair still reads the lines it had from the file it replaced.
    EXPECT_EQ(side_text(*p, new_side), text);
    // Three lines now stand before the numbered ones, the two loaded and the one the edit made, so
    // index 29000 is number 28997. Reading it shows that lines far from the edit outlive the
    // replacement of their file.
    EXPECT_EQ(p->text(new_side, 29000), "a somewhat longer line of text 28997");
    // A side saved under a new name, and through a symbolic link to its file.
    ASSERT_TRUE(p->save_side(old_side, (dir.path() / "c").string(), reason)) << reason;
    EXPECT_EQ(read_file((dir.path() / "c").string()), big);
    const std::string link = (dir.path() / "link").string();
    // The target is relative and is resolved from the folder of the link. The save has to write to
    // "c"; renaming a new file over the name it was given would replace the link itself.
    ASSERT_EQ(::symlink("c", link.c_str()), 0);
    ASSERT_TRUE(p->replace(old_side, {0, 0}, {0, 0}, "top\n").done);
    ASSERT_TRUE(p->save_side(old_side, link, reason)) << reason;
    EXPECT_EQ(read_file((dir.path() / "c").string()), "top\n" + big);
    struct stat lst {};
    // lstat() describes the link, where stat() would follow it and tell about "c".
    ASSERT_EQ(::lstat(link.c_str(), &lst), 0);
    EXPECT_TRUE(S_ISLNK(lst.st_mode)) << "the link stays a link";
}

TEST(PairSave, AFailedSaveLeavesTheOldFileWhole)
{
    const TempDir dir;
    const std::string name = dir.write("kept", "old text\n");
    const auto p = pair_of("old text\n", "old text\n");
    ASSERT_TRUE(p->replace(new_side, {0, 0}, {1, 0}, "new text\n").done);
    std::string reason;

    // Makes the save fail at its last step with this error number. It is shared state that
    // outlives the test, so it is set back to 0 right after the call, before any check.
    engine::save_seam::fail_before_rename = EIO;
    EXPECT_FALSE(p->save_side(new_side, name, reason));
    engine::save_seam::fail_before_rename = 0;
    EXPECT_EQ(reason, std::strerror(EIO));
    EXPECT_EQ(read_file(name), "old text\n");
    EXPECT_EQ(files_in(dir.path()), 1u) << "the temporary file is gone";
    // A failed save must not move the saved place, or the user's changes would look as if they
    // were on disk.
    EXPECT_TRUE(p->edited(new_side));

    EXPECT_FALSE(p->save_side(new_side, dir.path().string(), reason)) << "a folder";
    // The reason must be the system's text for the error, which tells a folder in the way from a
    // missing one in the next check.
    EXPECT_EQ(reason, std::strerror(EISDIR));
    EXPECT_FALSE(p->save_side(new_side, (dir.path() / "no" / "such").string(), reason));
    EXPECT_EQ(reason, std::strerror(ENOENT));

    // The permission bits do not stop root, so as root the save would succeed and the check would
    // fail for no fault of the code.
    if (::geteuid() != 0) {
        // The folder can be read and entered but takes no new file. Write permission is given back
        // before the checks, because the save below needs it.
        ASSERT_EQ(::chmod(dir.path().c_str(), 0500), 0);
        EXPECT_FALSE(p->save_side(new_side, name, reason));
        ASSERT_EQ(::chmod(dir.path().c_str(), 0700), 0);
        EXPECT_EQ(reason, std::strerror(EACCES));
        EXPECT_EQ(read_file(name), "old text\n");
    }
    // The same pair, after all the failures, still has its edit and can be saved under the same
    // name.
    ASSERT_TRUE(p->save_side(new_side, name, reason)) << reason;
    EXPECT_EQ(read_file(name), "new text\n");
}

} // namespace
} // namespace verodyne::test
