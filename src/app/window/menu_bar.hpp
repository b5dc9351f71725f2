// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window's menu bar, built from the command table: one QAction per command,
// with its mnemonic, check mark and enabled state as the table starts them.

#include "app/commands/commands.hpp"

#include <QObject>

#include <functional>
#include <map>

class QAction;
class QMenuBar;

namespace verodyne::app {

class CommandActions {
public:
    // Fills `bar` and makes every command's action call `run` with its id.
    CommandActions(QMenuBar* bar, QObject* owner, std::function<void(CommandId)> run);

    // The action of a command (a submenu's own action for the submenus); null for ids
    // not in the table.
    [[nodiscard]] QAction* action(CommandId id) const;

private:
    std::map<CommandId, QAction*> actions_;
};

// A text of the command table ("&File", its mnemonic after the '&'), translated.
[[nodiscard]] QString menu_text(std::string_view table_text);

} // namespace verodyne::app
