// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window/find_bar.hpp"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace verodyne::app {

// Builds a one-row tool bar that hands searches to the callback given at construction and shows
// whatever result text its owner sets. Next, Previous and Return in the entry call it with true
// for forward and false for backward; it must hold a target, as it is invoked unchecked. Close and
// Esc both hide the bar first and then emit closed(). The bar starts hidden until open() shows it.
FindBar::FindBar(QWidget* parent, std::function<void(bool)> find)
    : QToolBar(parent), find_(std::move(find))
{
    auto* inner = new QWidget(this);
    entry_ = new QLineEdit(inner);
    case_ = new QCheckBox(tr("Match &case"), inner);
    result_ = new QLabel(inner);
    setMovable(false);
    setFloatable(false);
    // A main window's context menu lists its tool bars by this action; hiding it leaves the bar
    // out.
    toggleViewAction()->setVisible(false);
    setObjectName(QStringLiteral("find_bar"));
    entry_->setObjectName(QStringLiteral("find_text"));
    case_->setObjectName(QStringLiteral("find_case"));
    result_->setObjectName(QStringLiteral("find_result"));
    auto* label = new QLabel(tr("F&ind:"), inner);
    label->setBuddy(entry_);
    auto* next = new QToolButton(inner);
    next->setText(tr("Next"));
    next->setObjectName(QStringLiteral("find_next_button"));
    auto* previous = new QToolButton(inner);
    previous->setText(tr("Previous"));
    previous->setObjectName(QStringLiteral("find_previous_button"));
    auto* close = new QToolButton(inner);
    close->setText(tr("Close"));
    close->setObjectName(QStringLiteral("find_close"));
    auto* layout = new QHBoxLayout(inner);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->addWidget(label);
    layout->addWidget(entry_, 1);
    layout->addWidget(previous);
    layout->addWidget(next);
    layout->addWidget(case_);
    layout->addWidget(result_);
    layout->addWidget(close);
    addWidget(inner);
    connect(next, &QToolButton::clicked, this, [this] { find_(true); });
    connect(previous, &QToolButton::clicked, this, [this] { find_(false); });
    connect(close, &QToolButton::clicked, this, [this] {
        hide();
        emit closed();
    });
    // A result belongs to the text it was found for, so an edit clears it. textEdited is not sent
    // for setText(), which leaves the result standing.
    connect(entry_, &QLineEdit::textEdited, this, [this] { result_->clear(); });
    connect(case_, &QCheckBox::toggled, this, [this] { result_->clear(); });
    entry_->installEventFilter(this);
    hide();
}

QString FindBar::text() const
{
    return entry_->text();
}

bool FindBar::match_case() const
{
    return case_->isChecked();
}

void FindBar::set_result(const QString& text)
{
    result_->setText(text);
}

QString FindBar::result() const
{
    return result_->text();
}

void FindBar::open()
{
    show();
    entry_->setFocus(Qt::ShortcutFocusReason);
    // This runs on a bar already open too, so typing replaces the old text.
    entry_->selectAll();
}

bool FindBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != entry_)
        return false;
    if (event->type() == QEvent::ShortcutOverride) {
        // Esc closes the bar rather than stopping anything.
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            // Accepting claims Esc for the entry: Qt then delivers it as a plain KeyPress, handled
            // below, instead of firing a shortcut bound to it.
            event->accept();
            return true;
        }
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        // Only the Shift bit is tested, so keypad Enter, which carries a modifier of its own,
        // still searches forward.
        find_(!(key->modifiers() & Qt::ShiftModifier));
        return true;
    }
    if (key->key() == Qt::Key_Escape) {
        hide();
        emit closed();
        return true;
    }
    return false;
}

} // namespace verodyne::app
