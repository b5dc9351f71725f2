// Window classes, creation, destruction and lookup.

#include <cstring>
#include <map>

#include <QWidget>

#include "pm/detail/anchor.hpp"
#include "pm/detail/classes.hpp"
#include "pm/detail/controls.hpp"
#include "pm/detail/placement.hpp"
#include "pm/detail/pm_widget.hpp"
#include "pm/detail/registry.hpp"
#include "pm/messages.hpp"
#include "pm/queue.hpp"
#include "pm/styles.hpp"
#include "pm/windows.hpp"

namespace pm::detail {
namespace {

// The map is a local static, so it exists from its first use. Its nodes don't move when more
// classes are added, so a pointer from find_class stays valid.
std::map<std::string, ClassInfo>& classes() {
  static std::map<std::string, ClassInfo> table;
  return table;
}

// A leading '#' marks a name that WinRegisterClass refuses. Null counts as not built in, so
// callers check for null separately.
bool is_builtin(PCSZ name) { return name && name[0] == '#'; }

bool same_class(PCSZ a, PCSZ b) { return std::strcmp(a, b) == 0; }

// Depth first, parent before children: if A has children B and C, and B has child D, the result is
// A, B, D, C. A handle whose lookup fails is still listed, without descendants.
void collect_subtree(HWND hwnd, std::vector<HWND>& out) {
  out.push_back(hwnd);
  if (Window* w = find_window(hwnd))
    for (HWND child : w->children) collect_subtree(child, out);
}

}  // namespace

// The result points into the class table itself, so registering the same name again changes what
// it refers to.
const ClassInfo* find_class(PCSZ name) {
  if (!name) return nullptr;
  auto it = classes().find(name);
  return it == classes().end() ? nullptr : &it->second;
}

void retire_window(HWND hwnd) {
  if (hwnd) Registry::instance().take(hwnd);
}

}  // namespace pm::detail

using namespace pm::detail;

BOOL WinRegisterClass(HAB, PCSZ pszClassName, PFNWP pfnWndProc, ULONG flStyle, ULONG) {
  if (!on_window_thread() || !pszClassName || !*pszClassName || is_builtin(pszClassName)) return FALSE;
  // Indexing finds or creates the entry, so a repeated registration replaces the old procedure and
  // style instead of failing.
  ClassInfo& info = classes()[pszClassName];
  info.name = pszClassName;
  info.proc = pfnWndProc ? pfnWndProc : WinDefWindowProc;
  info.style = flStyle;
  return TRUE;
}

// WM_CLOSE is turned into a posted WM_QUIT, which ends the loop in WinGetMsg. Every result is 0.
MRESULT WinDefWindowProc(HWND hwnd, ULONG msg, MPARAM, MPARAM) {
  if (msg == WM_CLOSE) WinPostMsg(hwnd, WM_QUIT, 0, 0);
  return 0;
}

// The steps run in a fixed order: resolve parent and owner, create the widget, place and stack it,
// send the creation message, then show it. The window procedure thus sees its window already
// placed, and a refused window is never made visible here.
HWND WinCreateWindow(HWND hwndParent, PCSZ pszClass, PCSZ pszName, ULONG flStyle, LONG x, LONG y,
                     LONG cx, LONG cy, HWND hwndOwner, HWND hwndInsertBehind, ULONG id,
                     PVOID pCtlData, PVOID pPresParams) {
  if (!on_window_thread() || !pszClass) return NULLHANDLE;
  QWidget* parent_widget = nullptr;
  if (hwndParent && hwndParent != HWND_DESKTOP) {
    Window* parent = find_window(hwndParent);
    if (!parent || !parent->widget) return NULLHANDLE;
    parent_widget = parent->widget;
  } else {
    hwndParent = HWND_DESKTOP;
  }
  // A dead owner is dropped and creation goes on, whereas a dead parent makes it fail.
  if (hwndOwner && !find_window(hwndOwner)) hwndOwner = NULLHANDLE;

  // The id is cut to 16 bits: 0x18008 is stored as 0x8008.
  ChildParams params{hwndParent, hwndOwner, flStyle, static_cast<USHORT>(id), x, y, cx, cy, pszName};
  HWND hwnd = NULLHANDLE;
  // This stays null for the built-in controls, so further down only registered classes go through
  // send_create.
  const ClassInfo* cls = nullptr;
  if (same_class(pszClass, WC_STATIC)) {
    hwnd = create_static(params, parent_widget);
  } else if (same_class(pszClass, WC_ENTRYFIELD)) {
    hwnd = create_entry_field(params, parent_widget);
  } else if (same_class(pszClass, WC_LISTBOX)) {
    hwnd = create_list_box(params, parent_widget);
  } else if (same_class(pszClass, WC_CONTAINER)) {
    hwnd = create_container(params, parent_widget);
  } else if ((cls = find_class(pszClass))) {
    hwnd = create_client(params, parent_widget, *cls);
    if (Window* w = find_window(hwnd); w && pszName) w->text = pszName;
  }
  Window* window = find_window(hwnd);
  // An unknown class name ends here too, since no branch has set hwnd.
  if (!window) return NULLHANDLE;

  QWidget* widget = window->widget;
  if (parent_widget) watch_children_of(parent_widget);
  apply_geometry(*window);
  if (flStyle & WS_DISABLED) widget->setEnabled(false);
  restack(widget, hwndInsertBehind);
  if (cls && !send_create(hwnd, params, pszClass, pCtlData, pPresParams, hwndInsertBehind)) {
    WinDestroyWindow(hwnd);
    return NULLHANDLE;
  }
  // The handle is looked up again because the window procedure may have destroyed the window
  // during creation, so the earlier pointer must not be used. Showing can run handlers as well,
  // hence the last check before returning.
  if (Window* w = find_window(hwnd)) w->widget->setVisible((flStyle & WS_VISIBLE) != 0);
  return find_window(hwnd) ? hwnd : NULLHANDLE;
}

BOOL WinDestroyWindow(HWND hwnd) {
  if (!on_window_thread()) return FALSE;
  Window* window = find_window(hwnd);
  if (!window) return FALSE;
  // The widget pointer is read before the handles are retired, as the window record must not be
  // relied on afterwards.
  QWidget* widget = window->widget;
  std::vector<HWND> subtree;
  collect_subtree(hwnd, subtree);
  // All handles die now; the widgets go once control is back in the event
  // loop, as the call may come from inside one of their own event handlers.
  for (HWND h : subtree) retire_window(h);
  if (widget) {
    // Deletion waits for the event loop, so hiding makes the window disappear at once.
    widget->hide();
    widget->deleteLater();
  }
  return TRUE;
}

// Searches direct children only, or the top-level windows for null or the desktop. With duplicate
// ids the first match wins.
HWND WinWindowFromID(HWND hwndParent, ULONG id) {
  if (!on_window_thread()) return NULLHANDLE;
  Registry& registry = Registry::instance();
  if (!hwndParent || hwndParent == HWND_DESKTOP) {
    for (HWND h : registry.top_level_windows())
      if (Window* w = registry.find(h); w && w->id == id) return h;
    return NULLHANDLE;
  }
  Window* parent = registry.find(hwndParent);
  if (!parent) return NULLHANDLE;
  for (HWND child : parent->children)
    if (Window* w = registry.find(child); w && w->id == id) return child;
  return NULLHANDLE;
}

HWND WinQueryWindow(HWND hwnd, LONG cmd) {
  if (!on_window_thread()) return NULLHANDLE;
  Window* window = find_window(hwnd);
  if (!window) return NULLHANDLE;
  if (cmd == QW_PARENT) return window->parent ? window->parent : HWND_DESKTOP;
  // The owner may have been destroyed since creation, so its handle is checked on each query.
  if (cmd == QW_OWNER) return find_window(window->owner) ? window->owner : NULLHANDLE;
  return NULLHANDLE;
}

BOOL WinIsWindow(HAB, HWND hwnd) { return on_window_thread() && find_window(hwnd) ? TRUE : FALSE; }

// A result of 0 can mean an id of 0, a dead window or a call from another thread.
USHORT WinQueryWindowUShortId(HWND hwnd) {
  Window* window = on_window_thread() ? find_window(hwnd) : nullptr;
  return window ? window->id : 0;
}

// The caller keeps the returned procedure to pass on messages it doesn't handle. A null procedure
// is refused and the current one stays.
PFNWP WinSubclassWindow(HWND hwnd, PFNWP pfnwp) {
  Window* window = on_window_thread() ? find_window(hwnd) : nullptr;
  if (!window || !pfnwp) return nullptr;
  PFNWP old = window->proc;
  window->proc = pfnwp;
  return old;
}
