// Help instances: object windows that hold the help set-up and know which
// frames they serve. Help messages are answered with 0 until panels can be
// shown.

#include <map>
#include <memory>
#include <string>
#include <utility>

#include "pm/detail/anchor.hpp"
#include "pm/detail/registry.hpp"
#include "pm/help.hpp"
#include "pm/styles.hpp"
#include "pm/testing.hpp"
#include "pm/windows.hpp"

namespace pm::detail {
namespace {

struct HelpInstance {
  std::string title;
  std::string library;
  PHELPTABLE table = nullptr;
};

struct HelpState {
  std::map<HWND, HelpInstance> instances;
  std::map<HWND, HWND> associations;  // frame -> instance
  bool fail_next_association = false;
};

HelpState& help() {
  static HelpState s;
  return s;
}

MRESULT help_proc(HWND, ULONG, MPARAM, MPARAM) { return 0; }

// A handle counts only while both the registry and the instance map know it, so an entry left
// behind by a window that is gone is not taken for an instance.
bool is_instance(HWND hwnd) { return find_window(hwnd) && help().instances.count(hwnd) != 0; }

}  // namespace
}  // namespace pm::detail

using namespace pm::detail;

HWND WinCreateHelpInstance(HAB, PHELPINIT init) {
  if (!on_window_thread() || !init) return NULLHANDLE;
  init->ulReturnCode = 0;
  // The window has to be registered first, because the handle it gets is the key of the instance
  // record below.
  auto record = std::make_unique<Window>();
  record->kind = Kind::Object;
  record->proc = help_proc;
  record->class_name = "help instance";
  HWND hwnd = Registry::instance().add(std::move(record));
  HelpInstance instance;
  if (init->pszHelpWindowTitle) instance.title = init->pszHelpWindowTitle;
  if (init->pszHelpLibraryName) instance.library = init->pszHelpLibraryName;
  // The two strings are copied, but the table is kept as the caller's pointer, so it must outlive
  // the instance.
  instance.table = init->phtHelpTable;
  help().instances[hwnd] = std::move(instance);
  return hwnd;
}

BOOL WinAssociateHelpInstance(HWND hwndHelpInstance, HWND hwndApp) {
  if (!on_window_thread()) return FALSE;
  HelpState& s = help();
  // The exchange clears the flag as it reads it, so one request fails one call, even a call that
  // would remove an association.
  if (std::exchange(s.fail_next_association, false)) return FALSE;
  // A null instance ends the association. The answer is TRUE even if the frame had none.
  if (hwndHelpInstance == NULLHANDLE) {
    s.associations.erase(hwndApp);
    return TRUE;
  }
  if (!is_instance(hwndHelpInstance) || !find_window(hwndApp)) return FALSE;
  s.associations[hwndApp] = hwndHelpInstance;
  return TRUE;
}

BOOL WinDestroyHelpInstance(HWND hwndHelpInstance) {
  if (!on_window_thread() || !is_instance(hwndHelpInstance)) return FALSE;
  HelpState& s = help();
  s.instances.erase(hwndHelpInstance);
  // One instance may serve several frames, so the whole map is searched. erase() returns the next
  // iterator, which keeps the loop valid.
  for (auto it = s.associations.begin(); it != s.associations.end();)
    it = it->second == hwndHelpInstance ? s.associations.erase(it) : std::next(it);
  Registry::instance().take(hwndHelpInstance);
  return TRUE;
}

HWND WinQueryHelpInstance(HWND hwndApp) {
  if (!on_window_thread()) return NULLHANDLE;
  HelpState& s = help();
  // Climbs from the given window towards the desktop, so a client finds the instance of its frame.
  // An association whose instance is gone is passed over and the climb goes on.
  for (HWND h = hwndApp; h && h != HWND_DESKTOP; h = WinQueryWindow(h, QW_PARENT)) {
    auto it = s.associations.find(h);
    if (it != s.associations.end() && is_instance(it->second)) return it->second;
  }
  return NULLHANDLE;
}

void pm::testing::fail_next_help_association() { help().fail_next_association = true; }
