/*
 * Types into entry fields with simulated keys and checks what the program sees through the window
 * calls: notifications to the owner, the text limit, and text read into a buffer. The fixture puts
 * two fields on an active frame, because moving the focus between them is what produces the
 * notifications. Lengths count UTF-8 bytes without the terminator, while a buffer size includes
 * it.
 */
#include <gtest/gtest.h>

#include <string>

#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include "pm/testing.hpp"
#include "support.hpp"

namespace {

using pm::testing::widget_of;
using pmtest::received;

class EntryField : public ::testing::Test {
 protected:
  void SetUp() override {
    old_field = WinCreateWindow(f.client, WC_ENTRYFIELD, "", WS_VISIBLE | WS_TABSTOP, 6, 60, 200, 22, f.client,
                                HWND_TOP, 103, nullptr, nullptr);
    new_field = WinCreateWindow(f.client, WC_ENTRYFIELD, "", WS_VISIBLE | WS_TABSTOP, 6, 20, 200, 22, f.client,
                                HWND_TOP, 104, nullptr, nullptr);
    // Both fields get a limit of 260, which the typing test exceeds on purpose.
    WinSendMsg(old_field, EM_SETTEXTLIMIT, MPFROMSHORT(260), 0);
    WinSendMsg(new_field, EM_SETTEXTLIMIT, MPFROMSHORT(260), 0);
    QWidget* frame = widget_of(f.frame);
    frame->resize(300, 200);
    frame->show();
    frame->activateWindow();
    // Focus changes reach the fields only in an active window, so the tests must not start before
    // the system has activated it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    // Comes last, so that messages from creating and activating the windows do not count in the
    // tests.
    received().clear();
  }

  // The first message parameter of WM_CONTROL packs the control's id into the low half and the
  // notification code into the high half. The result is a copy and does not follow later messages.
  std::vector<pmtest::Message> control(USHORT id, USHORT code) {
    std::vector<pmtest::Message> out;
    for (const pmtest::Message& m : received(WM_CONTROL))
      if (SHORT1FROMMP(m.mp1) == id && SHORT2FROMMP(m.mp1) == code) out.push_back(m);
    return out;
  }

  pmtest::RecorderFrame f;
  HWND old_field = NULLHANDLE;
  HWND new_field = NULLHANDLE;
};

TEST_F(EntryField, LosingTheFocusTellsTheOwnerWhoCanReadTheTypedText) {
  std::string text_at_kill_focus;
  // Reads the text inside the notification itself, which shows that it is already complete at that
  // moment and not just after the focus has moved.
  pmtest::set_hook([&](HWND, ULONG msg, MPARAM mp1, MPARAM, MRESULT&) {
    if (msg == WM_CONTROL && SHORT1FROMMP(mp1) == 103 && SHORT2FROMMP(mp1) == EN_KILLFOCUS) {
      char buffer[260];
      WinQueryWindowText(old_field, sizeof buffer, buffer);
      text_at_kill_focus = buffer;
    }
    return false;
  });
  ASSERT_TRUE(WinSetFocus(HWND_DESKTOP, old_field));
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), old_field);
  QTest::keyClicks(widget_of(old_field), "old.txt");
  EXPECT_TRUE(control(103, EN_KILLFOCUS).empty());  // still typing
  EXPECT_FALSE(control(103, EN_CHANGE).empty());
  WinSetFocus(HWND_DESKTOP, new_field);
  ASSERT_EQ(control(103, EN_KILLFOCUS).size(), 1u);
  EXPECT_EQ(HWNDFROMMP(control(103, EN_KILLFOCUS)[0].mp2), old_field);
  EXPECT_EQ(control(103, EN_KILLFOCUS)[0].hwnd, f.client);
  EXPECT_EQ(text_at_kill_focus, "old.txt");
  EXPECT_EQ(control(104, EN_SETFOCUS).size(), 1u);
}

TEST_F(EntryField, TextLimitIsHonouredWhenTyping) {
  WinSetFocus(HWND_DESKTOP, old_field);
  QTest::keyClicks(widget_of(old_field), QString(300, QLatin1Char('x')));
  // Of the 300 keys typed, the 40 beyond the limit are dropped.
  EXPECT_EQ(WinQueryWindowTextLength(old_field), 260);
  char buffer[260];
  // The text fills the limit, but a buffer of 260 has room for only 259 characters and the
  // terminator.
  EXPECT_EQ(WinQueryWindowText(old_field, sizeof buffer, buffer), 259);
  EXPECT_EQ(std::string(buffer), std::string(259, 'x'));
}

TEST_F(EntryField, TextSetByTheProgramReadsBack) {
  ASSERT_TRUE(WinSetWindowText(old_field, "C:\\OLD.TXT"));
  char buffer[32];
  // Ten characters: the doubled backslash in the source is a single one in the text.
  EXPECT_EQ(WinQueryWindowText(old_field, sizeof buffer, buffer), 10);
  EXPECT_STREQ(buffer, "C:\\OLD.TXT");
  EXPECT_EQ(qobject_cast<QLineEdit*>(widget_of(old_field))->text(), QStringLiteral("C:\\OLD.TXT"));
}

TEST_F(EntryField, DisabledFieldTakesNoInput) {
  WinSetFocus(HWND_DESKTOP, old_field);
  // The field has the focus when it is disabled, so the keys are refused because of its state and
  // not for want of focus.
  ASSERT_TRUE(WinEnableWindow(old_field, FALSE));
  EXPECT_FALSE(WinIsWindowEnabled(old_field));
  QTest::keyClicks(widget_of(old_field), "abc");
  EXPECT_EQ(WinQueryWindowTextLength(old_field), 0);
  WinEnableWindow(old_field, TRUE);
  EXPECT_TRUE(WinIsWindowEnabled(old_field));
}

// One buffer size and its outcome; copied leaves the terminator out.
struct Truncation {
  const char* name;
  LONG buffer_size;
  LONG copied;
  const char* text;
};

class QueryTextTruncation : public EntryField, public ::testing::WithParamInterface<Truncation> {};

TEST_P(QueryTextTruncation, CopiesAtMostOneLessThanTheBufferAndATerminator) {
  const Truncation t = GetParam();
  WinSetWindowText(old_field, "abcdef");
  char buffer[16];
  // The filler makes each byte the call did not write recognisable.
  std::fill(std::begin(buffer), std::end(buffer), '#');
  EXPECT_EQ(WinQueryWindowText(old_field, t.buffer_size, buffer), t.copied);
  if (t.buffer_size > 0) {
    EXPECT_STREQ(buffer, t.text);
    // For a size of 6, "abcde" takes places 0 to 4 and the terminator 5, so place 6 must still
    // hold the filler.
    EXPECT_EQ(buffer[t.copied + 1], '#');  // nothing written beyond the terminator
  } else {
    // With a size of 0 there is no room even for the terminator.
    EXPECT_EQ(buffer[0], '#');
  }
}

// The six letters need 7 bytes, so 6 is the largest size that cuts the text and 7 the smallest
// that holds it.
INSTANTIATE_TEST_SUITE_P(Sizes, QueryTextTruncation,
                         ::testing::Values(Truncation{"NoBuffer", 0, 0, ""}, Truncation{"OnlyTheTerminator", 1, 0, ""},
                                           Truncation{"OneByte", 2, 1, "a"}, Truncation{"OneShort", 6, 5, "abcde"},
                                           Truncation{"Exact", 7, 6, "abcdef"}, Truncation{"Roomy", 12, 6, "abcdef"}),
                         pmtest::ByName());

TEST(WindowText, UnicodeTextIsUtf8AndOtherWindowsKeepTheirOwn) {
  pmtest::RecorderFrame f;
  ASSERT_TRUE(WinSetWindowText(f.frame, "Grüße"));
  char buffer[32];
  // Five letters make 7 bytes, as ü and ß take two each in UTF-8.
  EXPECT_EQ(WinQueryWindowText(f.frame, sizeof buffer, buffer), 7);
  EXPECT_STREQ(buffer, "Grüße");
  EXPECT_EQ(widget_of(f.frame)->windowTitle(), QString::fromUtf8("Grüße"));
  HWND box = WinCreateWindow(f.client, WC_STATIC, "Old File", WS_VISIBLE | SS_GROUPBOX, 0, 0, 10, 10, f.client,
                             HWND_TOP, 340, nullptr, nullptr);
  // The text given at creation counts as window text for a control too, with no WinSetWindowText
  // needed.
  EXPECT_EQ(WinQueryWindowTextLength(box), 8);
  WinSetWindowText(f.client, "client");
  EXPECT_EQ(WinQueryWindowTextLength(f.client), 6);
}

}  // namespace
