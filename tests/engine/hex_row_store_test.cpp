// SPDX-License-Identifier: GPL-3.0-or-later
// Streams compared in batches (the window's hex mode on pipes, FIFOs and devices): every
// shown row is kept in a store of the temporary folder as it goes by, readable once its
// batch is handed over, and read back the same as the row of the same bytes loaded whole.

#include "engine/compare_files.hpp"
#include "engine/hex_row_store.hpp"
#include "fixtures.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <random>

namespace verodyne::test {
namespace {

Row copy_of(const engine::HexRowTexts& t)
{
    return Row{t.offset, t.old_hex, t.old_chars, t.new_hex, t.new_chars};
}

std::uint64_t number_of(const Row& r)
{
    return std::stoull(r.offset, nullptr, 16) / 16;
}

// Row `row` as the kept files make it again.
Row kept_row(const engine::HexFiles& files, std::uint64_t row)
{
    const engine::HexRow made = files.row(row);
    return copy_of(made.texts());
}

// $TMPDIR set to `folder` while it lives, as it was before afterwards.
class TempFolderSet {
public:
    explicit TempFolderSet(const std::string& folder)
    {
        if (const char* was = std::getenv("TMPDIR"))
            before_ = was;
        ::setenv("TMPDIR", folder.c_str(), 1);
    }
    ~TempFolderSet()
    {
        if (before_)
            ::setenv("TMPDIR", before_->c_str(), 1);
        else
            ::unsetenv("TMPDIR");
    }
    TempFolderSet(const TempFolderSet&) = delete;
    TempFolderSet& operator=(const TempFolderSet&) = delete;

private:
    std::optional<std::string> before_;
};

// Two pipes and their bytes.
struct PipePair {
    std::string old_bytes, new_bytes;
    PipeFeed old_feed, new_feed;
    PipePair(std::string o, std::string n) : old_bytes(o), new_bytes(n), old_feed(std::move(o)), new_feed(std::move(n))
    {
    }
};

// Compares two open streams in batches into `provider`, with `store` (the temporary
// folder's when null), and checks at each hand-over that every row filled so far reads
// back from the kept files as it was filled.
struct StoredRun {
    engine::HexResult result;
    bool readable_at_hand_over = true;
};
StoredRun compare_stored(const PipePair& pair, const engine::HexOptions& options, RecordingProvider& provider,
                         std::uint64_t window, std::unique_ptr<engine::HexRowStore> store = nullptr,
                         const std::atomic<bool>* stop = nullptr)
{
    StoredRun run;
    std::size_t checked = 0;
    provider.answer_hand_over = [&](std::size_t) {
        if (provider.kept().size() != 1) {
            run.readable_at_hand_over = false;
            return true;
        }
        for (; checked < provider.rows.size(); ++checked)
            if (kept_row(*provider.kept().front(), number_of(provider.rows[checked])) != provider.rows[checked])
                run.readable_at_hand_over = false;
        return true;
    };
    static const std::atomic<bool> never{false};
    engine::FileWindow old_file(window), new_file(window);
    int error = 0;
    EXPECT_TRUE(old_file.open_stream(pair.old_feed.name().c_str(), error, &never));
    EXPECT_TRUE(new_file.open_stream(pair.new_feed.name().c_str(), error, &never));
    run.result =
        engine::compare_hex(old_file, new_file, options, provider, stop != nullptr ? *stop : never, std::move(store));
    provider.answer_hand_over = [](std::size_t) { return true; };
    return run;
}

struct StoreCase {
    const char* name;
    std::size_t old_size, new_size;
    std::vector<std::size_t> changes; // offsets of the New File changed
    bool show_all = false;
    std::uint32_t batch = 10;
    bool unrelated = false; // the New File's bytes have nothing to do with the Old File's
};

// Lengths that end inside a row and on its edge, one side empty or ending first, rows
// apart and in runs, and results of many batches and more rows than the store holds in
// memory (so that they are read back from its file).
const StoreCase store_cases[] = {
    {"equal", 5000, 5000, {}},
    {"equal, show all", 5000, 5000, {}, true},
    {"equal whole rows, show all", 4096, 4096, {}, true, 7},
    {"new file longer", 1000, 1777, {3}, false, 7},
    {"old file longer by a part of a row, show all", 4105, 4096, {}, true},
    {"the last partial row differs", 4100, 4100, {4099}},
    {"empty old stream", 0, 300, {}},
    {"both empty, show all", 0, 0, {}, true, 1},
    {"rows apart and in runs", 70000, 70000, {0, 15, 16, 17, 40, 1023, 1024, 65535, 65536, 69999}, false, 3},
    {"show all across many batches", 300000, 300001, {150000}, true, 1000},
    {"every row differs across many batches", 200000, 199990, {}, false, 10, true},
};

TEST(HexRowStore, StreamedRowsReadBackAsTheRowsOfTheLoadedFiles)
{
    std::mt19937 rng(57);
    for (const StoreCase& c : store_cases)
        for (const std::uint64_t window : {64u, 1u << 20}) {
            const std::string common = random_bytes(rng, std::max(c.old_size, c.new_size));
            std::string old_bytes = common.substr(0, c.old_size);
            std::string new_bytes = c.unrelated ? random_bytes(rng, c.new_size) : common.substr(0, c.new_size);
            for (const std::size_t at : c.changes)
                new_bytes[at] = static_cast<char>(new_bytes[at] ^ 0x40);
            const std::string what = std::string(c.name) + ", window " + std::to_string(window);
            engine::HexOptions options;
            options.show_all = c.show_all;
            options.batch_size = c.batch;

            RecordingProvider loaded;
            const engine::HexResult whole = compare_rows(old_bytes, new_bytes, loaded, options);
            const PipePair pair(old_bytes, new_bytes);
            RecordingProvider streamed;
            const StoredRun run = compare_stored(pair, options, streamed, window);

            EXPECT_EQ(run.result.end, engine::HexEnd::completed) << what;
            EXPECT_EQ(run.result.identical, whole.identical) << what;
            EXPECT_EQ(run.result.rows_shown, whole.rows_shown) << what;
            EXPECT_TRUE(streamed.rows == loaded.rows) << what;
            EXPECT_TRUE(streamed.calls == loaded.calls) << what << ": the same batches";
            EXPECT_TRUE(run.readable_at_hand_over) << what;
            ASSERT_EQ(streamed.kept().size(), 1u) << what;
            const engine::HexFiles& files = *streamed.kept().front();
            EXPECT_EQ(files.store->size(), streamed.rows.size()) << what;
            // Afterwards, from last to first (the store's reads in the other direction).
            bool all_same = true;
            for (auto r = streamed.rows.rbegin(); r != streamed.rows.rend(); ++r)
                all_same = all_same && kept_row(files, number_of(*r)) == *r;
            EXPECT_TRUE(all_same) << what;
        }
}

// Rows the store did not keep are not made up from the kept ones: they read as none.
TEST(HexRowStore, OnlyThePublishedRowsAreThere)
{
    int error = 0;
    std::unique_ptr<engine::HexRowStore> store = engine::HexRowStore::create(error);
    ASSERT_TRUE(store) << error;
    const unsigned char a[16] = {'a', 'b', 'c'};
    const unsigned char b[16] = {'x'};
    for (const std::uint64_t row : {0u, 1u, 2u, 10u, 11u, 50u})
        ASSERT_TRUE(store->add(row, {a, 16}, {b, row == 50 ? 1u : 16u}));
    ASSERT_TRUE(store->publish());
    ASSERT_TRUE(store->add(51, {a, 3}, {}));
    const struct {
        std::uint64_t row;
        bool kept;
    } probes[] = {{0, true}, {2, true}, {3, false}, {9, false}, {10, true}, {11, true},
                  {12, false}, {49, false}, {50, true}, {51, false}, {1000, false}};
    for (const auto& p : probes) {
        engine::StoredRow r{};
        EXPECT_EQ(store->get(p.row, r), p.kept) << "row " << p.row;
    }
    ASSERT_TRUE(store->publish());
    engine::StoredRow r{};
    ASSERT_TRUE(store->get(51, r));
    EXPECT_EQ(r.old_count, 3);
    EXPECT_EQ(r.new_count, 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.old_bytes), 3), "abc");
    ASSERT_TRUE(store->get(50, r));
    EXPECT_EQ(r.new_count, 1);
    EXPECT_EQ(r.new_bytes[0], 'x');
}

// The store's file has no name: nothing of it is left in the temporary folder.
TEST(HexRowStore, ItsFileHasNoNameInTheTemporaryFolder)
{
    TempDir dir;
    const TempFolderSet in_dir(dir.path().string());
    int error = 0;
    std::unique_ptr<engine::HexRowStore> store = engine::HexRowStore::create(error);
    ASSERT_TRUE(store) << error;
    const unsigned char bytes[16] = {};
    for (std::uint64_t row = 0; row < 3 * engine::HexRowStore::tail_rows; ++row)
        ASSERT_TRUE(store->add(row, {bytes, 16}, {bytes, 16}));
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

// A store that cannot write its rows ends the comparison, not silently: the rows handed
// over until then read back, and the reason is told.
TEST(HexRowStore, AStoreThatCannotBeWrittenEndsTheCompareKeepingItsRows)
{
    const std::string bytes(200000, 'q'); // 12,501 rows with show all: more than memory holds
    const PipePair pair(bytes, bytes);
    const int full = ::open("/dev/full", O_RDWR | O_CLOEXEC);
    ASSERT_GE(full, 0);
    int error = 0;
    std::unique_ptr<engine::HexRowStore> store = engine::HexRowStore::adopt(full, error);
    ASSERT_TRUE(store);
    engine::HexOptions options;
    options.show_all = true;
    RecordingProvider provider;
    const StoredRun run = compare_stored(pair, options, provider, 1u << 20, std::move(store));
    EXPECT_EQ(run.result.end, engine::HexEnd::store_failed);
    EXPECT_EQ(run.result.error_number, ENOSPC);
    EXPECT_FALSE(run.result.identical);
    EXPECT_EQ(run.result.rows_shown, engine::HexRowStore::tail_rows);
    ASSERT_EQ(provider.rows.size(), engine::HexRowStore::tail_rows);
    EXPECT_EQ(provider.calls.back(), "hand_over 2") << "the rows filled are handed over";
    EXPECT_TRUE(run.readable_at_hand_over);
    const engine::HexFiles& files = *provider.kept().front();
    EXPECT_EQ(kept_row(files, 0), provider.rows.front());
    EXPECT_EQ(kept_row(files, engine::HexRowStore::tail_rows - 1), provider.rows.back());
    EXPECT_EQ(kept_row(files, engine::HexRowStore::tail_rows),
              copy_of(engine::HexRow(engine::HexRowStore::tail_rows, {}, {}).texts()))
        << "a row not kept is blank";
}

// compare_files() with batches: a temporary folder that is not there ends the comparison
// of pipes before any row, with the reason; there the rows go.
TEST(HexRowStore, ATemporaryFolderThatIsNotThereIsTold)
{
    TempDir dir;
    for (const bool there : {false, true}) {
        const TempFolderSet folder(there ? dir.path().string() : (dir.path() / "missing").string());
        const PipePair pair("AB", "AC");
        RecordingProvider provider;
        std::atomic<bool> stop{false};
        engine::CompareRequest request;
        request.mode = engine::Mode::hex;
        const std::string old_name = pair.old_feed.name();
        const std::string new_name = pair.new_feed.name();
        request.old_name = old_name.c_str();
        request.new_name = new_name.c_str();
        engine::CompareReceivers to;
        to.hex = &provider;
        const engine::CompareOutcome r = engine::compare_files(request, to, {.stop = stop});
        if (there) {
            EXPECT_EQ(r.end, engine::CompareEnd::completed);
            EXPECT_EQ(r.store_error, 0);
            EXPECT_EQ(r.rows_differing, 1u);
            EXPECT_EQ(provider.rows.size(), 1u);
        } else {
            EXPECT_EQ(r.end, engine::CompareEnd::stopped);
            EXPECT_EQ(r.store_error, ENOENT);
            EXPECT_TRUE(provider.rows.empty());
            EXPECT_TRUE(provider.kept().empty());
        }
    }
}

// Two streams that never end go on until the stop, their rows kept to there.
TEST(HexRowStore, AStopEndsEndlessStreamsWithTheirRowsKept)
{
    const PipeFeed zeros = PipeFeed::endless();
    const PipeFeed more_zeros = PipeFeed::endless();
    std::atomic<bool> stop{false};
    RecordingProvider provider;
    provider.on_fill = [&](std::size_t rows) {
        if (rows == 3 * engine::HexRowStore::tail_rows)
            stop = true;
    };
    engine::FileWindow old_file, new_file;
    int error = 0;
    ASSERT_TRUE(old_file.open_stream(zeros.name().c_str(), error, &stop));
    ASSERT_TRUE(new_file.open_stream(more_zeros.name().c_str(), error, &stop));
    engine::HexOptions options;
    options.show_all = true;
    options.batch_size = 100;
    const engine::HexResult r = engine::compare_hex(old_file, new_file, options, provider, stop);
    EXPECT_EQ(r.end, engine::HexEnd::stopped);
    ASSERT_EQ(provider.rows.size(), 3 * engine::HexRowStore::tail_rows);
    const engine::HexFiles& files = *provider.kept().front();
    for (const std::size_t i : {std::size_t{0}, provider.rows.size() / 2, provider.rows.size() - 1})
        EXPECT_EQ(kept_row(files, number_of(provider.rows[i])), provider.rows[i]) << i;
}

} // namespace
} // namespace verodyne::test
