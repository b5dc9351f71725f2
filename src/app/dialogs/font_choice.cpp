// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/dialogs/font_choice.hpp"

#include "app/help/help.hpp"
#include "app/settings/profile.hpp"

#include <QFontDialog>
#include <QFontInfo>
#include <QLoggingCategory>
#include <QSettings>
#include <QShortcut>

#include <cmath>

namespace verodyne::app {

QString font_presentation(const QFont& font)
{
    qreal points = font.pointSizeF();
    if (points <= 0) // a font given in pixels
        points = QFontInfo(font).pointSizeF();
    const int whole = static_cast<int>(std::floor(points));
    return QString::asprintf("%2.2d.", whole) + font.family();
}

std::optional<QFont> font_from_presentation(const QString& text)
{
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    if (dot <= 0 || dot + 1 >= text.size())
        return std::nullopt;
    bool ok = false;
    const int points = text.left(dot).toInt(&ok);
    if (!ok || points <= 0 || points > 999)
        return std::nullopt;
    QFont font(text.mid(dot + 1), points);
    return font;
}

namespace {

// The fonts chosen, for whoever asks: QT_LOGGING_RULES="verodyne.fonts.info=true".
Q_LOGGING_CATEGORY(fonts_log, "verodyne.fonts", QtWarningMsg)

QString key_of(ResultsView view)
{
    return view == ResultsView::hex ? QStringLiteral("VERODYNE/HEX_FONT") : QStringLiteral("VERODYNE/TEXT_FONT");
}

} // namespace

QString stored_view_font(ResultsView view)
{
    return QSettings(profile_path(), QSettings::IniFormat).value(key_of(view)).toString();
}

void store_view_font(ResultsView view, const QString& presentation)
{
    // Kept at once: a choice of font is not lost by an end of the program that writes no
    // settings. A profile that cannot be written is reported when the settings are.
    qCInfo(fonts_log, "%s results: %s", view == ResultsView::hex ? "hex" : "text", qUtf8Printable(presentation));
    QSettings store(profile_path(), QSettings::IniFormat);
    store.setValue(key_of(view), presentation);
}

void restore_view_font(ResultsView view, QWidget* widget)
{
    if (const std::optional<QFont> font = font_from_presentation(stored_view_font(view)))
        widget->setFont(*font);
}

namespace font_dialog {

namespace {
std::optional<std::optional<QFont>> next_answer; // set: OK with the font, or Cancel
QFont started_on;
} // namespace

void choose(QWidget* owner, const QFont& start, HelpPanel help_panel, std::function<void(const QFont&)> chosen)
{
    started_on = start;
    if (next_answer) {
        const std::optional<QFont> answer = *next_answer;
        next_answer.reset();
        if (answer)
            chosen(*answer);
        return;
    }
    auto* dialog = new QFontDialog(start, owner);
    dialog->setObjectName(QStringLiteral("font_dialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The program's own dialog on every desktop, so that F1 reaches the program's help.
    dialog->setOption(QFontDialog::DontUseNativeDialog);
    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), dialog);
    QObject::connect(f1, &QShortcut::activated, dialog, [help_panel] { help::show_help(help_panel); });
    QObject::connect(dialog, &QFontDialog::fontSelected, dialog, std::move(chosen));
    dialog->open();
}

void set_next_font(const QFont& font)
{
    next_answer = std::optional<QFont>(font);
}

void set_next_cancel()
{
    next_answer = std::optional<QFont>();
}

QFont last_start()
{
    return started_on;
}

} // namespace font_dialog

} // namespace verodyne::app
