// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Old and New file dialogs ("Specify Old File", "Specify New File"): an open dialog
// over all files, modal to the main window, starting on a given file or folder. F1 in it
// asks for its own help panel. A seam lets tests give the next chosen name.

#include "app/commands/ids.hpp"

#include <QString>

#include <functional>

class QWidget;

namespace verodyne::app::file_dialog {

// Opens the dialog on `start` (a file, which it selects in its folder, or a folder) and
// returns at once; `chosen` gets the full name of the file taken with OK, and is not
// called on Cancel.
void choose(QWidget* owner, const QString& title, HelpPanel help_panel, const QString& start,
            std::function<void(const QString&)> chosen);

// The same dialog for a name to save under: any name may be typed; `chosen` gets it whole
// (whether a file of that name exists is the caller's to ask about).
void choose_save(QWidget* owner, const QString& title, HelpPanel help_panel, const QString& start,
                 std::function<void(const QString&)> chosen);

// Tests: the next dialog is not shown but answered at once with `name` (an empty name is
// Cancel).
void set_next_file_name(const QString& name);
// Tests: what the latest dialog started on.
[[nodiscard]] QString last_start();

} // namespace verodyne::app::file_dialog
