// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The two option dialogs: Translate Tabs To Spaces (the tab count, 0 to 10) and Hex
// Display Refresh Rate (hex rows handed over per batch, 1 to 1000). Each opens on the
// current value; Okay stores the spin button's value, Cancel (or Escape) never does, and
// a request to close the window leaves the dialog open.

#include "app/settings/settings.hpp"

#include "app/dialogs/program_dialog.hpp"

class QPushButton;
class QSpinBox;

namespace verodyne::app {

class ValueDialog final : public ProgramDialog {
    Q_OBJECT
public:
    struct Form {
        QString title;
        QString name;           // the dialog's object name
        QStringList text_above; // lines above the spin button
        QString label;          // beside the spin button ("" for none)
        Qt::Alignment text_alignment;
        int minimum, maximum;
        HelpPanel help_panel; // F1 in the dialog
    };
    // Opens on `value`, which Okay changes.
    ValueDialog(QWidget* owner, const Form& form, int& value);

    [[nodiscard]] QSpinBox* spin() const noexcept { return spin_; }
    [[nodiscard]] QPushButton* okay() const noexcept { return okay_; }
    [[nodiscard]] QPushButton* cancel() const noexcept { return cancel_; }

private:
    void store();

    int& value_;
    QSpinBox* spin_;
    QPushButton* okay_;
    QPushButton* cancel_;
};

// Open the dialogs, modal to `owner`, and return at once; each deletes itself when done.
ValueDialog* open_tabs_dialog(QWidget* owner, int& tab_cnt);
ValueDialog* open_refresh_rate_dialog(QWidget* owner, int& hexdisp_cnt);

} // namespace verodyne::app
