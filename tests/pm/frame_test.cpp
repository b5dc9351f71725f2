/*
 * Checks the standard window that WinCreateStdWindow makes, a frame with a client inside it, both
 * through window handles and through the Qt widgets behind them. Two tests register small window
 * classes of their own, whose procedures build a child or refuse creation; most others use
 * RecorderFrame and read the client's messages back with received(). A sent message is in the
 * record as soon as the call returns, while a posted one needs the event loop to be pumped first.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QImage>
#include <QMainWindow>
#include <QMenuBar>
#include <QPointer>
#include <QWidget>

#include "pm/testing.hpp"
#include "support.hpp"

namespace {

using pmtest::received;

// A class whose WM_CREATE makes a child with the client as parent, the way
// the program builds its window.
struct CreateLog {
  // Set by the test once WinCreateStdWindow has come back, so the procedure can tell whether
  // WM_CREATE ran inside that call.
  bool frame_returned = false;
  bool created_before_return = false;
  HWND child = NULLHANDLE;
};
// A global, because a window procedure gets only the four message arguments and cannot be handed a
// test's local variable.
CreateLog create_log;

MRESULT EXPENTRY builder_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_CREATE) {
    // The flag is still false while the creating call runs, so this becomes true only if WM_CREATE
    // comes before the return.
    create_log.created_before_return = !create_log.frame_returned;
    // Parent and owner are both the client. A size of zero will do, as the test looks only at the
    // handle, the parent and the id 340.
    create_log.child = WinCreateWindow(hwnd, WC_STATIC, "Old File", WS_VISIBLE | SS_GROUPBOX, 0, 0, 0, 0, hwnd,
                                       HWND_TOP, 340, nullptr, nullptr);
    return 0;
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

MRESULT EXPENTRY refusing_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_CREATE) return TRUE;  // stop the creation
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

TEST(Frame, ClientCreateRunsBeforeTheFrameIsReturnedAndBuildsChildren) {
  ASSERT_TRUE(WinRegisterClass(pmtest::hab(), "PmTestBuilder", builder_proc, 0, 0));
  // Must be cleared before the creation, since WM_CREATE writes to it from inside the call below.
  create_log = {};
  ULONG flags = FCF_TITLEBAR | FCF_SYSMENU;
  HWND client = NULLHANDLE;
  HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, "PmTestBuilder", "Verodyne", 0, NULLHANDLE, 300, &client);
  create_log.frame_returned = true;
  ASSERT_NE(frame, NULLHANDLE);
  ASSERT_NE(client, NULLHANDLE);
  EXPECT_TRUE(create_log.created_before_return);
  ASSERT_NE(create_log.child, NULLHANDLE);
  EXPECT_EQ(WinQueryWindow(create_log.child, QW_PARENT), client);
  EXPECT_EQ(WinWindowFromID(client, 340), create_log.child);
  EXPECT_EQ(WinWindowFromID(frame, FID_CLIENT), client);
  EXPECT_EQ(WinQueryWindowUShortId(frame), 300);
  // The frame's id 300 also works as a child id of the desktop, so the frame can be looked up from
  // there.
  EXPECT_EQ(WinWindowFromID(HWND_DESKTOP, 300), frame);

  char title[16];
  // The length leaves out the terminator: "Verodyne" gives 8, and with its zero takes 9 of the 16
  // bytes.
  EXPECT_EQ(WinQueryWindowText(frame, sizeof title, title), 8);
  EXPECT_STREQ(title, "Verodyne");
  auto* main = qobject_cast<QMainWindow*>(pm::testing::widget_of(frame));
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(main->centralWidget(), pm::testing::widget_of(client));
  EXPECT_FALSE(main->isVisible());  // frame style 0: created hidden
  EXPECT_TRUE(main->isWindow());    // a normal top-level window: its own task-list entry

  // A QPointer turns null when its widget is deleted, so it can still be asked after the raw
  // pointer has gone stale.
  const QPointer<QWidget> frame_widget = main;
  WinDestroyWindow(frame);
  EXPECT_FALSE(WinIsWindow(pmtest::hab(), client));
  EXPECT_FALSE(WinIsWindow(pmtest::hab(), create_log.child));
  EXPECT_FALSE(frame_widget->isVisible());  // gone from the screen at once...
  // Deferred deletions wait for an event loop, and none is running here, so they are delivered by
  // hand.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(frame_widget.isNull());  // ...and its widgets freed once back in the loop
}

TEST(Frame, CreationStopsWhenTheClientRefuses) {
  ASSERT_TRUE(WinRegisterClass(pmtest::hab(), "PmTestRefusing", refusing_proc, 0, 0));
  ULONG flags = FCF_TITLEBAR;
  // Starts as a made-up handle, so the NULLHANDLE check below proves that the failed call wrote to
  // it.
  HWND client = pm::detail::hwnd_from_value(99);
  EXPECT_EQ(WinCreateStdWindow(HWND_DESKTOP, 0, &flags, "PmTestRefusing", "x", 0, NULLHANDLE, 1, &client),
            NULLHANDLE);
  EXPECT_EQ(client, NULLHANDLE);
  ULONG unknown_flags = 0;
  EXPECT_EQ(WinCreateStdWindow(HWND_DESKTOP, 0, &unknown_flags, "NoSuchClass", "x", 0, NULLHANDLE, 1, &client),
            NULLHANDLE);
}

TEST(Frame, CloseRequestBecomesClientCloseAndTheDefaultEndsTheLoop) {
  pmtest::RecorderFrame f;
  QWidget* frame = pm::testing::widget_of(f.frame);
  frame->show();
  // A new event starts out accepted, so finding it not accepted below shows that the frame's
  // handler turned it down.
  QCloseEvent close;
  QApplication::sendEvent(frame, &close);
  EXPECT_FALSE(close.isAccepted());  // the frame does not close itself
  EXPECT_TRUE(frame->isVisible());
  ASSERT_EQ(received(WM_CLOSE).size(), 1u);
  EXPECT_EQ(received(WM_CLOSE)[0].hwnd, f.client);
  QMSG qmsg{};
  // WinGetMsg returns FALSE for WM_QUIT alone, which is how a message loop ends.
  EXPECT_FALSE(WinGetMsg(pmtest::hab(), &qmsg, NULLHANDLE, 0, 0));  // WM_CLOSE's default posted WM_QUIT
  EXPECT_EQ(qmsg.msg, WM_QUIT);
}

TEST(Frame, MessagesToTheFrameReachTheClientProcedure) {
  pmtest::RecorderFrame f;
  ASSERT_TRUE(WinPostMsg(f.frame, WM_USER + 3, 5, 6));
  // Sent, so the client's procedure has run and answered by the time this returns; the message
  // posted above waits for the pump.
  EXPECT_EQ(WinSendMsg(f.frame, WM_USER + 4, 0, 0), 0u);
  ASSERT_TRUE(pmtest::pump_until([] { return !pmtest::received(WM_USER + 3).empty(); }));
  EXPECT_EQ(received(WM_USER + 3)[0].hwnd, f.client);
  EXPECT_EQ(received(WM_USER + 3)[0].mp1, 5u);
  EXPECT_EQ(received(WM_USER + 4).size(), 1u);
}

TEST(Frame, ResizingTheClientSendsItsSize) {
  pmtest::RecorderFrame f;
  QWidget* frame = pm::testing::widget_of(f.frame);
  frame->resize(400, 300);
  frame->show();
  ASSERT_TRUE(pmtest::pump_until([] { return !pmtest::received(WM_SIZE).empty(); }));
  const QSize size = pm::testing::widget_of(f.client)->size();
  // The client may be resized more than once before it settles, so only the last WM_SIZE has to
  // match the widget.
  const pmtest::Message last = received(WM_SIZE).back();
  EXPECT_EQ(last.hwnd, f.client);
  EXPECT_EQ(SHORT1FROMMP(last.mp2), size.width());
  EXPECT_EQ(SHORT2FROMMP(last.mp2), size.height());
  // The rectangle starts at 0,0 and leaves out its right and top edges, so xRight and yTop equal
  // the width and the height.
  RECTL rect{};
  ASSERT_TRUE(WinQueryWindowRect(f.client, &rect));
  EXPECT_EQ(rect.xRight, size.width());
  EXPECT_EQ(rect.yTop, size.height());
}

TEST(Frame, PaintFillsTheClientWithItsBackgroundColour) {
  pmtest::RecorderFrame f;
  int painted = 0;
  pmtest::set_hook([&](HWND hwnd, ULONG msg, MPARAM, MPARAM, MRESULT& result) {
    // False leaves other messages to their normal handling; true, further down, ends this one with
    // the value in result.
    if (msg != WM_PAINT) return false;
    RECTL rect{};
    HPS hps = WinBeginPaint(hwnd, NULLHANDLE, nullptr);
    EXPECT_NE(hps, NULLHANDLE);
    WinQueryWindowRect(hwnd, &rect);
    EXPECT_TRUE(WinFillRect(hps, &rect, CLR_BACKGROUND));
    // Window coordinates count y upwards from the bottom, image rows downwards from the top. In an
    // image of height h the square covers rows h-4 to h-1, so the pixel at h-2 is red and the one
    // at row 1 keeps the background.
    RECTL corner{0, 0, 4, 4};  // lower-left corner, red
    EXPECT_TRUE(WinFillRect(hps, &corner, CLR_RED));
    EXPECT_TRUE(WinEndPaint(hps));
    ++painted;
    result = 0;
    return true;
  });
  QWidget* client = pm::testing::widget_of(f.client);
  pm::testing::widget_of(f.frame)->resize(200, 100);
  // grab() draws the widget within the call, even while it is hidden, so no showing or pumping is
  // needed before the count is checked.
  const QImage image = client->grab().toImage();
  EXPECT_GT(painted, 0);
  const QColor background = client->palette().color(client->backgroundRole());
  EXPECT_EQ(image.pixelColor(image.width() / 2, image.height() / 2), background);
  EXPECT_EQ(image.pixelColor(1, image.height() - 2), QColor(Qt::red));
  EXPECT_EQ(image.pixelColor(1, 1), background);
  // Outside of WM_PAINT there is nothing to paint on.
  EXPECT_EQ(WinBeginPaint(f.client, NULLHANDLE, nullptr), NULLHANDLE);
}

TEST(Frame, IconAndMenuComeFromTheRegisteredResources) {
  // The resources must be registered before the frame is made, because the creation looks up the
  // menu and the icon under id 300.
  ASSERT_TRUE(pm::register_resource_file(":/res/verodyne.rc")) << pm::resource_error();
  pmtest::RecorderFrame f(FCF_TITLEBAR | FCF_MENU | FCF_ICON, 300);
  ASSERT_NE(f.frame, NULLHANDLE);
  auto* main = qobject_cast<QMainWindow*>(pm::testing::widget_of(f.frame));
  ASSERT_NE(main, nullptr);
  const QIcon icon = main->windowIcon();
  ASSERT_FALSE(icon.isNull());
  EXPECT_EQ(icon.pixmap(32, 32).size(), QSize(32, 32));
  HWND menu = WinWindowFromID(f.frame, FID_MENU);
  ASSERT_NE(menu, NULLHANDLE);
  EXPECT_EQ(pm::testing::widget_of(menu), main->menuBar());
  EXPECT_EQ(WinQueryWindow(menu, QW_OWNER), f.client);
}

TEST(Frame, MissingMenuResourceFailsTheCreation) {
  ULONG flags = FCF_MENU;
  HWND client = NULLHANDLE;
  // No menu is registered under 4242, and FCF_MENU makes the menu a required part, so no frame
  // comes back at all.
  EXPECT_EQ(WinCreateStdWindow(HWND_DESKTOP, 0, &flags, pmtest::recorder_class, "x", 0, NULLHANDLE, 4242, &client),
            NULLHANDLE);
}

}  // namespace
