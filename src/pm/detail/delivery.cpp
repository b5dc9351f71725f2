// WinPostMsg, WinPostQueueMsg and WinSendMsg.

#include <future>
#include <shared_mutex>

#include "pm/detail/anchor.hpp"
#include "pm/detail/message_queue.hpp"
#include "pm/detail/registry.hpp"
#include "pm/queue.hpp"

using namespace pm::detail;

namespace {

// The shared lock spans lookup, liveness check and enqueue, so no holder of the exclusive lock can
// get in between. A null hwnd skips the check and goes in as a message for the queue itself.
bool post(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2, std::promise<MRESULT>* reply) {
  Registry& registry = Registry::instance();
  std::shared_lock lock(registry.mutex());
  MessageQueue* queue = registry.queue();
  if (!queue) return false;
  if (hwnd && !registry.alive_locked(hwnd)) return false;
  queue->enqueue(hwnd, msg, mp1, mp2, reply);
  return true;
}

}  // namespace

BOOL WinPostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return post(hwnd, msg, mp1, mp2, nullptr) ? TRUE : FALSE;
}

BOOL WinPostQueueMsg(HMQ hmq, ULONG msg, MPARAM mp1, MPARAM mp2) {
  {
    Registry& registry = Registry::instance();
    std::shared_lock lock(registry.mutex());
    // This lock ends with the block because post takes the same mutex again, and a thread must not
    // lock a shared_mutex it already holds.
    if (!hmq || reinterpret_cast<MessageQueue*>(hmq) != registry.queue()) return FALSE;
  }
  return post(nullptr, msg, mp1, mp2, nullptr) ? TRUE : FALSE;
}

// On the window thread this is a plain call of the procedure. From another thread it posts and
// blocks in get(), which also keeps `reply` alive until the answer arrives.
MRESULT WinSendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (on_window_thread()) {
    Window* window = find_window(hwnd);
    if (!window || !window->proc) return 0;
    const PFNWP proc = window->proc;
    return proc(hwnd, msg, mp1, mp2);
  }
  if (!hwnd) return 0;
  std::promise<MRESULT> reply;
  std::future<MRESULT> result = reply.get_future();
  if (!post(hwnd, msg, mp1, mp2, &reply)) return 0;
  return result.get();
}
