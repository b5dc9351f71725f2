#pragma once
// The program's help: pages compiled into the program, one per panel, shown in a help
// window of its own, and the tables that name the panel of each menu item, control and
// dialog.

#include "app/window/ids.hpp"

#include <QString>

#include <span>
#include <vector>

class QUrl;

namespace verodyne::app {
class HelpWindow;
}

namespace verodyne::app::help {

// Something a help request can come from: a menu command, a control of the main window
// or a dialog. Their ids never coincide.
class Item {
public:
    constexpr Item(CommandId id) noexcept : id_(static_cast<int>(id)) {}
    constexpr Item(ControlId id) noexcept : id_(static_cast<int>(id)) {}
    constexpr Item(DialogId id) noexcept : id_(static_cast<int>(id)) {}
    constexpr bool operator==(const Item&) const = default;
    [[nodiscard]] constexpr int id() const noexcept { return id_; }

private:
    int id_;
};

// One line of a help table: an item and its panel.
struct PanelOf {
    Item item;
    HelpPanel panel;
};

// The main window's items, as the program has always named them: menu items and controls.
[[nodiscard]] std::span<const PanelOf> main_window_items() noexcept;
// The items the table above leaves out, with panels of their own: the rest of the menu,
// the hex results and the dialogs.
[[nodiscard]] std::span<const PanelOf> more_items() noexcept;
// The panel of an item from either table; the contents (the window's own help) for an
// item in neither.
[[nodiscard]] HelpPanel panel_of(Item item) noexcept;

// The page of a panel: qrc:/help/<subject>.html.
[[nodiscard]] QUrl page_of(HelpPanel panel);
// Every panel, each with a page (for the index, the search and tests).
[[nodiscard]] std::span<const HelpPanel> panels() noexcept;

// Start-up: the help pages are there. With the help compiled in this fails only when a
// test points the program elsewhere (set_library).
[[nodiscard]] bool associate();
// Tests: where the pages are looked for ("" for the compiled-in pages).
void set_library(const QString& folder);

// Shows the help window on `panel` (opening it if needed).
void show_help(HelpPanel panel);

// Tests: while a log is installed, every request is appended to it; null stops that.
// Without one nothing is kept.
void record_requests(std::vector<HelpPanel>* log) noexcept;
// The panels asked for while the installed log was; empty without one.
[[nodiscard]] const std::vector<HelpPanel>& requested();
void clear_requested();
// Closes the help window; the program's end does so.
void close_window();
// The help window while it exists, else null.
[[nodiscard]] HelpWindow* window();

} // namespace verodyne::app::help
