#include "pm/detail/message_queue.hpp"

#include <chrono>

#include <QCoreApplication>
#include <QEvent>

#include "pm/detail/anchor.hpp"
#include "pm/detail/registry.hpp"
#include "pm/messages.hpp"

namespace pm::detail {

namespace {

QEvent::Type wake_type() {
  static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}

// Long enough to amortise the return to the event loop, short enough that
// input and painting are never held up noticeably.
constexpr auto slice = std::chrono::milliseconds(8);

constexpr std::size_t retained_capacity = 1 << 14;

}  // namespace

MessageQueue::MessageQueue() = default;

MessageQueue::~MessageQueue() {
  // A thread that sent a message and waits for its answer gets 0.
  std::lock_guard lock(mutex_);
  for (std::size_t i = next_; i < current_.size(); ++i)
    if (current_[i].reply) current_[i].reply->set_value(0);
  for (auto& entry : incoming_)
    if (entry.reply) entry.reply->set_value(0);
}

void MessageQueue::enqueue(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2, std::promise<MRESULT>* reply) {
  bool wake = false;
  {
    std::lock_guard lock(mutex_);
    incoming_.push_back({hwnd, msg, mp1, mp2, reply});
    if (!wake_pending_.load(std::memory_order_relaxed)) {
      wake_pending_.store(true, std::memory_order_relaxed);
      wake = true;
    }
  }
  if (wake) QCoreApplication::postEvent(this, new QEvent(wake_type()));
}

bool MessageQueue::event(QEvent* event) {
  if (event->type() != wake_type()) return QObject::event(event);
  {
    std::lock_guard lock(mutex_);
    wake_pending_.store(false, std::memory_order_relaxed);
  }
  if (closed_) return true;
  ++depth_;
  drain();
  --depth_;
  return true;
}

void MessageQueue::keep_awake() {
  if (closed_) return;
  bool wake = false;
  {
    std::lock_guard lock(mutex_);
    if (!wake_pending_.load(std::memory_order_relaxed) && work_left_locked()) {
      wake_pending_.store(true, std::memory_order_relaxed);
      wake = true;
    }
  }
  if (wake) QCoreApplication::postEvent(this, new QEvent(wake_type()));
}

void MessageQueue::drain() {
  const auto deadline = std::chrono::steady_clock::now() + slice;
  unsigned delivered = 0;
  for (;;) {
    if (next_ == current_.size()) {
      current_.clear();
      next_ = 0;
      {
        std::lock_guard lock(mutex_);
        current_.swap(incoming_);
        // The flood is over: neither vector keeps its size for good.
        if (current_.empty() && incoming_.capacity() > retained_capacity) std::vector<Entry>().swap(incoming_);
      }
      if (current_.empty()) return;
    }
    const Entry entry = current_[next_++];
    // A procedure may open a modal loop (a message box, a dialog); a pending
    // wake-up lets that loop go on with the rest of the queue. State lives
    // in the members, so the nested delivery and this one share it.
    if (!wake_pending_.load(std::memory_order_relaxed)) keep_awake();
    const MRESULT result = deliver(entry.hwnd, entry.msg, entry.mp1, entry.mp2);
    if (entry.reply) entry.reply->set_value(result);
    if (closed_) return;
    if ((++delivered & 63) == 0 && std::chrono::steady_clock::now() >= deadline) {
      keep_awake();
      return;
    }
  }
}

MRESULT deliver(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_QUIT) {
    request_quit(QMSG{hwnd, msg, mp1, mp2, 0, {0, 0}, 0});
    return 0;
  }
  Window* window = find_window(hwnd);
  if (!window || !window->proc) return 0;
  // The procedure may destroy the window; nothing of the record is used
  // after the call.
  const PFNWP proc = window->proc;
  return proc(hwnd, msg, mp1, mp2);
}

}  // namespace pm::detail
