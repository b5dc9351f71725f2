// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the running application is called, once its QApplication exists.

namespace verodyne::app {

// The name a screen reader and the window system's lists give the program: "Verodyne".
// QCoreApplication::applicationName stays the desktop id (the window's class and the
// settings' place go by it).
void name_application();

} // namespace verodyne::app
