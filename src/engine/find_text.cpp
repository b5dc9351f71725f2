// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/find_text.hpp"

#include <algorithm>
#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace verodyne::engine {

// Finds a needle in a run of bytes, forwards or backwards, exactly or with ASCII case ignored. The
// constructor folds the needle once through a 256-entry table, and the searches put the text's
// bytes through that same table, so neither side is copied or folded again. `first` narrows down
// the places and leaves the verdict to `matches`; `last` calls `first` over pieces taken from the
// end. The free functions deal with an empty needle before they build a finder, since `first`
// reads the needle's first and last bytes.
TextFinder::TextFinder(std::string_view needle, bool match_case) : folded_(!match_case)
{
    for (std::size_t c = 0; c < 256; ++c)
        fold_[c] = static_cast<unsigned char>(match_case ? static_cast<char>(c) : fold_ascii(static_cast<char>(c)));
    for (const char c : needle)
        needle_.push_back(static_cast<char>(fold_[static_cast<unsigned char>(c)]));
}

std::uint64_t TextFinder::first(const unsigned char* bytes, std::uint64_t length, std::uint64_t from) const noexcept
{
    const std::size_t n = needle_.size();
    // The test of `from` comes first, so that `length - from` cannot wrap below zero.
    if (from >= length || length - from < n)
        return npos;
    std::uint64_t at = from;
#if defined(__SSE2__)
    // Sixteen places at a time: those whose first and last bytes match are looked at
    // whole. In either case a letter is matched with its 0x20 bit set; any other byte that
    // then matches too is turned down by the whole look.
    const auto letter_bit = [this](char c) { return _mm_set1_epi8(folded_ && c >= 'a' && c <= 'z' ? 0x20 : 0); };
    const char first = needle_[0];
    const char end = needle_[n - 1];
    const __m128i first_or = letter_bit(first);
    const __m128i end_or = letter_bit(end);
    const __m128i first_is = _mm_set1_epi8(first);
    const __m128i end_is = _mm_set1_epi8(end);
    // The second load ends at byte `at + n + 14`, which must lie inside the text: with n = 3 and
    // length = 18 only `at` = 0 qualifies, and it reads bytes 2 to 17.
    for (; at + n + 15 <= length; at += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at + n - 1));
        const __m128i both = _mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(a, first_or), first_is),
                                           _mm_cmpeq_epi8(_mm_or_si128(b, end_or), end_is));
        // Bits are taken lowest first, each cleared by `mask & (mask - 1)`, so the earliest place
        // wins.
        for (auto mask = static_cast<unsigned>(_mm_movemask_epi8(both)); mask != 0; mask &= mask - 1) {
            const std::uint64_t place = at + static_cast<unsigned>(std::countr_zero(mask));
            if (matches(bytes + place))
                return place;
        }
    }
#endif
    // Tries the starts too near the end for a full load, or all of them without SSE2.
    for (; at + n <= length; ++at)
        if (matches(bytes + at))
            return at;
    return npos;
}

bool TextFinder::matches(const unsigned char* p) const noexcept
{
    for (std::size_t i = 0; i < needle_.size(); ++i)
        if (fold_[p[i]] != static_cast<unsigned char>(needle_[i]))
            return false;
    return true;
}

std::uint64_t TextFinder::last(const unsigned char* bytes, std::uint64_t length, std::uint64_t before,
                               std::uint64_t floor) const noexcept
{
    constexpr std::uint64_t piece = std::uint64_t{1} << 20;
    std::uint64_t high = std::min(before, length);
    while (high > floor) {
        const std::uint64_t low = high - floor > piece ? high - piece : floor;
        // Lets a hit begin at `high - 1` and run on into the piece above: with high = 10 and n = 3
        // the limit is 12, enough for bytes 9 to 11.
        const std::uint64_t limit = std::min(length, high + needle_.size() - 1);
        std::uint64_t found = npos;
        // Steps by one byte, so overlapping hits count: "aa" in "aaa" is last found at 1.
        for (std::uint64_t at = first(bytes, limit, low); at != npos && at < high; at = first(bytes, limit, at + 1))
            found = at;
        if (found != npos)
            return found;
        high = low;
    }
    return npos;
}

namespace {

const unsigned char* bytes_of(std::string_view s) noexcept
{
    return reinterpret_cast<const unsigned char*>(s.data());
}

} // namespace

bool contains_text(std::string_view hay, std::string_view needle, bool match_case)
{
    if (needle.empty())
        return true;
    return TextFinder(needle, match_case).first(bytes_of(hay), hay.size(), 0) != TextFinder::npos;
}

std::vector<FoundRange> find_all(std::string_view hay, std::string_view needle, bool match_case)
{
    std::vector<FoundRange> found;
    if (needle.empty() || needle.size() > hay.size())
        return found;
    const TextFinder finder(needle, match_case);
    // Steps past the whole hit, so ranges never overlap: "aa" in "aaaa" gives [0, 2) and [2, 4).
    for (std::uint64_t at = finder.first(bytes_of(hay), hay.size(), 0); at != TextFinder::npos;
         at = finder.first(bytes_of(hay), hay.size(), at + needle.size()))
        found.push_back({static_cast<std::size_t>(at), static_cast<std::size_t>(at) + needle.size()});
    return found;
}

} // namespace verodyne::engine
