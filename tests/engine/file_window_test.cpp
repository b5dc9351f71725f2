// SPDX-License-Identifier: GPL-3.0-or-later
// Files read a window at a time: hex rows and checksums as from files loaded whole, and
// a file that shrinks while it is read.

#include "fixtures.hpp"

#include <gtest/gtest.h>

#include "engine/checksum.hpp"
#include "engine/file_window.hpp"
#include "engine/load.hpp"

#include <fcntl.h>
#include <random>
#include <unistd.h>

namespace verodyne::test {
namespace {

TEST(FileWindow, HexRowsEqualThoseOfTheLoadedFiles)
{
    // Windows much smaller than the files, so that rows and blocks straddle them.
    std::mt19937 rng(12);
    TempDir dir;
    struct Pair {
        const char* name;
        std::size_t old_size, new_size;
        std::vector<std::size_t> changes; // offsets of the New File changed
    };
    const Pair pairs[] = {
        {"identical", 5000, 5000, {}},
        {"one byte at a window's edge", 5000, 5000, {256, 4095}},
        {"many changes", 3000, 3000, {0, 15, 16, 17, 500, 1023, 1024, 2999}},
        {"new file longer", 1000, 1777, {3}},
        {"old file longer, not a whole row", 2049, 1030, {}},
        {"one file empty", 0, 300, {}},
        {"both empty", 0, 0, {}},
    };
    for (const Pair& p : pairs) {
        const std::string common = random_bytes(rng, std::max(p.old_size, p.new_size));
        const std::string a = common.substr(0, p.old_size);
        std::string b = common.substr(0, p.new_size);
        for (std::size_t at : p.changes)
            b[at] = static_cast<char>(b[at] ^ 0x21);
        const std::string old_name = dir.write("old", a);
        const std::string new_name = dir.write("new", b);
        for (bool show_all : {false, true})
            for (std::uint64_t window : {64u, 1000u, 1u << 20}) {
                RecordingProvider loaded;
                engine::HexOptions o;
                o.show_all = show_all;
                const engine::HexResult whole = compare_rows(a, b, loaded, o);
                engine::FileWindow old_file(window), new_file(window);
                int error = 0;
                ASSERT_TRUE(old_file.open(old_name.c_str(), error) && new_file.open(new_name.c_str(), error));
                StreamedRows streamed;
                const std::atomic<bool> stop{false};
                const engine::HexResult r = engine::compare_hex(old_file, new_file, show_all, streamed, stop);
                EXPECT_EQ(streamed.rows, loaded.rows) << p.name << ", show all " << show_all << ", window " << window;
                EXPECT_EQ(r.identical, whole.identical) << p.name;
                EXPECT_EQ(r.end, engine::HexEnd::completed);
                EXPECT_EQ(r.rows_shown, streamed.rows.size());
                EXPECT_FALSE(old_file.shrank() || new_file.shrank());
            }
    }
}

// Writes `content` as a sparse file: only the stretches in `data` (offset, length) are
// written, the rest is left as holes.
void write_sparse(const std::string& name, const std::string& content,
                  std::initializer_list<std::pair<std::size_t, std::size_t>> data)
{
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    for (const auto& [at, n] : data)
        ASSERT_EQ(::pwrite(fd, content.data() + at, n, static_cast<off_t>(at)), static_cast<ssize_t>(n));
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(content.size())), 0);
    ::close(fd);
}

TEST(FileWindow, HexRowsOfSparseFilesEqualThoseOfTheLoadedFiles)
{
    // Holes that both files share are passed over unread; data after a hole, a hole
    // facing data of zeros and a hole facing other bytes must still be told.
    std::mt19937 rng(21);
    TempDir dir;
    constexpr std::size_t size = 6u << 20;
    std::string a(size, '\0');
    std::string b(size, '\0');
    const std::string data = random_bytes(rng, 8192);
    for (std::string* f : {&a, &b}) {
        f->replace(2u << 20, data.size(), data);
        f->replace(5u << 20, data.size(), data);
    }
    b[(5u << 20) + 4000] = static_cast<char>(b[(5u << 20) + 4000] ^ 0x40); // in data after a hole
    b[(3u << 20) + 17] = 'z';                                               // data where the Old File has a hole
    const std::string old_name = (dir.path() / "old").string();
    const std::string new_name = (dir.path() / "new").string();
    write_sparse(old_name, a, {{2u << 20, 8192}, {5u << 20, 8192}});
    // The New File also stores a stretch of zeros where the Old File has a hole.
    write_sparse(new_name, b, {{2u << 20, 8192}, {3u << 20, 4096}, {4u << 20, 65536}, {5u << 20, 8192}});
    for (bool show_all : {false, true}) {
        RecordingProvider loaded;
        engine::HexOptions o;
        o.show_all = show_all;
        const engine::HexResult whole = compare_rows(a, b, loaded, o);
        engine::FileWindow old_file, new_file;
        int error = 0;
        ASSERT_TRUE(old_file.open(old_name.c_str(), error) && new_file.open(new_name.c_str(), error));
        StreamedRows streamed;
        const std::atomic<bool> stop{false};
        const engine::HexResult r = engine::compare_hex(old_file, new_file, show_all, streamed, stop);
        ASSERT_EQ(streamed.rows.size(), loaded.rows.size()) << "show all " << show_all;
        EXPECT_TRUE(streamed.rows == loaded.rows) << "show all " << show_all;
        EXPECT_EQ(r.identical, whole.identical);
        EXPECT_FALSE(r.identical);
        EXPECT_EQ(r.end, engine::HexEnd::completed);
    }
}

TEST(FileWindow, ChecksumsEqualThoseOfTheLoadedFiles)
{
    std::mt19937 rng(5);
    TempDir dir;
    // Random bytes, long runs of zeros, and a sparse file with data between holes.
    const std::string name = dir.write("f", random_bytes(rng, 70000) + std::string(100000, '\0') + "tail");
    std::string sparse_bytes(3 << 20, '\0');
    const std::string sparse = dir.write("sparse", "");
    {
        const int fd = ::open(sparse.c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        for (std::size_t at : {std::size_t{1} << 20, std::size_t{5} << 19}) {
            const std::string data = random_bytes(rng, 3000);
            ASSERT_EQ(::pwrite(fd, data.data(), data.size(), static_cast<off_t>(at)), 3000);
            sparse_bytes.replace(at, data.size(), data);
        }
        ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(sparse_bytes.size())), 0);
        ::close(fd);
    }
    for (const auto& [file, content] : {std::pair{name, std::string()}, std::pair{sparse, sparse_bytes}}) {
        std::string expected_bytes = content;
        if (expected_bytes.empty()) {
            const engine::LoadResult l = engine::load_files(file.c_str(), file.c_str());
            expected_bytes.assign(reinterpret_cast<const char*>(l.old_file.data()), l.old_file.length());
        }
        const std::uint32_t expected = engine::checksum_reference(
            reinterpret_cast<const unsigned char*>(expected_bytes.data()), expected_bytes.size());
        for (std::uint64_t window : {100u, 4096u, 1u << 20}) {
            engine::FileWindow f(window);
            int error = 0;
            ASSERT_TRUE(f.open(file.c_str(), error));
            const std::atomic<bool> stop{false};
            EXPECT_EQ(engine::checksum(f, stop), expected) << file << ", window " << window;
            EXPECT_FALSE(f.shrank());
        }
    }
}

// A file that shrank after it was opened: the rows end before the first that holds a
// byte it no longer has, every row before it as it was, and the window says so.
TEST(FileWindow, AFileThatShrinksEndsTheRowsAtTheFirstRowItCannotRead)
{
    TempDir dir;
    std::mt19937 rng(8);
    const std::string bytes = random_bytes(rng, 10000);
    std::string changed = bytes;
    for (const std::size_t at : {100u, 2990u, 3001u, 5000u})
        changed[at] = static_cast<char>(changed[at] ^ 0x21);
    const struct {
        const char* what;
        bool old_shrinks;
        std::uint64_t cut;       // the shrunk file's new length
        std::uint64_t rows_kept; // rows shown (with show all) before the first unreadable one
    } cases[] = {
        {"the New File, inside a row", false, 3000, 187},
        {"the New File, at a row's end", false, 3008, 188},
        {"the Old File, to nothing", true, 0, 0},
        {"the Old File, past a window", true, 2500, 156},
    };
    for (const auto& c : cases)
        for (const bool show_all : {false, true})
            for (const std::uint64_t window : {1024u, 1u << 20}) {
                SCOPED_TRACE(testing::Message() << c.what << ", show all " << show_all << ", window " << window);
                const std::string old_name = dir.write("old", bytes);
                const std::string new_name = dir.write("new", changed);
                RecordingProvider loaded;
                engine::HexOptions o;
                o.show_all = show_all;
                (void)compare_rows(bytes, changed, loaded, o);
                std::vector<Row> expected;
                for (const Row& r : loaded.rows)
                    if (std::stoull(r.offset, nullptr, 16) / 16 < c.rows_kept)
                        expected.push_back(r);
                engine::FileWindow old_file(window), new_file(window);
                int error = 0;
                ASSERT_TRUE(old_file.open(old_name.c_str(), error) && new_file.open(new_name.c_str(), error));
                ASSERT_EQ(::truncate((c.old_shrinks ? old_name : new_name).c_str(), static_cast<off_t>(c.cut)), 0);
                StreamedRows rows;
                const std::atomic<bool> stop{false};
                const engine::HexResult r = engine::compare_hex(old_file, new_file, show_all, rows, stop);
                EXPECT_EQ(r.end, engine::HexEnd::lost);
                EXPECT_EQ(old_file.shrank(), c.old_shrinks);
                EXPECT_EQ(new_file.shrank(), !c.old_shrinks);
                EXPECT_EQ(rows.rows, expected);
            }
    // The checksum of a file that shrank says so too.
    const std::string old_name = dir.write("old", bytes);
    engine::FileWindow shrunk(1024);
    int error = 0;
    ASSERT_TRUE(shrunk.open(old_name.c_str(), error));
    ASSERT_EQ(::truncate(old_name.c_str(), 0), 0);
    const std::atomic<bool> stop{false};
    (void)engine::checksum(shrunk, stop);
    EXPECT_TRUE(shrunk.shrank());
}

// A mapped file that lost pages: no row is made from the zeros in their place.
TEST(FileWindow, AMappedFileThatShrinksShowsNoRowOfItsLostPages)
{
    TempDir dir;
    const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    std::mt19937 rng(9);
    const std::string bytes = random_bytes(rng, 64 * page);
    std::string changed = bytes;
    changed[40 * page] = static_cast<char>(changed[40 * page] ^ 1);
    for (const bool show_all : {false, true}) {
        SCOPED_TRACE(testing::Message() << "show all " << show_all);
        const std::string old_name = dir.write("old", bytes);
        const std::string new_name = dir.write("new", changed);
        engine::FileBuffer mapped[2];
        const std::string* names[] = {&old_name, &new_name};
        for (int i = 0; i < 2; ++i) {
            const int fd = ::open(names[i]->c_str(), O_RDONLY);
            ASSERT_GE(fd, 0);
            ASSERT_TRUE(mapped[i].map(fd, 64 * page));
            ::close(fd);
        }
        ASSERT_EQ(::truncate(old_name.c_str(), static_cast<off_t>(20 * page)), 0);
        RecordingProvider provider;
        engine::HexOptions o;
        o.show_all = show_all;
        o.batch_size = 1000;
        const std::atomic<bool> stop{false};
        const engine::HexResult r =
            engine::compare_hex(std::move(mapped[0]), std::move(mapped[1]), o, provider, stop);
        EXPECT_EQ(r.end, engine::HexEnd::lost);
        for (const Row& row : provider.rows)
            ASSERT_LT(std::stoull(row.offset, nullptr, 16), 20 * page) << "a row of the lost pages";
        EXPECT_LE(provider.rows.size(), show_all ? 20 * page / 16 : 0);
    }
}

TEST(FileWindow, OnlyRegularFilesOpen)
{
    TempDir dir;
    engine::FileWindow f;
    int error = 0;
    EXPECT_FALSE(f.open(dir.path().c_str(), error));
    EXPECT_EQ(error, EISDIR);
    EXPECT_FALSE(f.open((dir.path() / "missing").c_str(), error));
    EXPECT_EQ(error, ENOENT);
    EXPECT_FALSE(f.open("/dev/null", error));
    EXPECT_EQ(error, EINVAL);
}

} // namespace
} // namespace verodyne::test
