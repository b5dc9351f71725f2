/*
 * Checks that positions given from a lower-left origin are reported back unchanged while the Qt
 * widget sits at the flipped place. The fixture shows a frame and brings its client to 640 by 400;
 * tests create children without a size, place them with WinSetWindowPos, and compare the SWP
 * record and the widget's geometry. The Qt top is the client height less y and cy, with a negative
 * size counted as 0. The last tests make a frame of their own and measure it against the screen.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QWidget>

#include "pm/testing.hpp"
#include "support.hpp"

namespace {

using pm::testing::widget_of;

// A visible frame whose client is `height` pixels high, with children.
class Placement : public ::testing::Test {
 protected:
  void SetUp() override {
    widget_of(f.frame)->show();
    set_client_size(640, 400);
  }

  void set_client_size(int cx, int cy) {
    QWidget* client = widget_of(f.client);
    QWidget* frame = widget_of(f.frame);
    // The frame changes by what the client lacks, so the room taken by title bar and borders need
    // not be known. A client of 600 by 380 that should be 640 by 400 makes the frame 40 wider and
    // 20 higher.
    frame->resize(frame->size() + (QSize(cx, cy) - client->size()));
    ASSERT_TRUE(pmtest::pump_until([&] { return client->size() == QSize(cx, cy); }));
  }

  // The child starts at 0, 0 without a size, and the client is both its parent and its owner.
  // Tests place it in a separate call, so what they measure is the effect of WinSetWindowPos.
  HWND child(PCSZ cls, ULONG style, ULONG id) {
    return WinCreateWindow(f.client, cls, "", style, 0, 0, 0, 0, f.client, HWND_TOP, id, nullptr, nullptr);
  }

  pmtest::RecorderFrame f;
};

struct Rect {
  const char* name;
  LONG x, y, cx, cy;
  // The top is 400 - y - cy: y 355 with height 45 gives 0, and y 1 with height 310 gives 89. A
  // height of -12 counts as 0, so y 0 then gives 400.
  QRect qt;  // in a 640 by 400 client
};

class PlacementTable : public Placement, public ::testing::WithParamInterface<Rect> {};

TEST_P(PlacementTable, ReadsBackExactlyAndShowsAtTheFlippedPlace) {
  const Rect r = GetParam();
  HWND hwnd = child(WC_LISTBOX, WS_VISIBLE | LS_HORZSCROLL, 107);
  ASSERT_TRUE(WinSetWindowPos(hwnd, HWND_TOP, r.x, r.y, r.cx, r.cy, SWP_MOVE | SWP_SIZE));
  SWP swp{};
  ASSERT_TRUE(WinQueryWindowPos(hwnd, &swp));
  // The numbers must be those the program passed, negative sizes included. They cannot be worked
  // out from the widget, which shows a size of -5 by -12 as 0 by 0.
  EXPECT_EQ(swp.x, r.x);
  EXPECT_EQ(swp.y, r.y);
  EXPECT_EQ(swp.cx, r.cx);
  EXPECT_EQ(swp.cy, r.cy);
  EXPECT_EQ(swp.hwnd, hwnd);
  EXPECT_EQ(widget_of(hwnd)->geometry(), r.qt);
}

INSTANTIATE_TEST_SUITE_P(
    Rects, PlacementTable,
    ::testing::Values(Rect{"GroupBoxAtTheTop", 1, 355, 639, 45, QRect(1, 0, 639, 45)},
                      Rect{"EntryFieldInside", 6, 360, 628, 22, QRect(6, 18, 628, 22)},
                      Rect{"ResultsArea", 1, 1, 635, 310, QRect(1, 89, 635, 310)},
                      Rect{"OnePixel", 1, 1, 1, 1, QRect(1, 398, 1, 1)},
                      Rect{"BeforeTheFirstSize", 0, 0, -1, 0, QRect(0, 400, 0, 0)},
                      Rect{"NegativeSizesShownAsZero", 1, 0, -5, -12, QRect(1, 400, 0, 0)}),
    pmtest::ByName());

TEST_F(Placement, ChildrenKeepTheirDistanceToTheBottomBeforeTheParentHearsOfTheNewSize) {
  HWND box = child(WC_STATIC, WS_VISIBLE | SS_GROUPBOX, 340);
  HWND field = child(WC_ENTRYFIELD, WS_VISIBLE, 103);
  ASSERT_TRUE(WinSetWindowPos(box, HWND_TOP, 1, 355, 639, 45, SWP_MOVE | SWP_SIZE));
  ASSERT_TRUE(WinSetWindowPos(field, HWND_TOP, 6, 20, 100, 22, SWP_MOVE | SWP_SIZE));
  // At WM_SIZE the children that the program did not move yet are already
  // at their places for the new height.
  QRect box_at_size;
  QRect field_at_size;
  // The geometry has to be read while WM_SIZE is being handled; read after the resize, it would
  // not tell whether the children moved before or after the message. Returning false leaves the
  // message to the default processing.
  pmtest::set_hook([&](HWND, ULONG msg, MPARAM, MPARAM, MRESULT&) {
    if (msg == WM_SIZE) {
      box_at_size = widget_of(box)->geometry();
      field_at_size = widget_of(field)->geometry();
    }
    return false;
  });
  set_client_size(640, 300);
  // The box reaches from 355 to 400 above the bottom, so in a client 300 high its top is -100: it
  // is cut off at the upper edge and not pushed back into view.
  EXPECT_EQ(box_at_size, QRect(1, 300 - 400, 639, 45));
  EXPECT_EQ(field_at_size, QRect(6, 300 - 42, 100, 22));
  SWP swp{};
  WinQueryWindowPos(field, &swp);
  EXPECT_EQ(swp.y, 20);
  EXPECT_EQ(swp.cy, 22);
}

TEST_F(Placement, MoveOrSizeAloneKeepsTheOtherHalf) {
  HWND hwnd = child(WC_LISTBOX, WS_VISIBLE, 107);
  WinSetWindowPos(hwnd, HWND_TOP, 10, 20, 30, 40, SWP_MOVE | SWP_SIZE);
  // Without SWP_MOVE the zeros for x and y must be ignored; the call with SWP_MOVE alone further
  // down checks the same for zeros given as the size.
  WinSetWindowPos(hwnd, HWND_TOP, 0, 0, 50, 60, SWP_SIZE);
  SWP swp{};
  WinQueryWindowPos(hwnd, &swp);
  EXPECT_EQ((std::vector<LONG>{swp.x, swp.y, swp.cx, swp.cy}), (std::vector<LONG>{10, 20, 50, 60}));
  // Growing upwards from the same lower-left corner.
  EXPECT_EQ(widget_of(hwnd)->geometry(), QRect(10, 400 - 80, 50, 60));
  WinSetWindowPos(hwnd, HWND_TOP, 5, 6, 0, 0, SWP_MOVE);
  WinQueryWindowPos(hwnd, &swp);
  EXPECT_EQ((std::vector<LONG>{swp.x, swp.y, swp.cx, swp.cy}), (std::vector<LONG>{5, 6, 50, 60}));
}

TEST_F(Placement, VisibilityFollowsTheStyleAndShow) {
  HWND shown = child(WC_LISTBOX, WS_VISIBLE, 107);
  HWND hidden = child(WC_CONTAINER, CCS_READONLY | CCS_MINIRECORDCORE, 120);
  EXPECT_TRUE(WinIsWindowVisible(shown));
  EXPECT_FALSE(WinIsWindowVisible(hidden));
  ASSERT_TRUE(WinSetWindowPos(hidden, HWND_TOP, 1, 1, 1, 1, SWP_SHOW | SWP_MOVE | SWP_SIZE));
  EXPECT_TRUE(WinIsWindowVisible(hidden));
  EXPECT_EQ(widget_of(hidden)->geometry(), QRect(1, 398, 1, 1));
  WinShowWindow(shown, FALSE);
  EXPECT_FALSE(WinIsWindowVisible(shown));
}

TEST_F(Placement, ATinyVisibleControlPaintsNothingOutsideItsPixel) {
  // The recorder client fills itself with one colour, so the pixels around the list have a known
  // value to be compared with.
  pmtest::set_hook([](HWND hwnd, ULONG msg, MPARAM, MPARAM, MRESULT&) {
    if (msg == WM_PAINT) {
      RECTL rect{};
      HPS hps = WinBeginPaint(hwnd, NULLHANDLE, nullptr);
      WinQueryWindowRect(hwnd, &rect);
      WinFillRect(hps, &rect, CLR_BACKGROUND);
      WinEndPaint(hps);
    }
    return false;
  });
  HWND list = child(WC_LISTBOX, WS_VISIBLE | LS_HORZSCROLL, 107);
  // Fifty long lines give the list a reason to want scroll bars in both directions.
  for (int i = 0; i < 50; ++i) WinSendMsg(list, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP("a long line of text"));
  WinSetWindowPos(list, HWND_TOP, 1, 1, 1, 1, SWP_SHOW | SWP_MOVE | SWP_SIZE);
  pmtest::pump();
  // No minimum size, scroll bar or frame makes it any bigger than asked.
  EXPECT_EQ(widget_of(list)->geometry(), QRect(1, 398, 1, 1));
  QWidget* client = widget_of(f.client);
  const QImage image = client->grab().toImage();
  const QColor background = client->palette().color(client->backgroundRole());
  // Looks at the 6 by 6 pixels in the lower left corner of the client. The list owns the pixel at
  // x 1 and y 398, which is left out; a different colour anywhere else means that something was
  // painted outside it.
  for (int x = 0; x < 6; ++x)
    for (int y = 394; y < 400; ++y)
      if (!(x == 1 && y == 398)) {
        EXPECT_EQ(image.pixelColor(x, y), background) << x << "," << y;
      }
}

TEST_F(Placement, ZOrderFollowsInsertBehind) {
  HWND a = child(WC_LISTBOX, WS_VISIBLE, 1);
  HWND b = child(WC_LISTBOX, WS_VISIBLE, 2);
  QWidget* parent = widget_of(f.client);
  // Qt keeps the child widgets in stacking order from bottom to top, so the lower index belongs to
  // the window further down.
  auto order = [&] { return parent->children().indexOf(widget_of(a)) < parent->children().indexOf(widget_of(b)); };
  EXPECT_TRUE(order());  // b was created later, on top
  WinSetWindowPos(a, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER);
  EXPECT_FALSE(order());
  WinSetWindowPos(a, HWND_BOTTOM, 0, 0, 0, 0, SWP_ZORDER);
  EXPECT_TRUE(order());
}

TEST(FramePlacement, MaximisedFrameTakesTheAvailableScreenArea) {
  pmtest::RecorderFrame f;
  ASSERT_TRUE(WinSetWindowPos(f.frame, HWND_TOP, 30, 30, 300, 210, SWP_MAXIMIZE | SWP_SHOW | SWP_MOVE | SWP_SIZE));
  QWidget* frame = widget_of(f.frame);
  EXPECT_TRUE(frame->isVisible());
  EXPECT_TRUE(frame->isMaximized());
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  ASSERT_TRUE(pmtest::pump_until([&] { return !pmtest::received(WM_SIZE).empty(); }));
  // boundedTo takes the smaller width and the smaller height, so this holds when the frame is at
  // least as large as the available area in both directions.
  EXPECT_EQ(frame->frameGeometry().size().boundedTo(area.size()), area.size());
  SWP swp{};
  WinQueryWindowPos(f.frame, &swp);
  EXPECT_TRUE(swp.fl & SWP_MAXIMIZE);
  const pmtest::Message size = pmtest::received(WM_SIZE).back();
  EXPECT_EQ(SHORT1FROMMP(size.mp2), widget_of(f.client)->width());
}

TEST(FramePlacement, FramePositionIsOnTheDesktopFromItsLowerLeftCorner) {
  pmtest::RecorderFrame f;
  ASSERT_TRUE(WinSetWindowPos(f.frame, HWND_TOP, 30, 40, 300, 210, SWP_MOVE | SWP_SIZE));
  SWP desktop{};
  WinQueryWindowPos(HWND_DESKTOP, &desktop);
  // The lower edge is 40 above the bottom of the desktop and the frame is 210 high, which puts its
  // top at the desktop height less 250.
  EXPECT_EQ(widget_of(f.frame)->geometry(), QRect(30, desktop.cy - 250, 300, 210));
  SWP swp{};
  WinQueryWindowPos(f.frame, &swp);
  EXPECT_EQ((std::vector<LONG>{swp.x, swp.y, swp.cx, swp.cy}), (std::vector<LONG>{30, 40, 300, 210}));
}

}  // namespace
