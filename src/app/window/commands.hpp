#pragma once
// The table the main window's menu bar is built from (the commands' ids are in ids.hpp).

#include "app/window/ids.hpp"

#include <span>
#include <string_view>

namespace verodyne::app {

enum class MenuItemKind { submenu, item, separator };

// One line of the menu: its depth (0 for the bar), its command, its text with the
// mnemonic letter after a '~', and how it starts. An item is checkable when it stands
// for a setting or a choice.
struct MenuEntry {
    int depth;
    CommandId id;
    std::string_view text;
    MenuItemKind kind;
    bool checkable = false;
    bool checked = false;
    bool disabled = false;
    std::string_view name = {};     // the action's object name, for tests and scripts
    std::string_view shortcut = {}; // its key, as QKeySequence reads it ("Ctrl+O"); none when empty
};

// The menu bar from top to bottom; each submenu's entries follow it one level deeper.
[[nodiscard]] std::span<const MenuEntry> menu_table() noexcept;

// The entry of a command; null for CommandId::none and for ids not in the table.
[[nodiscard]] const MenuEntry* find_menu_entry(CommandId id) noexcept;

// The commands that the comparing state disables and the idle state enables again, in
// the order they are applied.
inline constexpr CommandId commands_of_idle[] = {CommandId::options_menu, CommandId::old_file, CommandId::new_file,
                                                 CommandId::refresh,      CommandId::compare,  CommandId::print};

} // namespace verodyne::app
