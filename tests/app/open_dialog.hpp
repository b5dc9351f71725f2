// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Finds the dialog a command has opened over the main window.

#include "program.hpp"

#include <QWidget>

namespace verodyne::test {

// The visible dialog of that object name over the window, or null.
template <class Dialog>
Dialog* open_dialog(const app::MainWindow& window, const char* name)
{
    for (Dialog* d : window.findChildren<Dialog*>(QString::fromLatin1(name)))
        if (d->isVisible())
            return d;
    return nullptr;
}

} // namespace verodyne::test
