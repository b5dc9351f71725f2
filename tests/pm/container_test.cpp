/*
 * Drives a WC_CONTAINER window through its CM_ messages and reads the outcome back from the Qt
 * table view and its model. A test adds the columns first, since they tell the container where in
 * a record its texts lie, then allocates a chain of records, fills in pointers and inserts the
 * chain. The records hold only pointers to their texts, so the text buffers live in the test until
 * the cells have been read. The later tests cover the title, the window attributes and the font
 * set through a presentation parameter.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QSignalSpy>
#include <QTableView>

#include "pm/testing.hpp"
#include "support.hpp"

namespace {

using pm::testing::widget_of;

// A record as a program would lay it out: the header, then its text fields.
struct Row {
  // The core has to stay the first member: alloc, next and the array for CM_REMOVERECORD treat the
  // address of a record and of its core as the same.
  MINIRECORDCORE core;
  PSZ first;
  PSZ second;
};
// CM_ALLOCRECORD wants the bytes beyond the core, not the size of the whole record; taking the
// difference of the sizes also covers padding.
constexpr ULONG extra = sizeof(Row) - sizeof(MINIRECORDCORE);

class Container : public ::testing::Test {
 protected:
  // The frame f is a member, so its client exists before this runs. A failed ASSERT here keeps the
  // test body from running with a null view.
  void SetUp() override {
    cnr = WinCreateWindow(f.client, WC_CONTAINER, "", WS_VISIBLE | CCS_READONLY | CCS_MINIRECORDCORE, 1, 1, 400, 300,
                          f.client, HWND_TOP, 120, nullptr, nullptr);
    ASSERT_NE(cnr, NULLHANDLE);
    ASSERT_NE(widget_of(cnr), nullptr);
    view = widget_of(cnr)->findChild<QTableView*>();
    ASSERT_NE(view, nullptr);
  }

  // Fills the allocated chain of two by following pNextFieldInfo in step with the column table,
  // then inserts both with a single message.
  void add_columns() {
    auto* fields = static_cast<PFIELDINFO>(PVOIDFROMMR(WinSendMsg(cnr, CM_ALLOCDETAILFIELDINFO, MPFROMSHORT(2), 0)));
    ASSERT_NE(fields, nullptr);
    ASSERT_NE(fields->pNextFieldInfo, nullptr);
    EXPECT_EQ(fields->pNextFieldInfo->pNextFieldInfo, nullptr);
    const struct {
      const char* title;
      ULONG offset;
    } columns[] = {{"Offset\n (HEX)", offsetof(Row, first)}, {"Data", offsetof(Row, second)}};
    PFIELDINFO fi = fields;
    for (const auto& c : columns) {
      fi->cb = sizeof(FIELDINFO);
      fi->flData = CFA_LEFT | CFA_SEPARATOR | CFA_HORZSEPARATOR | CFA_STRING | CFA_FIREADONLY;
      fi->flTitle = CFA_CENTER;
      fi->pTitleData = const_cast<char*>(c.title);
      // The offset counts from the start of the record, core included, and names the place of a
      // PSZ, not of the characters.
      fi->offStruct = c.offset;
      fi = fi->pNextFieldInfo;
    }
    // The last two values ask for a repaint and give the number of columns to take from the chain.
    // The reply is the number of columns then present, 2.
    FIELDINFOINSERT fii{sizeof(FIELDINFOINSERT), field_order(CMA_END), 1, 2};
    EXPECT_EQ(LONGFROMMR(WinSendMsg(cnr, CM_INSERTDETAILFIELDINFO, MPFROMP(fields), MPFROMP(&fii))), 2u);
  }

  Row* alloc(USHORT count) {
    return reinterpret_cast<Row*>(PVOIDFROMMR(WinSendMsg(cnr, CM_ALLOCRECORD, MPFROMLONG(extra), MPFROMSHORT(count))));
  }
  static Row* next(Row* r) { return reinterpret_cast<Row*>(r->core.preccNextRecord); }

  // Returns how many records the container holds afterwards, not how many were added, and 0 when
  // the insertion is refused.
  ULONG insert(Row* first, ULONG count) {
    RECORDINSERT ri{sizeof(RECORDINSERT), record_order(CMA_END), nullptr, 1, CMA_TOP, count};
    return LONGFROMMR(WinSendMsg(cnr, CM_INSERTRECORD, MPFROMP(first), MPFROMP(&ri)));
  }
  // A count of 0 with no array stands for the whole contents; the reply is the number of records
  // left.
  ULONG remove_all(USHORT flags) {
    return LONGFROMMR(WinSendMsg(cnr, CM_REMOVERECORD, 0, MPFROM2SHORT(0, flags)));
  }
  QString cell(int row, int column) const {
    return view->model()->data(view->model()->index(row, column)).toString();
  }

  pmtest::RecorderFrame f;
  HWND cnr = NULLHANDLE;
  QTableView* view = nullptr;
};

TEST_F(Container, AllocatesAZeroFilledChain) {
  Row* first = alloc(3);
  ASSERT_NE(first, nullptr);
  int n = 0;
  for (Row* r = first; r != nullptr; r = next(r), ++n) {
    EXPECT_EQ(r->first, nullptr);
    EXPECT_EQ(r->second, nullptr);
    EXPECT_EQ(r->core.flRecordAttr, 0u);
    r->first = r->second = nullptr;  // the extra bytes are writable
  }
  EXPECT_EQ(n, 3);
  EXPECT_EQ(alloc(0), nullptr);
}

TEST_F(Container, ColumnsShowTheTextsAtTheirOffsetsOnTwoLines) {
  add_columns();
  EXPECT_EQ(view->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Offset\n (HEX)"));
  EXPECT_EQ(view->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Data"));
  // Taken before a record goes in, as the row height for a single line.
  const int one_line = view->verticalHeader()->defaultSectionSize();
  char offset[] = "000010\n";
  char data[] = "4142\n1213";
  Row* r = alloc(1);
  r->first = offset;
  r->second = data;
  EXPECT_EQ(insert(r, 1), 1u);
  EXPECT_EQ(cell(0, 0), QStringLiteral("000010\n"));
  EXPECT_EQ(cell(0, 1), QStringLiteral("4142\n1213"));
  // Half a font height is the margin: with a font 16 pixels high and rows of 20, the new height
  // must exceed 28, which small rounding differences cannot reach.
  EXPECT_GT(view->verticalHeader()->defaultSectionSize(), one_line + view->fontMetrics().height() / 2)
      << "a text with a line feed makes the rows two lines high";
}

TEST_F(Container, InsertsAsManyAsAskedFromTheChainWithOneNotification) {
  add_columns();
  char text[] = "x";
  Row* first = alloc(10);
  int filled = 0;
  // Only four of the ten records get texts. The insertion below asks for 4, so the six left over
  // must stay out although the chain goes on.
  for (Row* r = first; filled < 4; r = next(r), ++filled) r->first = r->second = text;
  QSignalSpy inserted(view->model(), &QAbstractItemModel::rowsInserted);
  EXPECT_EQ(insert(first, 4), 4u);
  EXPECT_EQ(inserted.count(), 1);
  EXPECT_EQ(view->model()->rowCount(), 4);
  EXPECT_EQ(insert(first, 1), 0u) << "an inserted record is not inserted again";
  Row* more = alloc(2);
  more->first = more->second = text;
  next(more)->first = next(more)->second = text;
  // Four rows are there already and the chain has two records, so asking for 5 gives 4 + 2 = 6.
  EXPECT_EQ(insert(more, 5), 6u) << "the chain ends before the count: its records go in";
  EXPECT_EQ(view->model()->rowCount(), 6);
}

TEST_F(Container, RemovesAllOrSomeAndFreesOnRequest) {
  add_columns();
  char a[] = "a", b[] = "b";
  Row* first = alloc(2);
  first->first = a;
  next(first)->first = b;
  insert(first, 2);
  // Removal takes an array of record pointers, unlike insertion, which takes the head of a chain.
  PRECORDCORE one[] = {&first->core};
  // Without CMA_FREE the memory stays with the program, so first can still be used below. The
  // reply of 1 counts the record that remains.
  EXPECT_EQ(LONGFROMMR(WinSendMsg(cnr, CM_REMOVERECORD, MPFROMP(one), MPFROM2SHORT(1, CMA_INVALIDATE))), 1u);
  EXPECT_EQ(cell(0, 0), QStringLiteral("b"));
  // Cuts the old link to the second record, which is still in the container, so that the chain
  // handed in is this record alone.
  first->core.preccNextRecord = nullptr;
  EXPECT_EQ(insert(first, 1), 2u) << "a record removed without CMA_FREE may go in again";
  EXPECT_EQ(cell(1, 0), QStringLiteral("a"));
  // CMA_FREE gives the records up; first and its neighbour must not be touched after this.
  EXPECT_EQ(remove_all(CMA_FREE | CMA_INVALIDATE), 0u);
  EXPECT_EQ(view->model()->rowCount(), 0);
  EXPECT_EQ(remove_all(CMA_FREE | CMA_INVALIDATE), 0u) << "an empty container stays empty";
}

TEST_F(Container, RecordsFilledOnAnotherThreadShowOnceInserted) {
  add_columns();
  Row* first = alloc(100);
  // Sized before the thread starts: growing the vector later could move the strings and leave the
  // records with stale pointers.
  std::vector<std::string> texts(100);
  std::thread worker([&] {
    int i = 0;
    for (Row* r = first; r != nullptr; r = next(r), ++i) {
      texts[static_cast<std::size_t>(i)] = std::to_string(i);
      r->first = texts[static_cast<std::size_t>(i)].data();
    }
  });
  // The join comes before the insertion, so the worker's writes are finished and visible when the
  // container reads the records.
  worker.join();
  EXPECT_EQ(insert(first, 100), 100u);
  EXPECT_EQ(cell(99, 0), QStringLiteral("99"));
  EXPECT_EQ(cell(99, 1), QString()) << "a null text shows as empty";
}

TEST_F(Container, TheTitleAndItsAttributes) {
  CNRINFO info{};
  info.cb = sizeof info;
  char title[] = "Hex Compare";
  info.pszCnrTitle = title;
  info.flWindowAttr = CV_DETAIL | CA_CONTAINERTITLE | CA_DETAILSVIEWTITLES | CA_TITLELEFT;
  // The mask names the members of CNRINFO to be taken over; the others are left out of account.
  EXPECT_TRUE(WinSendMsg(cnr, CM_SETCNRINFO, MPFROMP(&info), MPFROMLONG(CMA_CNRTITLE | CMA_FLWINDOWATTR)));
  auto* label = widget_of(cnr)->findChild<QLabel*>();
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text(), QStringLiteral("Hex Compare"));
  // isHidden tells whether the widget itself was hidden, so the check does not depend on the frame
  // being shown.
  EXPECT_FALSE(label->isHidden());
  EXPECT_TRUE(label->alignment() & Qt::AlignLeft);
  EXPECT_FALSE(view->horizontalHeader()->isHidden());
  info.xVertSplitbar = 16;
  EXPECT_TRUE(WinSendMsg(cnr, CM_SETCNRINFO, MPFROMP(&info), MPFROMLONG(CMA_PFIELDINFOLAST | CMA_XVERTSPLITBAR)));
  // Leaving out both title attributes must hide the container title and the column headings in one
  // step.
  info.flWindowAttr = CV_DETAIL;
  WinSendMsg(cnr, CM_SETCNRINFO, MPFROMP(&info), MPFROMLONG(CMA_FLWINDOWATTR));
  EXPECT_TRUE(label->isHidden());
  EXPECT_TRUE(view->horizontalHeader()->isHidden());
}

struct FontCase {
  const char* name;
  const char* text;
  BOOL accepted;
};

class PresParamFont : public Container, public ::testing::WithParamInterface<FontCase> {};

TEST_P(PresParamFont, SetsTheNamedFont) {
  const FontCase c = GetParam();
  const QFont before = view->font();
  // The length counts the terminator, so even the empty text is passed with a length of 1.
  EXPECT_EQ(WinSetPresParam(cnr, PP_FONTNAMESIZE, static_cast<ULONG>(std::strlen(c.text) + 1),
                            const_cast<char*>(c.text)),
            c.accepted);
  if (c.accepted) {
    EXPECT_EQ(view->font().pointSize(), 12);
    const QFontMetrics m(view->font());
    EXPECT_EQ(m.horizontalAdvance(QLatin1Char('i')), m.horizontalAdvance(QLatin1Char('W')))
        << "a fixed-width font: the digit columns line up";
  } else {
    EXPECT_EQ(view->font(), before);
  }
}

// An accepted text is a point size, a dot and a face name. The refused ones lack the size, the
// name, or both, and must leave the font as it was.
INSTANTIATE_TEST_SUITE_P(Texts, PresParamFont,
                         ::testing::Values(FontCase{"SystemMonospaced", "12.System Monospaced", TRUE},
                                           FontCase{"NoSize", "System Monospaced", FALSE},
                                           FontCase{"NoFamily", "12.", FALSE}, FontCase{"Empty", "", FALSE}),
                         pmtest::ByName());

TEST(PresParam, RefusesOtherIdsAndDeadWindows) {
  char text[] = "12.System Monospaced";
  // The three calls here pass the same text, and the last one succeeds, so the refusals come from
  // the handle and from the id.
  EXPECT_FALSE(WinSetPresParam(pm::detail::hwnd_from_value(0x7777777), PP_FONTNAMESIZE, sizeof text, text));
  pmtest::RecorderFrame f;
  EXPECT_FALSE(WinSetPresParam(f.client, PP_FONTNAMESIZE + 1, sizeof text, text));
  EXPECT_TRUE(WinSetPresParam(f.client, PP_FONTNAMESIZE, sizeof text, text));
}

}  // namespace
