// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// F1 in the main window: on an item of an open menu, that item's help; elsewhere the help
// of the field or results view that has the focus, or the window's own help (the contents).

#include "app/commands/ids.hpp"

#include <functional>
#include <optional>

class QMainWindow;

namespace verodyne::app {

// `focus_item` names the item that has the focus (a control), or none.
void install_help_keys(QMainWindow& window, std::function<std::optional<ControlId>()> focus_item);

} // namespace verodyne::app
