// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/commands/commands.hpp"

#include <algorithm>

namespace verodyne::app {

namespace {

using enum MenuItemKind;
using enum Availability;
using C = CommandId;
using P = HelpPanel;
using S = LiveSettings;
using O = LiveSettings::OwnKeys;
// Short names for the group column of the table. A row that names no group keeps RadioGroup::none,
// which makes it a toggle if it has a flag and a plain command, submenu or separator if it has
// none.
constexpr auto mode = RadioGroup::mode;
constexpr auto speed = RadioGroup::speed;
constexpr auto view = RadioGroup::view;

// clang-format off
constexpr MenuEntry table[] = {
    {.depth = 0, .id = C::file_menu, .text = VERODYNE_MENU_TEXT("&File"), .kind = submenu},
    {.depth = 1, .id = C::old_file, .text = VERODYNE_MENU_TEXT("&Old..."), .kind = item, .name = "old_file", .shortcut = "Ctrl+O",
     .help = P::file_old, .when = idle},
    {.depth = 1, .id = C::new_file, .text = VERODYNE_MENU_TEXT("&New..."), .kind = item, .name = "new_file", .shortcut = "Ctrl+Shift+O",
     .help = P::file_new, .when = idle},
    {.depth = 1, .id = C::none, .text = "", .kind = separator},
    {.depth = 1, .id = C::compare, .text = VERODYNE_MENU_TEXT("&Compare"), .kind = item, .name = "compare", .shortcut = "F5",
     .help = P::file_compare, .when = idle},
    {.depth = 1, .id = C::stop, .text = VERODYNE_MENU_TEXT("&Stop"), .kind = item, .name = "stop", .shortcut = "Esc",
     .help = P::file_stop, .when = comparing},
    {.depth = 1, .id = C::none, .text = "", .kind = separator},
    {.depth = 1, .id = C::refresh, .text = VERODYNE_MENU_TEXT("&Refresh"), .kind = item, .name = "refresh",
     .help = P::file_refresh, .when = idle_with_results},
    {.depth = 1, .id = C::print, .text = VERODYNE_MENU_TEXT("&Print"), .kind = item, .name = "print", .shortcut = "Ctrl+P",
     .help = P::file_print, .when = idle_with_results},
    {.depth = 1, .id = C::print_preview, .text = VERODYNE_MENU_TEXT("Print Pre&view..."), .kind = item, .name = "print_preview",
     .shortcut = "Ctrl+Shift+P", .help = P::file_print, .when = idle_with_results},
    {.depth = 1, .id = C::save, .text = VERODYNE_MENU_TEXT("&Save"), .kind = item, .name = "save", .shortcut = "Ctrl+S",
     .help = P::file_save, .when = idle_with_edits},
    {.depth = 1, .id = C::save_as, .text = VERODYNE_MENU_TEXT("Save &Differences As..."), .kind = item, .name = "save_as",
     .shortcut = "Ctrl+Shift+S", .help = P::file_save_as, .when = idle_with_results},
    {.depth = 1, .id = C::back_to_folders, .text = VERODYNE_MENU_TEXT("&Back to Folders"), .kind = item, .name = "back_to_folders",
     .shortcut = "Alt+Home", .help = P::back_to_folders, .when = idle_with_folders},
    {.depth = 1, .id = C::none, .text = "", .kind = separator},
    {.depth = 1, .id = C::merge, .text = VERODYNE_MENU_TEXT("&Merge..."), .kind = item, .name = "merge", .shortcut = "Ctrl+M",
     .help = P::file_merge},
    {.depth = 1, .id = C::none, .text = "", .kind = separator},
    {.depth = 1, .id = C::exit, .text = VERODYNE_MENU_TEXT("E&xit"), .kind = item, .name = "exit", .shortcut = "Ctrl+Q",
     .help = P::file_exit},

    {.depth = 0, .id = C::type_menu, .text = VERODYNE_MENU_TEXT("&Type"), .kind = submenu},
    {.depth = 1, .id = C::ascii_text, .text = VERODYNE_MENU_TEXT("&Ascii Text"), .kind = item, .name = "ascii_text",
     .flag = flag_of<&S::do_ascii_compare>, .group = mode, .help = P::type_ascii_text},
    {.depth = 1, .id = C::hex, .text = VERODYNE_MENU_TEXT("&Hex"), .kind = item, .name = "hex",
     .flag = flag_of<&S::do_hex_compare>, .group = mode, .help = P::type_hex},
    {.depth = 1, .id = C::checksum, .text = VERODYNE_MENU_TEXT("&Checksum"), .kind = item, .name = "checksum",
     .flag = flag_of<&S::do_checksum_compare>, .group = mode, .help = P::type_checksum},

    {.depth = 0, .id = C::view_menu, .text = VERODYNE_MENU_TEXT("&View"), .kind = submenu},
    {.depth = 1, .id = C::result_list, .text = VERODYNE_MENU_TEXT("&Result List"), .kind = item, .name = "result_list",
     .shortcut = "Ctrl+1", .group = view, .choice = 0, .help = P::view_result_list},
    {.depth = 1, .id = C::side_by_side, .text = VERODYNE_MENU_TEXT("&Side by Side"), .kind = item, .name = "side_by_side",
     .shortcut = "Ctrl+2", .group = view, .choice = 1, .help = P::view_side_by_side},
    {.depth = 1, .id = C::none, .text = "", .kind = separator},
    {.depth = 1, .id = C::show_whitespace, .text = VERODYNE_MENU_TEXT("Show &Whitespace"), .kind = item, .name = "show_whitespace",
     .flag = own_flag_of<&O::show_whitespace>, .help = P::view_show_whitespace},
    {.depth = 1, .id = C::hex_pairs, .text = VERODYNE_MENU_TEXT("&Hex Pairs"), .kind = item, .name = "hex_pairs",
     .flag = own_flag_of<&O::hex_pairs>, .help = P::view_hex_pairs},
    {.depth = 1, .id = C::wrap_lines, .text = VERODYNE_MENU_TEXT("Wrap &Lines"), .kind = item, .name = "wrap_lines",
     .flag = own_flag_of<&O::wrap_lines>, .help = P::view_wrap_lines},
    {.depth = 1, .id = C::none, .text = "", .kind = separator},
    {.depth = 1, .id = C::find, .text = VERODYNE_MENU_TEXT("&Find..."), .kind = item, .name = "find", .shortcut = "Ctrl+F",
     .help = P::view_find},
    {.depth = 1, .id = C::find_next, .text = VERODYNE_MENU_TEXT("Find &Next"), .kind = item, .name = "find_next", .shortcut = "F3",
     .help = P::view_find},
    {.depth = 1, .id = C::find_previous, .text = VERODYNE_MENU_TEXT("Find &Previous"), .kind = item, .name = "find_previous",
     .shortcut = "Shift+F3", .help = P::view_find},
    {.depth = 1, .id = C::next_change, .text = VERODYNE_MENU_TEXT("Next &Change"), .kind = item, .name = "next_change",
     .shortcut = "Alt+Down", .help = P::view_next_change},
    {.depth = 1, .id = C::previous_change, .text = VERODYNE_MENU_TEXT("Previous Chan&ge"), .kind = item, .name = "previous_change",
     .shortcut = "Alt+Up", .help = P::view_next_change},
    {.depth = 1, .id = C::go_to, .text = VERODYNE_MENU_TEXT("&Go To..."), .kind = item, .name = "go_to", .shortcut = "Ctrl+G",
     .help = P::view_go_to},

    {.depth = 0, .id = C::options_menu, .text = VERODYNE_MENU_TEXT("&Options"), .kind = submenu, .when = idle},
    {.depth = 1, .id = C::none, .text = VERODYNE_MENU_TEXT("&Ascii Options"), .kind = submenu},
    {.depth = 2, .id = C::ascii_show_all, .text = VERODYNE_MENU_TEXT("&Show all data"), .kind = item, .name = "ascii_show_all",
     .flag = flag_of<&S::asciishowalldata>, .help = P::ascii_show_all},
    {.depth = 2, .id = C::ignore_leading, .text = VERODYNE_MENU_TEXT("Ignore &Leading Spaces"), .kind = item, .name = "ignore_leading",
     .flag = flag_of<&S::ignore_leading>, .help = P::ignore_leading},
    {.depth = 2, .id = C::ignore_trailing, .text = VERODYNE_MENU_TEXT("Ignore &Trailing Spaces"), .kind = item, .name = "ignore_trailing",
     .flag = flag_of<&S::ignore_trailing>, .help = P::ignore_trailing},
    {.depth = 2, .id = C::ignore_blank_lines, .text = VERODYNE_MENU_TEXT("Ignore &Blank Lines"), .kind = item,
     .name = "ignore_blank_lines", .flag = flag_of<&S::ignore_blank_lines>, .help = P::ignore_blank_lines},
    {.depth = 2, .id = C::ignore_line_ends, .text = VERODYNE_MENU_TEXT("Ignore Line &Ends"), .kind = item, .name = "ignore_line_ends",
     .flag = own_flag_of<&O::ignore_line_ends>, .help = P::ignore_line_ends},
    {.depth = 2, .id = C::ignore_case, .text = VERODYNE_MENU_TEXT("Ignore &Case"), .kind = item, .name = "ignore_case",
     .flag = own_flag_of<&O::ignore_case>, .help = P::ignore_case},
    {.depth = 2, .id = C::ignore_all_space, .text = VERODYNE_MENU_TEXT("Ignore &All Spaces"), .kind = item,
     .name = "ignore_all_space", .flag = own_flag_of<&O::ignore_all_space>, .help = P::ignore_all_space},
    {.depth = 2, .id = C::ignore_space_change, .text = VERODYNE_MENU_TEXT("Ignore Space Chan&ges"), .kind = item,
     .name = "ignore_space_change", .flag = own_flag_of<&O::ignore_space_change>, .help = P::ignore_space_change},
    {.depth = 2, .id = C::nearest_match, .text = VERODYNE_MENU_TEXT("&Nearest Match"), .kind = item, .name = "nearest_match",
     .flag = own_flag_of<&O::nearest_match>, .help = P::nearest_match},
    {.depth = 2, .id = C::best_match, .text = VERODYNE_MENU_TEXT("Best &Match"), .kind = item, .name = "best_match",
     .flag = own_flag_of<&O::best_match>, .help = P::best_match},
    {.depth = 2, .id = C::translate_tabs, .text = VERODYNE_MENU_TEXT("T&ranslate Tabs..."), .kind = item, .name = "translate_tabs",
     .help = P::translate_tabs},
    {.depth = 1, .id = C::none, .text = VERODYNE_MENU_TEXT("&Hex Options"), .kind = submenu},
    {.depth = 2, .id = C::hex_show_all, .text = VERODYNE_MENU_TEXT("&Show all data"), .kind = item, .name = "hex_show_all",
     .flag = flag_of<&S::hexshowalldata>, .help = P::hex_show_all},
    {.depth = 2, .id = C::hex_refresh_rate, .text = VERODYNE_MENU_TEXT("Hex &Refresh Rate"), .kind = item, .name = "hex_refresh_rate",
     .help = P::hex_refresh_rate},
    {.depth = 1, .id = C::fonts, .text = VERODYNE_MENU_TEXT("&Fonts..."), .kind = item, .name = "fonts", .help = P::fonts},
    {.depth = 1, .id = C::folder_filters, .text = VERODYNE_MENU_TEXT("Folder Fi&lters..."), .kind = item,
     .name = "folder_filters", .help = P::folder_filters},
    {.depth = 1, .id = C::text_filters, .text = VERODYNE_MENU_TEXT("&Text Filters..."), .kind = item,
     .name = "text_filters", .help = P::text_filters},
    {.depth = 1, .id = C::none, .text = VERODYNE_MENU_TEXT("&Speed"), .kind = submenu},
    {.depth = 2, .id = C::speed_regular, .text = VERODYNE_MENU_TEXT("&Regular"), .kind = item, .name = "speed_regular",
     .group = speed, .choice = regular_speed_ch, .help = P::speed_regular},
    {.depth = 2, .id = C::speed_slow, .text = VERODYNE_MENU_TEXT("&Slow"), .kind = item, .name = "speed_slow",
     .group = speed, .choice = slow_speed_ch, .help = P::speed_slow},

    {.depth = 0, .id = C::help_menu, .text = VERODYNE_MENU_TEXT("&Help"), .kind = submenu},
    {.depth = 1, .id = C::help_for_help, .text = VERODYNE_MENU_TEXT("&Help for help..."), .kind = item, .name = "help_for_help",
     .help = P::help_for_help},
    {.depth = 1, .id = C::help_index, .text = VERODYNE_MENU_TEXT("Help &index..."), .kind = item, .name = "help_index",
     .help = P::help_index},
    {.depth = 1, .id = C::none, .text = "", .kind = separator},
    {.depth = 1, .id = C::about, .text = VERODYNE_MENU_TEXT("&About..."), .kind = item, .name = "about", .help = P::about},
};
// clang-format on

// The first choice of a group: the one shown when the setting holds none of the
// group's values.
const MenuEntry* first_of(RadioGroup group) noexcept
{
    // Searches from the top, so the order of the rows decides the answer: Regular stands above
    // Slow and is therefore the speed group's fallback in marked(). Swapping those two rows would
    // change which speed is shown for an unknown setting.
    const auto* it =
        std::find_if(std::begin(table), std::end(table), [group](const MenuEntry& e) { return e.group == group; });
    // The end pointer is not an entry, so a group without rows has to come out as null.
    return it == std::end(table) ? nullptr : it;
}

} // namespace

// The span looks straight into the constant table, so it and pointers to its rows stay valid for
// as long as the program runs. Pass these rows on by reference rather than copying them: marked()
// recognises the fallback speed by its address.
std::span<const MenuEntry> menu_table() noexcept
{
    return table;
}

const MenuEntry* find_menu_entry(CommandId id) noexcept
{
    // Separators and submenus such as Speed share the id none. Without this test the search would
    // return the first of them, the separator below New, as if it were a command.
    if (id == CommandId::none)
        return nullptr;
    // The first row with the id wins, so every id other than none may stand in only one row; a
    // second row with the same id could never be found here.
    const auto* it = std::find_if(std::begin(table), std::end(table), [id](const MenuEntry& e) { return e.id == id; });
    return it == std::end(table) ? nullptr : it;
}

// Asks the flag first, so toggles and the mode choices are both settled by their own field and the
// mode group needs no branch further down. Speed and view rows carry no flag and are judged by the
// one value their group shares.
bool marked(const MenuEntry& e, const LiveSettings& s) noexcept
{
    // Any nonzero value counts as set, not just 1. Each mode row looks at its own flag alone, so a
    // single mode is checked only while the settings hold a single mode flag, which
    // normalise_mode() and choose() bring about.
    if (e.flag)
        return e.flag.get(s) != 0;
    if (e.group == RadioGroup::speed) {
        if (s.speed_ch == e.choice)
            return true;
        // The stored speed is not this row's. Before falling back, find out whether another speed
        // row owns it: with Slow's value stored and Regular asked about, this is true and Regular
        // stays unchecked.
        const bool any = std::any_of(std::begin(table), std::end(table), [&s](const MenuEntry& other) {
            // The group test matters because choice is 0 in every row that does not set it.
            // Without it, a stored 0 that is no speed's value would match the File row and no
            // speed would be checked.
            return other.group == RadioGroup::speed && other.choice == s.speed_ch;
        });
        // With a value no speed row owns, exactly one row may take the mark, so the first of the
        // group is picked by address. A copy of that entry would not be recognised.
        return !any && first_of(RadioGroup::speed) == &e;
    }
    // The setting is folded to 0 or 1 before it is compared with the row's choice: 0 marks Result
    // List, and any other number, 5 for instance, marks Side by Side. One of the two is therefore
    // checked whatever was stored.
    if (e.group == RadioGroup::view) // any value but Side by Side's shows the Result List
        return (s.own.side_by_side != 0 ? 1u : 0u) == e.choice;
    // Plain commands, submenus and separators end here, having neither a flag nor a group.
    return false;
}

// Serves the radio groups only. A toggle has a flag but no group, so it gets false and its setting
// is left as it was; flipping it is up to the caller.
bool choose(const MenuEntry& e, LiveSettings& s) noexcept
{
    if (e.group == RadioGroup::speed) {
        // Compared before the store below, which would otherwise make the two equal. The result
        // tells of the stored value, not of the check mark: choosing Regular while an unknown
        // speed is stored returns true although Regular was already shown as checked.
        const bool changed = s.speed_ch != e.choice;
        s.speed_ch = e.choice;
        return changed;
    }
    if (e.group == RadioGroup::view) {
        // Compares the raw number, not the folded one marked() uses. With 5 stored, choosing Side
        // by Side writes 1 and reports a change, while the check mark stays where it was.
        const bool changed = s.own.side_by_side != e.choice;
        s.own.side_by_side = e.choice;
        return changed;
    }
    // Only a mode choice whose flag is still 0 goes on. Choosing the current mode changes nothing,
    // and the other flags are not touched either; reducing several set flags to one is the work of
    // normalise_mode().
    if (e.group != RadioGroup::mode || !e.flag || e.flag.get(s) != 0)
        return false;
    // One pass sets the chosen flag and clears the rest. Going from text to hex writes 0 to
    // do_ascii_compare, 1 to do_hex_compare and 0 to do_checksum_compare. Each row writes only its
    // own field, so their order does not matter, and a new row with a flag in the mode group is
    // included without a change here.
    for (const MenuEntry& other : table)
        if (other.group == RadioGroup::mode && other.flag)
            other.flag.set(s, other.id == e.id ? 1 : 0);
    return true;
}

// With all four states false this gives the opposite of MenuEntry::disabled(), which describes the
// moment the program starts. A new Availability value has to be handled in both, or the menu would
// start out in a state that disagrees with this answer.
bool available(const MenuEntry& e, bool comparing, bool results_ready, bool folders_kept, bool edited) noexcept
{
    // There is no default label, so a compiler that warns about unhandled enumerators can point
    // here when Availability grows.
    switch (e.when) {
    case Availability::idle_with_edits:
        return !comparing && edited;
    case Availability::idle_with_folders:
        return !comparing && folders_kept;
    // Also the answer for rows that leave out when. The entries below Options are such rows: only
    // the Options row itself is marked idle, so this returns true for Ignore Case even during a
    // comparison.
    case Availability::always:
        return true;
    case Availability::idle:
        return !comparing;
    // Results alone are not enough: during a new comparison Print is refused even if results_ready
    // is true.
    case Availability::idle_with_results:
        return !comparing && results_ready;
    // The exact opposite of idle, so Compare and Stop are never available together.
    case Availability::comparing:
        return comparing;
    }
    // Reached only by a value that is none of the enumerators; such an entry stays available.
    return true;
}

} // namespace verodyne::app
