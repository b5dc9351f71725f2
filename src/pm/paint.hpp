#pragma once
// Painting during WM_PAINT.

#include "pm/types.hpp"

// Starts painting the window; valid only while it handles WM_PAINT (null
// is returned outside of it). `hps` must be null (a cached one is used). `prclPaint`, when given, receives the
// area to be painted.
HPS WinBeginPaint(HWND hwnd, HPS hps, PRECTL prclPaint);
BOOL WinEndPaint(HPS hps);
// Fills the rectangle with a colour index; CLR_BACKGROUND is the window's
// own background colour.
BOOL WinFillRect(HPS hps, const RECTL* prcl, LONG lColor);
