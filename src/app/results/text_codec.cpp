// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/results/text_codec.hpp"

#include <cstdint>

namespace verodyne::app {

// Takes the payload bits of the lead byte, folds in six more from each continuation byte, and
// leaves to the last test what the lead byte cannot rule out. A plain ASCII byte also gives 0, so
// a caller steps over bytes below 0x80 first, as is_valid_utf8() does. `i` must lie within `s`;
// `cp` may hold a partial value when 0 comes back.
std::size_t utf8_char(std::string_view s, std::size_t i, char32_t& cp) noexcept
{
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t n = 0;
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        cp = c & 0x07;
    } else {
        return 0; // continuation byte, overlong lead or beyond U+10FFFF
    }
    if (i + n > s.size())
        return 0;
    for (std::size_t k = 1; k < n; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    // E0 80 80 passes the byte tests but gives 0, below 0x800; ED A0 80 gives 0xD800, a surrogate.
    if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return n;
}

bool is_valid_utf8(std::string_view bytes) noexcept
{
    for (std::size_t i = 0; i < bytes.size();) {
        if (static_cast<unsigned char>(bytes[i]) < 0x80) {
            ++i;
            continue;
        }
        char32_t cp = 0;
        const std::size_t n = utf8_char(bytes, i, cp);
        if (n == 0)
            return false;
        i += n;
    }
    return true;
}

QString decode_bytes(std::string_view bytes)
{
    const auto size = static_cast<qsizetype>(bytes.size());
    if (is_valid_utf8(bytes))
        return QString::fromUtf8(bytes.data(), size);
    return QString::fromLatin1(bytes.data(), size);
}

} // namespace verodyne::app
