// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/settings/settings.hpp"

namespace verodyne::app {

namespace {

void put32(unsigned char* p, std::uint32_t v) noexcept
{
    // Shifting keeps the byte order the same on any host: 0x01020304 is stored as 04 03 02 01.
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(v >> (8 * i));
}
void put16(unsigned char* p, std::uint16_t v) noexcept
{
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}
std::uint32_t get32(const unsigned char* p) noexcept
{
    // Each byte is widened before its shift; as a plain int, a top byte of 0x80 or more would not
    // fit once shifted by 24.
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}
std::uint16_t get16(const unsigned char* p) noexcept
{
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

} // namespace

// The record's layout, the one place that knows its widths: the eight flags, then
// tab_cnt and hexdisp_cnt, then speed_ch; little-endian, the flags and speed_ch 32-bit,
// the two counts 16-bit, no gaps.
SettingsRecord to_record(const LiveSettings& s) noexcept
{
    SettingsRecord r{};
    unsigned char* p = r.data();
    // These offsets must stay in step with those in from_record, or profiles already stored would
    // be read into the wrong fields.
    put32(p + 0, s.ignore_leading);
    put32(p + 4, s.ignore_trailing);
    put32(p + 8, s.ignore_blank_lines);
    put32(p + 12, s.asciishowalldata);
    put32(p + 16, s.hexshowalldata);
    put32(p + 20, s.do_ascii_compare);
    put32(p + 24, s.do_hex_compare);
    put32(p + 28, s.do_checksum_compare);
    // The cast keeps the low 16 bits, enough for the counts' documented ranges; 65546 would be
    // stored as 10.
    put16(p + 32, static_cast<std::uint16_t>(s.tab_cnt));
    put16(p + 34, static_cast<std::uint16_t>(s.hexdisp_cnt));
    put32(p + 36, s.speed_ch);
    return r;
}

std::optional<LiveSettings> from_record(std::span<const unsigned char> value) noexcept
{
    // Must come before the reads below, which go up to byte 39 without checking again.
    if (value.size() != settings_record_size)
        return std::nullopt;
    const unsigned char* p = value.data();
    // `own` keeps its defaults here, so read_settings puts the caller's back after taking the
    // result.
    LiveSettings s;
    s.ignore_leading = get32(p + 0);
    s.ignore_trailing = get32(p + 4);
    s.ignore_blank_lines = get32(p + 8);
    s.asciishowalldata = get32(p + 12);
    s.hexshowalldata = get32(p + 16);
    s.do_ascii_compare = get32(p + 20);
    s.do_hex_compare = get32(p + 24);
    s.do_checksum_compare = get32(p + 28);
    s.tab_cnt = get16(p + 32);
    s.hexdisp_cnt = get16(p + 34);
    s.speed_ch = get32(p + 36);
    // get16 gives 0 to 65535, so no negative count can arrive: a stored 5000 becomes 1000.
    if (s.hexdisp_cnt == 0)
        s.hexdisp_cnt = 10;
    else if (s.hexdisp_cnt > 1000)
        s.hexdisp_cnt = 1000;
    // 0 needs no correction here, since it means that tabs are kept.
    if (s.tab_cnt > 10)
        s.tab_cnt = 10;
    return s;
}

} // namespace verodyne::app
