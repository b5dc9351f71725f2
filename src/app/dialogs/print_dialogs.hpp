// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The system's print dialog (printer, pages, copies) and Qt's print preview, each opened
// modal to the main window and returning at once, with a seam that tests can answer.

#include <QString>

#include <functional>

class QPrinter;
class QPrintPreviewDialog;
class QWidget;

namespace verodyne::app::print_dialog {

// Opens the print dialog for `printer`; `accepted` runs once OK is chosen (the printer
// then holds the choices), and is not called on Cancel.
void choose(QWidget* owner, QPrinter& printer, std::function<void()> accepted);

// Makes the print preview of `printer`'s pages, to be opened by the caller: `paint` draws
// them onto the printer it is given (when it opens, and again whenever its page setup
// changes). The dialog deletes itself when closed.
QPrintPreviewDialog* preview(QWidget* owner, QPrinter& printer, std::function<void(QPrinter&)> paint);

// Tests: the next print dialog is not shown but answered at once: OK after `choices` has
// set the printer (an output file, pages, copies), or Cancel when `choices` is null.
void set_next_answer(std::function<void(QPrinter&)> choices);
// Tests: how many print dialogs were asked for.
[[nodiscard]] int asked();

} // namespace verodyne::app::print_dialog
