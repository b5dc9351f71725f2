// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Checksum dialog: each file's sum as a signed decimal number in a read-only field
// beside "Old File: " and "New File: ", a line that says whether they are equal, and
// "Okay". While the sums are still being worked out (on the worker) it shows a busy
// bar; a request to close the window leaves it open.

#include "app/dialogs/program_dialog.hpp"

#include <cstdint>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace verodyne::app {

class ChecksumDialog final : public ProgramDialog {
    Q_OBJECT
public:
    explicit ChecksumDialog(QWidget* owner);

    // The two sums have arrived: the fields show them and the busy bar goes.
    void show_sums(std::uint32_t old_sum, std::uint32_t new_sum);

    [[nodiscard]] QLineEdit* old_field() const noexcept { return old_field_; }
    [[nodiscard]] QLineEdit* new_field() const noexcept { return new_field_; }
    [[nodiscard]] QLabel* verdict() const noexcept { return verdict_; }
    [[nodiscard]] QProgressBar* busy() const noexcept { return busy_; }
    [[nodiscard]] QPushButton* okay() const noexcept { return okay_; }

private:
    QLineEdit* old_field_;
    QLineEdit* new_field_;
    QLabel* verdict_;
    QProgressBar* busy_;
    QPushButton* okay_;
};

} // namespace verodyne::app
