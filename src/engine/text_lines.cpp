// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/text_lines.hpp"

#include "engine/line_filter.hpp"

namespace verodyne::engine::text {

std::string_view filtered(std::string_view body, const LineFilter& filters)
{
    thread_local std::string kept;
    kept.clear();
    filters.append_unmatched(body, kept);
    return kept;
}

std::uint64_t count_line_ends(const unsigned char* p, std::uint64_t n, const std::atomic<bool>* stop,
                              bool& stopped) noexcept
{
    // Eight bytes at a time: a byte of v is zero exactly when the high bit of
    // ((v & 0x7F..) + 0x7F..) | v is clear. Each word gives one bit per line end, added
    // up bytewise for up to 255 words and then across the bytes.
    constexpr std::uint64_t low7 = 0x7F7F7F7F7F7F7F7Full;
    constexpr std::uint64_t feeds = 0x0A0A0A0A0A0A0A0Aull;
    constexpr std::uint64_t ones = 0x0101010101010101ull;
    constexpr std::uint64_t block = std::uint64_t{1} << 24; // bytes between looks at `stop`
    stopped = false;
    std::uint64_t count = 0;
    std::uint64_t i = 0;
#if defined(__SSE2__)
    // Sixteen bytes at a time: each comparison gives 0xFF (minus one) for a line end,
    // subtracted bytewise for up to 255 steps and then added across the bytes.
    const __m128i feed = _mm_set1_epi8('\n');
    const __m128i zero = _mm_setzero_si128();
    while (n - i >= 16) {
        if (stop != nullptr && i % block < 16 * 255 && stop->load(std::memory_order_relaxed)) {
            stopped = true;
            return count;
        }
        const std::uint64_t steps = (n - i) / 16 < 255 ? (n - i) / 16 : 255;
        __m128i sums = zero;
        for (std::uint64_t k = 0; k < steps; ++k, i += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            sums = _mm_sub_epi8(sums, _mm_or_si128(_mm_cmpeq_epi8(v, feed), _mm_cmpeq_epi8(v, zero)));
        }
        const __m128i halves = _mm_sad_epu8(sums, zero);
        count += static_cast<std::uint64_t>(_mm_cvtsi128_si64(halves)) +
                 static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(halves, halves)));
    }
#endif
    while (n - i >= 8) {
        if (stop != nullptr && i % block < 8 * 255 && stop->load(std::memory_order_relaxed)) {
            stopped = true;
            return count;
        }
        const std::uint64_t words = (n - i) / 8 < 255 ? (n - i) / 8 : 255;
        std::uint64_t sums = 0;
        for (std::uint64_t k = 0; k < words; ++k, i += 8) {
            std::uint64_t w;
            std::memcpy(&w, p + i, 8);
            const std::uint64_t x = w ^ feeds;
            const std::uint64_t zw = ((w & low7) + low7) | w;
            const std::uint64_t zx = ((x & low7) + low7) | x;
            sums += (~(zw & zx) >> 7) & ones;
        }
        const std::uint64_t pairs = (sums & 0x00FF00FF00FF00FFull) + ((sums >> 8) & 0x00FF00FF00FF00FFull);
        count += (pairs * 0x0001000100010001ull) >> 48;
    }
    for (; i < n; ++i)
        count += p[i] == '\n' || p[i] == 0 ? 1 : 0;
    return count;
}

} // namespace verodyne::engine::text
