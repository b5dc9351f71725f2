// SPDX-License-Identifier: GPL-3.0-or-later
// Pipes, FIFOs and devices read as streams in hex and checksum mode: the rows, verdicts
// and sums of the same bytes in regular files, with the lengths known only at the end,
// and a stop that ends a stream that does not end.

#include "engine/checksum.hpp"
#include "engine/compare_files.hpp"
#include "engine/file_window.hpp"
#include "fixtures.hpp"

#include <gtest/gtest.h>

#include <random>
#include <sys/stat.h>
#include <thread>

namespace verodyne::test {
namespace {

// One side of a pair: its bytes and how they come.
enum class Source { pipe, regular };

struct StreamPair {
    const char* name;
    std::size_t old_size, new_size;
    std::vector<std::size_t> changes; // offsets of the New File changed
    Source old_source = Source::pipe;
    Source new_source = Source::pipe;
};

// Lengths that end inside a row, on a row's edge, inside and on the edge of the windows
// and of the comparison's blocks, and one side empty.
const StreamPair stream_pairs[] = {
    {"identical", 5000, 5000, {}},
    {"identical, whole rows", 4096, 4096, {}},
    {"changes at the edges", 70000, 70000, {0, 15, 16, 1023, 1024, 65535, 65536, 69999}},
    {"new file longer", 1000, 1777, {3}},
    {"old file longer by a part of a row", 65545, 65536, {}},
    {"old file longer by whole rows", 4128, 4096, {}},
    {"one empty pipe", 0, 300, {}},
    {"both empty", 0, 0, {}},
    {"regular old file", 3000, 3100, {2999}, Source::regular, Source::pipe},
    {"regular new file", 70001, 69000, {5}, Source::pipe, Source::regular},
};

// The bytes of a pair and the files or pipes that give them.
struct PairOnDisk {
    std::string old_bytes, new_bytes;
    TempDir dir;
    std::unique_ptr<PipeFeed> old_feed, new_feed;
    std::string old_name, new_name;

    PairOnDisk(const StreamPair& p, std::mt19937& rng)
    {
        const std::string common = random_bytes(rng, std::max(p.old_size, p.new_size));
        old_bytes = common.substr(0, p.old_size);
        new_bytes = common.substr(0, p.new_size);
        for (std::size_t at : p.changes)
            new_bytes[at] = static_cast<char>(new_bytes[at] ^ 0x21);
        old_name = name(p.old_source, old_bytes, "old", old_feed);
        new_name = name(p.new_source, new_bytes, "new", new_feed);
    }

    std::string name(Source s, const std::string& bytes, const char* file, std::unique_ptr<PipeFeed>& feed) const
    {
        if (s == Source::regular)
            return dir.write(file, bytes);
        feed = std::make_unique<PipeFeed>(bytes);
        return feed->name();
    }
};

TEST(Streams, HexRowsEqualThoseOfTheLoadedFiles)
{
    std::mt19937 rng(31);
    for (const StreamPair& p : stream_pairs)
        for (bool show_all : {false, true})
            for (std::uint64_t window : {64u, 1000u, 1u << 20}) {
                const PairOnDisk pair(p, rng);
                RecordingProvider loaded;
                engine::HexOptions o;
                o.show_all = show_all;
                const engine::HexResult whole = compare_rows(pair.old_bytes, pair.new_bytes, loaded, o);
                StreamedRows streamed;
                engine::HexResult r;
                {
                    engine::FileWindow old_file(window), new_file(window);
                    int error = 0;
                    const std::atomic<bool> stop{false};
                    ASSERT_TRUE(old_file.open_stream(pair.old_name.c_str(), error, &stop));
                    ASSERT_TRUE(new_file.open_stream(pair.new_name.c_str(), error, &stop));
                    ASSERT_TRUE(old_file.streamed() || new_file.streamed());
                    r = engine::compare_hex(old_file, new_file, show_all, streamed, stop);
                    EXPECT_EQ(old_file.read_error() | new_file.read_error(), 0);
                }
                const std::string what = std::string(p.name) + ", show all " + (show_all ? "on" : "off") + ", window " +
                                         std::to_string(window);
                EXPECT_TRUE(streamed.rows == loaded.rows) << what;
                EXPECT_EQ(streamed.rows.size(), loaded.rows.size()) << what;
                EXPECT_EQ(r.identical, whole.identical) << what;
                EXPECT_EQ(r.end, engine::HexEnd::completed) << what;
                EXPECT_EQ(r.rows_shown, streamed.rows.size()) << what;
            }
}

TEST(Streams, ChecksumsEqualThoseOfTheBytes)
{
    std::mt19937 rng(9);
    const std::string lengths_and_runs[] = {
        "",
        "x",
        random_bytes(rng, 4095),
        random_bytes(rng, 70000) + std::string(100000, '\0') + "tail",
        std::string(3u << 20, '\x02'),
    };
    for (const std::string& bytes : lengths_and_runs)
        for (std::uint64_t window : {100u, 4096u, 1u << 20}) {
            const PipeFeed feed(bytes);
            engine::FileWindow f(window);
            int error = 0;
            const std::atomic<bool> stop{false};
            ASSERT_TRUE(f.open_stream(feed.name().c_str(), error, &stop));
            EXPECT_EQ(engine::checksum(f, stop),
                      engine::checksum_reference(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()))
                << bytes.size() << " bytes, window " << window;
            EXPECT_EQ(f.length(), bytes.size());
        }
}

// compare_files() on pipes: what it counts and reports is what it does for the same
// bytes in regular files, for the command line's rows and the window's batches alike.
TEST(Streams, CompareFilesStreamsPipesAsItReadsRegularFiles)
{
    std::mt19937 rng(3);
    for (const StreamPair& p : stream_pairs)
        for (const engine::Mode mode : {engine::Mode::hex, engine::Mode::checksum})
            for (const bool rows_one_by_one : {true, false}) {
                const PairOnDisk pair(p, rng);
                const std::string old_regular = pair.dir.write("old regular", pair.old_bytes);
                const std::string new_regular = pair.dir.write("new regular", pair.new_bytes);
                struct Run {
                    StreamedRows rows;
                    RecordingProvider batches;
                    std::atomic<bool> stop{false};
                    std::atomic<bool> loading{true};
                    engine::Progress progress;
                    engine::CompareOutcome outcome;
                } streamed, regular;
                for (auto [run, old_name, new_name] : {std::tuple{&streamed, pair.old_name, pair.new_name},
                                                       std::tuple{&regular, old_regular, new_regular}}) {
                    engine::CompareRequest request;
                    request.mode = mode;
                    request.old_name = old_name.c_str();
                    request.new_name = new_name.c_str();
                    engine::CompareReceivers to;
                    to.hex = &run->batches;
                    to.hex_rows = rows_one_by_one ? &run->rows : nullptr;
                    run->outcome = engine::compare_files(
                        request, to, {.stop = run->stop, .progress = &run->progress, .loading = &run->loading});
                }
                const std::string what = std::string(p.name) + (mode == engine::Mode::hex ? ", hex" : ", checksum") +
                                         (rows_one_by_one ? ", one by one" : ", in batches");
                const engine::CompareOutcome& s = streamed.outcome;
                const engine::CompareOutcome& r = regular.outcome;
                EXPECT_EQ(s.end, engine::CompareEnd::completed) << what;
                EXPECT_EQ(s.identical, r.identical) << what;
                EXPECT_EQ(s.rows_differing, r.rows_differing) << what;
                EXPECT_EQ(s.old_sum, r.old_sum) << what;
                EXPECT_EQ(s.new_sum, r.new_sum) << what;
                EXPECT_FALSE(s.changed()) << what;
                // Small regular files are loaded, their rows given in batches either way.
                const auto shown = [](const Run& run) {
                    return run.rows.rows.empty() ? run.batches.rows : run.rows.rows;
                };
                EXPECT_TRUE(shown(streamed) == shown(regular)) << what;
                EXPECT_EQ(streamed.rows.rows.empty(), !rows_one_by_one || mode == engine::Mode::checksum) << what;
                EXPECT_FALSE(streamed.loading.load()) << what;
            }
}

// A stream that never ends goes on until the stop, in every mode that streams, and
// the stop also ends the wait for a FIFO's writer that never comes.
TEST(Streams, AStopEndsAStreamThatDoesNotEnd)
{
    TempDir dir;
    const std::string fifo = (dir.path() / "fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string plain = dir.write("plain", "abc");
    for (const bool writer : {true, false})
        for (const engine::Mode mode : {engine::Mode::hex, engine::Mode::checksum}) {
            const PipeFeed zeros = PipeFeed::endless();
            const std::string endless = writer ? zeros.name() : fifo;
            std::atomic<std::size_t> shown{0};
            struct CountedRows final : engine::HexRowSink {
                explicit CountedRows(std::atomic<std::size_t>& n) : count(n) {}
                void put_row(const engine::HexRowTexts&) override { ++count; }
                std::atomic<std::size_t>& count;
            } rows(shown);
            std::atomic<bool> stop{false};
            std::atomic<bool> loading{true};
            engine::Progress progress;
            // Raised once the comparison is well under way (a while into the wait
            // for a writer that never comes).
            std::jthread stopper([&] {
                while (writer && progress.done.load() < (64u << 20) && shown.load() < 5000)
                    std::this_thread::yield();
                if (!writer)
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
                stop = true;
            });
            engine::CompareRequest request;
            request.mode = mode;
            request.hex.show_all = true;
            request.old_name = plain.c_str();
            request.new_name = endless.c_str();
            engine::CompareReceivers to;
            to.hex_rows = &rows;
            const engine::CompareOutcome r =
                engine::compare_files(request, to, {.stop = stop, .progress = &progress, .loading = &loading});
            stopper.join();
            EXPECT_EQ(r.end, engine::CompareEnd::stopped);
            EXPECT_EQ(r.file, engine::WhichFile::none);
            EXPECT_FALSE(loading.load());
        }
}

TEST(Streams, OnlyPipesFifosAndDevicesAreStreams)
{
    TempDir dir;
    const std::string fifo = (dir.path() / "fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string plain = dir.write("plain", "abc");
    const PipeFeed pipe("abc");
    using engine::StreamedPair;
    const struct {
        std::string old_name, new_name;
        StreamedPair expected;
    } cases[] = {
        {plain, plain, StreamedPair::no},
        {plain, (dir.path() / "missing").string(), StreamedPair::no},
        {"/proc/version", plain, StreamedPair::no},
        {pipe.name(), plain, StreamedPair::pipes},
        {plain, fifo, StreamedPair::pipes},
        {"/dev/zero", plain, StreamedPair::devices},
        {fifo, "/dev/null", StreamedPair::devices},
        // The same one twice would give its bytes to one side only: it is loaded.
        {fifo, fifo, StreamedPair::no},
        {"/dev/zero", "/dev/zero", StreamedPair::no},
    };
    for (const auto& c : cases)
        EXPECT_EQ(engine::read_as_streams(c.old_name.c_str(), c.new_name.c_str()), c.expected)
            << c.old_name << " " << c.new_name;
}

// Named for both files, a block device or /dev/zero is read from its start by each opening;
// a FIFO or a regular file is one and the same.
TEST(Streams, OneDeviceNamedTwiceIsReadByEachOpening)
{
    TempDir dir;
    const std::string fifo = (dir.path() / "fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string plain = dir.write("plain", "abc");
    const struct {
        std::string old_name, new_name;
        bool expected;
    } cases[] = {
        {"/dev/zero", "/dev/zero", true},
        {"/dev/urandom", "/dev/urandom", true},
        {"/dev/zero", "/dev/null", false},
        {fifo, fifo, false},
        {plain, plain, false},
        {(dir.path() / "missing").string(), (dir.path() / "missing").string(), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(engine::same_device_twice(c.old_name.c_str(), c.new_name.c_str()), c.expected)
            << c.old_name << " " << c.new_name;
}

} // namespace
} // namespace verodyne::test
