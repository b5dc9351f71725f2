/*
 * Checks how posted and sent messages reach their windows when they come from the window's own
 * thread or from another. Receivers of the recorder class log what they get, the tests pump the
 * event loop on the window thread until a condition holds, and the log is then compared with what
 * was posted. Where a test needs to act during delivery it installs a hook that sees each message
 * as it arrives. A thread that waits for an answer needs the window thread to keep pumping, so in
 * such a test the pump comes before the join.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include "support.hpp"

namespace {

using pmtest::received;

// Taken from the WM_USER range so that filtering the log by it leaves out the system's own
// messages.
constexpr ULONG kItem = WM_USER + 1;

// The receiver has no frame or owner that would take it down, so the caller destroys it.
HWND make_receiver() {
  return WinCreateWindow(HWND_DESKTOP, pmtest::recorder_class, "", 0, 0, 0, 10, 10, NULLHANDLE, HWND_TOP, 0,
                         nullptr, nullptr);
}

// Three windows with the lifetime of the object. Posting threads use it by reference and must be
// joined before it goes out of scope.
struct Receivers {
  Receivers() {
    for (HWND& h : hwnd) h = make_receiver();
  }
  ~Receivers() {
    for (HWND h : hwnd) WinDestroyWindow(h);
  }
  int index_of(HWND h) const {
    for (int i = 0; i < 3; ++i)
      if (hwnd[i] == h) return i;
    return -1;
  }
  HWND hwnd[3];
};

TEST(Delivery, PostsFromOtherThreadsArriveInOrderAndNoneIsLost) {
  Receivers r;
  constexpr int per_thread = 20000;
  constexpr int threads = 3;
  std::vector<std::thread> posters;
  for (int t = 0; t < threads; ++t) {
    posters.emplace_back([&r, t] {
      for (int i = 0; i < per_thread; ++i) {
        // Each thread spreads its messages over all three receivers.
        ASSERT_TRUE(WinPostMsg(r.hwnd[i % 3], kItem, MPFROMLONG(i), MPFROMLONG(t)));
      }
    });
  }
  // Pumps while the posters are still running, so posting and delivery overlap; 3 threads with
  // 20000 messages each make 60000.
  ASSERT_TRUE(pmtest::pump_until([] { return pmtest::received(kItem).size() == per_thread * threads; }));
  for (auto& p : posters) p.join();

  // Holds the number due next from each thread. The order between threads is left open, but within
  // one it is strict: item 4 of a thread must follow its item 3 and arrive at receiver 4 % 3 = 1.
  std::vector<int> next(threads, 0);
  for (const pmtest::Message& m : received(kItem)) {
    const int t = static_cast<int>(LONGFROMMP(m.mp2));
    const int i = static_cast<int>(LONGFROMMP(m.mp1));
    ASSERT_EQ(i, next[t]) << "thread " << t;  // posting order, nothing missing or doubled
    EXPECT_EQ(r.index_of(m.hwnd), i % 3);
    ++next[t];
  }
}

TEST(Delivery, GlobalOrderHoldsAcrossReceivers) {
  Receivers r;
  std::thread poster([&r] {
    // The receivers take turns: i = 0, 1, 2 gives 0, 7 % 3 = 1 and 14 % 3 = 2. With a single
    // poster there is one order for the whole log, whichever window a message went to.
    for (int i = 0; i < 9000; ++i) WinPostMsg(r.hwnd[(i * 7) % 3], kItem, MPFROMLONG(i), 0);
  });
  poster.join();
  ASSERT_TRUE(pmtest::pump_until([] { return pmtest::received(kItem).size() == 9000; }));
  int expected = 0;
  for (const pmtest::Message& m : received(kItem)) EXPECT_EQ(LONGFROMMP(m.mp1), static_cast<ULONG>(expected++));
}

TEST(Delivery, MessagesForDeadOrUnknownWindowsAreDropped) {
  EXPECT_FALSE(WinPostMsg(pm::detail::hwnd_from_value(0xDEAD0000), kItem, 0, 0));
  EXPECT_EQ(WinSendMsg(pm::detail::hwnd_from_value(0xDEAD0000), kItem, 0, 0), 0u);

  HWND doomed = make_receiver();
  HWND other = make_receiver();
  // Accepted while the window lives, yet it must not be delivered, because the window is destroyed
  // before the first pump.
  ASSERT_TRUE(WinPostMsg(doomed, kItem, 1, 0));
  ASSERT_TRUE(WinPostMsg(other, kItem, 2, 0));
  WinDestroyWindow(doomed);
  EXPECT_FALSE(WinPostMsg(doomed, kItem, 3, 0));
  ASSERT_TRUE(pmtest::pump_until([] { return !pmtest::received(kItem).empty(); }));
  // One more round after the first arrival, so that a message wrongly delivered late would show up
  // in the count.
  pmtest::pump();
  ASSERT_EQ(received(kItem).size(), 1u);
  EXPECT_EQ(received(kItem)[0].hwnd, other);
  WinDestroyWindow(other);
}

TEST(Delivery, AWindowDestroyedWhileAWorkerPostsToItIsHarmless) {
  pmtest::RecorderFrame f;
  HWND list = WinCreateWindow(f.client, WC_LISTBOX, "", WS_VISIBLE, 0, 0, 10, 10, f.client, HWND_TOP, 107, nullptr,
                              nullptr);
  std::atomic<bool> refused{false};
  std::atomic<int> accepted{0};
  std::thread worker([&] {
    while (!refused) {
      if (WinPostMsg(list, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP("line")))
        ++accepted;
      else
        refused = true;
    }
  });
  // Waits for over a thousand accepted posts so that the window is destroyed while the worker is
  // in full flow, with messages probably still queued.
  ASSERT_TRUE(pmtest::pump_until([&] { return accepted > 1000; }));
  WinDestroyWindow(list);
  worker.join();  // the worker ends by seeing its posts refused
  EXPECT_TRUE(refused);
  pmtest::pump();  // what was still queued for the list is dropped
  // Qt holds deferred deletions back for the event loop; this carries them out now, so the send
  // below meets a handle whose widget is gone.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(WinSendMsg(list, LM_QUERYITEMCOUNT, 0, 0), 0u);
}

TEST(Delivery, SendFromAnotherThreadRunsOnTheWindowThread) {
  HWND hwnd = make_receiver();
  QThread* window_thread = QThread::currentThread();
  std::atomic<bool> ran_on_window_thread{false};
  pmtest::set_hook([&](HWND, ULONG msg, MPARAM mp1, MPARAM, MRESULT& result) {
    if (msg != kItem) return false;
    ran_on_window_thread = QThread::currentThread() == window_thread;
    result = mp1 * 2;
    return true;
  });
  std::atomic<MRESULT> answer{0};
  std::atomic<bool> done{false};
  std::thread sender([&] {
    // Blocks this thread until the window thread has run the hook, which answers 21 * 2 = 42.
    answer = WinSendMsg(hwnd, kItem, 21, 0);
    done = true;
  });
  // Joining first would leave both threads waiting for each other; the done flag lets this thread
  // pump until the answer is out.
  EXPECT_TRUE(pmtest::pump_until([&] { return done.load(); }));
  sender.join();
  EXPECT_EQ(answer.load(), 42u);
  EXPECT_TRUE(ran_on_window_thread);
  WinDestroyWindow(hwnd);
}

TEST(Delivery, SendOnTheWindowThreadIsADirectCall) {
  HWND hwnd = make_receiver();
  pmtest::set_hook([](HWND, ULONG msg, MPARAM, MPARAM, MRESULT& result) {
    result = 7;
    return msg == kItem;
  });
  EXPECT_EQ(WinSendMsg(hwnd, kItem, 0, 0), 7u);
  EXPECT_EQ(received(kItem).size(), 1u);  // before any event processing
  WinDestroyWindow(hwnd);
}

TEST(Delivery, OtherEventsRunBetweenSlicesOfAFlood) {
  HWND hwnd = make_receiver();
  // A plain counter is enough, since the posts, the hook and the timer share this one thread.
  std::size_t delivered = 0;
  pmtest::set_hook([&](HWND, ULONG msg, MPARAM, MPARAM, MRESULT&) {
    delivered += msg == kItem;
    return false;
  });
  constexpr std::size_t flood = 1000000;
  for (std::size_t i = 0; i < flood; ++i) WinPostMsg(hwnd, kItem, 0, 0);
  std::size_t delivered_when_timer_ran = 0;
  bool timer_ran = false;
  // Started after the whole flood has been queued, so it can only run early if delivery pauses to
  // let other events through.
  QTimer::singleShot(0, [&] {
    timer_ran = true;
    delivered_when_timer_ran = delivered;
  });
  ASSERT_TRUE(pmtest::pump_until([&] { return delivered == flood && timer_ran; }));
  // The window thread went back to its event loop while the flood was
  // still being delivered.
  EXPECT_LT(delivered_when_timer_ran, flood);
  WinDestroyWindow(hwnd);
}

enum class QuitBy { PostToWindow, PostToQueue, CloseDefault };

class QuitEndsTheLoop : public ::testing::TestWithParam<QuitBy> {};

TEST_P(QuitEndsTheLoop, WinGetMsgReturnsFalseAfterEverythingPostedBefore) {
  HWND hwnd = make_receiver();
  const QuitBy how = GetParam();
  std::thread poster([&] {
    for (int i = 0; i < 100; ++i) WinPostMsg(hwnd, kItem, MPFROMLONG(i), 0);
    switch (how) {
      case QuitBy::PostToWindow: WinPostMsg(hwnd, WM_QUIT, 0, 0); break;
      case QuitBy::PostToQueue: WinPostQueueMsg(pmtest::hmq(), WM_QUIT, 0, 0); break;
      case QuitBy::CloseDefault: WinPostMsg(hwnd, WM_CLOSE, 0, 0); break;  // default posts WM_QUIT
    }
  });
  QMSG qmsg{};
  // One call covers it: the hundred items reach their window inside it, and it comes back only for
  // the quit. For WM_CLOSE the message reported is still the WM_QUIT that follows from it.
  EXPECT_FALSE(WinGetMsg(pmtest::hab(), &qmsg, NULLHANDLE, 0, 0));
  poster.join();
  EXPECT_EQ(qmsg.msg, WM_QUIT);
  EXPECT_EQ(received(kItem).size(), 100u);
  WinDestroyWindow(hwnd);
}

INSTANTIATE_TEST_SUITE_P(Ways, QuitEndsTheLoop,
                         ::testing::Values(QuitBy::PostToWindow, QuitBy::PostToQueue, QuitBy::CloseDefault),
                         [](const ::testing::TestParamInfo<QuitBy>& way) {
                           // The names become part of the test names, so they are distinct and
                           // made of letters only.
                           switch (way.param) {
                             case QuitBy::PostToWindow: return "PostedToAWindow";
                             case QuitBy::PostToQueue: return "PostedToTheQueue";
                             default: return "DefaultOfClose";
                           }
                         });

}  // namespace
