#include "app/result_marks.hpp"

namespace verodyne::app {

LineKind line_kind(std::string_view line) noexcept
{
    if (line.starts_with("Del(#"))
        return LineKind::deleted;
    if (line.starts_with("Ins(#"))
        return LineKind::inserted;
    return LineKind::same;
}

std::uint16_t differing_bytes(const engine::HexRowTexts& row) noexcept
{
    if (row.old_hex == nullptr || row.new_hex == nullptr)
        return 0;
    // Each hex text is 16 high digits, a line feed and 16 low digits; a space stands
    // for a byte past that file's end.
    std::uint16_t mask = 0;
    for (int i = 0; i < 16; ++i)
        if (row.old_hex[i] != row.new_hex[i] || row.old_hex[17 + i] != row.new_hex[17 + i])
            mask = static_cast<std::uint16_t>(mask | (1u << i));
    return mask;
}

} // namespace verodyne::app
