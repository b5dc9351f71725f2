// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The About dialog: "Welcome to Verodyne", the icon, the version, the build's full
// version and the licence, and "Continue". Modal to its owner, which goes on handling
// what a running comparison hands over behind it.

#include "app/dialogs/program_dialog.hpp"

class QPushButton;

namespace verodyne::app {

class AboutDialog final : public ProgramDialog {
    Q_OBJECT
public:
    explicit AboutDialog(QWidget* owner);

    [[nodiscard]] QPushButton* continue_button() const noexcept { return continue_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QPushButton* continue_;
};

// Opens the dialog and returns at once; it deletes itself when done.
AboutDialog* open_about_dialog(QWidget* owner);

} // namespace verodyne::app
