#include "app/dialogs/program_dialog.hpp"

#include "app/help/help.hpp"

#include <QCloseEvent>
#include <QKeyEvent>

namespace verodyne::app {

ProgramDialog::ProgramDialog(QWidget* owner, const QString& title, const QString& name, HelpPanel help_panel)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), help_panel_(help_panel)
{
    setObjectName(name);
    setWindowTitle(title);
    setAttribute(Qt::WA_DeleteOnClose);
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
    return fontMetrics().horizontalAdvance(windowTitle()) * 6 / 5 + 96;
}

} // namespace verodyne::app
