#pragma once
// The table of live windows and the one message queue.
//
// Windows are created and destroyed only on the window thread, which is also
// the only thread that reads their records. Other threads merely ask whether
// a handle is alive and put messages on the queue; they do that under the
// shared lock, and every change of the table or of the queue pointer takes
// the exclusive lock, so a post never meets a half-destroyed queue.

#include <memory>
#include <shared_mutex>
#include <unordered_map>

#include "pm/detail/window.hpp"

class QObject;

namespace pm::detail {

class MessageQueue;

class Registry {
 public:
  static Registry& instance();

  // Window thread only.
  HWND add(std::unique_ptr<Window> window);
  Window* find(HWND hwnd) const;
  Window* find_widget(const QObject* widget) const;
  // Takes the record out of the table and out of its parent's list of
  // children; the caller lets it go after the lock is released.
  std::unique_ptr<Window> take(HWND hwnd);
  void set_queue(MessageQueue* queue);
  MessageQueue* queue() const { return queue_; }
  std::vector<HWND> top_level_windows() const;

  // Any thread.
  std::shared_mutex& mutex() { return mutex_; }
  bool alive_locked(HWND hwnd) const;  // caller holds the shared lock

 private:
  Registry() = default;
  alignas(64) mutable std::shared_mutex mutex_;
  alignas(64) std::unordered_map<std::uintptr_t, std::unique_ptr<Window>> windows_;
  std::unordered_map<const QObject*, HWND> by_widget_;
  // Handles are never reused, so a handle kept past its window's end can
  // never reach a newer window.
  std::uintptr_t next_handle_ = 0x10000;
  MessageQueue* queue_ = nullptr;
};

inline std::uintptr_t handle_value(HWND hwnd) { return reinterpret_cast<std::uintptr_t>(hwnd); }

// Looks a handle up on the window thread; null for a dead or unknown handle.
inline Window* find_window(HWND hwnd) { return Registry::instance().find(hwnd); }

}  // namespace pm::detail
