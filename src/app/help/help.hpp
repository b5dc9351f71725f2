// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's help: pages compiled into the program, one per panel, shown in a help
// window of its own, and the tables that name the panel of each control and dialog.

#include "app/commands/ids.hpp"

#include <QString>

#include <span>
#include <vector>

class QUrl;

namespace verodyne::app {
class HelpWindow;
}

namespace verodyne::app::help {

// The panels of the main window's controls and of the dialogs (a menu command's panel
// is in the command table).
struct ControlPanel {
    ControlId control;
    HelpPanel panel;
};
struct DialogPanel {
    DialogId dialog;
    HelpPanel panel;
};
[[nodiscard]] std::span<const ControlPanel> control_panels() noexcept;
[[nodiscard]] std::span<const DialogPanel> dialog_panels() noexcept;

// The panel of a menu command, a control or a dialog; the contents (the window's own
// help) for a submenu and CommandId::none.
[[nodiscard]] HelpPanel panel_of(CommandId command) noexcept;
[[nodiscard]] HelpPanel panel_of(ControlId control) noexcept;
[[nodiscard]] HelpPanel panel_of(DialogId dialog) noexcept;

// The page of a panel: qrc:/help/<subject>.html.
[[nodiscard]] QUrl page_of(HelpPanel panel);
// The file that holds the page `name` ("contents.html") in the user's language: the
// translated page of the first language of the locale that has one
// (:/help/<language>/<name>), the English page (:/help/<name>) otherwise.
[[nodiscard]] QString page_file(const QString& name);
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
// Without one nothing is kept. Returns the log installed before.
std::vector<HelpPanel>* record_requests(std::vector<HelpPanel>* log) noexcept;
// The panels in the installed log; empty without one.
[[nodiscard]] const std::vector<HelpPanel>& requested();
// Closes the help window; the program's end does so.
void close_window();
// The help window while it exists, else null.
[[nodiscard]] HelpWindow* window();

} // namespace verodyne::app::help
