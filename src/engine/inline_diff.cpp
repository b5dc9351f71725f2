// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/inline_diff.hpp"

#include <algorithm>
#include <new>
#include <cstdint>

namespace verodyne::engine {

namespace {

// The length of the UTF-8 sequence at `i`, or 1 for a byte that starts none.
std::size_t char_length(std::string_view s, std::size_t i) noexcept
{
    const auto b = static_cast<unsigned char>(s[i]);
    const std::size_t n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xe ? 3 : (b >> 3) == 0x1e ? 4 : 1;
    if (n == 1 || i + n > s.size())
        return 1;
    for (std::size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xc0) != 0x80)
            return 1;
    return n;
}

// A line's characters: where each starts, and the line's length at the end.
std::vector<std::size_t> char_starts(std::string_view s)
{
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < s.size(); i += char_length(s, i))
        starts.push_back(i);
    starts.push_back(s.size());
    return starts;
}

std::string_view char_at(std::string_view s, const std::vector<std::size_t>& starts, std::size_t k)
{
    return s.substr(starts[k], starts[k + 1] - starts[k]);
}

// Letters, digits, '_' and every character beyond ASCII make words.
bool is_word(std::string_view ch) noexcept
{
    const auto b = static_cast<unsigned char>(ch[0]);
    return b >= 0x80 || (b >= '0' && b <= '9') || (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || b == '_';
}

// Marks (in characters) that differ, from the flags of the characters, widened to the
// words they touch, as byte ranges.
std::vector<ByteRange> marks_of(std::string_view s, const std::vector<std::size_t>& starts,
                                std::vector<bool> differs)
{
    const std::size_t n = starts.size() - 1;
    // Widen: a word with any differing character differs whole.
    for (std::size_t k = 0; k < n;) {
        if (!is_word(char_at(s, starts, k))) {
            ++k;
            continue;
        }
        std::size_t end = k;
        bool any = false;
        for (; end < n && is_word(char_at(s, starts, end)); ++end)
            any = any || differs[end];
        if (any)
            std::fill(differs.begin() + static_cast<std::ptrdiff_t>(k), differs.begin() + static_cast<std::ptrdiff_t>(end),
                      true);
        k = end;
    }
    std::vector<ByteRange> ranges;
    for (std::size_t k = 0; k < n; ++k) {
        if (!differs[k])
            continue;
        if (!ranges.empty() && ranges.back().end == starts[k])
            ranges.back().end = starts[k + 1];
        else
            ranges.push_back({starts[k], starts[k + 1]});
    }
    return ranges;
}

// The marks of two lines, which may throw std::bad_alloc.
InlineMarks marks_of_pair(std::string_view old_line, std::string_view new_line)
{
    const std::vector<std::size_t> a = char_starts(old_line);
    const std::vector<std::size_t> b = char_starts(new_line);
    const std::size_t n = a.size() - 1;
    const std::size_t m = b.size() - 1;
    const auto same = [&](std::size_t i, std::size_t j) { return char_at(old_line, a, i) == char_at(new_line, b, j); };
    // The common start and end take no part.
    std::size_t head = 0;
    while (head < n && head < m && same(head, head))
        ++head;
    std::size_t tail = 0;
    while (tail < n - head && tail < m - head && same(n - 1 - tail, m - 1 - tail))
        ++tail;
    std::vector<bool> old_differs(n, false);
    std::vector<bool> new_differs(m, false);
    const std::size_t rows = n - head - tail;
    const std::size_t cols = m - head - tail;
    if (rows > 0 && cols > 0 && rows <= inline_diff_limit && cols <= inline_diff_limit) {
        // The longest common subsequence of the middles; what it leaves out differs.
        std::vector<std::uint16_t> lcs((rows + 1) * (cols + 1), 0);
        const auto at = [&](std::size_t i, std::size_t j) -> std::uint16_t& { return lcs[i * (cols + 1) + j]; };
        for (std::size_t i = rows; i-- > 0;)
            for (std::size_t j = cols; j-- > 0;)
                at(i, j) = same(head + i, head + j) ? static_cast<std::uint16_t>(at(i + 1, j + 1) + 1)
                                                    : std::max(at(i + 1, j), at(i, j + 1));
        std::size_t i = 0;
        std::size_t j = 0;
        while (i < rows && j < cols) {
            if (same(head + i, head + j)) {
                ++i;
                ++j;
            } else if (at(i + 1, j) >= at(i, j + 1)) {
                old_differs[head + i++] = true;
            } else {
                new_differs[head + j++] = true;
            }
        }
        for (; i < rows; ++i)
            old_differs[head + i] = true;
        for (; j < cols; ++j)
            new_differs[head + j] = true;
    } else {
        for (std::size_t i = 0; i < rows; ++i)
            old_differs[head + i] = true;
        for (std::size_t j = 0; j < cols; ++j)
            new_differs[head + j] = true;
    }
    return {marks_of(old_line, a, std::move(old_differs)), marks_of(new_line, b, std::move(new_differs))};
}

} // namespace

InlineMarks inline_marks(std::string_view old_line, std::string_view new_line) noexcept
{
    if (old_line.size() + new_line.size() > inline_marks_bytes)
        return {};
    try {
        return marks_of_pair(old_line, new_line);
    } catch (const std::bad_alloc&) {
        return {};
    }
}

} // namespace verodyne::engine
