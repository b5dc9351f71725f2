// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Result bytes as the views show them: valid UTF-8 as such, anything else byte for byte
// (each byte as the character of the same number).

#include <cstddef>
#include <string_view>

#include <QString>

namespace verodyne::app {

[[nodiscard]] bool is_valid_utf8(std::string_view bytes) noexcept;
// The length of the UTF-8 character that starts at byte `i` of `bytes`, with its code
// point in `cp`; 0 where none starts (a byte that is no lead, a sequence cut short, an
// overlong form, a surrogate or beyond U+10FFFF).
[[nodiscard]] std::size_t utf8_char(std::string_view bytes, std::size_t i, char32_t& cp) noexcept;
[[nodiscard]] QString decode_bytes(std::string_view bytes);

} // namespace verodyne::app
