// SPDX-License-Identifier: GPL-3.0-or-later
// The checksum formula, its display, and the fast sum against the plain loop.

#include "engine/checksum.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace verodyne::test {
namespace {

std::uint32_t sum_of(const std::string& s)
{
    return engine::checksum(reinterpret_cast<const unsigned char*>(s.data()), s.size());
}

TEST(Checksum, WorkedExamples)
{
    const struct {
        std::string bytes;
        const char* shown;
    } cases[] = {
        {"", "0"},
        {"abc", "4537"},
        {std::string(1, '\0'), "14"},
        {std::string("a\0", 2), "1373"},
        {std::string("\0abc", 4), "4841"},
        {"ab", "2912"},
        {"ba", "2841"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(engine::checksum_text(sum_of(c.bytes)), c.shown) << "bytes: " << c.bytes;
}

TEST(Checksum, SumsFromTwoToThe31UpShowAsNegative)
{
    const std::string ff(5000, '\xff');
    const std::uint32_t s = sum_of(ff);
    ASSERT_GE(s, 0x80000000u);
    EXPECT_EQ(engine::checksum_text(s), std::to_string(static_cast<long long>(s) - (1LL << 32)));
    EXPECT_EQ(engine::checksum_text(0x7fffffffu), "2147483647");
    EXPECT_EQ(engine::checksum_text(0x80000000u), "-2147483648");
}

TEST(Checksum, FastSumEqualsThePlainLoop)
{
    std::mt19937_64 rng(42);
    // Every byte value at every remainder, then random data of many lengths: the sum
    // passes through the whole 32-bit range, so every divisor meets large sums.
    std::vector<unsigned char> all;
    for (int round = 0; round < 64; ++round)
        for (int b = 0; b < 256; ++b)
            all.push_back(static_cast<unsigned char>(b));
    EXPECT_EQ(engine::checksum(all.data(), all.size()), engine::checksum_reference(all.data(), all.size()));
    for (std::size_t length : {1u, 2u, 15u, 255u, 4096u, 100000u, 1000003u}) {
        std::vector<unsigned char> data(length);
        for (auto& b : data)
            b = static_cast<unsigned char>(rng());
        ASSERT_EQ(engine::checksum(data.data(), length), engine::checksum_reference(data.data(), length))
            << "length " << length;
    }
}

// The division loop from any starting point: the sum so far and the 0-based offset of the
// first byte.
std::uint32_t plain_loop(std::uint32_t s, std::uint64_t offset, const std::vector<unsigned char>& bytes)
{
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto c = static_cast<std::uint32_t>(offset + i + 1);
        const std::uint32_t d = bytes[i] == 0 ? 1u : bytes[i];
        s = s + d * (c + 13) + s % d;
    }
    return s;
}

TEST(Checksum, RunsOfEveryByteValueEqualThePlainLoop)
{
    // Each value in runs of many lengths, between random bytes so that the run starts at
    // every kind of sum; long runs pass the wrap of the sum many times.
    std::mt19937_64 rng(7);
    for (int value = 0; value < 256; ++value)
        for (std::size_t run : {2u, 3u, 7u, 8u, 9u, 17u, 64u, 1000u, 70001u}) {
            if (run > 1000 && (value & (value - 1)) != 0 && value % 37 != 0)
                continue; // long runs of other values take the plain step: a few suffice
            std::vector<unsigned char> data;
            for (int i = 0; i < 5 + static_cast<int>(rng() % 20); ++i)
                data.push_back(static_cast<unsigned char>(rng()));
            data.insert(data.end(), run, static_cast<unsigned char>(value));
            for (int i = 0; i < 5; ++i)
                data.push_back(static_cast<unsigned char>(rng()));
            ASSERT_EQ(engine::checksum(data.data(), data.size()), plain_loop(0, 0, data))
                << "value " << value << ", run " << run;
        }
}

TEST(Checksum, MixedRunsOfZerosAndOnesEqualThePlainLoop)
{
    std::mt19937_64 rng(11);
    std::vector<unsigned char> data;
    for (int i = 0; i < 200000; ++i) {
        const auto r = rng() % 100;
        data.push_back(static_cast<unsigned char>(r < 45 ? 0 : r < 90 ? 1 : r < 95 ? 2 : rng()));
    }
    EXPECT_EQ(engine::checksum(data.data(), data.size()), plain_loop(0, 0, data));
}

TEST(Checksum, PiecesCarryTheSumOnAlsoPastTheWrapOfTheWeight)
{
    // The weight c + 13 wraps at 2^32 in files over 4 GiB: pieces that start just before
    // that offset, with runs across it, against the plain loop from the same point.
    std::mt19937_64 rng(3);
    const std::uint64_t wrap = (std::uint64_t{1} << 32) - 14; // offset whose weight is 0
    for (std::uint64_t start : {wrap - 40, wrap - 1, wrap, wrap + 3, (std::uint64_t{5} << 32) - 14 - 500})
        for (int value : {0, 1, 2, 64, 128, 255, -1}) {
            std::vector<unsigned char> data;
            for (int i = 0; i < 1200; ++i)
                data.push_back(static_cast<unsigned char>(value < 0 || i % 300 < 7 ? rng() : value));
            const auto s0 = static_cast<std::uint32_t>(rng());
            ASSERT_EQ(engine::checksum_continue(s0, start, data.data(), data.size()), plain_loop(s0, start, data))
                << "start " << start << ", value " << value;
        }
    // Piece by piece equals all at once, whatever the cuts (runs cut in two included).
    std::vector<unsigned char> data(100000, 0);
    for (std::size_t i = 0; i < data.size(); i += 1 + rng() % 2000)
        data[i] = static_cast<unsigned char>(rng() % 3 == 0 ? rng() : 1u << (rng() % 8));
    const std::uint32_t whole = engine::checksum(data.data(), data.size());
    for (int round = 0; round < 20; ++round) {
        std::uint32_t s = 0;
        std::uint64_t at = 0;
        while (at < data.size()) {
            const std::uint64_t n = std::min<std::uint64_t>(data.size() - at, 1 + rng() % 9000);
            s = engine::checksum_continue(s, at, data.data() + at, n);
            at += n;
        }
        ASSERT_EQ(s, whole) << round;
    }
}

TEST(Checksum, TheSumInPiecesIsTheSameSum)
{
    std::mt19937_64 rng(3);
    for (std::size_t length : {std::size_t{0}, std::size_t{1}, std::size_t{1} << 20, (std::size_t{5} << 19) + 7}) {
        std::vector<unsigned char> data(length);
        for (auto& b : data)
            b = static_cast<unsigned char>(rng() % 4 == 0 ? 0 : rng());
        const std::atomic<bool> stop{false};
        std::uint32_t sum = 1;
        ASSERT_TRUE(engine::checksum(data.data(), length, stop, sum));
        EXPECT_EQ(sum, engine::checksum_reference(data.data(), length)) << "length " << length;
    }
}

// A stop raised while a large sum is made ends it within a piece of the stop.
TEST(Checksum, TheSumInPiecesEndsSoonAfterTheStop)
{
    std::vector<unsigned char> data(std::size_t{1} << 28);
    std::mt19937_64 rng(8);
    for (auto& b : data)
        b = static_cast<unsigned char>(rng());
    engine::Probe probe;
    const std::atomic<std::uint64_t>& work = probe.checksum_bytes;
    const std::uint64_t start = work.load();
    std::atomic<bool> stop{false};
    std::atomic<std::uint64_t> at_stop{0};
    std::thread stopper([&] {
        while (work.load() - start < (std::uint64_t{4} << 20))
            std::this_thread::yield();
        stop = true;
        at_stop = work.load();
    });
    std::uint32_t sum = 7;
    EXPECT_FALSE(engine::checksum(data.data(), data.size(), stop, sum, &probe));
    stopper.join();
    EXPECT_EQ(sum, 7u);
    EXPECT_LE(work.load() - at_stop, std::uint64_t{2} << 20);
}

} // namespace
} // namespace verodyne::test
