// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/help/help_keys.hpp"

#include "app/commands/commands.hpp"
#include "app/help/help.hpp"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>

namespace verodyne::app {

namespace {

// The command of a menu item, found by the action's object name; CommandId::none for a
// submenu, whose help is the window's.
CommandId command_of(const QAction* action)
{
    if (action == nullptr)
        return CommandId::none;
    const QByteArray name = action->objectName().toLatin1();
    for (const MenuEntry& e : menu_table()) {
        if (e.kind == MenuItemKind::item && !e.name.empty() && name == QByteArray(e.name.data(), e.name.size()))
            return e.id;
    }
    return CommandId::none;
}

class MenuHelp final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier)
            return false;
        auto* menu = qobject_cast<QMenu*>(watched);
        if (menu == nullptr)
            return false;
        const CommandId id = command_of(menu->activeAction());
        // The menus close, as they do when an item is chosen, so the help can be read.
        while (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        help::show_help(help::panel_of(id));
        return true;
    }
};

} // namespace

void install_help_keys(QMainWindow& window, std::function<std::optional<ControlId>()> focus_item)
{
    auto* menus = new MenuHelp(&window);
    for (QMenu* menu : window.menuBar()->findChildren<QMenu*>())
        menu->installEventFilter(menus);
    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), &window);
    f1->setObjectName(QStringLiteral("help_key"));
    QObject::connect(f1, &QShortcut::activated, &window, [focus_item = std::move(focus_item)] {
        const std::optional<ControlId> item = focus_item();
        help::show_help(item ? help::panel_of(*item) : HelpPanel::contents);
    });
}

} // namespace verodyne::app
