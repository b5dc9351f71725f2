// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The user's choices: the live settings and the 40-byte record that carries them to and
// from the user profile.

#include "engine/mode.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace verodyne::app {

inline constexpr std::uint32_t slow_speed_ch = 1;    // the worker runs in the idle-time class
inline constexpr std::uint32_t regular_speed_ch = 2; // the worker runs in the regular class

// Each setting under the name of its field in the record: the names mirror the 40-byte
// record field for field (hence tab_cnt and asciishowalldata here beside the engine's
// tab_count and show_all). Parts of the program change them directly; a change takes
// effect at its next use. A flag is on when it is not 0; it keeps the value it was
// stored with, so that the record is written back as it came.
struct LiveSettings {
    std::uint32_t ignore_leading = 0;
    std::uint32_t ignore_trailing = 0;
    std::uint32_t ignore_blank_lines = 0;
    std::uint32_t asciishowalldata = 0;
    std::uint32_t hexshowalldata = 0;
    std::uint32_t do_ascii_compare = 1;
    std::uint32_t do_hex_compare = 0;
    std::uint32_t do_checksum_compare = 0;
    int tab_cnt = 0;      // 0 to 10: tabs expand to this many columns' stops; 0 keeps them
    int hexdisp_cnt = 10; // hex rows per batch, 1 to 1000
    std::uint32_t speed_ch = regular_speed_ch;

    // Settings of later versions: kept in the profile under keys of their own, never in
    // the record (a record brings none of them back).
    struct OwnKeys {
        std::uint32_t ignore_line_ends = 0;
        std::uint32_t nearest_match = 0;
        std::uint32_t best_match = 0;
        std::uint32_t side_by_side = 0;    // View: Side by Side rather than the Result List
        std::uint32_t show_whitespace = 0; // View: spaces, tabs and line ends drawn as marks
        std::uint32_t hex_pairs = 0;       // View: hex digits as two side by side for each byte
        std::uint32_t wrap_lines = 0;      // View: long lines wrapped in the list and Side by Side
        std::uint32_t ignore_case = 0;         // Ascii Options: letters compared without their case
        std::uint32_t ignore_all_space = 0;    // Ascii Options: white space takes no part
        std::uint32_t ignore_space_change = 0; // Ascii Options: a run of white space as any other
        bool operator==(const OwnKeys&) const = default;
    } own;

    bool operator==(const LiveSettings&) const = default;
};

// One of the Text Filters: an extended regular expression whose matches are left out of
// the comparison of a line while it is on.
struct TextFilter {
    std::string pattern;
    bool on = true;
    bool operator==(const TextFilter&) const = default;
};

using engine::Mode;

// Selects one compare mode: its flag 1, the other two 0.
inline void select_only(LiveSettings& s, Mode m) noexcept
{
    s.do_ascii_compare = m == Mode::text;
    s.do_hex_compare = m == Mode::hex;
    s.do_checksum_compare = m == Mode::checksum;
}

// The compare mode the flags choose (checksum before hex before text, as the menu does).
[[nodiscard]] inline Mode selected_mode(const LiveSettings& s) noexcept
{
    return s.do_checksum_compare != 0 ? Mode::checksum : s.do_hex_compare != 0 ? Mode::hex : Mode::text;
}

inline constexpr std::size_t settings_record_size = 40;

// The stored record OPTIONS: the fields above in that order, its byte layout in
// settings.cpp.
using SettingsRecord = std::array<unsigned char, settings_record_size>;

[[nodiscard]] SettingsRecord to_record(const LiveSettings& s) noexcept;

// The settings a stored value brings back. A value of any other length than 40 bytes is
// not a record of ours: nothing comes back and the live settings stay. Fields holding
// values the program never writes are corrected one by one: a hexdisp_cnt of 0 becomes
// the default 10 (no batch can be empty), one above 1000 becomes 1000, a tab_cnt above
// 10 becomes 10. Everything else is taken as stored.
[[nodiscard]] std::optional<LiveSettings> from_record(std::span<const unsigned char> value) noexcept;

} // namespace verodyne::app
