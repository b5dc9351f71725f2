// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/dialogs/message_box.hpp"

#include <QLabel>

#include <algorithm>
#include <utility>

namespace verodyne::app::message_box {

namespace {
std::optional<QMessageBox::StandardButton> next_answer;
std::vector<Shown>* log = nullptr;
} // namespace

QMessageBox::StandardButton show(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
                                 QMessageBox::StandardButtons buttons, const QString& details)
{
    if (log != nullptr)
        log->push_back({icon, title, text, buttons, details});
    if (next_answer)
        return *next_answer;
    QMessageBox box(icon, title, text, buttons, parent);
    if (!details.isEmpty()) {
        box.setInformativeText(details);
        // The box wraps its second text to the width of the first; a file's name and reason
        // read better on one line, up to about half a screen.
        if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
            label->setMinimumWidth(std::min(label->fontMetrics().horizontalAdvance(details) + 8, 480));
    }
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

void set_next_answer(std::optional<QMessageBox::StandardButton> answer)
{
    next_answer = answer;
}

std::vector<Shown>* record_into(std::vector<Shown>* into) noexcept
{
    return std::exchange(log, into);
}

const std::vector<Shown>& shown()
{
    static const std::vector<Shown> none;
    return log != nullptr ? *log : none;
}

void clear_shown()
{
    if (log != nullptr)
        log->clear();
}

} // namespace verodyne::app::message_box
