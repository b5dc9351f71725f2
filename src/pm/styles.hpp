/*
 * Defines the flag words passed when windows are created, positioned and painted, along with a few
 * plain codes. Most groups are bits to be joined with |, but the FID, QW and CLR values are
 * numbers to be compared whole. Window styles use the high 16 bits and leave the low 16 to the
 * control's class, so the same low bit means different things in different classes.
 */
#pragma once
// Window, control, frame, class, positioning and menu style bits.

#include "pm/types.hpp"

// Window styles (high half is common to all windows).
inline constexpr ULONG WS_VISIBLE = 0x80000000;
inline constexpr ULONG WS_DISABLED = 0x40000000;
inline constexpr ULONG WS_CLIPCHILDREN = 0x20000000;
inline constexpr ULONG WS_CLIPSIBLINGS = 0x10000000;
inline constexpr ULONG WS_SAVEBITS = 0x04000000;
inline constexpr ULONG WS_TABSTOP = 0x00020000;
inline constexpr ULONG WS_GROUP = 0x00010000;

// Static control.
inline constexpr ULONG SS_TEXT = 0x0001;
inline constexpr ULONG SS_GROUPBOX = 0x0002;

// Text alignment of static text.
inline constexpr ULONG DT_LEFT = 0x0000;
// DT_LEFT is 0 and can't be tested with &; left is the absence of the centre and right bits. These
// bits lie clear of the SS values: SS_TEXT | DT_CENTER | DT_VCENTER is 0x0501.
inline constexpr ULONG DT_CENTER = 0x0100;
inline constexpr ULONG DT_RIGHT = 0x0200;
inline constexpr ULONG DT_VCENTER = 0x0400;

// Entry field.
inline constexpr ULONG ES_AUTOSCROLL = 0x0004;
inline constexpr ULONG ES_MARGIN = 0x0008;
// The same bit as CCS_READONLY, so the window's class must be known before it is read.
inline constexpr ULONG ES_READONLY = 0x0020;

// List box.
inline constexpr ULONG LS_HORZSCROLL = 0x0008;

// Container.
inline constexpr ULONG CCS_READONLY = 0x0020;
inline constexpr ULONG CCS_MINIRECORDCORE = 0x0040;

// Class styles.
inline constexpr ULONG CS_SIZEREDRAW = 0x0004;

// Frame creation flags.
inline constexpr ULONG FCF_TITLEBAR = 0x0001;
inline constexpr ULONG FCF_SYSMENU = 0x0002;
inline constexpr ULONG FCF_MENU = 0x0004;
inline constexpr ULONG FCF_SIZEBORDER = 0x0008;
inline constexpr ULONG FCF_MINBUTTON = 0x0010;
inline constexpr ULONG FCF_MAXBUTTON = 0x0020;
// Both button bits together, 0x0010 | 0x0020. A plain & test also succeeds when just one is set.
inline constexpr ULONG FCF_MINMAX = 0x0030;
inline constexpr ULONG FCF_SHELLPOSITION = 0x0400;
inline constexpr ULONG FCF_TASKLIST = 0x0800;
inline constexpr ULONG FCF_ICON = 0x4000;

// Ids of the frame's own children.
inline constexpr USHORT FID_MENU = 0x8005;
// Above 0x7FFF, so it turns negative if held in a SHORT and no longer equals the stored USHORT id.
inline constexpr USHORT FID_CLIENT = 0x8008;

// WinSetWindowPos flags (also reported in SWP::fl).
inline constexpr ULONG SWP_SIZE = 0x0001;
inline constexpr ULONG SWP_MOVE = 0x0002;
inline constexpr ULONG SWP_ZORDER = 0x0004;
inline constexpr ULONG SWP_SHOW = 0x0008;
inline constexpr ULONG SWP_HIDE = 0x0010;
inline constexpr ULONG SWP_ACTIVATE = 0x0080;
inline constexpr ULONG SWP_MINIMIZE = 0x0400;
inline constexpr ULONG SWP_MAXIMIZE = 0x0800;
inline constexpr ULONG SWP_RESTORE = 0x1000;

// WinQueryWindow relations.
inline constexpr LONG QW_OWNER = 4;
// Not a bit flag: 5 & QW_OWNER is nonzero, so WinQueryWindow compares with ==.
inline constexpr LONG QW_PARENT = 5;

// Menu item styles and attributes.
inline constexpr USHORT MIS_TEXT = 0x0001;
inline constexpr USHORT MIS_SEPARATOR = 0x0004;
inline constexpr USHORT MIS_SUBMENU = 0x0010;
inline constexpr USHORT MIS_BREAK = 0x0400;
// The MIA bits don't overlap the MIS bits above.
inline constexpr USHORT MIA_NODISMISS = 0x0020;
inline constexpr USHORT MIA_FRAMED = 0x1000;
inline constexpr USHORT MIA_CHECKED = 0x2000;
inline constexpr USHORT MIA_DISABLED = 0x4000;
inline constexpr USHORT MIA_HILITED = 0x8000;

// Colour indexes for painting.
inline constexpr LONG CLR_DEFAULT = -3;
// The negative indexes need a signed LONG.
inline constexpr LONG CLR_WHITE = -2;
inline constexpr LONG CLR_BLACK = -1;
inline constexpr LONG CLR_BACKGROUND = 0;
inline constexpr LONG CLR_BLUE = 1;
inline constexpr LONG CLR_RED = 2;
inline constexpr LONG CLR_PINK = 3;
inline constexpr LONG CLR_GREEN = 4;
inline constexpr LONG CLR_CYAN = 5;
inline constexpr LONG CLR_YELLOW = 6;
inline constexpr LONG CLR_NEUTRAL = 7;
inline constexpr LONG CLR_DARKGRAY = 8;
// Indexes 9 to 13 are the colours 1 to 5 plus 8: CLR_BLUE 1 gives CLR_DARKBLUE 9.
inline constexpr LONG CLR_DARKBLUE = 9;
inline constexpr LONG CLR_DARKRED = 10;
inline constexpr LONG CLR_DARKPINK = 11;
inline constexpr LONG CLR_DARKGREEN = 12;
inline constexpr LONG CLR_DARKCYAN = 13;
inline constexpr LONG CLR_BROWN = 14;
inline constexpr LONG CLR_PALEGRAY = 15;
