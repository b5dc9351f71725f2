#pragma once
// Position, size, visibility and z-order of windows.

#include "pm/types.hpp"

// Moves, sizes, shows, hides, maximises or restacks the window as `fl`
// says (SWP_MOVE, SWP_SIZE, SWP_SHOW, SWP_HIDE, SWP_ZORDER, SWP_MAXIMIZE,
// SWP_MINIMIZE, SWP_RESTORE, SWP_ACTIVATE). Negative sizes are shown as 0,
// but WinQueryWindowPos reports the rectangle exactly as it was given.
// A maximised frame takes the screen's available area also where no window
// manager maximises it.
BOOL WinSetWindowPos(HWND hwnd, HWND hwndInsertBehind, LONG x, LONG y, LONG cx, LONG cy, ULONG fl);
BOOL WinQueryWindowPos(HWND hwnd, PSWP pswp);
// The window's own rectangle: 0, 0, width, height.
BOOL WinQueryWindowRect(HWND hwnd, PRECTL prclDest);
BOOL WinShowWindow(HWND hwnd, BOOL fShow);
// TRUE when the window and all its parents are shown.
BOOL WinIsWindowVisible(HWND hwnd);
