// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a screen reader finds in Side by Side: each pane a table of one column whose cells
// are its rows ("line 12, deleted: the text", "filler"), the current row its focused
// cell and its value; the change map and the push strip tell where the changes are.

namespace verodyne::app {

// Makes Side by Side's panes, change map and push strip known to Qt's accessibility
// from now on (once is enough).
void install_side_by_side_accessibility();

} // namespace verodyne::app
