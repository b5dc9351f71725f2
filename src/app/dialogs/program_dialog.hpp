// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the program's own dialogs share: modal to the main window, a title bar without a
// close button, a request to close the window that leaves them open (only their buttons
// end them), F1 for their help panel, and deleted once they are done.

#include "app/commands/ids.hpp"

#include <QDialog>

namespace verodyne::app {

class ProgramDialog : public QDialog {
    Q_OBJECT
public:
    ProgramDialog(QWidget* owner, const QString& title, const QString& name, HelpPanel help_panel);

    // Centres the dialog, at the size its contents ask for, over the window it belongs to
    // (its frame included), within that window's screen.
    void place_over_owner();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Wide enough that a window manager shows the whole title beside its buttons.
    [[nodiscard]] int title_width() const;

private:
    HelpPanel help_panel_;
};

} // namespace verodyne::app
