// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Whether the window system can be reached, asked before it is started (it aborts the
// program when it cannot connect).

#include <string>

namespace verodyne::app {

// Empty when a display can be reached or another platform is chosen
// (QT_QPA_PLATFORM); otherwise what is wrong, in one sentence.
[[nodiscard]] std::string window_system_problem();

} // namespace verodyne::app
