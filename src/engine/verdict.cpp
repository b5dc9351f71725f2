// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/verdict.hpp"

namespace verodyne::engine {

// Turns comparison results into line kinds, byte masks and the verdict sentences shown to the
// user. The functions share no state and can be called in any order; the line and row counts come
// from the caller and pass through grouped.
LineKind line_kind(std::string_view line) noexcept
{
    if (line.starts_with("Del(#"))
        return LineKind::deleted;
    if (line.starts_with("Ins(#"))
        return LineKind::inserted;
    return LineKind::same;
}

std::uint16_t differing_bytes(const HexRowTexts& row) noexcept
{
    // Without both texts the result is 0, the same as for a row with no difference.
    if (row.old_hex == nullptr || row.new_hex == nullptr)
        return 0;
    // Each hex text is 16 high digits, a line feed and 16 low digits; a space stands
    // for a byte past that file's end.
    std::uint16_t mask = 0;
    // 17 + i skips the high digits and the line feed, so both texts need 33 characters. A change
    // only in byte 3's low digit gives 0x0008.
    for (int i = 0; i < 16; ++i)
        if (row.old_hex[i] != row.new_hex[i] || row.old_hex[17 + i] != row.new_hex[17 + i])
            mask = static_cast<std::uint16_t>(mask | (1u << i));
    return mask;
}

std::string grouped(std::uint64_t n)
{
    std::string digits = std::to_string(n);
    // Signed, so short numbers end the loop at zero or below. Working from the right keeps later
    // positions valid: 1234567 takes commas at 4, then 1.
    for (auto at = static_cast<std::ptrdiff_t>(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(static_cast<std::size_t>(at), 1, ',');
    return digits;
}

std::string text_verdict(std::uint64_t deleted, std::uint64_t inserted, bool identical, LineEndsOnly ends)
{
    // Tested first, so `ends` has no effect when both counts are zero.
    if (deleted == 0 && inserted == 0)
        return identical ? "The files are identical"
                         : "No differing lines (the files differ only in what is passed over)";
    if (ends != LineEndsOnly::no)
        return std::string("The files differ only in their line ends: ") + old_line_end(ends) + " and " +
               new_line_end(ends);
    return grouped(deleted) + " deleted, " + grouped(inserted) + " inserted";
}

std::string hex_verdict(bool identical, std::uint64_t rows_differing)
{
    if (identical)
        return "The files are identical";
    return grouped(rows_differing) + (rows_differing == 1 ? " row differs" : " rows differ");
}

std::string checksum_verdict(std::uint32_t old_sum, std::uint32_t new_sum)
{
    return old_sum == new_sum ? "The sums are equal" : "The sums differ";
}

} // namespace verodyne::engine
