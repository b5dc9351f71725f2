#pragma once
// Window text, enabled state and the input focus.
//
// Texts are byte strings; on the Qt side they are UTF-8.

#include "pm/types.hpp"

BOOL WinSetWindowText(HWND hwnd, PCSZ pszText);
// Copies at most cchBufferMax - 1 bytes of the text and a terminator;
// returns the number of bytes copied.
LONG WinQueryWindowText(HWND hwnd, LONG cchBufferMax, PCH pchBuffer);
LONG WinQueryWindowTextLength(HWND hwnd);

BOOL WinEnableWindow(HWND hwnd, BOOL fEnable);
BOOL WinIsWindowEnabled(HWND hwnd);

// Gives the window the input focus (a frame: activates it and gives the
// focus to its client). `hwndDesktop` is HWND_DESKTOP.
BOOL WinSetFocus(HWND hwndDesktop, HWND hwndSetFocus);
// The window that has the input focus, or null.
HWND WinQueryFocus(HWND hwndDesktop);
