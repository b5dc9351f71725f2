#pragma once
// The main window: its procedure, the results view, and the commands of its menu.

#include "pm/pm.hpp"

namespace verodyne::shell {

MRESULT winproc_Verodyne_WIN(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// Gives the results area to the results window of the current mode: the container in
// hex mode, the list box in text mode; in checksum mode both stay shrunk until the
// next resize, which gives the area to the list box.
void show_results_view();

// WM_COMMAND and WM_MENUSELECT.
MRESULT command(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT menu_select(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

} // namespace verodyne::shell
