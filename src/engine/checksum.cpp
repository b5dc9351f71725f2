#include "engine/checksum.hpp"

#include <array>

namespace verodyne::engine {

namespace {

__extension__ typedef unsigned __int128 uint128;

// S mod d without a division: with M = ceil(2^64 / d), the remainder of a 32-bit S is
// the high 64 bits of (M * S mod 2^64) * d. Exact for every 32-bit S and d from 1 to 255.
struct Reciprocals {
    std::array<std::uint64_t, 256> m{};
    constexpr Reciprocals()
    {
        m[0] = 0;
        m[1] = 0; // unused: S mod 1 is 0
        for (unsigned d = 2; d < 256; ++d)
            m[d] = ~std::uint64_t{0} / d + 1;
    }
};
constexpr Reciprocals reciprocals;

inline std::uint32_t mod_small(std::uint32_t s, std::uint32_t d) noexcept
{
    const std::uint64_t low = reciprocals.m[d] * s;
    return static_cast<std::uint32_t>((static_cast<uint128>(low) * d) >> 64);
}

} // namespace

std::uint32_t checksum(const unsigned char* bytes, std::uint64_t length) noexcept
{
    std::uint32_t s = 0;
    std::uint32_t weight = 14; // c + 13 for the first byte
    for (std::uint64_t i = 0; i < length; ++i, ++weight) {
        const std::uint32_t d = bytes[i] == 0 ? 1u : bytes[i];
        s = s + d * weight + mod_small(s, d);
    }
    return s;
}

std::uint32_t checksum_reference(const unsigned char* bytes, std::uint64_t length) noexcept
{
    std::uint32_t s = 0;
    for (std::uint64_t i = 0; i < length; ++i) {
        const std::uint32_t c = static_cast<std::uint32_t>(i + 1);
        const std::uint32_t d = bytes[i] == 0 ? 1u : bytes[i];
        s = s + d * (c + 13) + s % d;
    }
    return s;
}

std::string checksum_text(std::uint32_t sum)
{
    return std::to_string(static_cast<std::int32_t>(sum));
}

} // namespace verodyne::engine
