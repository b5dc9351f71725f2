#pragma once
// The window thread's message queue.
//
// Posted messages go into one FIFO shared by all windows, so they are
// delivered in posting order across receivers. Posting costs one short lock
// and, only when the queue was idle, one Qt event that wakes the window
// thread. The window thread hands the messages to their window procedures in
// slices of a few milliseconds and returns to the event loop between slices,
// so that a worker flooding the queue never makes the window unresponsive.
// Any event loop of the window thread delivers them, nested modal loops of
// dialogs and message boxes included.

#include <atomic>
#include <future>
#include <mutex>
#include <vector>

#include <QObject>

#include "pm/types.hpp"

namespace pm::detail {

class MessageQueue final : public QObject {
 public:
  MessageQueue();
  ~MessageQueue() override;

  // Any thread; the caller holds the registry's shared lock, which keeps
  // the queue alive for the call. `reply` is set for a message sent from
  // another thread: it is fulfilled with the procedure's result, or with 0
  // if the queue goes away first.
  void enqueue(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2, std::promise<MRESULT>* reply = nullptr);

  bool event(QEvent* event) override;

  // Ends delivery; what is still queued is dropped. For a queue that is
  // delivering right now (the queue is being destroyed from inside a window
  // procedure) the caller deletes it later instead of at once.
  void close() { closed_ = true; }
  bool delivering() const { return depth_ > 0; }

 private:
  struct Entry {
    HWND hwnd;
    ULONG msg;
    MPARAM mp1;
    MPARAM mp2;
    std::promise<MRESULT>* reply;
  };

  void drain();
  void keep_awake();  // makes sure a wake-up is pending while work is left
  bool work_left_locked() const { return next_ < current_.size() || !incoming_.empty(); }

  alignas(64) std::mutex mutex_;
  std::vector<Entry> incoming_;
  std::atomic<bool> wake_pending_{false};
  // Window thread only: the batch being delivered.
  alignas(64) std::vector<Entry> current_;
  std::size_t next_ = 0;
  int depth_ = 0;
  bool closed_ = false;
};

// Delivers one message to its window (or ends the loop for WM_QUIT).
MRESULT deliver(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

}  // namespace pm::detail
