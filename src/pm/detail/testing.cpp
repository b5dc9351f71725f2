// Seams for tests that reach into widgets and menus.

#include "pm/testing.hpp"

#include "pm/detail/anchor.hpp"
#include "pm/detail/menu_bar.hpp"
#include "pm/detail/registry.hpp"

using namespace pm::detail;

// Null off the window thread, for a dead handle and for a window that has no widget.
QWidget* pm::testing::widget_of(HWND hwnd) {
  Window* window = on_window_thread() ? find_window(hwnd) : nullptr;
  return window ? window->widget : nullptr;
}

// False also when called off the window thread or when the handle leads to no menu bar.
bool pm::testing::choose_menu_item(HWND hwndFrameOrMenu, SHORT id) {
  MenuBar* bar = on_window_thread() ? menu_bar_of(hwndFrameOrMenu) : nullptr;
  return bar && bar->choose(id);
}

QAction* pm::testing::menu_action(HWND hwndFrameOrMenu, SHORT id) {
  MenuBar* bar = on_window_thread() ? menu_bar_of(hwndFrameOrMenu) : nullptr;
  return bar ? bar->action_of(id) : nullptr;
}
