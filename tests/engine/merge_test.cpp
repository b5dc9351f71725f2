// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/merge.hpp"

#include "fixtures.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Tests a three-way line merge of the texts mine, older and yours. merge() is the common path: it
// turns three strings into buffers, runs engine::merge_loaded() with a Checked sink, and returns
// the written text, the conflict count and the record kinds as a Merged. Checked holds each record
// against the input strings before it passes it on to the real writer, so a wrong record shows
// even where the text comes out right. Fixed cases state exact results, random edits test laws
// that need no expected text, and the last test compares bytes and conflict counts with git
// merge-file run as a child process. The generators have fixed seeds, and a trace names the round,
// so a failing round can be run again.
extern char** environ;

namespace verodyne {
namespace {

using engine::MergeRecord;
using engine::MergeSide;
using Kind = MergeRecord::Kind;

class ToString final : public engine::MergeOutput {
public:
    // Appends, so the text is whole however many pieces the writer hands over.
    void write(std::string_view bytes) override { text.append(bytes); }
    std::string text;
};

// Checks every record against the files as it comes, and writes the merged text.
class Checked final : public engine::MergeSink {
public:
    // writer_ is built on to_, so to_ must stay declared before it: members are initialized in the
    // order of their declaration, not of this list. files_ only refers to the caller's array,
    // which has to be alive still when check_end() reads it.
    Checked(const engine::MergeMarkers& markers, const std::string (&files)[3])
        : to_(), writer_(markers, to_), files_(files)
    {
    }

    // Checks first the record's place and then what its kind claims, and forwards it last. The
    // checks are EXPECTs, so the writer gets the record even after a failed one and the merged
    // text can still be compared.
    void put_record(const MergeRecord& r, const engine::MergeFiles& files) override
    {
        kinds.push_back(r.kind);
        // The three sides advance separately, and a record has to start on each side exactly where
        // the one before it ended. After a first record of "a\n" on all sides, at_ is 1 and
        // offset_ is 2 everywhere; a record for lines that only MINE inserted then moves MINE's
        // position and leaves the other two where they are.
        for (int s = 0; s < 3; ++s) {
            const engine::MergeLines& l = r.lines[s];
            EXPECT_EQ(l.first, at_[s]) << "side " << s << ": records follow each other";
            EXPECT_EQ(l.offset, offset_[s]) << "side " << s;
            at_[s] = l.first + l.count;
            offset_[s] = l.offset + l.bytes;
        }
        // Whole bytes are compared, line ends included: "x\r\n" and "x\n" are different texts
        // here.
        const auto text = [&](MergeSide s) { return std::string(files.text(s, r.of(s))); };
        switch (r.kind) {
        case Kind::same:
            EXPECT_EQ(text(MergeSide::mine), text(MergeSide::older));
            EXPECT_EQ(text(MergeSide::yours), text(MergeSide::older));
            break;
        // Only the side that did not change is checked against OLDER. That MINE itself differs
        // from OLDER is not demanded here; the expected kinds of the exact cases cover that.
        case Kind::mine:
            EXPECT_EQ(text(MergeSide::yours), text(MergeSide::older));
            break;
        case Kind::yours:
            EXPECT_EQ(text(MergeSide::mine), text(MergeSide::older));
            break;
        case Kind::both:
            EXPECT_EQ(text(MergeSide::mine), text(MergeSide::yours));
            break;
        case Kind::conflict:
            // Halves that are equal belong in a record of kind both, so a conflict with equal
            // halves is a wrong record.
            EXPECT_NE(text(MergeSide::mine), text(MergeSide::yours));
            break;
        }
        writer_.put_record(r, files);
    }

    // Whether the records covered the three files to their ends.
    void check_end() const
    {
        // Compares bytes, not lines, so a lost last line without a line feed shows as well: for
        // "a\nb\nc" the offset has to reach 5. The loop in put_record() finds gaps between
        // records, and this finds records missing at the end.
        for (int s = 0; s < 3; ++s)
            EXPECT_EQ(offset_[s], files_[s].size()) << "side " << s << " covered to its end";
    }

    std::string text() const { return to_.text; }
    std::uint64_t conflicts() const { return writer_.conflicts(); }
    std::vector<Kind> kinds;

private:
    ToString to_;
    engine::MergeWriter writer_;
    const std::string (&files_)[3];
    // The line and the byte at which the next record must start on each side, indexed as
    // MergeRecord::lines is: MINE, OLDER, YOURS.
    std::uint64_t at_[3] = {0, 0, 0};
    std::uint64_t offset_[3] = {0, 0, 0};
};

// What merge() hands back. The conflicts are those the writer counted, which can be fewer than the
// conflict records in kinds once the markers favor a side.
struct Merged {
    std::string text;
    std::uint64_t conflicts = 0;
    std::vector<Kind> kinds;
};

// The labels stand in the order MINE, OLDER, YOURS, and are the same three that git_merge() passes
// with -L, without which the outputs could not be equal byte for byte.
engine::MergeMarkers markers_of(bool diff3 = false)
{
    engine::MergeMarkers m;
    m.labels[0] = "MINE";
    m.labels[1] = "OLDER";
    m.labels[2] = "YOURS";
    m.diff3 = diff3;
    return m;
}

// Runs one merge with all the checks of Checked. Note the order of the parameters: OLDER is the
// middle one. resolve_certain is on unless the caller turns it off, and the comparison with git
// turns it off to get git's own conflicts.
Merged merge(const std::string& mine, const std::string& older, const std::string& yours,
             const engine::MergeMarkers& markers = markers_of(), bool resolve_certain = true)
{
    const std::string files[3] = {mine, older, yours};
    const engine::FileBuffer b[3] = {test::buffer_of(mine), test::buffer_of(older), test::buffer_of(yours)};
    engine::MergeOptions options;
    // The engine and the writer are each told about diff3, and they have to agree: the engine
    // decides how far a conflict is narrowed, the writer whether OLDER's lines are shown. Taking
    // the option from the markers keeps the two in step.
    options.diff3 = markers.diff3;
    options.resolve_certain = resolve_certain;
    Checked sink(markers, files);
    const std::atomic<bool> stop{false};
    const engine::MergeOutcome r = engine::merge_loaded(b[0], b[1], b[2], options, sink, stop);
    EXPECT_EQ(r.end, engine::MergeEnd::completed);
    sink.check_end();
    // Without a favored side the engine's count must equal the writer's. With one, the writer
    // resolves the conflicts and reports none, so the count is compared with itself and nothing is
    // tested here.
    EXPECT_EQ(r.conflicts, markers.favor == engine::MergeMarkers::Favor::none ? sink.conflicts() : r.conflicts);
    return {sink.text(), sink.conflicts(), sink.kinds};
}

// The fields are filled by position in the table below, with OLDER between the two edited texts;
// swapping two strings still compiles and tests another case.
struct ExactCase {
    const char* description;
    std::string mine, older, yours;
    std::string merged;
    std::vector<Kind> kinds;
};

// GoogleTest finds this by the namespace of its argument, so it has to stay in the namespace of
// ExactCase. With it a failure shows the description in place of a dump of the object.
void PrintTo(const ExactCase& c, std::ostream* os)
{
    *os << c.description;
}

class MergeExact : public ::testing::TestWithParam<ExactCase> {};

// Runs with the certain resolutions on, the default of merge(), so the table also holds cases that
// are resolved further than a plain merge would. The conflict count is derived from the expected
// kinds and needs no column of its own.
TEST_P(MergeExact, MergesAsGitDoes)
{
    const ExactCase& c = GetParam();
    const Merged m = merge(c.mine, c.older, c.yours);
    EXPECT_EQ(m.text, c.merged);
    EXPECT_EQ(m.kinds, c.kinds);
    std::uint64_t conflicts = 0;
    for (const Kind k : c.kinds)
        conflicts += k == Kind::conflict ? 1 : 0;
    EXPECT_EQ(m.conflicts, conflicts);
}

// The marker lines as the default size and the labels of markers_of() give them. In the table, C
// directly followed by E is a conflict with nothing on MINE's side, and E directly followed by Y
// one with nothing on YOURS'.
const std::string C = "<<<<<<< MINE\n";
const std::string E = "=======\n";
const std::string Y = ">>>>>>> YOURS\n";

// Changes to neighboring lines conflict: with b changed by MINE and c by YOURS, no unchanged line
// stands between them, so one conflict holds "B c" against "b C". One common line between them is
// enough to keep both. Two conflicts with three common lines between them become one and with four
// stay two, unless those lines have no letter or digit. Inserts that share lines are split: "k M
// z" against "k Y z" gives both, conflict, both. Descriptions become test names, so two rows must
// not give the same name.
INSTANTIATE_TEST_SUITE_P(
    Cases, MergeExact,
    ::testing::Values(
        ExactCase{"the same in all three", "a\nb\n", "a\nb\n", "a\nb\n", "a\nb\n", {Kind::same}},
        ExactCase{"changes far apart, one on each side", "a\nB\nc\nd\ne\n", "a\nb\nc\nd\ne\n", "a\nb\nc\nd\nE\n",
                  "a\nB\nc\nd\nE\n", {Kind::same, Kind::mine, Kind::same, Kind::yours}},
        ExactCase{"changes one line apart", "A\nb\nc\n", "a\nb\nc\n", "a\nb\nC\n", "A\nb\nC\n",
                  {Kind::mine, Kind::same, Kind::yours}},
        ExactCase{"changes of lines that touch", "a\nB\nc\nd\n", "a\nb\nc\nd\n", "a\nb\nC\nd\n",
                  "a\n" + C + "B\nc\n" + E + "b\nC\n" + Y + "d\n", {Kind::same, Kind::conflict, Kind::same}},
        ExactCase{"the same change on both sides", "a\nX\nc\n", "a\nb\nc\n", "a\nX\nc\n", "a\nX\nc\n",
                  {Kind::same, Kind::both, Kind::same}},
        ExactCase{"both sides delete the same lines", "a\nd\n", "a\nb\nc\nd\n", "a\nd\n", "a\nd\n",
                  {Kind::same, Kind::both, Kind::same}},
        ExactCase{"one side deletes what the other changed", "a\nc\n", "a\nb\nc\n", "a\nB\nc\n",
                  "a\n" + C + E + "B\n" + Y + "c\n", {Kind::same, Kind::conflict, Kind::same}},
        ExactCase{"inserts at the start and at the end", "s\na\nb\n", "a\nb\n", "a\nb\ne\n", "s\na\nb\ne\n",
                  {Kind::mine, Kind::same, Kind::yours}},
        ExactCase{"different inserts at the same place", "a\nm\nb\n", "a\nb\n", "a\ny\nb\n",
                  "a\n" + C + "m\n" + E + "y\n" + Y + "b\n", {Kind::same, Kind::conflict, Kind::same}},
        ExactCase{"a conflict narrowed to the lines that differ", "a\nk\nM\nz\nb\n", "a\nb\n", "a\nk\nY\nz\nb\n",
                  "a\nk\n" + C + "M\n" + E + "Y\n" + Y + "z\nb\n",
                  {Kind::same, Kind::both, Kind::conflict, Kind::both, Kind::same}},
        ExactCase{"no final line feed on one side", "a\nb\nc", "a\nb\nc\n", "A\nb\nc\n", "A\nb\nc",
                  {Kind::yours, Kind::same, Kind::mine}},
        ExactCase{"a conflict where MINE has no final line feed: one is written before the marker", "a\nx", "a\nb\n",
                  "a\ny\n", "a\n" + C + "x\n" + E + "y\n" + Y, {Kind::same, Kind::conflict}},
        ExactCase{"CR LF lines and markers", "a\r\nB\r\n", "a\r\nb\r\n", "a\r\nC\r\n",
                  "a\r\n<<<<<<< MINE\r\nB\r\n=======\r\nC\r\n>>>>>>> YOURS\r\n", {Kind::same, Kind::conflict}},
        ExactCase{"a line with a CR before its line feed differs from one without", "a\r\nb\n", "a\nb\n", "a\nb\nc\n",
                  "a\r\nb\nc\n", {Kind::mine, Kind::same, Kind::yours}},
        ExactCase{"an empty OLDER, different texts", "m\n", "", "y\n", C + "m\n" + E + "y\n" + Y, {Kind::conflict}},
        ExactCase{"an empty OLDER, the same text", "t\n", "", "t\n", "t\n", {Kind::both}},
        ExactCase{"identical MINE and YOURS", "a\nX\nc\nZ\n", "a\nb\nc\nd\n", "a\nX\nc\nZ\n", "a\nX\nc\nZ\n",
                  {Kind::same, Kind::both, Kind::same, Kind::both}},
        ExactCase{"conflicts three lines apart are joined", "M1\na\nb\nc\nM2\n", "o1\na\nb\nc\no2\n",
                  "Y1\na\nb\nc\nY2\n", C + "M1\na\nb\nc\nM2\n" + E + "Y1\na\nb\nc\nY2\n" + Y, {Kind::conflict}},
        ExactCase{"conflicts four lines apart stay apart", "M1\na\nb\nc\nd\nM2\n", "o1\na\nb\nc\nd\no2\n",
                  "Y1\na\nb\nc\nd\nY2\n",
                  C + "M1\n" + E + "Y1\n" + Y + "a\nb\nc\nd\n" + C + "M2\n" + E + "Y2\n" + Y,
                  {Kind::conflict, Kind::same, Kind::conflict}},
        ExactCase{"conflicts apart by lines without a letter or digit are joined", "M1\n{\n}\n;\n}\nM2\n",
                  "o1\n{\n}\n;\n}\no2\n", "Y1\n{\n}\n;\n}\nY2\n",
                  C + "M1\n{\n}\n;\n}\nM2\n" + E + "Y1\n{\n}\n;\n}\nY2\n" + Y, {Kind::conflict}},
        ExactCase{"the same lines inserted at one place, more on one side: taken", "a\nn\nmore\nb\n", "a\nb\n",
                  "a\nn\nb\n", "a\nn\nmore\nb\n", {Kind::same, Kind::both, Kind::mine, Kind::same}},
        ExactCase{"the same lines inserted, more before them on one side and after on the other: a conflict",
                  "a\nm\nn\nb\n", "a\nb\n", "a\nn\ny\nb\n", "a\n" + C + "m\nn\n" + E + "n\ny\n" + Y + "b\n",
                  {Kind::same, Kind::conflict, Kind::same}},
        ExactCase{"the same lines inserted, one more in their middle on one side: a conflict", "a\nn\nm\nz\nb\n",
                  "a\nb\n", "a\nn\nz\nb\n", "a\nn\n" + C + "m\n" + E + Y + "z\nb\n",
                  {Kind::same, Kind::both, Kind::conflict, Kind::both, Kind::same}},
        ExactCase{"a changed line kept on one side, deleted on the other, beside the same insert: a conflict",
                  "a\nn\nX\nb\n", "a\no\nb\n", "a\nn\nb\n", "a\nn\n" + C + "X\n" + E + Y + "b\n",
                  {Kind::same, Kind::both, Kind::conflict, Kind::same}}),
    [](const ::testing::TestParamInfo<ExactCase>& row) { return test::test_name(row.param.description); });

TEST(Merge, MarkersTakeTheirSizeAndLabelsAndShowOlderWithDiff3)
{
    engine::MergeMarkers m = markers_of(true);
    // Size 3 shortens all four kinds of marker line, the "|||" line before OLDER's text included.
    m.marker_size = 3;
    m.labels[2] = "";
    EXPECT_EQ(merge("a\nM\n", "a\no\n", "a\nY\n", m).text, "a\n<<< MINE\nM\n||| OLDER\no\n===\nY\n>>>\n");
    // A conflict stays whole with diff3: the lines both sides agree on stay inside.
    EXPECT_EQ(merge("k\nM\n", "o\n", "k\nY\n", markers_of(true)).text,
              "<<<<<<< MINE\nk\nM\n||||||| OLDER\no\n=======\nk\nY\n>>>>>>> YOURS\n");
}

TEST(Merge, ConflictsResolvedToOneSideOrBoth)
{
    engine::MergeMarkers m = markers_of();
    // The lambda changes the one shared m, so each call replaces the favor of the call before it.
    // MINE ends in "M" without a line feed: taking MINE keeps it so, while taking both must add
    // one, or the text would run on as "MY".
    const auto with = [&](engine::MergeMarkers::Favor f) {
        m.favor = f;
        return merge("a\nM", "a\no\n", "a\nY\n", m);
    };
    EXPECT_EQ(with(engine::MergeMarkers::Favor::ours).text, "a\nM");
    EXPECT_EQ(with(engine::MergeMarkers::Favor::theirs).text, "a\nY\n");
    // MINE's last line gets a line feed before YOURS' lines.
    const Merged u = with(engine::MergeMarkers::Favor::both);
    EXPECT_EQ(u.text, "a\nM\nY\n");
    // The record is still a conflict for the engine, but the writer settled it, and it is the
    // writer's count that merge() returns.
    EXPECT_EQ(u.conflicts, 0u);
}

TEST(Merge, FilesWithAZeroByteAreRefused)
{
    const engine::FileBuffer a = test::buffer_of("a\n");
    // The length is given because building a string from the literal alone would stop at the zero
    // byte and leave just "a".
    const engine::FileBuffer z = test::buffer_of(std::string("a\0b\n", 4));
    Checked sink(markers_of(), {"", "", ""});
    const std::atomic<bool> stop{false};
    const engine::MergeOutcome r = engine::merge_loaded(a, a, z, {}, sink, stop);
    EXPECT_EQ(r.end, engine::MergeEnd::binary);
    // Only the third buffer has the zero byte, so the side named must be YOURS; no record may have
    // been reported before the refusal.
    EXPECT_EQ(r.binary_side, MergeSide::yours);
    EXPECT_TRUE(sink.kinds.empty());
}

TEST(Merge, StoppedBeforeItStartsReportsNothing)
{
    const engine::FileBuffer a = test::buffer_of("a\nb\n");
    const engine::FileBuffer b = test::buffer_of("a\nc\n");
    Checked sink(markers_of(), {"", "", ""});
    // The flag is set before the call, and the texts do differ, so an empty list of kinds means
    // that the merge stopped and not that it had nothing to tell.
    const std::atomic<bool> stop{true};
    EXPECT_EQ(engine::merge_loaded(a, b, a, {}, sink, stop).end, engine::MergeEnd::stopped);
    EXPECT_TRUE(sink.kinds.empty());
}

// ---- random edits -------------------------------------------------------------------

// A random file of lines from a few words (so that lines repeat) and unique ones; with
// chances of CR LF lines and of no final line feed.
std::string random_file(std::mt19937& rng, int lines)
{
    std::string s;
    for (int i = 0; i < lines; ++i) {
        // Of ten draws, six give one of the letters a to f and one gives "}", so that equal lines
        // turn up in many places and the alignment has ties to break. The other three give a
        // number out of 100000, which hardly ever repeats.
        const unsigned r = rng() % 10;
        if (r < 6)
            s += std::string(1, static_cast<char>('a' + rng() % 6));
        else if (r < 7)
            s += "}";
        else
            s += "u" + std::to_string(rng() % 100000);
        s += rng() % 20 == 0 ? "\r\n" : "\n";
    }
    // Takes off just the last byte, so a last line that ended in CR LF keeps its CR and becomes
    // "a\r", a line that ends in a bare carriage return.
    if (!s.empty() && rng() % 8 == 0)
        s.pop_back();
    return s;
}

// Each line keeps its line feed, so joined() gives back the same bytes. "a\nb" gives "a\n" and
// "b"; an empty text gives no lines, and a final line feed starts no further one.
std::vector<std::string> lines_of(const std::string& s)
{
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < s.size()) {
        const std::size_t feed = s.find('\n', at);
        const std::size_t end = feed == std::string::npos ? s.size() : feed + 1;
        lines.push_back(s.substr(at, end - at));
        at = end;
    }
    return lines;
}

std::string joined(const std::vector<std::string>& lines)
{
    std::string s;
    for (const std::string& l : lines)
        s += l;
    return s;
}

// Random edits of `older`'s lines from `from` to `to`: lines deleted, replaced, and
// inserted. A line without a line feed that ends up inside gets one.
std::string random_edit(std::mt19937& rng, const std::string& older, std::size_t from, std::size_t to, int edits)
{
    std::vector<std::string> lines = lines_of(older);
    // Only the upper bound is cut to the text; the caller must pass a `from` that is not past it.
    to = std::min(to, lines.size());
    for (int e = 0; e < edits; ++e) {
        // One more than the number of lines, so that an insert can also go behind the last line of
        // the part, and so that an empty part does not divide by zero. From 2 to 5 the place is 2,
        // 3, 4 or 5; at 5 there is no line of the part, and a drawn deletion or replacement
        // becomes an insert.
        const std::size_t span = to - from + 1;
        const std::size_t at = from + rng() % span;
        const unsigned what = rng() % 3;
        const std::string fresh = (rng() % 2 ? std::string(1, static_cast<char>('a' + rng() % 6))
                                             : "n" + std::to_string(rng() % 100000)) +
                                  "\n";
        if (what == 0 && at < to) {
            lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(at));
            // The bound moves with the lines, here and after an insert, so later edits stay in the
            // same part of the text. EditsFarApartNeverConflict depends on this.
            --to;
        } else if (what == 1 && at < to) {
            lines[at] = fresh;
        } else {
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), fresh);
            ++to;
        }
    }
    // The last line is left out, so a text may still end without a line feed. Writing i + 1 < size
    // also holds for an empty list, where size - 1 would wrap around.
    for (std::size_t i = 0; i + 1 < lines.size(); ++i)
        if (lines[i].empty() || lines[i].back() != '\n')
            lines[i] += "\n";
    return joined(lines);
}

TEST(MergeLaws, HoldOnRandomEdits)
{
    std::mt19937 rng(20240611);
    for (int round = 0; round < 300; ++round) {
        const std::string older = random_file(rng, static_cast<int>(rng() % 40));
        const std::size_t n = lines_of(older).size();
        const std::string mine = random_edit(rng, older, 0, n, static_cast<int>(rng() % 6));
        const std::string yours = random_edit(rng, older, 0, n, static_cast<int>(rng() % 6));
        SCOPED_TRACE("round " + std::to_string(round));
        // No change on one side: the other side is the merge.
        const Merged m1 = merge(mine, older, older);
        EXPECT_EQ(m1.text, mine);
        EXPECT_EQ(m1.conflicts, 0u);
        const Merged m2 = merge(older, older, yours);
        EXPECT_EQ(m2.text, yours);
        EXPECT_EQ(m2.conflicts, 0u);
        // The same change on both sides is taken once.
        const Merged m3 = merge(mine, older, mine);
        EXPECT_EQ(m3.text, mine);
        EXPECT_EQ(m3.conflicts, 0u);
        // Swapping the sides swaps the conflicts' halves and nothing else: with no
        // conflict, the same merge.
        const Merged m4 = merge(mine, older, yours);
        const Merged m5 = merge(yours, older, mine);
        // With conflicts only the counts can be compared, since the halves and labels change
        // places in the text.
        EXPECT_EQ(m4.conflicts, m5.conflicts);
        if (m4.conflicts == 0) {
            EXPECT_EQ(m4.text, m5.text);
        }
    }
}

TEST(MergeLaws, EditsFarApartNeverConflict)
{
    std::mt19937 rng(77);
    for (int round = 0; round < 200; ++round) {
        // Unique lines in the middle keep the two halves apart.
        std::string older = random_file(rng, 15);
        // Without this line feed the first "keep" line would be glued to the last random one, and
        // only five separate lines would be left.
        if (!older.empty() && older.back() != '\n')
            older += "\n";
        for (int i = 0; i < 6; ++i)
            older += "keep" + std::to_string(i) + "\n";
        const std::size_t middle = lines_of(older).size();
        older += random_file(rng, 15);
        const std::size_t n = lines_of(older).size();
        const std::string mine = random_edit(rng, older, 0, middle - 6, 1 + static_cast<int>(rng() % 4));
        const std::string yours = random_edit(rng, older, middle, n, 1 + static_cast<int>(rng() % 4));
        SCOPED_TRACE("round " + std::to_string(round));
        const Merged m = merge(mine, older, yours);
        EXPECT_EQ(m.conflicts, 0u) << m.text;
        // Each side's edit is in the merge: its own half, the other's half.
        const std::vector<std::string> ml = lines_of(mine), yl = lines_of(yours), rl = lines_of(m.text);
        // MINE did not touch the lines from `middle` on, so all before its last n - middle lines
        // is its edited half with the "keep" lines. With one line inserted, 37 - 15 gives 22 lines
        // that the merge must start with. The check after it does the same from the end for YOURS.
        const std::size_t mine_head = ml.size() - (n - middle) - 0;
        EXPECT_EQ(std::vector<std::string>(rl.begin(), rl.begin() + static_cast<std::ptrdiff_t>(mine_head)),
                  std::vector<std::string>(ml.begin(), ml.begin() + static_cast<std::ptrdiff_t>(mine_head)));
        EXPECT_EQ(std::vector<std::string>(rl.end() - static_cast<std::ptrdiff_t>(yl.size() - middle), rl.end()),
                  std::vector<std::string>(yl.begin() + static_cast<std::ptrdiff_t>(middle), yl.end()));
    }
}

// ---- beside git merge-file ----------------------------------------------------------

std::string find_git()
{
    // Looks in fixed places and returns a full path, as posix_spawn() does not search PATH. An
    // empty result makes the test skip itself.
    for (const char* dir : {"/usr/bin", "/usr/local/bin", "/bin"}) {
        const std::string p = std::string(dir) + "/git";
        if (::access(p.c_str(), X_OK) == 0)
            return p;
    }
    return {};
}

bool write_file(const std::string& name, const std::string& bytes)
{
    std::FILE* f = std::fopen(name.c_str(), "wb");
    if (f == nullptr)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // The file is closed even after a short write, and the result of closing counts too, because
    // buffered bytes may reach the disk only then.
    return std::fclose(f) == 0 && ok;
}

std::string read_file(const std::string& name)
{
    std::string s;
    std::FILE* f = std::fopen(name.c_str(), "rb");
    // A file that cannot be opened reads as empty, so the caller has to look at git's exit status
    // before it trusts the text.
    if (f == nullptr)
        return s;
    char buf[4096];
    std::size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        s.append(buf, n);
    std::fclose(f);
    return s;
}

// Runs git merge-file -p on the three files, its output to `out`; its exit status (the
// number of conflicts), or -1.
int git_merge(const std::string& git, const std::string& dir, bool diff3)
{
    // With -p the result goes to standard output and not into the first file, so "mine" is
    // unchanged for the second run with --diff3. The labels belong to the files in the order they
    // are given.
    std::vector<std::string> args = {git, "merge-file", "-p", "-L", "MINE", "-L", "OLDER", "-L", "YOURS"};
    if (diff3)
        args.emplace_back("--diff3");
    for (const char* f : {"mine", "older", "yours"})
        args.push_back(dir + "/" + f);
    // Holds pointers into the strings of args, which therefore must not grow or change before the
    // child is started. The list ends with a null pointer, as does envp below.
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string out = dir + "/out";
    // Opens the output as the child's descriptor 1. It is truncated, so a shorter second result
    // leaves no bytes of the first behind it.
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Outside any repository, with no configuration of the user's (merge.conflictStyle).
    std::vector<std::string> env = {"GIT_CONFIG_NOSYSTEM=1", "GIT_CONFIG_GLOBAL=/dev/null", "HOME=" + dir,
                                    "GIT_DIR=" + dir + "/no-repository", "LC_ALL=C"};
    // This list replaces the child's environment entirely; nothing set in the shell that runs the
    // tests reaches git.
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, git.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn() returns its error and gives a usable pid only on success, so there is no child
    // to wait for here.
    if (spawned != 0)
        return -1;
    int status = 0;
    // A child ended by a signal has no exit status and counts as a failed run.
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

TEST(MergeBesideGit, SameBytesOnRandomThreeWayCases)
{
    const std::string git = find_git();
    if (git.empty())
        GTEST_SKIP() << "git is not installed: the merge cannot be checked against git merge-file";
    // An array and not a pointer to a literal, because mkdtemp() writes the name it chose over the
    // X's.
    char dir_template[] = "/tmp/verodyne-merge-test.XXXXXX";
    const char* made = ::mkdtemp(dir_template);
    ASSERT_NE(made, nullptr);
    const std::string dir = made;
    std::mt19937 rng(31337);
    int clean = 0, resolved_beyond = 0;
    for (int round = 0; round < 400; ++round) {
        const std::string older = random_file(rng, static_cast<int>(rng() % 30));
        const std::size_t n = lines_of(older).size();
        // Edits often near each other, so that many cases conflict.
        const std::size_t from = rng() % (n + 1);
        // At most seven lines from `from`, and not past the end. The lambda below takes 0 or
        // `from` as the start and `to` or n as the end, and since from <= to <= n, each of the
        // four pairs is a valid part.
        const std::size_t to = std::min(n, from + rng() % 8);
        // Each draw in a statement of its own: the order of a call's arguments is the
        // compiler's, and the cases must be the same under every compiler.
        const auto edited = [&] {
            const int edits = static_cast<int>(rng() % 4);
            const std::size_t last = rng() % 2 ? to : n;
            const std::size_t first = rng() % 2 ? from : 0;
            return random_edit(rng, older, first, last, edits);
        };
        const std::string mine = edited();
        const std::string yours = edited();
        // Written once a round: both runs of git read the same three files.
        ASSERT_TRUE(write_file(dir + "/mine", mine) && write_file(dir + "/older", older) &&
                    write_file(dir + "/yours", yours));
        SCOPED_TRACE("round " + std::to_string(round));
        for (const bool diff3 : {false, true}) {
            const int status = git_merge(git, dir, diff3);
            ASSERT_GE(status, 0) << "git merge-file did not run";
            const std::string expected = read_file(dir + "/out");
            // As git merges: the same bytes, conflicts and all.
            const Merged exact = merge(mine, older, yours, markers_of(diff3), false);
            EXPECT_EQ(exact.text, expected) << "diff3 " << diff3;
            // git merge-file exits with its number of conflicts. With at most three edits a side
            // that number stays small enough for an exit status.
            EXPECT_EQ(exact.conflicts, static_cast<std::uint64_t>(status)) << "diff3 " << diff3;
            // With the certain resolutions: git's clean merges stay as they are.
            const Merged certain = merge(mine, older, yours, markers_of(diff3), true);
            if (status == 0) {
                EXPECT_EQ(certain.text, expected) << "diff3 " << diff3;
            }
            // Resolving may take conflicts away but must not add one.
            EXPECT_LE(certain.conflicts, exact.conflicts);
            clean += status == 0 ? 1 : 0;
            resolved_beyond += status != 0 && certain.conflicts == 0 ? 1 : 0;
        }
    }
    for (const char* f : {"mine", "older", "yours", "out"})
        std::remove((dir + "/" + f).c_str());
    ::rmdir(dir.c_str());
    // Both kinds of case were met.
    EXPECT_GT(clean, 100);
    // Counted over 800 runs, 400 rounds in two styles, so the two bounds ask for more than 100
    // clean merges and more than 100 with conflicts.
    EXPECT_LT(clean, 700);
    // And some conflicts of git's were certain to resolve.
    EXPECT_GT(resolved_beyond, 0);
}

} // namespace
} // namespace verodyne
