#pragma once
// Basic types of the window layer: integer widths as the program expects them
// (ULONG and LONG are 32 bits, as the settings record and the messages assume),
// opaque handles, and the small structures the window calls fill.

#include <cstddef>
#include <cstdint>

// Calling-convention markers that window and thread procedures are written
// with. They mean nothing on this platform.
#define EXPENTRY
#define APIENTRY

using ULONG = std::uint32_t;
using LONG = std::int32_t;
using USHORT = std::uint16_t;
using SHORT = std::int16_t;
using UCHAR = unsigned char;
using BYTE = std::uint8_t;
using CHAR = char;
using BOOL = std::uint32_t;
using APIRET = ULONG;
using TID = ULONG;

using PSZ = char*;
using PCSZ = const char*;
using PCH = char*;
using PVOID = void*;
using PULONG = ULONG*;
using PTID = TID*;

inline constexpr BOOL TRUE = 1;
inline constexpr BOOL FALSE = 0;

// Handles are opaque: their values are never addresses. A window handle is
// looked up in the layer's table on every use, so a stale or made-up handle
// is refused instead of being followed.
struct pm_window_tag;
struct pm_anchor_tag;
struct pm_queue_tag;
struct pm_ps_tag;
struct pm_module_tag;
struct pm_profile_tag;
struct pm_pointer_tag;
using HWND = pm_window_tag*;
using HAB = pm_anchor_tag*;
using HMQ = pm_queue_tag*;
using HPS = pm_ps_tag*;
using HMODULE = pm_module_tag*;
using HINI = pm_profile_tag*;
using HPOINTER = pm_pointer_tag*;
using PHWND = HWND*;

inline constexpr std::nullptr_t NULLHANDLE = nullptr;

namespace pm::detail {
inline HWND hwnd_from_value(std::uintptr_t v) { return reinterpret_cast<HWND>(v); }
}  // namespace pm::detail

inline const HWND HWND_DESKTOP = pm::detail::hwnd_from_value(1);
inline const HWND HWND_OBJECT = pm::detail::hwnd_from_value(2);
inline const HWND HWND_TOP = pm::detail::hwnd_from_value(3);
inline const HWND HWND_BOTTOM = pm::detail::hwnd_from_value(4);

// Message parameters and results are pointer-sized integers, so that a
// pointer or a handle fits, and so that the packing helpers can be constexpr.
using MPARAM = std::uintptr_t;
using MRESULT = std::uintptr_t;

using PFNWP = MRESULT (*)(HWND, ULONG, MPARAM, MPARAM);

struct POINTL {
  LONG x;
  LONG y;
};

// A rectangle in window coordinates: origin at the lower-left corner, y
// upwards; xRight and yTop are exclusive.
struct RECTL {
  LONG xLeft;
  LONG yBottom;
  LONG xRight;
  LONG yTop;
};
using PRECTL = RECTL*;

// Window position as WinQueryWindowPos reports it (x, y of the lower-left
// corner relative to the parent).
struct SWP {
  ULONG fl;
  LONG cy;
  LONG cx;
  LONG y;
  LONG x;
  HWND hwndInsertBehind;
  HWND hwnd;
  ULONG ulReserved1;
  ULONG ulReserved2;
};
using PSWP = SWP*;

struct QMSG {
  HWND hwnd;
  ULONG msg;
  MPARAM mp1;
  MPARAM mp2;
  ULONG time;
  POINTL ptl;
  ULONG reserved;
};
using PQMSG = QMSG*;

// Second parameter of WM_CREATE.
struct CREATESTRUCT {
  PVOID pPresParams;
  PVOID pCtlData;
  ULONG id;
  HWND hwndInsertBehind;
  HWND hwndOwner;
  LONG cy;
  LONG cx;
  LONG y;
  LONG x;
  ULONG flStyle;
  PCSZ pszText;
  PCSZ pszClass;
  HWND hwndParent;
};
using PCREATESTRUCT = CREATESTRUCT*;
