#pragma once
// What the results views mark in colour, read from the result texts themselves: whether
// a text line is a deleted, an inserted or a same line, and which bytes of a hex row
// differ between the two files.

#include "engine/hex_compare.hpp"

#include <cstdint>
#include <string_view>

namespace verodyne::app {

enum class LineKind { same, deleted, inserted };

// "Del(#0001) ..." is deleted, "Ins(#0002) ..." inserted, anything else a same line.
[[nodiscard]] LineKind line_kind(std::string_view line) noexcept;

// Bit i is set when byte i of the row differs: its two digits differ between the files,
// or the byte lies past the end of one file only.
[[nodiscard]] std::uint16_t differing_bytes(const engine::HexRowTexts& row) noexcept;

} // namespace verodyne::app
