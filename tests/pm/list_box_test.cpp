/*
 * Checks the list box through its LM_ messages and through the Qt model and view that display it.
 * The fixture makes a list inside a RecorderFrame's client and wraps the common messages in
 * helpers. A sent insert counts and reads back at once, but the model announces appended rows only
 * when the event loop runs, so checks on the view pump first. One test posts lines from a second
 * thread and lets a subclass procedure free each block.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QScrollBar>
#include <QSignalSpy>

#include "pm/testing.hpp"
#include "support.hpp"

namespace {

using pm::testing::widget_of;

class ListBox : public ::testing::Test {
 protected:
  void SetUp() override {
    list = WinCreateWindow(f.client, WC_LISTBOX, "", WS_VISIBLE | LS_HORZSCROLL, 1, 1, 300, 200, f.client, HWND_TOP,
                           107, nullptr, nullptr);
    ASSERT_NE(list, NULLHANDLE);
    view = qobject_cast<QAbstractItemView*>(widget_of(list));
    ASSERT_NE(view, nullptr);
  }

  // Returns the index the item was given: 0 for the first append to an empty list, 1 for the
  // second.
  LONG insert(const char* text, SHORT index = LIT_END) {
    return static_cast<LONG>(LONGFROMMR(WinSendMsg(list, LM_INSERTITEM, MPFROMSHORT(index), MPFROMP(text))));
  }
  ULONG count() { return LONGFROMMR(WinSendMsg(list, LM_QUERYITEMCOUNT, 0, 0)); }
  // Asks for the length first, then passes length + 1 as the maximum so that the terminator fits,
  // and cuts it off again at the end. The index must name an existing item and fit in 16 bits,
  // because it shares one parameter with the maximum.
  std::string text(ULONG index) {
    const auto length = static_cast<LONG>(LONGFROMMR(WinSendMsg(list, LM_QUERYITEMTEXTLENGTH, MPFROMLONG(index), 0)));
    std::string buffer(static_cast<std::size_t>(length) + 1, '\0');
    WinSendMsg(list, LM_QUERYITEMTEXT, MPFROM2SHORT(index, length + 1), MPFROMP(buffer.data()));
    buffer.resize(static_cast<std::size_t>(length));
    return buffer;
  }
  // Pumps first, so that rows still waiting to be announced are in the model when it is asked.
  QString shown(int row) {
    pmtest::pump();
    return view->model()->data(view->model()->index(row, 0)).toString();
  }

  pmtest::RecorderFrame f;
  HWND list = NULLHANDLE;
  QAbstractItemView* view = nullptr;
};

TEST_F(ListBox, InsertsAppendsCountsAndClears) {
  EXPECT_EQ(insert("Del(#0001) beta "), 0);
  EXPECT_EQ(insert("Ins(#0001) gamma "), 1);
  EXPECT_EQ(insert("0000/0000 alpha ", 0), 0);
  EXPECT_EQ(count(), 3u);
  EXPECT_EQ(text(0), "0000/0000 alpha ");
  EXPECT_EQ(text(1), "Del(#0001) beta ");
  EXPECT_EQ(text(2), "Ins(#0001) gamma ");
  EXPECT_EQ(shown(2), QStringLiteral("Ins(#0001) gamma "));
  // Index 3 is one past the last of three items. The low half is taken as a signed short to
  // compare with LIT_ERROR.
  EXPECT_EQ(static_cast<SHORT>(SHORT1FROMMR(WinSendMsg(list, LM_QUERYITEMTEXTLENGTH, MPFROMLONG(3), 0))), LIT_ERROR);
  EXPECT_TRUE(WinSendMsg(list, LM_DELETEALL, 0, 0));
  EXPECT_EQ(count(), 0u);
  EXPECT_EQ(view->model()->rowCount(), 0);
}

TEST_F(ListBox, TheListKeepsItsOwnCopy) {
  char line[] = "first";
  insert(line);
  line[0] = 'X';
  EXPECT_EQ(text(0), "first");
}

struct TextQuery {
  const char* name;
  // Room in the target buffer in bytes, the terminator included.
  USHORT max;
  // Expected result: the bytes copied, without the terminator.
  LONG copied;
  const char* expect;
};

class ListBoxTextQuery : public ListBox, public ::testing::WithParamInterface<TextQuery> {};

// The text has 16 bytes. A maximum of 16 copies 15 and loses the trailing space, 17 and 30 copy
// all 16, and 1 leaves room for the terminator alone.
TEST_P(ListBoxTextQuery, CopiesAtMostMaxMinusOneAndATerminator) {
  const TextQuery q = GetParam();
  insert("Del(#0001) beta ");
  char buffer[32];
  // The filler shows up writes beyond the maximum: buffer[max] must still be '#'. The largest
  // maximum, 30, keeps that index inside the 32 bytes.
  std::fill(std::begin(buffer), std::end(buffer), '#');
  EXPECT_EQ(LONGFROMMR(WinSendMsg(list, LM_QUERYITEMTEXT, MPFROM2SHORT(0, q.max), MPFROMP(buffer))),
            static_cast<ULONG>(q.copied));
  if (q.max > 0) {
    EXPECT_STREQ(buffer, q.expect);
  }
  EXPECT_EQ(buffer[q.max], '#');
}

// The printout asks with the text's length as the maximum and so gets the
// line without its trailing space.
INSTANTIATE_TEST_SUITE_P(Sizes, ListBoxTextQuery,
                         ::testing::Values(TextQuery{"TextLength", 16, 15, "Del(#0001) beta"},
                                           TextQuery{"TextLengthPlusOne", 17, 16, "Del(#0001) beta "},
                                           TextQuery{"Roomy", 30, 16, "Del(#0001) beta "},
                                           TextQuery{"OnlyTheTerminator", 1, 0, ""}, TextQuery{"Short", 4, 3, "Del"}),
                         pmtest::ByName());

TEST_F(ListBox, ShowsUtf8AsSuchAndOtherBytesOneByOne) {
  insert("Ins(#0002) Grüße ");           // valid UTF-8
  // The literal is split before the "e" because a hex escape swallows every hex digit that follows
  // it.
  insert("Ins(#0003) Gr\xfc\xdf" "e ");  // Latin-1 bytes: not UTF-8
  insert("Del(#0004) \xc3");              // a cut-off sequence
  EXPECT_EQ(shown(0), QString::fromUtf8("Ins(#0002) Grüße "));
  EXPECT_EQ(shown(1), QString::fromLatin1("Ins(#0003) Gr\xfc\xdf" "e "));
  // The 10 characters of "Del(#0004)", a space and the lone lead byte make 12.
  EXPECT_EQ(shown(2).size(), 12);  // no byte dropped
  EXPECT_EQ(text(1), "Ins(#0003) Gr\xfc\xdf" "e ");
}

TEST_F(ListBox, AppendsAreAnnouncedOncePerEventLoopPass) {
  QSignalSpy inserted(view->model(), &QAbstractItemModel::rowsInserted);
  for (int i = 0; i < 1000; ++i) insert("line");
  EXPECT_EQ(inserted.count(), 0);  // nothing announced yet...
  EXPECT_EQ(count(), 1000u);      // ...but every item counts and reads at once
  EXPECT_EQ(text(999), "line");
  pmtest::pump();
  ASSERT_EQ(inserted.count(), 1);
  // Arguments 1 and 2 of rowsInserted are the first and last new row, so 0 and 999 cover all 1000
  // items in one signal.
  EXPECT_EQ(inserted[0][1].toInt(), 0);
  EXPECT_EQ(inserted[0][2].toInt(), 999);
  for (int i = 0; i < 500; ++i) insert("more");
  pmtest::pump();
  ASSERT_EQ(inserted.count(), 2);
  EXPECT_EQ(inserted[1][1].toInt(), 1000);
  EXPECT_EQ(inserted[1][2].toInt(), 1499);
  EXPECT_EQ(view->model()->rowCount(), 1500);
}

TEST_F(ListBox, InsertingInsideKeepsPendingAppendsInOrder) {
  insert("a");
  insert("c");
  insert("b", 1);  // the pending appends are announced first
  insert("d");
  pmtest::pump();
  ASSERT_EQ(view->model()->rowCount(), 4);
  EXPECT_EQ(shown(1), QStringLiteral("b"));
  EXPECT_EQ(shown(3), QStringLiteral("d"));
}

// How the program hands lines over: each posted text is its own heap block,
// released by a subclass procedure once the list has taken its copy.
PFNWP list_proc = nullptr;
std::atomic<int> released{0};

MRESULT EXPENTRY releasing_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  const MRESULT result = list_proc(hwnd, msg, mp1, mp2);
  // Every LM_INSERTITEM that passes here must carry a block from new[]. The fixture's insert()
  // sends texts it does not own, so it must not be used while this procedure is in place.
  if (msg == LM_INSERTITEM) {
    delete[] static_cast<char*>(PVOIDFROMMP(mp2));
    ++released;
  }
  return result;
}

TEST_F(ListBox, PostedLinesFromAWorkerArriveInOrder) {
  list_proc = WinSubclassWindow(list, releasing_proc);
  ASSERT_NE(list_proc, nullptr);
  released = 0;
  constexpr int lines = 50000;
  std::thread worker([this] {
    for (int i = 0; i < lines; ++i) {
      const std::string line = "Ins(#" + std::to_string(i) + ") x ";
      char* text = new char[line.size() + 1];
      // The extra 1 takes the terminator along, which the list needs to find the end of the text.
      std::copy(line.c_str(), line.c_str() + line.size() + 1, text);
      // Ownership goes with the message: the worker must not touch the block after this.
      WinPostMsg(list, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(text));
      DosSleep(0);
    }
  });
  // This thread does not pump while it waits, so all 50000 messages are queued before the first is
  // delivered.
  worker.join();
  ASSERT_TRUE(pmtest::pump_until([&] { return count() == lines; }));
  // count() asks the list itself and may be ahead of the model, so one more pump is needed before
  // rowCount() is compared.
  pmtest::pump();
  EXPECT_EQ(released.load(), lines);
  EXPECT_EQ(view->model()->rowCount(), lines);
  for (int i : {0, 1, 4999, lines - 1}) EXPECT_EQ(text(static_cast<ULONG>(i)), "Ins(#" + std::to_string(i) + ") x ");
}

TEST_F(ListBox, HoldsFarMoreThanSixteenBitsOfItems) {
  constexpr ULONG many = 100000;
  for (ULONG i = 0; i < many; ++i) insert("0000/0000 same ");
  EXPECT_EQ(count(), many);
  EXPECT_EQ(LONGFROMMR(WinSendMsg(list, LM_QUERYITEMTEXTLENGTH, MPFROMLONG(many - 1), 0)), 15u);
  char buffer[32];
  // Index 99999 is above 65535 and would be cut short by MPFROM2SHORT, so the helper packs the
  // index and the maximum instead.
  EXPECT_EQ(LONGFROMMR(WinSendMsg(list, LM_QUERYITEMTEXT, pm::listbox_text_query(many - 1, 32), MPFROMP(buffer))), 15u);
  pmtest::pump();
  EXPECT_EQ(view->model()->rowCount(), static_cast<int>(many));
}

TEST_F(ListBox, HorizontalScrollReachesTheLongestLine) {
  pm::testing::widget_of(f.frame)->show();
  insert("short");
  insert(std::string(400, 'W').c_str());
  insert("short again");
  // The scroll range is worked out during layout, which needs a shown frame and a running event
  // loop.
  ASSERT_TRUE(pmtest::pump_until([&] { return view->horizontalScrollBar()->maximum() > 0; }));
  const int line_width = view->fontMetrics().horizontalAdvance(QString(400, QLatin1Char('W')));
  // The furthest scroll position plus the visible width is the rightmost point that can be
  // reached, and the 400 letters must end before it.
  EXPECT_GE(view->horizontalScrollBar()->maximum() + view->viewport()->width(), line_width);
}

TEST(ListBoxStyle, WithoutHorizontalScrollStyleThereIsNoHorizontalBar) {
  pmtest::RecorderFrame f;
  HWND list = WinCreateWindow(f.client, WC_LISTBOX, "", WS_VISIBLE, 1, 1, 50, 50, f.client, HWND_TOP, 1, nullptr,
                              nullptr);
  // The policy is checked, as a bar with nothing to scroll could be hidden even if it were
  // allowed.
  EXPECT_EQ(qobject_cast<QAbstractItemView*>(widget_of(list))->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

}  // namespace
