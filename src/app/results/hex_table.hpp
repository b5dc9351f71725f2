// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The table of hex rows on screen. It keeps nothing for each row: every row is as high as
// the next, the vertical scroll bar's value is the first row in sight, and a paint draws
// the rows in sight from the model, so that tens of millions of rows cost what a few do.
// The column titles are a header of five sections above the rows; the offset column (and
// its title) stays at the left edge while the byte columns scroll sideways under it.
// Rows are chosen whole, by click, Shift and Ctrl click, a drag and the arrow and page
// keys, the way a table of rows chooses them.

#include <QAbstractItemView>
#include <QBasicTimer>
#include <QPersistentModelIndex>

#include <cstdint>

class QHeaderView;

namespace verodyne::app {

class HexTable final : public QAbstractItemView {
    Q_OBJECT
public:
    explicit HexTable(QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;

    // The height of every row, grid line included.
    [[nodiscard]] int row_height() const noexcept { return row_height_; }
    void set_row_height(int height);
    // A column's width, grid line included; the user may change it by its title's edge.
    [[nodiscard]] int columnWidth(int column) const;
    void setColumnWidth(int column, int width);
    // Where a column starts in the viewport: the offset column at 0, the others moved
    // left by the sideways scroll.
    [[nodiscard]] int columnViewportPosition(int column) const;
    // The column or row at a viewport position, -1 where there is none.
    [[nodiscard]] int columnAt(int x) const;
    [[nodiscard]] int rowAt(int y) const;
    // The first row in sight.
    [[nodiscard]] int first_row() const;
    // The rows wholly in sight (at least one).
    [[nodiscard]] int rows_in_sight() const;
    // The titles: the header whose sections set the widths, and the one that holds the
    // offset column's title in place over its left edge.
    [[nodiscard]] QHeaderView* header() const noexcept { return header_; }
    [[nodiscard]] QHeaderView* offset_header() const noexcept { return offset_header_; }

    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;
    int sizeHintForRow(int row) const override;
    int sizeHintForColumn(int column) const override;
    // Rows are found with Find: typing does not walk the model for a row that starts so.
    void keyboardSearch(const QString& search) override;
    void reset() override;

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex& index) const override;
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    void updateGeometries() override;
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void scrollContentsBy(int dx, int dy) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    // Row r's top in the viewport, in 64 bits: far rows lie far outside an int.
    [[nodiscard]] std::int64_t row_top(int row) const;
    // The row at a viewport height that may lie above or below the viewport, -1 past
    // either end of the rows.
    [[nodiscard]] int row_at(std::int64_t y) const;
    [[nodiscard]] int row_count() const;
    // Rows `a` to `b` (either order) chosen whole by `command`.
    void select_rows(int a, int b, QItemSelectionModel::SelectionFlags command);
    // The row a Shift click or key extends from.
    [[nodiscard]] int anchor_row(const QModelIndex& fallback) const;
    void set_current(const QModelIndex& index, bool extending);
    // A drag: the rows chosen from the anchor to the row at viewport height y, and how
    // many rows a step of the drag timer moves (0 while the pointer is well inside).
    void drag_to(int y);
    [[nodiscard]] int drag_step() const;

    QHeaderView* header_;
    QHeaderView* offset_header_;
    int row_height_ = 1;
    bool laying_out_ = false;
    bool extending_ = false;
    bool dragging_ = false;
    int drag_at_ = 0;
    QBasicTimer drag_timer_;
    QPersistentModelIndex anchor_;
    QPersistentModelIndex pressed_;
};

} // namespace verodyne::app
