/*
 * Gives the numbers that window procedures switch on and the codes carried inside message
 * parameters. Message ids are ULONG and share one number space, with each control's ids in a block
 * of their own. The CMDSRC, EN and LIT values travel within messages and have meaning only beside
 * the message that carries them.
 */
#pragma once
// Message ids and notification codes.

#include "pm/types.hpp"

// Window messages.
inline constexpr ULONG WM_NULL = 0x0000;
inline constexpr ULONG WM_CREATE = 0x0001;
inline constexpr ULONG WM_DESTROY = 0x0002;
inline constexpr ULONG WM_SIZE = 0x0007;
inline constexpr ULONG WM_ACTIVATE = 0x000D;
inline constexpr ULONG WM_COMMAND = 0x0020;
inline constexpr ULONG WM_HELP = 0x0022;
inline constexpr ULONG WM_PAINT = 0x0023;
inline constexpr ULONG WM_CLOSE = 0x0029;
inline constexpr ULONG WM_QUIT = 0x002A;
inline constexpr ULONG WM_CONTROL = 0x0030;
inline constexpr ULONG WM_INITMENU = 0x0033;
inline constexpr ULONG WM_MENUSELECT = 0x0034;
inline constexpr ULONG WM_INITDLG = 0x003B;
// Higher than every other message id here, so ids counted up from it don't clash with them.
inline constexpr ULONG WM_USER = 0x1000;

// Where a WM_COMMAND came from (low half of its second parameter).
inline constexpr USHORT CMDSRC_OTHER = 0;
inline constexpr USHORT CMDSRC_PUSHBUTTON = 1;
inline constexpr USHORT CMDSRC_MENU = 2;
inline constexpr USHORT CMDSRC_ACCELERATOR = 3;

// Entry field.
inline constexpr ULONG EM_QUERYCHANGED = 0x0140;
inline constexpr ULONG EM_SETTEXTLIMIT = 0x0143;
// These are codes, not message ids: EN_SETFOCUS and WM_CREATE are both 1.
inline constexpr USHORT EN_SETFOCUS = 1;
inline constexpr USHORT EN_KILLFOCUS = 2;
inline constexpr USHORT EN_CHANGE = 4;

// List box.
inline constexpr ULONG LM_QUERYITEMCOUNT = 0x0160;
inline constexpr ULONG LM_INSERTITEM = 0x0161;
inline constexpr ULONG LM_DELETEITEM = 0x0163;
inline constexpr ULONG LM_QUERYITEMTEXTLENGTH = 0x0167;
inline constexpr ULONG LM_QUERYITEMTEXT = 0x0168;
inline constexpr ULONG LM_DELETEALL = 0x016E;
// Negative, so the packing matters: MPFROMSHORT makes it 0xFFFF, MPFROMLONG 0xFFFFFFFF.
inline constexpr SHORT LIT_END = -1;
inline constexpr SHORT LIT_ERROR = -3;

// Menu.
inline constexpr ULONG MM_QUERYITEMATTR = 0x0191;
inline constexpr ULONG MM_SETITEMATTR = 0x0192;

// Help instance.
inline constexpr ULONG HM_DISPLAY_HELP = 0x0222;
inline constexpr ULONG HM_SET_ACTIVE_WINDOW = 0x0224;
inline constexpr ULONG HM_HELP_INDEX = 0x022A;
inline constexpr USHORT HM_RESOURCEID = 0;
