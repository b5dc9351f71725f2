// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a comparison found, read from its result texts, and how its end is told: the kind
// of a text result line, the differing bytes of a hex row, and the verdict texts the
// window's status bar and the command line's -s give.

#include "engine/hex_compare.hpp"
#include "engine/line_ends.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace verodyne::engine {

enum class LineKind { same, deleted, inserted };

// "Del(#0001) ..." is deleted, "Ins(#0002) ..." inserted, anything else a same line.
[[nodiscard]] LineKind line_kind(std::string_view line) noexcept;

// Bit i is set when byte i of the row differs: its two digits differ between the files,
// or the byte lies past the end of one file only.
[[nodiscard]] std::uint16_t differing_bytes(const HexRowTexts& row) noexcept;

// A count with its thousands apart: "3,114".
[[nodiscard]] std::string grouped(std::uint64_t n);

// "12 deleted, 7 inserted"; without deleted or inserted lines "The files are identical"
// when they are byte for byte the same, else "No differing lines (the files differ only
// in what is passed over)": blank lines, and with the options spaces and line ends. Lines
// that differ in their line ends only: "The files differ only in their line ends: LF and
// CR LF" (the Old's, then the New's).
[[nodiscard]] std::string text_verdict(std::uint64_t deleted, std::uint64_t inserted, bool identical,
                                       LineEndsOnly ends = LineEndsOnly::no);
// "The files are identical", else "3,114 rows differ" ("1 row differs").
[[nodiscard]] std::string hex_verdict(bool identical, std::uint64_t rows_differing);
// Equal sums do not make the files identical: "The sums are equal" or "The sums differ".
[[nodiscard]] std::string checksum_verdict(std::uint32_t old_sum, std::uint32_t new_sum);

} // namespace verodyne::engine
