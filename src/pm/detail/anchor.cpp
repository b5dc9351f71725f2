#include "pm/detail/anchor.hpp"

#include <mutex>

#include <QApplication>
#include <QEventLoop>
#include <QThread>
#include <QWidget>

#include "pm/detail/message_queue.hpp"
#include "pm/detail/registry.hpp"
#include "pm/messages.hpp"
#include "pm/queue.hpp"

namespace pm::detail {
namespace {

struct AnchorState {
  int* argc = nullptr;
  char** argv = nullptr;
  QApplication* owned_app = nullptr;
  int init_count = 0;
  bool quit_pending = false;
  QMSG quit_msg{};
  QEventLoop* loop = nullptr;  // the innermost WinGetMsg loop
};

AnchorState& state() {
  static AnchorState s;
  return s;
}

int default_argc = 1;
char default_name[] = "verodyne";
char* default_argv[] = {default_name, nullptr};

HAB anchor_handle() { return reinterpret_cast<HAB>(std::uintptr_t{1}); }

// Takes the queue out of use; what is still queued is dropped.
void retire_queue(MessageQueue* queue) {
  Registry::instance().set_queue(nullptr);
  queue->close();
  if (queue->delivering())
    queue->deleteLater();  // destroyed from inside one of its own deliveries
  else
    delete queue;
}
HMQ queue_handle(MessageQueue* q) { return reinterpret_cast<HMQ>(q); }

}  // namespace

bool on_window_thread() {
  QCoreApplication* app = QCoreApplication::instance();
  return app && app->thread() == QThread::currentThread();
}

void request_quit(const QMSG& msg) {
  AnchorState& s = state();
  s.quit_pending = true;
  s.quit_msg = msg;
  if (s.loop) s.loop->exit(0);
}

void run_until_quit(QMSG& msg) {
  AnchorState& s = state();
  if (!s.quit_pending) {
    QEventLoop loop;
    QEventLoop* outer = s.loop;
    s.loop = &loop;
    loop.exec();
    s.loop = outer;
  }
  if (s.quit_pending) {
    msg = s.quit_msg;
  } else {
    // The loop was ended by Qt itself (QCoreApplication::exit): the same as
    // WM_QUIT for the caller.
    msg = QMSG{};
  }
  msg.msg = WM_QUIT;
  s.quit_pending = false;
}

}  // namespace pm::detail

using namespace pm::detail;

void pm::set_arguments(int& argc, char** argv) {
  state().argc = &argc;
  state().argv = argv;
}

HAB WinInitialize(ULONG /*flOptions*/) {
  AnchorState& s = state();
  if (!QCoreApplication::instance()) {
    int& argc = s.argc ? *s.argc : default_argc;
    char** argv = s.argv ? s.argv : default_argv;
    s.owned_app = new QApplication(argc, argv);
  }
  if (!qobject_cast<QApplication*>(QCoreApplication::instance()) || !on_window_thread())
    return NULLHANDLE;
  // The frame's close request is the program's business (WM_CLOSE), and a
  // message box closing must not end the run either.
  QApplication::setQuitOnLastWindowClosed(false);
  ++s.init_count;
  return anchor_handle();
}

BOOL WinTerminate(HAB hab) {
  AnchorState& s = state();
  if (hab != anchor_handle() || s.init_count == 0 || !on_window_thread()) return FALSE;
  if (--s.init_count > 0) return TRUE;
  Registry& registry = Registry::instance();
  for (HWND hwnd : registry.top_level_windows()) {
    Window* w = registry.find(hwnd);
    if (!w) continue;
    if (w->widget)
      delete w->widget;  // its children go with it
    else
      registry.take(hwnd);
  }
  if (MessageQueue* queue = registry.queue()) retire_queue(queue);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  if (s.owned_app) {
    delete s.owned_app;
    s.owned_app = nullptr;
  }
  return TRUE;
}

HMQ WinCreateMsgQueue(HAB hab, LONG /*cmsg*/) {
  if (hab != anchor_handle() || state().init_count == 0 || !on_window_thread()) return NULLHANDLE;
  Registry& registry = Registry::instance();
  if (registry.queue()) return NULLHANDLE;  // one queue per thread, and one window thread
  auto* queue = new MessageQueue;
  registry.set_queue(queue);
  return queue_handle(queue);
}

BOOL WinDestroyMsgQueue(HMQ hmq) {
  Registry& registry = Registry::instance();
  MessageQueue* queue = registry.queue();
  if (!queue || hmq != queue_handle(queue) || !on_window_thread()) return FALSE;
  retire_queue(queue);
  state().quit_pending = false;
  return TRUE;
}

BOOL WinGetMsg(HAB hab, PQMSG pqmsg, HWND, ULONG, ULONG) {
  if (hab != anchor_handle() || !pqmsg || !on_window_thread()) return FALSE;
  run_until_quit(*pqmsg);
  return FALSE;
}

MRESULT WinDispatchMsg(HAB, PQMSG pqmsg) {
  if (!pqmsg || !on_window_thread()) return 0;
  return deliver(pqmsg->hwnd, pqmsg->msg, pqmsg->mp1, pqmsg->mp2);
}
