// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's message boxes, with a seam for tests: while an answer is set, a box is
// not shown but answered with it at once; while a log is installed, every box asked for
// is recorded in it either way.

#include <QMessageBox>
#include <QString>

#include <optional>
#include <vector>

namespace verodyne::app::message_box {

struct Shown {
    QMessageBox::Icon icon;
    QString title;
    QString text;
    QMessageBox::StandardButtons buttons;
    QString details; // the informative text under the box's text
};

// Shows a modal box (or answers it through the seam) and returns the button chosen.
// `details`, when given, stands under the text (which file, and why).
QMessageBox::StandardButton show(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
                                 QMessageBox::StandardButtons buttons, const QString& details = {});

// Tests: answer every box with `answer` instead of showing it (std::nullopt: show them).
void set_next_answer(std::optional<QMessageBox::StandardButton> answer);
// Tests: while `log` is installed every box asked for is appended to it; null stops
// that. Without one nothing is kept. Returns the log installed before.
std::vector<Shown>* record_into(std::vector<Shown>* log) noexcept;
// Tests: the boxes in the installed log (since it was installed or last cleared); empty
// without one.
[[nodiscard]] const std::vector<Shown>& shown();
void clear_shown();

} // namespace verodyne::app::message_box
