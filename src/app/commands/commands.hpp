// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The table the main window's menu bar is built from, and what each command does with
// the settings: the setting a toggle flips, the radio group a choice belongs to, its
// help panel and whether a running comparison disables it. The ids are in ids.hpp.

#include "app/settings/settings.hpp"
#include "app/commands/ids.hpp"

#include <cstdint>
#include <span>
#include <string_view>

// Marks a menu text of the table for the translation template (the build's lupdate reads
// it as QT_TR_NOOP, in the context "verodyne::app"); the menu bar translates it when it
// makes the menus.
#define VERODYNE_MENU_TEXT(text) text

namespace verodyne::app {

enum class MenuItemKind { submenu, item, separator };

// The choices of which exactly one holds. Choosing the one that is already checked
// leaves it checked.
enum class RadioGroup {
    none,
    mode,  // the compare mode: each choice sets its own flag and clears the others'
    speed, // the worker's speed: each choice stores its value in speed_ch
    view,  // how text results are shown: each choice stores its value in own.side_by_side
};

// When a command can be chosen.
enum class Availability {
    always,
    idle,              // not while a comparison runs
    idle_with_results, // not while a comparison runs, nor before text or hex results came
    comparing,         // only while a comparison runs
    idle_with_folders, // not while a comparison runs, and only with a folder result kept
    idle_with_edits,   // not while a comparison runs, and only with a file edited and not saved
};

// A flag of the live settings that a command stands for.
struct Flag {
    std::uint32_t (*get)(const LiveSettings&) noexcept = nullptr;
    void (*set)(LiveSettings&, std::uint32_t) noexcept = nullptr;
    [[nodiscard]] constexpr explicit operator bool() const noexcept { return get != nullptr; }
};

// The flag of a field of the record, and of a setting kept under its own key.
template <std::uint32_t LiveSettings::*field>
inline constexpr Flag flag_of = {[](const LiveSettings& s) noexcept { return s.*field; },
                                 [](LiveSettings& s, std::uint32_t v) noexcept { s.*field = v; }};
template <std::uint32_t LiveSettings::OwnKeys::*field>
inline constexpr Flag own_flag_of = {[](const LiveSettings& s) noexcept { return s.own.*field; },
                                     [](LiveSettings& s, std::uint32_t v) noexcept { s.own.*field = v; }};

// One line of the menu: its depth (0 for the bar), its command, its text with the
// mnemonic letter after a '&', as Qt marks it, and how it starts; then what the command does.
struct MenuEntry {
    int depth;
    CommandId id;
    std::string_view text;
    MenuItemKind kind;
    std::string_view name = {};     // the action's object name, for tests and scripts
    std::string_view shortcut = {}; // its key, as QKeySequence reads it ("Ctrl+O"); none when empty
    // A toggle: the flag it flips. A choice of the mode group: the flag it sets alone.
    Flag flag = {};
    RadioGroup group = RadioGroup::none;
    // A choice of the speed or the view group: the value it stores.
    std::uint32_t choice = 0;
    HelpPanel help = HelpPanel::contents; // F1 on the item
    Availability when = Availability::always;

    // A toggle or a choice: the item shows a check mark.
    [[nodiscard]] constexpr bool checkable() const noexcept { return flag || group != RadioGroup::none; }
    [[nodiscard]] constexpr bool toggle() const noexcept { return flag && group == RadioGroup::none; }
    // Disabled when the program starts: no comparison runs and no results are there.
    [[nodiscard]] constexpr bool disabled() const noexcept
    {
        return when == Availability::comparing || when == Availability::idle_with_results ||
               when == Availability::idle_with_folders || when == Availability::idle_with_edits;
    }
};

// The menu bar from top to bottom; each submenu's entries follow it one level deeper.
[[nodiscard]] std::span<const MenuEntry> menu_table() noexcept;

// The entry of a command; null for CommandId::none and for ids not in the table.
[[nodiscard]] const MenuEntry* find_menu_entry(CommandId id) noexcept;

// Whether the item of a toggle or a choice shows its check mark with these settings.
// Of the speeds, any value but Slow's shows Regular (the group's first choice).
[[nodiscard]] bool marked(const MenuEntry& e, const LiveSettings& s) noexcept;

// Chooses a choice: true when the settings changed.
bool choose(const MenuEntry& e, LiveSettings& s) noexcept;

// Whether the command can be chosen while a comparison runs or, idle, with or without
// results to refresh or print.
[[nodiscard]] bool available(const MenuEntry& e, bool comparing, bool results_ready,
                             bool folders_kept = false, bool edited = false) noexcept;

} // namespace verodyne::app
