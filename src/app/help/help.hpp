#pragma once
// The program's help: pages compiled into the program, one per panel, shown in a help
// window of its own, and the tables that name the panel of each menu item, control and
// dialog.

#include <QString>

#include <span>
#include <vector>

class QUrl;

namespace verodyne::app {
class HelpWindow;
}

namespace verodyne::app::help {

// Panels that stand for no item.
inline constexpr int help_for_help_panel = 321; // how to use the help window
inline constexpr int extended_panel = 322;      // the main window as a whole
inline constexpr int keys_panel = 323;          // the keys of the program
inline constexpr int index_panel = 324;         // every page by its title

// One line of a help table: an item (a command id or a control id) and its panel.
struct PanelOf {
    int item;
    int panel;
};

// The main window's items, as the program has always named them: menu items and controls.
[[nodiscard]] std::span<const PanelOf> main_window_items() noexcept;
// The items the table above leaves out, with panels of their own: the rest of the menu,
// the hex results and the dialogs (by the dialog's id).
[[nodiscard]] std::span<const PanelOf> more_items() noexcept;
// The panel of an item from either table; the extended help for an item in neither.
[[nodiscard]] int panel_of(int item) noexcept;

// The page of a panel: qrc:/help/<panel>.html.
[[nodiscard]] QUrl page_of(int panel);
// Every panel that has a page, read from the pages themselves (for the index and tests).
[[nodiscard]] std::vector<int> panels();

// Start-up: the help pages are there. With the help compiled in this fails only when a
// test points the program elsewhere (set_library).
[[nodiscard]] bool associate();
// Tests: where the pages are looked for ("" for the compiled-in pages).
void set_library(const QString& folder);

// Shows the help window on `panel` (opening it if needed). Every request is recorded.
void display(int panel);
// Shows the help window's own page (help for help) and the index.
inline void display_help_for_help()
{
    display(help_for_help_panel);
}
inline void display_index()
{
    display(index_panel);
}
// The panels asked for since the record was last cleared.
[[nodiscard]] const std::vector<int>& requested();
void clear_requested();
// Closes the help window; the program's end does so.
void close_window();
// The help window while it exists, else null.
[[nodiscard]] HelpWindow* window();

} // namespace verodyne::app::help
