/*
 * Records what windows of the test class receive and runs the event loop for the tests. A message
 * goes into the log, then to the hook, and on to WinDefWindowProc unless the hook returns true.
 * The log and the hook are single static objects that live on from one test to the next.
 * register_recorder has to run before the first RecorderFrame is created.
 */
#include "support.hpp"

#include <chrono>

#include <QCoreApplication>
#include <QEventLoop>

namespace pmtest {
namespace {

Hook& hook() {
  static Hook h;
  return h;
}

MRESULT EXPENTRY recorder_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  // Logged before the hook runs, so a hook that looks at the log finds the current message there.
  received().push_back({hwnd, msg, mp1, mp2});
  MRESULT result = 0;
  if (hook() && hook()(hwnd, msg, mp1, mp2, result)) return result;
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace

std::vector<Message>& received() {
  static std::vector<Message> log;
  return log;
}

std::vector<Message> received(ULONG msg) {
  std::vector<Message> out;
  for (const Message& m : received())
    if (m.msg == msg) out.push_back(m);
  return out;
}

void set_hook(Hook h) { hook() = std::move(h); }

bool pump_until(const std::function<bool()>& done) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!done()) {
    if (std::chrono::steady_clock::now() > limit) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

void pump() { QCoreApplication::processEvents(); }

RecorderFrame::RecorderFrame(ULONG fcf, ULONG id) {
  ULONG flags = fcf;
  frame = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, recorder_class, "Recorder", 0, NULLHANDLE, id, &client);
}

RecorderFrame::~RecorderFrame() {
  WinDestroyWindow(frame);
  // Deletes at once what was queued for deferred deletion, so that it does not linger into the
  // next test.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

HAB& hab_slot() {
  static HAB h = NULLHANDLE;
  return h;
}
HMQ& hmq_slot() {
  static HMQ h = NULLHANDLE;
  return h;
}
HAB hab() { return hab_slot(); }
HMQ hmq() { return hmq_slot(); }

void register_recorder() { WinRegisterClass(hab(), recorder_class, recorder_proc, CS_SIZEREDRAW, 0); }

}  // namespace pmtest
