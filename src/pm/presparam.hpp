#pragma once
// Presentation parameters: the font of a window.

#include "pm/types.hpp"

inline constexpr ULONG PP_FONTNAMESIZE = 15;

// PP_FONTNAMESIZE: "points.family", for example "12.System Monospaced" (the
// system's fixed-width font at 12 points); the window and its children show
// their text in it. cbParam counts the bytes including the terminating NUL;
// the text ends at its NUL or after cbParam bytes. FALSE for another id, a
// text without a point size, or a dead window.
BOOL WinSetPresParam(HWND hwnd, ULONG id, ULONG cbParam, PVOID pbParam);
