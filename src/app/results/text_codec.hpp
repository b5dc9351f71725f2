// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Result bytes as the views show them: valid UTF-8 as such, anything else byte for byte
// (each byte as the character of the same number).

#include <string_view>

#include <QString>

namespace verodyne::app {

[[nodiscard]] bool is_valid_utf8(std::string_view bytes) noexcept;
[[nodiscard]] QString decode_bytes(std::string_view bytes);

} // namespace verodyne::app
