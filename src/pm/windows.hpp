#pragma once
// Window classes, window procedures, and creating, finding and destroying
// windows. Everything here runs on the window thread.
//
// Coordinates are those of the program: pixels from the parent's lower-left
// corner, y upwards. A child keeps its distance to the parent's bottom edge
// when the parent's height changes, as it would on the original platform.

#include "pm/types.hpp"

// Classes of the controls that the layer provides.
inline constexpr PCSZ WC_FRAME = "#1";
inline constexpr PCSZ WC_MENU = "#4";
inline constexpr PCSZ WC_STATIC = "#5";
inline constexpr PCSZ WC_ENTRYFIELD = "#6";
inline constexpr PCSZ WC_LISTBOX = "#7";
inline constexpr PCSZ WC_CONTAINER = "#37";

// Registers (or re-registers) a window class of the program. `pfnWndProc`
// handles its messages; `cbWindowData` is accepted and not used.
BOOL WinRegisterClass(HAB hab, PCSZ pszClassName, PFNWP pfnWndProc, ULONG flStyle, ULONG cbWindowData);

// Default processing: WM_CLOSE posts WM_QUIT to the window; everything else
// is answered with 0.
MRESULT WinDefWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// Creates a frame (a top-level window with title, icon and menu bar as the
// flags ask) and, when `pszClientClass` is given, its client: a widget of
// that registered class that fills the frame below the menu bar. The client's
// WM_CREATE is sent before this returns. The menu and icon come from the
// resources registered with pm::register_resources, id `idResources`.
// The frame passes every message it gets on to its client; closing the
// frame sends WM_CLOSE to the client and does not close the frame.
// The frame is the task-list entry (a normal top-level window); it gets the
// id `idResources`, the client FID_CLIENT and the menu FID_MENU.
HWND WinCreateStdWindow(HWND hwndParent, ULONG flStyle, PULONG pflCreateFlags, PCSZ pszClientClass,
                        PCSZ pszTitle, ULONG flClientStyle, HMODULE hmod, ULONG idResources,
                        PHWND phwndClient);

// Creates a child window: one of the WC_* controls or a window of a
// registered class (which gets WM_CREATE). WS_VISIBLE decides whether it is
// shown. Presentation parameters are not supported yet and are ignored.
HWND WinCreateWindow(HWND hwndParent, PCSZ pszClass, PCSZ pszName, ULONG flStyle, LONG x, LONG y,
                     LONG cx, LONG cy, HWND hwndOwner, HWND hwndInsertBehind, ULONG id,
                     PVOID pCtlData, PVOID pPresParams);

// Destroys the window and all its children. Their handles are dead when
// this returns; messages still queued for them are dropped.
BOOL WinDestroyWindow(HWND hwnd);

// The child of `hwndParent` with the id, or null.
HWND WinWindowFromID(HWND hwndParent, ULONG id);
// QW_PARENT or QW_OWNER of the window (HWND_DESKTOP for a top-level
// window's parent).
HWND WinQueryWindow(HWND hwnd, LONG cmd);
BOOL WinIsWindow(HAB hab, HWND hwnd);
USHORT WinQueryWindowUShortId(HWND hwnd);

// Replaces the window's procedure and returns the previous one, which the
// new procedure calls for what it does not handle itself.
PFNWP WinSubclassWindow(HWND hwnd, PFNWP pfnwp);
