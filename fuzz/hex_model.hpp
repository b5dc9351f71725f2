// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A plain model of the hex rows, for the hex fuzz targets: every row of 16 bytes as the
// display shows it, the equal rows inside both files left out unless all are shown.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace verodyne::fuzz {

struct Row {
    std::string offset, old_hex, old_chars, new_hex, new_chars;
    bool operator==(const Row&) const = default;
};

// One file's part of a row, as the display shows it.
inline void model_file_row(std::string_view f, std::uint64_t row, std::string& hex, std::string& chars)
{
    static const char digits[] = "0123456789abcdef";
    std::string high, low;
    for (std::uint64_t k = 0; k < 16; ++k) {
        const std::uint64_t at = row * 16 + k;
        if (at < f.size()) {
            const auto b = static_cast<unsigned char>(f[at]);
            high += digits[b >> 4];
            low += digits[b & 15];
            chars += b >= 0x20 && b <= 0x7E ? static_cast<char>(b) : ' ';
        } else {
            high += ' ';
            low += ' ';
        }
    }
    hex = high + "\n" + low;
}

inline std::vector<Row> model(std::string_view a, std::string_view b, bool show_all)
{
    const std::uint64_t larger = std::max(a.size(), b.size());
    const std::uint64_t smaller = std::min(a.size(), b.size());
    std::vector<Row> rows;
    for (std::uint64_t row = 0; row <= larger / 16; ++row) {
        const bool inside_both = row < smaller / 16;
        if (!show_all && inside_both && a.substr(row * 16, 16) == b.substr(row * 16, 16))
            continue;
        Row r;
        char offset[32];
        std::snprintf(offset, sizeof offset, "%06llX\n", static_cast<unsigned long long>(row * 16));
        r.offset = offset;
        model_file_row(a, row, r.old_hex, r.old_chars);
        model_file_row(b, row, r.new_hex, r.new_chars);
        rows.push_back(r);
    }
    return rows;
}

} // namespace verodyne::fuzz
