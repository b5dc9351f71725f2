// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/dialogs/print_dialogs.hpp"

#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include <optional>

namespace verodyne::app::print_dialog {

namespace {

// Opens the print dialog and builds the preview, or answers the next print dialog from a prepared
// answer. That answer has three states: no value shows the real dialog, a null function means
// Cancel, and a callable one sets up the printer and means OK.
std::optional<std::function<void(QPrinter&)>> next_answer;
int asked_count = 0;

} // namespace

void choose(QWidget* owner, QPrinter& printer, std::function<void()> accepted)
{
    ++asked_count;
    if (next_answer) {
        const std::function<void(QPrinter&)> choices = std::move(*next_answer);
        // Cleared before the callbacks run, so an answer serves one dialog even if a callback asks
        // for another.
        next_answer.reset();
        if (choices) {
            choices(printer);
            accepted();
        }
        return;
    }
    // The dialog keeps a pointer to `printer`, which must outlive it; the same holds for the
    // preview.
    auto* dialog = new QPrintDialog(&printer, owner);
    dialog->setObjectName(QStringLiteral("print_dialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog->setOption(QAbstractPrintDialog::PrintCollateCopies, true);
    QObject::connect(dialog, &QDialog::accepted, dialog, [accepted = std::move(accepted)] { accepted(); });
    dialog->open();
}

QPrintPreviewDialog* preview(QWidget* owner, QPrinter& printer, std::function<void(QPrinter&)> paint)
{
    auto* dialog = new QPrintPreviewDialog(&printer, owner);
    dialog->setObjectName(QStringLiteral("print_preview"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QPrintPreviewDialog::paintRequested, dialog,
                     [paint = std::move(paint)](QPrinter* on) { paint(*on); });
    dialog->setWindowModality(Qt::WindowModal);
    return dialog;
}

void set_next_answer(std::function<void(QPrinter&)> choices)
{
    // Assigning a null function still gives the optional a value, which is how Cancel is told from
    // no answer.
    next_answer = std::move(choices);
}

int asked()
{
    return asked_count;
}

} // namespace verodyne::app::print_dialog
