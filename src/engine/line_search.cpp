// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/line_search.hpp"

#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace verodyne::engine::text {

namespace {

constexpr std::uint64_t block = 64;

// One bit a byte of a block of 64: the bytes that end lines (line feeds and zero bytes),
// the spaces, the carriage returns and the wanted line's first and last bytes.
struct Masks {
    std::uint64_t ends = 0;
    std::uint64_t spaces = 0;
    std::uint64_t crs = 0;
    std::uint64_t firsts = 0;
    std::uint64_t lasts = 0;
};

// What the masks are made of.
struct Wanted {
#if defined(__SSE2__)
    explicit Wanted(unsigned char first, unsigned char last) noexcept
        : feed(_mm_set1_epi8('\n')), zero(_mm_setzero_si128()), space(_mm_set1_epi8(' ')), cr(_mm_set1_epi8('\r')),
          f(_mm_set1_epi8(static_cast<char>(first))), l(_mm_set1_epi8(static_cast<char>(last)))
    {
    }
    __m128i feed, zero, space, cr, f, l;
#else
    explicit Wanted(unsigned char first_byte, unsigned char last_byte) noexcept : first(first_byte), last(last_byte)
    {
    }
    unsigned char first, last;
#endif
};

[[nodiscard]] __attribute__((always_inline)) inline Masks masks_of(const unsigned char* p, const Wanted& w) noexcept
{
    Masks m;
#if defined(__SSE2__)
    const auto bits = [](__m128i v) {
        return static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(v)));
    };
    for (unsigned k = 0; k < 4; ++k) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
        const unsigned shift = 16 * k;
        m.ends |= bits(_mm_or_si128(_mm_cmpeq_epi8(v, w.feed), _mm_cmpeq_epi8(v, w.zero))) << shift;
        m.spaces |= bits(_mm_cmpeq_epi8(v, w.space)) << shift;
        m.crs |= bits(_mm_cmpeq_epi8(v, w.cr)) << shift;
        m.firsts |= bits(_mm_cmpeq_epi8(v, w.f)) << shift;
        m.lasts |= bits(_mm_cmpeq_epi8(v, w.l)) << shift;
    }
#else
    for (unsigned k = 0; k < block; ++k) {
        const std::uint64_t bit = std::uint64_t{1} << k;
        const unsigned char c = p[k];
        m.ends |= c == '\n' || c == 0 ? bit : 0;
        m.spaces |= c == ' ' ? bit : 0;
        m.crs |= c == '\r' ? bit : 0;
        m.firsts |= c == w.first ? bit : 0;
        m.lasts |= c == w.last ? bit : 0;
    }
#endif
    return m;
}

// The masks of the last `n` (< 64) bytes of the lines, read from a copy so that nothing
// behind them is read.
[[nodiscard]] Masks masks_of_rest(const unsigned char* p, std::uint64_t n, const Wanted& w) noexcept
{
    unsigned char copy[block] = {};
    std::memcpy(copy, p, static_cast<std::size_t>(n));
    Masks m = masks_of(copy, w);
    const std::uint64_t valid = (std::uint64_t{1} << n) - 1;
    m.ends &= valid;
    m.spaces &= valid;
    m.crs &= valid;
    m.firsts &= valid;
    m.lasts &= valid;
    return m;
}

// The bits of `now` moved up by `n` (0 < n < 64), with the top bits of the block before
// (`before`) coming in below.
[[nodiscard]] __attribute__((always_inline)) inline std::uint64_t moved_up(std::uint64_t now, std::uint64_t before,
                                                                          unsigned n) noexcept
{
    return now << n | before >> (64 - n);
}

// The line ends of `ends` that end a line of exactly `k` bytes (2 <= k <= 64), the line
// ends of the block before being `before`: a line end k bytes back, and none in the k - 1
// bytes between.
[[nodiscard]] __attribute__((always_inline)) inline std::uint64_t ends_of_length(std::uint64_t ends,
                                                                                std::uint64_t before,
                                                                                unsigned k) noexcept
{
    // For each byte, whether a line end stands 1 to `span` bytes before it: the upper
    // and the lower block, the span doubled while it stays within k - 1.
    std::uint64_t near_high = moved_up(ends, before, 1);
    std::uint64_t near_low = before << 1;
    const unsigned reach = k - 1;
    unsigned span = 1;
    while (2 * span <= reach) {
        near_high |= moved_up(near_high, near_low, span);
        near_low |= near_low << span;
        span *= 2;
    }
    if (span < reach)
        near_high |= moved_up(near_high, near_low, reach - span);
    const std::uint64_t k_back = k == 64 ? before : moved_up(ends, before, k);
    return ends & k_back & ~near_high;
}

[[nodiscard]] __attribute__((always_inline)) inline std::uint64_t ones(std::uint64_t x) noexcept
{
    return static_cast<std::uint64_t>(__builtin_popcountll(x));
}

// The search itself (LineSearch::search), made twice: for every processor and for those
// that count bits in one instruction.
struct Search {
    const unsigned char* bytes;
    std::uint64_t end;
    const LineShape* shapes;
    int shape_count;
    bool sought;
    unsigned char first;
    unsigned char last;

    [[nodiscard]] __attribute__((always_inline)) SearchedLines run(std::uint64_t from, std::uint64_t limit) const noexcept
    {
        SearchedLines r;
        r.next = from;
        if (from >= end)
            return r;
        const Wanted wanted(first, last);
        std::uint64_t before_ends = std::uint64_t{1} << 63; // the line end before `from`
        std::uint64_t before_firsts = 0;
        std::uint64_t before_lasts = 0;
        std::uint64_t run_on = 0;          // a run of spaces from a line start goes on into the block
        std::uint64_t before_cr_first = 0; // bit 63: a line's first byte that is not a space was the block's last, a CR
        std::uint64_t line_start = from;   // where the line that ends next starts
        std::uint64_t lines = 0;
        std::uint64_t shaped_lines[2] = {0, 0};
        for (std::uint64_t base = from;; base += block) {
            const std::uint64_t left = end - base;
            const Masks m = left >= block ? masks_of(bytes + base, wanted) : masks_of_rest(bytes + base, left, wanted);
            const std::uint64_t starts = moved_up(m.ends, before_ends, 1);
            // The first byte of each line that is not a space: the carry of adding a
            // line's start to the run of spaces it starts runs through that run.
            const std::uint64_t sum = m.spaces + starts;
            const std::uint64_t summed = sum + run_on;
            const std::uint64_t run_out = (sum < m.spaces || summed < sum) ? 1 : 0;
            const std::uint64_t first_kept = summed & ~m.spaces;
            // A line is blank when that byte is its line end, or a CR just before it.
            const std::uint64_t blank = m.ends & (first_kept | moved_up(first_kept & m.crs, before_cr_first, 1));
            std::uint64_t stops = blank;
            std::uint64_t shaped[2] = {0, 0};
            for (int s = 0; s < shape_count; ++s) {
                const LineShape& shape = shapes[s];
                if (shape.bytes <= 64) {
                    const unsigned k = static_cast<unsigned>(shape.bytes);
                    shaped[s] = ends_of_length(m.ends, before_ends, k);
                    if (sought)
                        stops |= shaped[s] & moved_up(m.firsts, before_firsts, k - 1) &
                                 moved_up(m.lasts, before_lasts, shape.back);
                } else if (m.ends != 0) {
                    // Only the first line end of the block can end a line longer than it.
                    const unsigned at = static_cast<unsigned>(__builtin_ctzll(m.ends));
                    if (base + at + 1 - line_start == shape.bytes) {
                        shaped[s] = std::uint64_t{1} << at;
                        if (sought && bytes[line_start] == first && bytes[base + at - shape.back] == last)
                            stops |= shaped[s];
                    }
                }
            }
            if (stops != 0) {
                const unsigned at = static_cast<unsigned>(__builtin_ctzll(stops));
                const std::uint64_t below = (std::uint64_t{1} << at) - 1;
                const std::uint64_t passed = m.ends & below;
                r.lines = lines + ones(passed);
                for (int s = 0; s < shape_count; ++s)
                    r.shaped[s] = shaped_lines[s] + ones(shaped[s] & below);
                r.next = passed != 0 ? base + 64 - static_cast<std::uint64_t>(__builtin_clzll(passed)) : line_start;
                r.end = base + at;
                r.at_line = true;
                r.blank = (blank >> at & 1) != 0;
                return r;
            }
            lines += ones(m.ends);
            for (int s = 0; s < shape_count; ++s)
                shaped_lines[s] += ones(shaped[s]);
            if (m.ends != 0)
                line_start = base + 64 - static_cast<std::uint64_t>(__builtin_clzll(m.ends));
            before_ends = m.ends;
            before_firsts = m.firsts;
            before_lasts = m.lasts;
            run_on = run_out;
            before_cr_first = first_kept & m.crs;
            if (left <= block || (base + block >= limit && line_start > from)) {
                r.lines = lines;
                r.shaped[0] = shaped_lines[0];
                r.shaped[1] = shaped_lines[1];
                r.next = line_start;
                return r;
            }
        }
    }
};

#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target("popcnt"))) SearchedLines search_counting(const Search& s, std::uint64_t from,
                                                                std::uint64_t limit) noexcept
{
    return s.run(from, limit);
}
const bool counts_bits = __builtin_cpu_supports("popcnt");
#endif

SearchedLines search_plain(const Search& s, std::uint64_t from, std::uint64_t limit) noexcept
{
    return s.run(from, limit);
}

} // namespace

LineSearch::LineSearch(const LineFile& file, const LineShape* shapes, int shape_count, bool sought,
                       unsigned char first, unsigned char last) noexcept
    : bytes_(file.bytes()),
      end_(file.length() == 0 || file.bytes()[file.length() - 1] == '\n' || file.bytes()[file.length() - 1] == 0
               ? file.length()
               : file.length() + 1),
      shape_count_(shape_count < 0 ? 0 : shape_count > 2 ? 2 : shape_count), sought_(sought), first_(first),
      last_(last)
{
    for (int s = 0; s < shape_count_; ++s)
        shapes_[s] = shapes[s];
}

SearchedLines LineSearch::search(std::uint64_t from, std::uint64_t limit) const noexcept
{
    const Search s{bytes_, end_, shapes_, shape_count_, sought_, first_, last_};
#if defined(__x86_64__) && defined(__GNUC__)
    if (counts_bits)
        return search_counting(s, from, limit);
#endif
    return search_plain(s, from, limit);
}

} // namespace verodyne::engine::text
