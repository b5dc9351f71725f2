// SPDX-License-Identifier: GPL-3.0-or-later
// One comparison of two named files: what it counts, which file failed and why, and that
// the files read in windows give what the loaded ones give.

#include "engine/checksum.hpp"
#include "engine/compare_files.hpp"
#include "fixtures.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <ostream>
#include <string>
#include <unistd.h>

namespace verodyne {
namespace {

using engine::CompareEnd;
using engine::CompareOutcome;
using engine::Mode;
using engine::WhichFile;

// Runs engine::compare_files on files in temporary folders and checks its outcome against what the
// result sinks received. Comparison holds the sinks and the stop and loading flags of one run, and
// its compare() builds the request from a mode and two names. RowCounter keeps just the number of
// rows put one at a time, while the batch sink keeps the rows themselves, so a test can tell which
// way the rows came. The row count adds up over calls, so each run gets a fresh Comparison.
struct RowCounter final : engine::HexRowSink {
    void put_row(const engine::HexRowTexts&) override { ++rows; }
    std::uint64_t rows = 0;
};

struct Comparison {
    test::CollectingSink lines;
    test::RecordingProvider batches;
    RowCounter windowed_rows;
    std::atomic<bool> stop{false};
    // Starts true so that a test finding it false knows compare_files cleared it, on success as
    // well as on a failed open.
    std::atomic<bool> loading{true};

    // The request borrows the characters of both names, so the strings must outlive the call. With
    // rows_one_by_one false the hex_rows sink is null and hex rows arrive through the batch
    // provider instead.
    CompareOutcome compare(Mode mode, const std::string& old_name, const std::string& new_name, bool rows_one_by_one)
    {
        engine::CompareRequest request;
        request.mode = mode;
        request.old_name = old_name.c_str();
        request.new_name = new_name.c_str();
        return engine::compare_files(
            request, {.text = &lines, .hex = &batches, .hex_rows = rows_one_by_one ? &windowed_rows : nullptr},
            {stop, nullptr, &loading});
    }
};

// Only "beta" is gone and "delta" and "epsilon" are new, so one deleted and two inserted lines
// make the three lines the sink must hold.
TEST(CompareFiles, CountsTheTextResultLines)
{
    test::TempDir dir;
    const std::string a = dir.write("a", "alpha\nbeta\ngamma\n");
    const std::string b = dir.write("b", "alpha\ngamma\ndelta\nepsilon\n");
    Comparison run;
    const CompareOutcome r = run.compare(Mode::text, a, b, true);
    EXPECT_EQ(r.end, CompareEnd::completed);
    EXPECT_EQ(r.deleted, 1u);
    EXPECT_EQ(r.inserted, 2u);
    EXPECT_EQ(run.lines.lines.size(), 3u);
    EXPECT_FALSE(run.loading.load());
}

// Two files large enough to be read in windows, with three differing rows (one of them
// past the Old File's end).
struct LargePair {
    test::TempDir dir;
    std::string old_bytes = std::string(700'000, 'x');
    // Copied from old_bytes, which therefore has to be declared first, as members are initialized
    // in order of declaration.
    std::string new_bytes = old_bytes;
    std::string old_name;
    std::string new_name;
    LargePair()
    {
        // Offset 5 lies in row 0 and offset 400,017 in row 25,001. The Old File's 700,000 bytes
        // fill exactly 43,750 rows of 16, so "tail" starts a row of its own and makes the third
        // difference.
        new_bytes[5] = 'y';
        new_bytes[400'017] = 'z';
        new_bytes += "tail";
        old_name = dir.write("old", old_bytes);
        new_name = dir.write("new", new_bytes);
    }
};

TEST(CompareFiles, HexRowsReadInWindowsAreCountedAsLoadedOnes)
{
    LargePair pair;
    Comparison windowed;
    const CompareOutcome w = windowed.compare(Mode::hex, pair.old_name, pair.new_name, true);
    Comparison loaded;
    const CompareOutcome l = loaded.compare(Mode::hex, pair.old_name, pair.new_name, false);
    EXPECT_EQ(w.end, CompareEnd::completed);
    EXPECT_EQ(l.end, CompareEnd::completed);
    EXPECT_EQ(w.rows_differing, 3u);
    EXPECT_EQ(l.rows_differing, 3u);
    EXPECT_EQ(windowed.windowed_rows.rows, 3u);
    EXPECT_EQ(loaded.batches.rows.size(), 3u);
    // Each run filled its own kind of sink and left the other empty, which shows that the two row
    // paths were really both taken.
    EXPECT_TRUE(loaded.windowed_rows.rows == 0 && windowed.batches.rows.empty());
    EXPECT_FALSE(w.identical || l.identical);
}

// The window's hex rows come in batches from mapped files: one that shrinks meanwhile
// ends them before the first row of the pages it lost, and the outcome says which.
TEST(CompareFiles, HexRowsInBatchesEndAtAMappedFileThatShrank)
{
    test::TempDir dir;
    // The cut is made at a multiple of the page size, so whole pages are lost and no partly filled
    // last page blurs the limit.
    const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    const std::string bytes(64 * page, 'a');
    std::string changed = bytes;
    // One byte differs in every fourth page, which gives 16 differing rows. Those in pages 0, 4,
    // 8, 12 and 16 lie below the cut at page 20, so at most five rows can be shown.
    for (std::size_t at = 0; at < changed.size(); at += 4 * page)
        changed[at] = 'b';
    const std::string old_name = dir.write("old", bytes);
    const std::string new_name = dir.write("new", changed);
    Comparison c;
    // Shrinks the file from inside the provider's callback, so that the comparison is already
    // under way and the mapping exists when the pages go.
    c.batches.on_fill = [&](std::size_t filled) {
        if (filled == 1) {
            ASSERT_EQ(::truncate(old_name.c_str(), static_cast<off_t>(20 * page)), 0);
        }
    };
    const CompareOutcome r = c.compare(Mode::hex, old_name, new_name, false);
    // Nobody raised the stop flag here: the end is the same as for a stop, and only the two
    // changed flags tell the cause and the file.
    EXPECT_EQ(r.end, CompareEnd::stopped);
    EXPECT_TRUE(r.old_file_changed);
    EXPECT_FALSE(r.new_file_changed);
    ASSERT_FALSE(c.batches.rows.empty());
    // Row offsets are hexadecimal text, hence base 16.
    for (const test::Row& row : c.batches.rows)
        EXPECT_LT(std::stoull(row.offset, nullptr, 16), 20 * page) << "a row of the lost pages";
}

TEST(CompareFiles, ChecksumsReadInWindowsAndLoadedAgree)
{
    LargePair pair;
    test::TempDir dir;
    const std::string small_old = dir.write("small_old", "abc");
    const std::string small_new = dir.write("small_new", "abd");
    for (const bool large : {true, false}) {
        // One branch is a temporary, so the conditional yields a temporary string in both cases;
        // binding it to a const reference keeps it alive until the end of the loop body.
        const std::string& old_bytes = large ? pair.old_bytes : std::string("abc");
        const std::string& new_bytes = large ? pair.new_bytes : std::string("abd");
        Comparison run;
        const CompareOutcome r =
            run.compare(Mode::checksum, large ? pair.old_name : small_old, large ? pair.new_name : small_new, false);
        ASSERT_EQ(r.end, CompareEnd::completed) << large;
        EXPECT_EQ(r.old_sum,
                  engine::checksum(reinterpret_cast<const unsigned char*>(old_bytes.data()), old_bytes.size()));
        EXPECT_EQ(r.new_sum,
                  engine::checksum(reinterpret_cast<const unsigned char*>(new_bytes.data()), new_bytes.size()));
    }
}

// The two missing flags choose which name is swapped for one that does not exist; failed is the
// file the outcome must then name.
struct FailureCase {
    const char* name;
    Mode mode;
    bool old_missing = false;
    bool new_missing = false;
    WhichFile failed = WhichFile::none;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the raw
// bytes of the struct.
void PrintTo(const FailureCase& c, std::ostream* os)
{
    *os << c.name;
}

class CompareFilesFailure : public testing::TestWithParam<FailureCase> {};

// The Old File is tried first: when both are missing only it is named.
TEST_P(CompareFilesFailure, NamesTheFileAndTheReason)
{
    const FailureCase& c = GetParam();
    LargePair pair;
    // Lies in the pair's own folder, where nothing of that name is written, so opening it gives
    // ENOENT.
    const std::string missing = (pair.dir.path() / "missing").string();
    Comparison run;
    const CompareOutcome r =
        run.compare(c.mode, c.old_missing ? missing : pair.old_name, c.new_missing ? missing : pair.new_name, true);
    EXPECT_EQ(r.end, CompareEnd::open_failed);
    EXPECT_EQ(r.file, c.failed);
    EXPECT_EQ(r.error_number, ENOENT);
    EXPECT_FALSE(run.loading.load());
    EXPECT_TRUE(run.lines.lines.empty() && run.windowed_rows.rows == 0);
}

// The last argument names each test after its case; GoogleTest needs these names to be unique and
// free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, CompareFilesFailure,
    testing::Values(
        FailureCase{.name = "TextOld", .mode = Mode::text, .old_missing = true, .failed = WhichFile::old_file},
        FailureCase{.name = "HexNew", .mode = Mode::hex, .new_missing = true, .failed = WhichFile::new_file},
        FailureCase{.name = "ChecksumBoth",
                    .mode = Mode::checksum,
                    .old_missing = true,
                    .new_missing = true,
                    .failed = WhichFile::old_file}),
    [](const testing::TestParamInfo<FailureCase>& p) { return std::string(p.param.name); });

TEST(CompareFiles, AStopRaisedBeforeTheStartReportsNothing)
{
    LargePair pair;
    for (const Mode mode : {Mode::text, Mode::hex, Mode::checksum}) {
        Comparison run;
        // Set before compare() is called, so no work can slip in ahead of it. Checksum mode has no
        // lines or rows to show, so there the outcome's end alone carries the check.
        run.stop = true;
        const CompareOutcome r = run.compare(mode, pair.old_name, pair.new_name, false);
        EXPECT_EQ(r.end, CompareEnd::stopped) << static_cast<int>(mode);
        EXPECT_TRUE(run.lines.lines.empty() && run.batches.rows.empty());
    }
}

} // namespace
} // namespace verodyne
