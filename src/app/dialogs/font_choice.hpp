// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The font of a results view: the dialog that chooses it, the string it is kept as
// ("%2.2d.%-s": whole points with at least two digits, a dot, the family, as in
// "12.System Monospaced"), and the profile keys that keep each view's font for the next
// start (beside the settings record, never in it).

#include "app/commands/ids.hpp"

#include <QFont>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace verodyne::app {

// The string a font is kept as: its size in whole points (truncated) and its family.
[[nodiscard]] QString font_presentation(const QFont& font);
// The font such a string stands for (the family's normal face at that size); nothing for
// a string of another form.
[[nodiscard]] std::optional<QFont> font_from_presentation(const QString& text);

// The kept font strings of the two views ("" for none).
enum class ResultsView { text, hex };
[[nodiscard]] QString stored_view_font(ResultsView view);
void store_view_font(ResultsView view, const QString& presentation);
// Gives `widget` the kept font of `view`, if one is kept.
void restore_view_font(ResultsView view, QWidget* widget);

namespace font_dialog {

// Opens the font dialog on `start`, modal to `owner`, and returns at once; `chosen` gets
// the font taken with OK, and is not called on Cancel.
void choose(QWidget* owner, const QFont& start, HelpPanel help_panel, std::function<void(const QFont&)> chosen);

// Tests: the next dialog is not shown but answered at once, with OK and `font`, or with
// Cancel.
void set_next_font(const QFont& font);
void set_next_cancel();
// Tests: the font the latest dialog started on.
[[nodiscard]] QFont last_start();

} // namespace font_dialog

} // namespace verodyne::app
