// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window/menu_bar.hpp"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

#include <string>
#include <vector>

namespace verodyne::app {

QString menu_text(std::string_view untranslated)
{
    // The table marks the mnemonic letter with '&', as Qt does, so that a translator sees
    // (and Qt Linguist checks) the mark.
    return QCoreApplication::translate("verodyne::app", std::string(untranslated).c_str());
}

CommandActions::CommandActions(QMenuBar* bar, QObject* owner, std::function<void(CommandId)> run)
{
    // The open submenu at each depth; depth 0 is the bar itself.
    std::vector<QMenu*> open;
    // The radio group being filled: the choices of one group that follow each other.
    QActionGroup* group = nullptr;
    RadioGroup group_of = RadioGroup::none;
    for (const MenuEntry& e : menu_table()) {
        // Closes the submenus deeper than this entry, leaving its parent last. After a submenu at
        // depth 0 the list holds one menu: an entry at depth 1 goes into it, and the next at depth
        // 0 empties the list. Items and separators need a depth of at least 1, as they use the
        // parent unchecked.
        open.resize(static_cast<std::size_t>(e.depth));
        QMenu* parent = e.depth == 0 ? nullptr : open.back();
        if (e.kind == MenuItemKind::submenu) {
            QMenu* menu = parent == nullptr ? bar->addMenu(menu_text(e.text)) : parent->addMenu(menu_text(e.text));
            if (e.id != CommandId::none)
                actions_[e.id] = menu->menuAction();
            open.push_back(menu);
            group = nullptr;
            continue;
        }
        if (e.kind == MenuItemKind::separator) {
            parent->addSeparator();
            group = nullptr;
            continue;
        }
        auto* action = new QAction(menu_text(e.text), owner);
        action->setObjectName(QString::fromLatin1(e.name.data(), static_cast<qsizetype>(e.name.size())));
        action->setCheckable(e.checkable());
        action->setChecked(e.checkable() && marked(e, LiveSettings{}));
        action->setEnabled(!e.disabled());
        if (!e.shortcut.empty())
            action->setShortcut(
                QKeySequence(QString::fromLatin1(e.shortcut.data(), static_cast<qsizetype>(e.shortcut.size()))));
        if (e.group != RadioGroup::none) {
            // A separator, submenu or ungrouped item ends the run, so the same group value after
            // one starts a new, separately exclusive group.
            if (group == nullptr || group_of != e.group) {
                group = new QActionGroup(owner);
                group_of = e.group;
            }
            group->addAction(action);
        } else {
            group = nullptr;
        }
        parent->addAction(action);
        const CommandId id = e.id;
        // QAction does not emit triggered from setChecked, so updating a mark in code does not run
        // the command.
        QObject::connect(action, &QAction::triggered, owner, [run, id] { run(id); });
        actions_[id] = action;
    }
}

QAction* CommandActions::action(CommandId id) const
{
    const auto it = actions_.find(id);
    return it == actions_.end() ? nullptr : it->second;
}

} // namespace verodyne::app
