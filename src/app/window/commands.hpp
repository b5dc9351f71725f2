#pragma once
// Every command of the main window's menu, named once, and the table the menu bar is
// built from. The numbers are the program's command ids; nothing else in the program
// spells them.

#include <span>
#include <string_view>

namespace verodyne::app {

enum class CommandId : int {
    none = -1, // a submenu without a command of its own

    file_menu = 301,
    old_file = 302,
    new_file = 303,
    refresh = 304,
    print = 305,
    exit = 306,
    compare = 307,
    hex_show_all = 308,
    fonts = 309,
    stop = 310,
    speed_regular = 311,
    speed_slow = 312,
    ascii_show_all = 313,
    help_menu = 320,
    help_for_help = 321,
    help_index = 324,
    about = 325,
    type_menu = 400,
    ascii_text = 401,
    hex = 403,
    checksum = 404,
    options_menu = 410,
    ignore_leading = 411,
    ignore_trailing = 412,
    translate_tabs = 413,
    ignore_blank_lines = 414,
    hex_refresh_rate = 415,
    ignore_line_ends = 416,
    nearest_match = 417,
};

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
