// The checksum formula, its display, and the fast sum against the plain loop.

#include "engine/checksum.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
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

} // namespace
} // namespace verodyne::test
