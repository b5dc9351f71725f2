// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/dialogs/program_dialog.hpp"

#include "app/help/help.hpp"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QScreen>

#include <algorithm>

namespace verodyne::app {

// Gives the program's dialogs their common window behaviour. The constructor sets a title bar
// without a close button and deletion on close, and closeEvent refuses outside requests to close;
// accept and reject do not pass through it, so buttons and Escape still end the dialog.
ProgramDialog::ProgramDialog(QWidget* owner, const QString& title, const QString& name, HelpPanel help_panel)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), help_panel_(help_panel)
{
    setObjectName(name);
    setWindowTitle(title);
    setAttribute(Qt::WA_DeleteOnClose);
}

void ProgramDialog::place_over_owner()
{
    const QWidget* owner = parentWidget() != nullptr ? parentWidget()->window() : nullptr;
    if (owner == nullptr)
        return;
    // A dialog not yet shown does not have its final size, and the centring below needs it.
    adjustSize();
    QRect r(QPoint(0, 0), size());
    r.moveCenter(owner->frameGeometry().center());
    if (const QScreen* screen = owner->screen()) {
        const QRect area = screen->availableGeometry();
        // On a screen from 0 to 799 a dialog 300 wide may start at 499 at most. One 1000 wide
        // would give -201, below the lower limit, which std::clamp does not allow; std::max raises
        // it to 0, so the left edge stays visible.
        r.moveLeft(std::clamp(r.left(), area.left(), std::max(area.left(), area.right() - r.width())));
        r.moveTop(std::clamp(r.top(), area.top(), std::max(area.top(), area.bottom() - r.height())));
    }
    move(r.topLeft());
}

void ProgramDialog::closeEvent(QCloseEvent* event)
{
    event->ignore();
}

void ProgramDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        help::show_help(help_panel_);
        return;
    }
    QDialog::keyPressEvent(event); // Return is the default button, Escape rejects
}

int ProgramDialog::title_width() const
{
    // Multiplies before dividing, as 6 / 5 alone is 1 in whole numbers: a title 100 wide gives 120
    // + 96 = 216.
    return fontMetrics().horizontalAdvance(windowTitle()) * 6 / 5 + 96;
}

} // namespace verodyne::app
