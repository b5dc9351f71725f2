/*
 * Keeps the window records in one map keyed by the numeric handle, with a second map that leads
 * from a Qt widget back to its handle. Adding and taking a record change both maps and the
 * parent's child list in one step under the exclusive lock. The lookups take no lock themselves,
 * so they rely on the caller being on the window thread or already holding the lock.
 */
#include "pm/detail/registry.hpp"

#include <algorithm>
#include <mutex>

#include <QWidget>

namespace pm::detail {

Registry& Registry::instance() {
  // Never destroyed: posts from threads that outlive main must still find a
  // (then empty) table.
  static Registry* registry = new Registry;
  return *registry;
}

HWND Registry::add(std::unique_ptr<Window> window) {
  std::unique_lock lock(mutex_);
  const std::uintptr_t value = next_handle_++;
  HWND hwnd = reinterpret_cast<HWND>(value);
  window->hwnd = hwnd;
  // A window without a widget gets no entry here, so it can be found by its handle only.
  if (window->widget) by_widget_[static_cast<const QObject*>(window->widget)] = hwnd;
  // A parent that is not in the table does not stop the add; the new window is then simply in no
  // child list.
  if (Window* parent = nullptr; window->parent) {
    auto it = windows_.find(handle_value(window->parent));
    if (it != windows_.end()) parent = it->second.get();
    if (parent) parent->children.push_back(hwnd);
  }
  // The record is moved away here, so everything that reads it has to come before.
  windows_.emplace(value, std::move(window));
  return hwnd;
}

Window* Registry::find(HWND hwnd) const {
  auto it = windows_.find(handle_value(hwnd));
  return it == windows_.end() ? nullptr : it->second.get();
}

Window* Registry::find_widget(const QObject* widget) const {
  auto it = by_widget_.find(widget);
  return it == by_widget_.end() ? nullptr : find(it->second);
}

std::unique_ptr<Window> Registry::take(HWND hwnd) {
  std::unique_lock lock(mutex_);
  auto it = windows_.find(handle_value(hwnd));
  if (it == windows_.end()) return nullptr;
  std::unique_ptr<Window> window = std::move(it->second);
  windows_.erase(it);
  if (window->widget) {
    auto w = by_widget_.find(static_cast<const QObject*>(window->widget));
    // Adding a second record for the same widget redirects the entry to the newer handle; taking
    // the older record must then leave it alone.
    if (w != by_widget_.end() && w->second == hwnd) by_widget_.erase(w);
  }
  // A null parent finds nothing, because handles start at 0x10000. Records of the window's own
  // children stay in the table and must be taken separately.
  if (auto p = windows_.find(handle_value(window->parent)); p != windows_.end()) {
    auto& siblings = p->second->children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), hwnd), siblings.end());
  }
  return window;
}

void Registry::set_queue(MessageQueue* queue) {
  std::unique_lock lock(mutex_);
  queue_ = queue;
}

std::vector<HWND> Registry::top_level_windows() const {
  std::vector<HWND> result;
  // The map is unordered, so callers cannot rely on creation or stacking order.
  for (const auto& [value, window] : windows_)
    if (window->parent == HWND_DESKTOP || window->parent == nullptr) result.push_back(window->hwnd);
  return result;
}

bool Registry::alive_locked(HWND hwnd) const { return windows_.count(handle_value(hwnd)) != 0; }

}  // namespace pm::detail
