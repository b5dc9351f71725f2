/*
 * Checks WinMessageBox without a user. The fixture turns on scripting, in which a box takes a
 * queued answer and is recorded. A modal answer keeps a real box open until its condition returns
 * true, which lets the tests watch posted messages arrive inside the box's own loop.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "pm/testing.hpp"
#include "support.hpp"

namespace {

using pmtest::received;

class MessageBox : public ::testing::Test {
 protected:
  void SetUp() override { pm::testing::script_message_boxes(); }
  // Scripting is global, so it must end here or it would answer boxes in later tests.
  void TearDown() override { pm::testing::stop_scripting_message_boxes(); }
};

TEST_F(MessageBox, ScriptedAnswersAreReturnedAndEveryBoxIsRecorded) {
  pmtest::RecorderFrame f;
  pm::testing::answer_next_message_box(MBID_CANCEL);
  EXPECT_EQ(WinMessageBox(HWND_DESKTOP, NULLHANDLE, "Unable to open Old File", "Old File Error", 0,
                          MB_CANCEL | MB_ICONEXCLAMATION),
            MBID_CANCEL);
  // With no answer queued a box takes its default button.
  EXPECT_EQ(WinMessageBox(HWND_DESKTOP, f.frame, "Program Error", "HELP LOAD ERROR", 0, MB_OK | MB_CRITICAL),
            MBID_OK);
  // The second of Yes and No is the default, so the answer is MBID_NO.
  EXPECT_EQ(WinMessageBox(HWND_DESKTOP, f.frame, "?", "", 0, MB_YESNO | MB_DEFBUTTON2), MBID_NO);
  const auto shown = pm::testing::shown_message_boxes();
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0].text, "Unable to open Old File");
  EXPECT_EQ(shown[0].title, "Old File Error");
  // MB_CANCEL is 0x0006 and MB_ICONEXCLAMATION 0x0020, together 0x0026.
  EXPECT_EQ(shown[0].style, 0x0026u);
  EXPECT_EQ(shown[0].answer, MBID_CANCEL);
  EXPECT_EQ(shown[1].style, 0x0040u);
  EXPECT_EQ(shown[1].owner, f.frame);
  EXPECT_EQ(shown[2].answer, MBID_NO);
}

TEST_F(MessageBox, PostedMessagesArriveWhileARealModalBoxIsOpen) {
  HWND hwnd = WinCreateWindow(HWND_DESKTOP, pmtest::recorder_class, "", 0, 0, 0, 1, 1, NULLHANDLE, HWND_TOP, 0,
                              nullptr, nullptr);
  constexpr int lines = 20000;
  std::atomic<bool> box_open{false};
  std::size_t seen_inside_box = 0;
  pm::testing::answer_next_message_box_modal(MBID_OK, [&] {
    // The first call of this condition releases the worker, so every one of its messages is posted
    // while the box is open.
    box_open = true;
    seen_inside_box = received(WM_USER + 1).size();
    // Closes the box only when all 20000 have arrived; a box that held up the queue would never
    // get there.
    return seen_inside_box == lines;
  });
  std::thread worker([&] {
    while (!box_open) DosSleep(1);
    for (int i = 0; i < lines; ++i) WinPostMsg(hwnd, WM_USER + 1, MPFROMLONG(i), 0);
  });
  // A message already queued before the box opens also comes through.
  WinPostMsg(hwnd, WM_USER + 2, 0, 0);
  EXPECT_EQ(WinMessageBox(HWND_DESKTOP, NULLHANDLE, "About", "Welcome", 0, MB_OK), MBID_OK);
  worker.join();
  EXPECT_EQ(seen_inside_box, static_cast<std::size_t>(lines));
  EXPECT_EQ(received(WM_USER + 2).size(), 1u);
  int expected = 0;
  // mp1 carries the worker's counter, so a lost, doubled or swapped message breaks the run from 0
  // to 19999.
  for (const pmtest::Message& m : received(WM_USER + 1)) ASSERT_EQ(LONGFROMMP(m.mp1), static_cast<ULONG>(expected++));
  WinDestroyWindow(hwnd);
}

TEST_F(MessageBox, ABoxOpenedByAPostedMessageKeepsTheQueueMoving) {
  // The handler of one message opens a box; the messages behind it in the
  // queue are delivered inside that box's loop.
  HWND hwnd = WinCreateWindow(HWND_DESKTOP, pmtest::recorder_class, "", 0, 0, 0, 1, 1, NULLHANDLE, HWND_TOP, 0,
                              nullptr, nullptr);
  pmtest::set_hook([](HWND, ULONG msg, MPARAM, MPARAM, MRESULT&) {
    if (msg == WM_USER + 1) {
      // The three messages it waits for are still behind the current one in the queue, so the box
      // can close only if its loop delivers them.
      pm::testing::answer_next_message_box_modal(MBID_CANCEL, [] { return received(WM_USER + 2).size() == 3; });
      WinMessageBox(HWND_DESKTOP, NULLHANDLE, "Unable to open New File", "New File Error", 0,
                    MB_CANCEL | MB_ICONEXCLAMATION);
    }
    return false;
  });
  WinPostMsg(hwnd, WM_USER + 1, 0, 0);
  // Posted before any pumping, so all three are already waiting when the box opens.
  for (int i = 0; i < 3; ++i) WinPostMsg(hwnd, WM_USER + 2, 0, 0);
  ASSERT_TRUE(pmtest::pump_until([] { return pm::testing::shown_message_boxes().size() == 1 &&
                                              pm::testing::shown_message_boxes()[0].answer == MBID_CANCEL; }));
  EXPECT_EQ(received(WM_USER + 2).size(), 3u);
  WinDestroyWindow(hwnd);
}

}  // namespace
