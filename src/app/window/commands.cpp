/*
 * Holds the main window's menu bar as one constant table and hands it out in two ways: whole, in
 * menu order, or one entry looked up by its command. Nesting is told only by each row's depth and
 * its place after its submenu. Both functions point into the table itself, which lasts as long as
 * the program, so callers own nothing and no set-up call is needed.
 */
#include "app/window/commands.hpp"

#include <algorithm>

namespace verodyne::app {

namespace {

using enum MenuItemKind;
using C = CommandId;

// The three flags after the kind are checkable, checked and disabled: Stop has false, false, true
// and so starts greyed, while Ascii Text has true, true, false and starts ticked. A row belongs to
// the nearest row above it that is one level shallower, so moving a row can put it in another
// submenu.
constexpr MenuEntry table[] = {
    {0, C::file_menu, "~File", submenu},
    {1, C::old_file, "~Old...", item, false, false, false, "old_file", "Ctrl+O"},
    {1, C::new_file, "~New...", item, false, false, false, "new_file", "Ctrl+Shift+O"},
    {1, C::none, "", separator},
    {1, C::compare, "~Compare", item, false, false, false, "compare", "F5"},
    {1, C::stop, "~Stop", item, false, false, true, "stop", "Esc"},
    {1, C::none, "", separator},
    {1, C::refresh, "~Refresh", item, false, false, true, "refresh"},
    {1, C::print, "~Print", item, false, false, true, "print", "Ctrl+P"},
    {1, C::none, "", separator},
    {1, C::exit, "E~xit", item, false, false, false, "exit", "Ctrl+Q"},
    {0, C::type_menu, "~Type", submenu},
    {1, C::ascii_text, "~Ascii Text", item, true, true, false, "ascii_text"},
    {1, C::hex, "~Hex", item, true, false, false, "hex"},
    {1, C::checksum, "~Checksum", item, true, false, false, "checksum"},
    {0, C::options_menu, "~Options", submenu},
    {1, C::none, "~Ascii Options", submenu},
    {2, C::ascii_show_all, "~Show all data", item, true, false, false, "ascii_show_all"},
    {2, C::ignore_leading, "Ignore ~Leading Spaces", item, true, false, false, "ignore_leading"},
    {2, C::ignore_trailing, "Ignore ~Trailing Spaces", item, true, false, false, "ignore_trailing"},
    {2, C::ignore_blank_lines, "Ignore ~Blank Lines", item, true, false, false, "ignore_blank_lines"},
    {2, C::ignore_line_ends, "Ignore Line ~Ends", item, true, false, false, "ignore_line_ends"},
    {2, C::nearest_match, "~Nearest Match", item, true, false, false, "nearest_match"},
    {2, C::translate_tabs, "T~ranslate Tabs...", item, false, false, false, "translate_tabs"},
    {1, C::none, "~Hex Options", submenu},
    {2, C::hex_show_all, "~Show all data", item, true, false, false, "hex_show_all"},
    {2, C::hex_refresh_rate, "Hex ~Refresh Rate", item, false, false, false, "hex_refresh_rate"},
    {1, C::fonts, "~Fonts...", item, false, false, false, "fonts"},
    {1, C::none, "~Speed", submenu},
    {2, C::speed_regular, "~Regular", item, true, true, false, "speed_regular"},
    {2, C::speed_slow, "~Slow", item, true, false, false, "speed_slow"},
    {0, C::help_menu, "~Help", submenu},
    {1, C::help_for_help, "~Help for help...", item, false, false, false, "help_for_help"},
    {1, C::help_index, "Help ~index...", item, false, false, false, "help_index"},
    {1, C::none, "", separator},
    {1, C::about, "~About...", item, false, false, false, "about"},
};

} // namespace

std::span<const MenuEntry> menu_table() noexcept
{
    // The span takes its length from the array, so a new row needs no count changed.
    return table;
}

const MenuEntry* find_menu_entry(CommandId id) noexcept
{
    // Separators and the inner submenus share this id; without the test the search would return
    // the first separator, the one below New.
    if (id == CommandId::none)
        return nullptr;
    // The first row with the id wins, so a second row of the same id would not be found.
    const auto* it = std::find_if(std::begin(table), std::end(table), [id](const MenuEntry& e) { return e.id == id; });
    return it == std::end(table) ? nullptr : it;
}

} // namespace verodyne::app
