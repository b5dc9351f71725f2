// SPDX-License-Identifier: GPL-3.0-or-later
// The hex table on its own, over models of a few rows up to as many as a model may hold:
// which cell a point falls in and where each cell is drawn (scrolled down and sideways,
// the offset column in place), the keys and clicks that choose rows, the row brought into
// sight, and the far end of the longest list reached and drawn.

#include "program.hpp"

#include "app/results/hex_delegate.hpp"
#include "app/results/hex_table.hpp"

#include <QAbstractTableModel>
#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <string>
#include <vector>

namespace verodyne::test {
namespace {

// Rows made from their numbers whenever they are asked for, so that any count up to the
// largest a model may hold costs nothing; it remembers the furthest row drawn.
class CountedRows final : public QAbstractTableModel {
public:
    explicit CountedRows(int rows) : rows_(rows) {}
    int rowCount(const QModelIndex& parent = QModelIndex()) const override { return parent.isValid() ? 0 : rows_; }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override { return parent.isValid() ? 0 : 5; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        furthest = std::max(furthest, index.row());
        return QStringLiteral("%1:%2").arg(index.row()).arg(index.column());
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        return QStringLiteral("Column\n%1").arg(section);
    }
    void add(int n)
    {
        beginInsertRows(QModelIndex(), rows_, rows_ + n - 1);
        rows_ += n;
        endInsertRows();
    }
    mutable int furthest = -1;

private:
    int rows_;
};

constexpr int row_height = 30;
constexpr int column_width = 120;

// A table of `rows` rows in a window narrower than its columns, chosen as the window
// chooses them (several rows at once).
struct Table {
    explicit Table(int rows) : model(rows)
    {
        view.setModel(&model);
        view.setItemDelegate(new app::HexBytesDelegate(&view));
        view.setSelectionMode(QAbstractItemView::ExtendedSelection);
        view.set_row_height(row_height);
        for (int c = 0; c < 5; ++c)
            view.setColumnWidth(c, column_width);
        view.resize(400, 330);
        view.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
        view.setFocus();
        pump();
    }
    QModelIndex at(int row, int column = 0) const { return model.index(row, column); }
    void choose(int row)
    {
        view.selectionModel()->setCurrentIndex(at(row),
                                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    // The rows selected, as first and last of each run, in order.
    std::vector<std::pair<int, int>> selected() const
    {
        std::vector<int> rows;
        for (const QModelIndex& i : view.selectionModel()->selectedRows())
            rows.push_back(i.row());
        std::sort(rows.begin(), rows.end());
        std::vector<std::pair<int, int>> runs;
        for (const int r : rows)
            if (!runs.empty() && runs.back().second + 1 == r)
                runs.back().second = r;
            else
                runs.emplace_back(r, r);
        return runs;
    }
    void click(int row, Qt::KeyboardModifiers modifiers = {})
    {
        const QRect r = view.visualRect(at(row));
        ASSERT_TRUE(view.viewport()->rect().contains(r.center())) << "row " << row << " in sight";
        QTest::mouseClick(view.viewport(), Qt::LeftButton, modifiers, r.center());
    }
    bool in_sight(int row) const { return row >= view.first_row() && row < view.first_row() + view.rows_in_sight(); }

    CountedRows model;
    app::HexTable view;
};

TEST(HexTable, EveryCellInSightIsFoundAtTheRectItIsDrawnIn)
{
    struct Case {
        int rows;
        int first; // the first row in sight asked for (-1: the last the scroll bar allows)
        bool sideways;
    };
    const Case cases[] = {
        {3, 0, false},
        {3, 0, true},
        {1000, 500, false},
        {1000, 500, true},
        {1000, -1, true},
        {INT_MAX, -1, true},
        {INT_MAX, INT_MAX / 2, false},
    };
    for (const Case& c : cases) {
        Table t(c.rows);
        QScrollBar* down = t.view.verticalScrollBar();
        QScrollBar* sideways = t.view.horizontalScrollBar();
        ASSERT_EQ(down->maximum(), std::max(0, c.rows - t.view.rows_in_sight())) << c.rows;
        ASSERT_GT(sideways->maximum(), 0) << "the columns are wider than the window";
        down->setValue(c.first < 0 ? down->maximum() : c.first);
        sideways->setValue(c.sideways ? sideways->maximum() : 0);
        const int first = t.view.first_row();
        const std::string name =
            std::to_string(c.rows) + " rows from " + std::to_string(first) + (c.sideways ? ", scrolled sideways" : "");
        for (int row = first; row < std::min(c.rows, first + t.view.rows_in_sight()); ++row)
            for (int column = 0; column < 5; ++column) {
                const QModelIndex index = t.at(row, column);
                const QRect r = t.view.visualRect(index);
                // The offset column stays at the left edge, the others move under it.
                const int x = column == 0 ? 0 : column * column_width - sideways->value();
                EXPECT_EQ(r, QRect(x, (row - first) * row_height, column_width - 1, row_height - 1))
                    << name << ", row " << row << " column " << column;
                if (column > 0 && r.right() < column_width)
                    continue; // wholly under the offset column
                const QPoint inside(std::max(r.left(), column == 0 ? 0 : column_width), r.center().y());
                EXPECT_EQ(t.view.indexAt(inside), index) << name << ", row " << row << " column " << column;
            }
        // Rows out of sight, however far, lie above or below the viewport.
        if (first > 0) {
            EXPECT_LT(t.view.visualRect(t.at(0)).bottom(), 0) << name;
            EXPECT_LT(t.view.visualRect(t.at(first - 1)).bottom(), 0) << name;
        }
        if (first + t.view.rows_in_sight() < c.rows - 1) {
            EXPECT_GE(t.view.visualRect(t.at(c.rows - 1)).top(), t.view.viewport()->height()) << name;
        }
        // Past the last column and (with few rows) below the last row there is no cell.
        EXPECT_FALSE(t.view.indexAt(QPoint(5 * column_width - sideways->value() + 2, 5)).isValid()) << name;
        if (c.rows == 3) {
            EXPECT_FALSE(t.view.indexAt(QPoint(5, 3 * row_height + 2)).isValid()) << name;
        }
    }
}

TEST(HexTable, KeysMoveTheCurrentRowAndChooseRowsAsATableOfRowsDoes)
{
    struct Case {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int presses;
        int current;                               // the current row after, from row 500
        std::vector<std::pair<int, int>> selected; // the rows chosen after
    };
    // A page is the rows wholly in sight: 10 in 330 - the title's height.
    const Case cases[] = {
        {"Down", Qt::Key_Down, {}, 1, 501, {{501, 501}}},
        {"Up twice", Qt::Key_Up, {}, 2, 498, {{498, 498}}},
        {"Shift+Down three times", Qt::Key_Down, Qt::ShiftModifier, 3, 503, {{500, 503}}},
        {"Shift+Up", Qt::Key_Up, Qt::ShiftModifier, 2, 498, {{498, 500}}},
        {"Ctrl+Down moves without choosing", Qt::Key_Down, Qt::ControlModifier, 1, 501, {{500, 500}}},
        {"Ctrl+End", Qt::Key_End, Qt::ControlModifier, 1, 999, {{500, 500}}},
        {"Ctrl+Home", Qt::Key_Home, Qt::ControlModifier, 1, 0, {{500, 500}}},
        {"Page Down", Qt::Key_PageDown, {}, 1, -1, {}},
        {"Page Up", Qt::Key_PageUp, {}, 1, -2, {}},
    };
    for (const Case& c : cases) {
        Table t(1000);
        t.choose(500);
        const int page = t.view.rows_in_sight();
        ASSERT_GT(page, 2);
        for (int i = 0; i < c.presses; ++i)
            QTest::keyClick(&t.view, c.key, c.modifiers);
        const int current = c.current == -1 ? 500 + page : c.current == -2 ? 500 - page : c.current;
        auto selected = c.selected.empty() ? std::vector<std::pair<int, int>>{{current, current}} : c.selected;
        EXPECT_EQ(t.view.currentIndex().row(), current) << c.name;
        EXPECT_EQ(t.selected(), selected) << c.name;
        EXPECT_TRUE(t.in_sight(current)) << c.name;
    }
    // Page Down and then Page Up come back to the row they started from.
    Table t(1000);
    t.choose(0);
    QTest::keyClick(&t.view, Qt::Key_PageDown);
    QTest::keyClick(&t.view, Qt::Key_PageUp);
    EXPECT_EQ(t.view.currentIndex().row(), 0);
    // End and Home take the current cell to the last and the first column, and the
    // columns scroll sideways to show it.
    QScrollBar* sideways = t.view.horizontalScrollBar();
    QTest::keyClick(&t.view, Qt::Key_End);
    EXPECT_EQ(t.view.currentIndex(), t.at(0, 4));
    EXPECT_EQ(sideways->value(), sideways->maximum());
    QTest::keyClick(&t.view, Qt::Key_Home);
    EXPECT_EQ(t.view.currentIndex(), t.at(0, 0));
    EXPECT_EQ(sideways->value(), 0);
    // Typed letters choose nothing (Find is for that).
    QTest::keyClicks(&t.view, QStringLiteral("99"));
    EXPECT_EQ(t.view.currentIndex().row(), 0);
}

TEST(HexTable, ClicksChooseRowsAsATableOfRowsDoes)
{
    Table t(1000);
    using Runs = std::vector<std::pair<int, int>>;
    t.click(2);
    EXPECT_EQ(t.selected(), (Runs{{2, 2}}));
    t.click(5, Qt::ShiftModifier);
    EXPECT_EQ(t.selected(), (Runs{{2, 5}}));
    EXPECT_EQ(t.view.currentIndex().row(), 5);
    t.click(0, Qt::ShiftModifier); // from the same row the other way
    EXPECT_EQ(t.selected(), (Runs{{0, 2}}));
    t.click(1, Qt::ControlModifier);
    EXPECT_EQ(t.selected(), (Runs{{0, 0}, {2, 2}}));
    t.click(7, Qt::ControlModifier);
    EXPECT_EQ(t.selected(), (Runs{{0, 0}, {2, 2}, {7, 7}}));
    t.click(8, Qt::ShiftModifier); // from the row Ctrl chose last
    EXPECT_EQ(t.selected(), (Runs{{0, 0}, {2, 2}, {7, 8}}));
    t.click(3);
    EXPECT_EQ(t.selected(), (Runs{{3, 3}}));
    EXPECT_EQ(t.view.first_row(), 0) << "a click moves no row";
    // A drag chooses the rows it passes over.
    const QPoint from = t.view.visualRect(t.at(1, 1)).center();
    const QPoint to = t.view.visualRect(t.at(4, 1)).center();
    QTest::mousePress(t.view.viewport(), Qt::LeftButton, {}, from);
    QMouseEvent move(QEvent::MouseMove, QPointF(to), t.view.viewport()->mapToGlobal(QPointF(to)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(t.view.viewport(), &move);
    QTest::mouseRelease(t.view.viewport(), Qt::LeftButton, {}, to);
    EXPECT_EQ(t.selected(), (Runs{{1, 4}}));
    // Held below the foot, the rows move up and the rows chosen follow.
    const QPoint below(to.x(), t.view.viewport()->height() + 20);
    QTest::mousePress(t.view.viewport(), Qt::LeftButton, {}, from);
    QMouseEvent held(QEvent::MouseMove, QPointF(below), t.view.viewport()->mapToGlobal(QPointF(below)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(t.view.viewport(), &held);
    ASSERT_TRUE(wait_until([&] { return t.view.first_row() >= 3; }, 5000)) << t.view.first_row();
    QTest::mouseRelease(t.view.viewport(), Qt::LeftButton, {}, below);
    const int foot = t.view.first_row() + t.view.rows_in_sight() - 1;
    ASSERT_EQ(t.selected().size(), 1u);
    EXPECT_EQ(t.selected().front().first, 1);
    EXPECT_GE(t.selected().front().second, foot - 1);
    const int first = t.view.first_row();
    QTest::qWait(400);
    EXPECT_EQ(t.view.first_row(), first) << "the rows stop once the button is let go";
    // A find or a jump that makes a row current is where Shift extends from.
    t.choose(600);
    QTest::keyClick(&t.view, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(t.selected(), (Runs{{600, 601}}));
}

TEST(HexTable, ChoosingFromTheFirstRowToTheLastOfTheLongestListIsOneRun)
{
    Table t(INT_MAX);
    t.click(1);
    t.view.scrollToBottom();
    EXPECT_TRUE(t.in_sight(INT_MAX - 1));
    t.click(INT_MAX - 1, Qt::ShiftModifier);
    const QItemSelection s = t.view.selectionModel()->selection();
    ASSERT_EQ(s.size(), 1);
    EXPECT_EQ(s.front().top(), 1);
    EXPECT_EQ(s.front().bottom(), INT_MAX - 1);
    // And back with the keys: Shift+Up from the last row keeps the run from row 1.
    QTest::keyClick(&t.view, Qt::Key_Up, Qt::ShiftModifier);
    ASSERT_EQ(t.view.selectionModel()->selection().size(), 1);
    EXPECT_EQ(t.view.selectionModel()->selection().front().bottom(), INT_MAX - 2);
    EXPECT_EQ(t.view.selectionModel()->selection().front().top(), 1);
}

TEST(HexTable, ScrollToBringsTheRowIntoSightWhereItIsAskedFor)
{
    using Hint = QAbstractItemView::ScrollHint;
    const Hint hints[] = {QAbstractItemView::EnsureVisible, QAbstractItemView::PositionAtTop,
                          QAbstractItemView::PositionAtCenter, QAbstractItemView::PositionAtBottom};
    for (const int rows : {1000, INT_MAX})
        for (const int row : {0, 500, rows / 2, rows - 1})
            for (const Hint hint : hints) {
                Table t(rows);
                t.view.verticalScrollBar()->setValue(rows == 1000 ? 100 : rows / 4);
                t.view.scrollTo(t.at(row), hint);
                const std::string name = std::to_string(row) + " of " + std::to_string(rows) + ", hint " +
                                         std::to_string(static_cast<int>(hint));
                EXPECT_TRUE(t.in_sight(row)) << name;
                const int page = t.view.rows_in_sight();
                const int last_first = rows - page;
                int first = t.view.first_row();
                if (hint == QAbstractItemView::PositionAtTop)
                    first = std::min(row, last_first);
                else if (hint == QAbstractItemView::PositionAtBottom)
                    first = std::max(0, row - page + 1);
                else if (hint == QAbstractItemView::PositionAtCenter)
                    first = std::clamp(row - (page - 1) / 2, 0, last_first);
                EXPECT_EQ(t.view.first_row(), first) << name;
            }
    // Sideways: a byte column comes out from under the offset column and inside the right
    // edge; the offset column brings the columns back to their start.
    Table t(10);
    QScrollBar* sideways = t.view.horizontalScrollBar();
    for (const int column : {4, 1, 3, 0}) {
        t.view.scrollTo(t.at(0, column));
        const QRect r = t.view.visualRect(t.at(0, column));
        if (column == 0) {
            EXPECT_EQ(sideways->value(), 0);
            continue;
        }
        EXPECT_GE(r.left(), column_width) << column;
        EXPECT_LE(r.right(), t.view.viewport()->width()) << column;
    }
}

TEST(HexTable, TheLastOfTheLongestListIsDrawnAndRowsThatArriveStretchTheScrollBar)
{
    Table t(INT_MAX);
    t.view.scrollToBottom();
    t.model.furthest = -1;
    t.view.viewport()->repaint();
    EXPECT_EQ(t.model.furthest, INT_MAX - 1) << "the last row is drawn";
    const QRect last = t.view.visualRect(t.at(INT_MAX - 1));
    EXPECT_LE(last.bottom(), t.view.viewport()->height());
    EXPECT_EQ(t.view.verticalScrollBar()->maximum(), INT_MAX - t.view.rows_in_sight());

    Table growing(0);
    growing.model.add(5);
    EXPECT_EQ(growing.view.verticalScrollBar()->maximum(), 0);
    growing.view.viewport()->repaint();
    EXPECT_EQ(growing.model.furthest, 4) << "the rows that arrive in sight are drawn";
    growing.model.add(INT_MAX - 5);
    EXPECT_EQ(growing.view.verticalScrollBar()->maximum(), INT_MAX - growing.view.rows_in_sight());
    EXPECT_EQ(growing.view.first_row(), 0);
}

// A screen reader finds a table of the rows and five columns, its cells where they are
// drawn and read as the model's texts; a whole list of the longest kind chosen is told by
// its count, and naming the chosen rows stops at a bound.
TEST(HexTable, AScreenReaderFindsATableOfCellsWhereTheyAreDrawn)
{
    Table t(INT_MAX);
    QAccessibleInterface* access = QAccessible::queryAccessibleInterface(&t.view);
    ASSERT_NE(access, nullptr);
    EXPECT_EQ(access->role(), QAccessible::Table);
    QAccessibleTableInterface* table = access->tableInterface();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->rowCount(), INT_MAX);
    EXPECT_EQ(table->columnCount(), 5);
    EXPECT_EQ(access->childCount(), INT_MAX) << "held at the largest int";
    EXPECT_EQ(table->columnDescription(2), QStringLiteral("Column\n2"));

    t.view.scrollToBottom();
    const int row = INT_MAX - 1;
    QAccessibleInterface* cell = table->cellAt(row, 3);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->role(), QAccessible::Cell);
    EXPECT_EQ(cell->text(QAccessible::Name), QStringLiteral("%1:3").arg(row));
    EXPECT_EQ(cell->parent(), access);
    EXPECT_EQ(table->cellAt(row, 3), cell) << "one interface for a cell";
    const QRect drawn = t.view.visualRect(t.at(row, 3));
    EXPECT_EQ(cell->rect(), QRect(t.view.viewport()->mapToGlobal(drawn.topLeft()), drawn.size()));
    EXPECT_FALSE(cell->state().invisible);
    EXPECT_TRUE(table->cellAt(0, 0)->state().invisible) << "far above the rows in sight";
    EXPECT_EQ(access->childAt(cell->rect().center().x(), cell->rect().center().y()), cell);
    EXPECT_EQ(cell->tableCellInterface()->rowIndex(), row);
    EXPECT_EQ(cell->tableCellInterface()->columnIndex(), 3);

    ASSERT_TRUE(table->selectRow(row));
    EXPECT_TRUE(t.view.selectionModel()->isRowSelected(row));
    EXPECT_TRUE(cell->tableCellInterface()->isSelected());
    EXPECT_EQ(table->selectedRows(), QList<int>{row});
    t.view.selectAll();
    EXPECT_EQ(table->selectedRowCount(), INT_MAX);
    EXPECT_EQ(table->selectedRows().size(), 1 << 16);
    EXPECT_EQ(table->selectedRows().front(), 0);
    ASSERT_TRUE(table->unselectRow(0));
    EXPECT_EQ(table->selectedRowCount(), INT_MAX - 1);
}

} // namespace
} // namespace verodyne::test
