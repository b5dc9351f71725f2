// SPDX-License-Identifier: GPL-3.0-or-later
// Files of 4 GiB and more load and compare with 64-bit lengths and offsets.

#include "engine/hex_compare.hpp"
#include "engine/load.hpp"
#include "fixtures.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <string>
#include <unistd.h>

namespace verodyne::test {
namespace {

// Reads the file as triples of name, number and unit, and gives the number in bytes. A line
// without a unit upsets the triples and ends the loop, but MemAvailable stands near the top,
// before such lines. The result is 0 when the entry is not found, which makes the test below skip
// itself.
std::uint64_t available_memory()
{
    std::ifstream meminfo("/proc/meminfo");
    std::string key, unit;
    std::uint64_t kib = 0;
    while (meminfo >> key >> kib >> unit)
        if (key == "MemAvailable:")
            return kib * 1024;
    return 0;
}

// A sparse file of `length` bytes, zero but for `byte` at `at`.
void make_sparse(const std::string& name, std::uint64_t length, std::uint64_t at, char byte)
{
    const int fd = ::open(name.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    // Growing an empty file this way leaves a hole that reads as zeros, so more than 4 GiB of
    // length takes hardly any disk space.
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(length)), 0);
    ASSERT_EQ(::pwrite(fd, &byte, 1, static_cast<off_t>(at)), 1);
    ::close(fd);
}

TEST(LargeFiles, FourGiBAndMoreLoadAndCompare)
{
    constexpr std::uint64_t four_gib = std::uint64_t{1} << 32;
    constexpr std::uint64_t length = four_gib + 20;
    // Both files are held whole, a little over 8 GiB together; the third length is room for the
    // rest.
    if (available_memory() < 3 * length)
        GTEST_SKIP() << "needs about 12 GiB of free memory";
    TempDir dir;
    const std::string a = (dir.path() / "a").string();
    const std::string b = (dir.path() / "b").string();
    make_sparse(a, length, 7, 'x');
    make_sparse(b, length, four_gib + 3, 'y');

    engine::LoadResult r = engine::load_files(a.c_str(), b.c_str());
    ASSERT_TRUE(r.ok());
    ASSERT_EQ(r.old_file.length(), length);
    ASSERT_EQ(r.new_file.length(), length);
    // An offset cut to 32 bits would read byte 3 instead, which is zero in this file.
    EXPECT_EQ(r.new_file.data()[four_gib + 3], 'y');
    EXPECT_EQ(r.new_file.data()[length], '\n');

    RecordingProvider p;
    const std::atomic<bool> stop{false};
    engine::HexOptions o;
    const auto result = engine::compare_hex(std::move(r.old_file), std::move(r.new_file), o, p, stop);
    EXPECT_EQ(result.end, engine::HexEnd::completed);
    ASSERT_EQ(p.rows.size(), 3u);
    EXPECT_EQ(p.rows[0].offset, "000000\n");
    EXPECT_EQ(p.rows[1].offset, "100000000\n");
    // Bytes 0 to 3 of this row are 00 00 00 79, 'y' being 0x79. The text starts with the first
    // digit of each byte, hence 0007 and not 0000.
    EXPECT_EQ(p.rows[1].new_hex.substr(0, 4), "0007");
    EXPECT_EQ(p.rows[2].offset, "100000010\n");
    // The file ends at 0x100000014, so the last row holds just 4 bytes, the same on both sides.
    EXPECT_EQ(p.rows[2].old_chars, "    ");
}

} // namespace
} // namespace verodyne::test
