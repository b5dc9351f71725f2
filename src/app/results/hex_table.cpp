// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/results/hex_table.hpp"

#include "app/results/hex_table_accessible.hpp"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimerEvent>

#include <algorithm>
#include <iterator>
#include <limits>
#include <utility>

namespace verodyne::app {

namespace {

// Lays out, paints and drives a table of equally high rows, keeping nothing for a single row. The
// vertical scroll bar's value is the number of the first row in sight; row_top() and row_at() turn
// rows into pixels and back from it, and painting, hit tests and paging rest on them. The offset
// column stays at the left edge under a header of its own, while the others scroll beneath it.
// Keys and mouse move the current cell with set_current() first and then choose rows with
// select_rows(). A change of rows, widths or row height has to be followed by updateGeometries(),
// which sets the scroll ranges.
constexpr int offset_column = 0;
// The grid line at the right and the bottom of every cell.
constexpr int grid = 1;
// Positions far outside the viewport are held within this, so that they never overflow
// where Qt adds to them.
constexpr std::int64_t far_away = std::int64_t{1} << 28;

// With rows 36 high, a row 10 million rows below the first in sight lies at 360,000,000 and is
// held at 268,435,456. That is still far off any screen and leaves an int room for a width or
// height added to it.
int clamp_to_int(std::int64_t v) noexcept
{
    return static_cast<int>(std::clamp(v, -far_away, far_away));
}

} // namespace

HexTable::HexTable(QWidget* parent)
    : QAbstractItemView(parent), header_(new QHeaderView(Qt::Horizontal, this)),
      offset_header_(new QHeaderView(Qt::Horizontal, this))
{
    setSelectionBehavior(SelectRows);
    setSelectionMode(SingleSelection);
    setEditTriggers(NoEditTriggers);
    // These match updateGeometries(), which gives the horizontal bar a range in pixels and the
    // vertical one a range in rows.
    setHorizontalScrollMode(ScrollPerPixel);
    setVerticalScrollMode(ScrollPerItem);
    setTextElideMode(Qt::ElideNone);
    for (QHeaderView* h : {header_, offset_header_}) {
        h->setHighlightSections(false);
        h->setSectionResizeMode(QHeaderView::Interactive);
        h->setStretchLastSection(false);
        h->setFocusPolicy(Qt::NoFocus);
    }
    offset_header_->setObjectName(QStringLiteral("hex_offset_header"));
    install_hex_table_accessibility();
    // The titles' widths are the columns': a change to either header moves the rows.
    connect(header_, &QHeaderView::sectionResized, this, [this](int section, int, int size) {
        // Each header hands the offset column's width to the other. resizeSection() emits nothing
        // for a width the section already has, so the two connections do not call each other
        // endlessly.
        if (section == offset_column)
            offset_header_->resizeSection(offset_column, size);
        updateGeometries();
        viewport()->update();
    });
    connect(offset_header_, &QHeaderView::sectionResized, this, [this](int section, int, int size) {
        if (section == offset_column)
            header_->resizeSection(offset_column, size);
    });
}

void HexTable::setModel(QAbstractItemModel* model)
{
    QAbstractItemView::setModel(model);
    header_->setModel(model);
    offset_header_->setModel(model);
    // The header over the left edge shows the offset column's title alone.
    for (int c = 0; model != nullptr && c < model->columnCount(); ++c)
        offset_header_->setSectionHidden(c, c != offset_column);
    // Both point into the model shown until now.
    anchor_ = QPersistentModelIndex();
    pressed_ = QPersistentModelIndex();
    updateGeometries();
}

void HexTable::set_row_height(int height)
{
    // The least height is 2, which leaves a cell one pixel above its grid line and keeps the
    // divisions by row_height_ away from zero.
    row_height_ = std::max(grid + 1, height);
    updateGeometries();
    viewport()->update();
}

int HexTable::columnWidth(int column) const
{
    return header_->sectionSize(column);
}

void HexTable::setColumnWidth(int column, int width)
{
    header_->resizeSection(column, width);
}

int HexTable::columnViewportPosition(int column) const
{
    return column == offset_column ? 0 : header_->sectionViewportPosition(column);
}

int HexTable::columnAt(int x) const
{
    if (x < 0 || model() == nullptr)
        return -1;
    // The offset column is tested first, because a byte column scrolled under it may cover the
    // same x. Right of the last column logicalIndexAt() gives -1.
    if (x < columnWidth(offset_column))
        return offset_column;
    return header_->logicalIndexAt(x);
}

int HexTable::row_count() const
{
    return model() != nullptr ? model()->rowCount(rootIndex()) : 0;
}

int HexTable::first_row() const
{
    return verticalScrollBar()->value();
}

int HexTable::rows_in_sight() const
{
    // Whole rows only: a viewport 100 high holds 2 rows of 36, and the third is cut off. The least
    // answer is 1, so that a page step is never zero.
    return std::max(1, viewport()->height() / row_height_);
}

std::int64_t HexTable::row_top(int row) const
{
    // Needs 64 bits: 100 million rows of 36 pixels come to 3,600,000,000, more than an int holds.
    // Rows above the first in sight get a negative top; with first row 10, row 8 stands at -72.
    return static_cast<std::int64_t>(row - first_row()) * row_height_;
}

int HexTable::row_at(std::int64_t y) const
{
    // Floor division: a height just above the viewport is the row before the first.
    const std::int64_t steps = y >= 0 ? y / row_height_ : -((-y + row_height_ - 1) / row_height_);
    // With rows 36 high, y = -1 and y = -36 both give one step back and y = -37 gives two. Plain
    // division would count -1 to the first row in sight.
    const std::int64_t row = first_row() + steps;
    return row >= 0 && row < row_count() ? static_cast<int>(row) : -1;
}

int HexTable::rowAt(int y) const
{
    return y < 0 ? -1 : row_at(y);
}

QRect HexTable::visualRect(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != model() || index.parent() != rootIndex())
        return {};
    // Leaves out the right and the bottom pixel, where the grid lines run. A row far out of sight
    // gets a rectangle as well, at a position held within an int.
    return {columnViewportPosition(index.column()), clamp_to_int(row_top(index.row())),
            columnWidth(index.column()) - grid, row_height_ - grid};
}

QModelIndex HexTable::indexAt(const QPoint& point) const
{
    const int row = rowAt(point.y());
    const int column = columnAt(point.x());
    if (row < 0 || column < 0)
        return {};
    return model()->index(row, column, rootIndex());
}

void HexTable::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    if (!index.isValid() || index.model() != model())
        return;
    // Up and down by rows.
    const int row = index.row();
    const int rows = rows_in_sight();
    int first = first_row();
    switch (hint) {
    // Scrolls no further than needed. With first row 10 and 5 rows in sight, row 17 gives 17 - 5 +
    // 1 = 13, so rows 13 to 17 show.
    case EnsureVisible:
        if (row < first)
            first = row;
        else if (row >= first + rows)
            first = row - rows + 1;
        break;
    case PositionAtTop:
        first = row;
        break;
    case PositionAtBottom:
        first = row - rows + 1;
        break;
    case PositionAtCenter:
        first = row - (rows - 1) / 2;
        break;
    }
    // Rows near the start can give a negative first row, which is cut to 0; at the far end the
    // bar's own range holds the value.
    verticalScrollBar()->setValue(std::max(0, first));
    // Sideways by pixels: a byte column into the part the offset column leaves free; the
    // offset column itself brings the byte columns back to their start.
    QScrollBar* sideways = horizontalScrollBar();
    if (index.column() == offset_column) {
        sideways->setValue(0);
        return;
    }
    const int start = header_->sectionPosition(index.column());
    const int end = start + columnWidth(index.column());
    const int free_left = columnWidth(offset_column);
    int offset = sideways->value();
    // The left edge has the last word, so a column too wide for the free part shows its start.
    // With the offset column 90 wide, a viewport of 400 and a column from 300 to 500, an offset of
    // 0 becomes 100, and the column starts at 200, clear of the 90.
    if (end - offset > viewport()->width())
        offset = end - viewport()->width();
    if (start - offset < free_left)
        offset = start - free_left;
    sideways->setValue(std::max(0, offset));
}

int HexTable::sizeHintForRow(int) const
{
    return row_height_;
}

int HexTable::sizeHintForColumn(int column) const
{
    return columnWidth(column);
}

// The base class would answer typed letters by searching the model's texts, asking for row after
// row; here they do nothing.
void HexTable::keyboardSearch(const QString&)
{
}

void HexTable::reset()
{
    QAbstractItemView::reset();
    anchor_ = QPersistentModelIndex();
    pressed_ = QPersistentModelIndex();
    updateGeometries();
    viewport()->update();
}

QModelIndex HexTable::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    const int rows = row_count();
    const int columns = model() != nullptr ? model()->columnCount(rootIndex()) : 0;
    if (rows == 0 || columns == 0)
        return {};
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return model()->index(0, 0, rootIndex());
    int row = current.row();
    int column = current.column();
    const bool control = (modifiers & Qt::ControlModifier) != 0;
    switch (action) {
    case MoveUp:
        row = std::max(0, row - 1);
        break;
    case MoveDown:
        row = std::min(rows - 1, row + 1);
        break;
    case MoveLeft:
    case MovePrevious:
        column = std::max(0, column - 1);
        break;
    case MoveRight:
    case MoveNext:
        column = std::min(columns - 1, column + 1);
        break;
    // Home and End alone move along the row; with Ctrl they go to the first or last row and keep
    // the column.
    case MoveHome:
        if (control)
            row = 0;
        else
            column = 0;
        break;
    case MoveEnd:
        if (control)
            row = rows - 1;
        else
            column = columns - 1;
        break;
    case MovePageUp: {
        // The row a viewport's height above the current row's foot.
        const int to = row_at(row_top(row) + row_height_ - 2 * grid - viewport()->height());
        row = to < 0 ? 0 : to;
        break;
    }
    case MovePageDown: {
        // In the same setting row 15 gives 180 + 360 = 540, which is 15 steps on from row 10, so
        // row 25. Past the end the last row is taken.
        const int to = row_at(row_top(row) + viewport()->height());
        row = to < 0 ? rows - 1 : to;
        break;
    }
    }
    return model()->index(row, column, rootIndex());
}

int HexTable::horizontalOffset() const
{
    return horizontalScrollBar()->value();
}

int HexTable::verticalOffset() const
{
    // The base class counts this in int pixels, so the product is made in 64 bits and capped. In a
    // very long table it is no exact position; rows are placed by row_top() instead.
    const std::int64_t offset = static_cast<std::int64_t>(first_row()) * row_height_;
    return static_cast<int>(std::min<std::int64_t>(offset, std::numeric_limits<int>::max() / 2));
}

bool HexTable::isIndexHidden(const QModelIndex&) const
{
    return false;
}

void HexTable::select_rows(int a, int b, QItemSelectionModel::SelectionFlags command)
{
    const int columns = model()->columnCount(rootIndex());
    if (a < 0 || b < 0 || columns == 0)
        return;
    // One range from the first to the last column, however many rows it spans. The two rows may
    // come in either order, and -1 for either chooses nothing. A model and a selection model must
    // be there.
    const QItemSelection rows(model()->index(std::min(a, b), 0, rootIndex()),
                              model()->index(std::max(a, b), columns - 1, rootIndex()));
    selectionModel()->select(rows, command | QItemSelectionModel::Rows);
}

void HexTable::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command)
{
    const int rows = row_count();
    if (rows == 0 || selectionModel() == nullptr)
        return;
    const QRect r = rect.normalized();
    const auto clamped = [this, rows](int y) {
        const int row = row_at(y);
        return row >= 0 ? row : (y < 0 ? 0 : rows - 1);
    };
    select_rows(clamped(r.top()), clamped(r.bottom()), command);
}

QRegion HexTable::visualRegionForSelection(const QItemSelection& selection) const
{
    QRegion region;
    const int first = first_row();
    const int last = first + rows_in_sight(); // the row cut off at the foot as well
    for (const QItemSelectionRange& range : selection) {
        if (!range.isValid() || range.model() != model())
            continue;
        // Only the part in sight becomes rectangles, which also keeps the height within an int
        // when a long table is chosen as a whole. Rows 0 to 5,000,000 with first row 100 and 10 in
        // sight are cut to rows 100 to 110.
        const int top = std::max(range.top(), first);
        const int bottom = std::min(range.bottom(), last);
        if (top > bottom)
            continue;
        const int y = clamp_to_int(row_top(top));
        const int height = (bottom - top + 1) * row_height_;
        for (int c = range.left(); c <= range.right(); ++c)
            region += QRect(columnViewportPosition(c), y, columnWidth(c), height);
    }
    return region;
}

void HexTable::updateGeometries()
{
    // Setting margins and scroll ranges can resize the viewport, which leads back here; the flag
    // ends that second call at once.
    if (laying_out_)
        return;
    laying_out_ = true;
    const int title_height = header_->isHidden() ? 0 : header_->sizeHint().height();
    setViewportMargins(0, title_height, 0, 0);
    // Read after the margins are set, as they push the viewport down by the title height. The
    // headers go into the strip this opens above it.
    const QRect area = viewport()->geometry();
    header_->setGeometry(area.left(), area.top() - title_height, area.width(), title_height);
    offset_header_->setGeometry(area.left(), area.top() - title_height,
                                std::min(area.width(), columnWidth(offset_column)), title_height);
    offset_header_->setHidden(header_->isHidden());
    offset_header_->raise();

    const int rows = rows_in_sight();
    QScrollBar* down = verticalScrollBar();
    down->setSingleStep(1);
    down->setPageStep(rows);
    // In rows: 100 rows with 10 in sight give a range of 0 to 90, and at 90 the last row is the
    // tenth shown.
    down->setRange(0, std::max(0, row_count() - rows));

    QScrollBar* sideways = horizontalScrollBar();
    sideways->setSingleStep(std::max(1, fontMetrics().horizontalAdvance(QLatin1Char('0')) * 2));
    sideways->setPageStep(area.width());
    // In pixels, with the offset column's width counted in, as it covers that much at the left. At
    // the end of the range the last column's right edge meets the viewport's.
    sideways->setRange(0, std::max(0, header_->length() - area.width()));
    header_->setOffset(sideways->value());
    laying_out_ = false;
    QAbstractItemView::updateGeometries();
}

void HexTable::rowsInserted(const QModelIndex& parent, int start, int end)
{
    QAbstractItemView::rowsInserted(parent, start, end);
    updateGeometries();
    // Only rows that land in sight are drawn again.
    if (start <= first_row() + rows_in_sight())
        viewport()->update();
}

void HexTable::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    // A row made current by any means but extending a selection is where the next
    // Shift click or key extends from.
    if (!extending_)
        anchor_ = current;
    QAbstractItemView::currentChanged(current, previous);
    // The focus frame is drawn on the whole current row's cells.
    viewport()->update();
}

void HexTable::scrollContentsBy(int, int)
{
    // The viewport is painted anew instead of having its pixels shifted: the offset column must
    // stay put when scrolling sideways, and vertical steps are rows, not pixels.
    header_->setOffset(horizontalScrollBar()->value());
    viewport()->update();
}

void HexTable::paintEvent(QPaintEvent* event)
{
    QAbstractItemModel* m = model();
    const int rows = row_count();
    if (m == nullptr || rows == 0)
        return;
    QPainter painter(viewport());
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QColor grid_colour =
        QColor::fromRgba(static_cast<QRgb>(style()->styleHint(QStyle::SH_Table_GridLineColor, &option, this)));
    const QRect dirty = event->rect();
    const int columns = m->columnCount(rootIndex());
    // Cells are fetched only for rows that touch the area to repaint, so the cost follows the
    // viewport and not the length of the table.
    const int first = row_at(std::max(0, dirty.top()));
    if (first < 0)
        return; // below the last row
    int last = row_at(dirty.bottom());
    if (last < 0)
        last = rows - 1;
    const int frozen = columnWidth(offset_column);
    const QModelIndex current = currentIndex();
    const bool focus = (hasFocus() || viewport()->hasFocus()) && current.isValid();
    const int width_end = std::min(dirty.right(), header_->length() - horizontalOffset() - 1);
    const int height_end = static_cast<int>(std::min<std::int64_t>(dirty.bottom(), row_top(last) + row_height_ - 1));

    const auto draw_cell = [&](int row, int column) {
        const QModelIndex index = m->index(row, column, rootIndex());
        QStyleOptionViewItem opt = option;
        opt.rect = visualRect(index);
        if (selectionModel() != nullptr && selectionModel()->isSelected(index))
            opt.state |= QStyle::State_Selected;
        if ((opt.state & QStyle::State_Enabled) != 0) {
            const bool enabled = (m->flags(index) & Qt::ItemIsEnabled) != 0;
            if (!enabled)
                opt.state &= ~QStyle::State_Enabled;
            opt.palette.setCurrentColorGroup(enabled ? QPalette::Normal : QPalette::Disabled);
        }
        if (focus && index == current)
            opt.state |= QStyle::State_HasFocus;
        // The row panel goes down first, as the delegate paints the cell on top of it.
        style()->drawPrimitive(QStyle::PE_PanelItemViewRow, &opt, &painter, this);
        itemDelegateForIndex(index)->paint(&painter, opt, index);
    };
    const auto draw_grid = [&](int left, int right) {
        const QPen old = painter.pen();
        painter.setPen(QPen(grid_colour, 1));
        for (int row = first; row <= last; ++row) {
            const int y = clamp_to_int(row_top(row)) + row_height_ - grid;
            painter.drawLine(left, y, right, y);
        }
        for (int c = 0; c < columns; ++c) {
            const int x = columnViewportPosition(c) + columnWidth(c) - grid;
            // A left of 0 marks the pass for the offset column. Each pass draws the vertical lines
            // of its own columns only, so a byte column scrolled under the offset column leaves no
            // line there.
            if ((c == offset_column) == (left == 0) && x >= left && x <= right)
                painter.drawLine(x, dirty.top(), x, height_end);
        }
        painter.setPen(old);
    };

    // The byte columns first, kept right of the offset column they scroll under.
    if (width_end >= frozen) {
        painter.save();
        // A byte column that begins under the offset column is cut at its edge. The offset column
        // is drawn again only when the area to repaint reaches it, so nothing may spill over it
        // here.
        painter.setClipRect(QRect(QPoint(frozen, dirty.top()), QPoint(dirty.right(), dirty.bottom())));
        for (int row = first; row <= last; ++row)
            for (int c = 0; c < columns; ++c) {
                if (c == offset_column)
                    continue;
                const int x = columnViewportPosition(c);
                if (x + columnWidth(c) <= std::max(frozen, dirty.left()) || x > dirty.right())
                    continue;
                draw_cell(row, c);
            }
        draw_grid(frozen, width_end);
        painter.restore();
    }
    // Then the offset column in its place at the left edge.
    if (dirty.left() < frozen) {
        painter.save();
        painter.setClipRect(QRect(QPoint(0, dirty.top()), QPoint(frozen - 1, dirty.bottom())));
        for (int row = first; row <= last; ++row)
            draw_cell(row, offset_column);
        draw_grid(0, frozen - 1);
        painter.restore();
    }
}

int HexTable::anchor_row(const QModelIndex& fallback) const
{
    // The end of a Shift selection that stays fixed: the anchor, else the current row, else the
    // fallback. Callers ask for it before set_current(), which changes the current row.
    if (anchor_.isValid())
        return anchor_.row();
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() : fallback.row();
}

void HexTable::set_current(const QModelIndex& index, bool extending)
{
    // setCurrentIndex() runs currentChanged() before it returns, and there this flag decides
    // whether the anchor moves along. NoUpdate leaves the chosen rows to select_rows().
    extending_ = extending;
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    extending_ = false;
}

void HexTable::keyPressEvent(QKeyEvent* event)
{
    // The keys that move the current cell, as a table of rows moves it.
    static constexpr std::pair<int, CursorAction> moves[] = {
        {Qt::Key_Up, MoveUp},         {Qt::Key_Down, MoveDown},         {Qt::Key_Left, MoveLeft},
        {Qt::Key_Right, MoveRight},   {Qt::Key_Home, MoveHome},         {Qt::Key_End, MoveEnd},
        {Qt::Key_PageUp, MovePageUp}, {Qt::Key_PageDown, MovePageDown},
    };
    const auto move =
        std::find_if(std::begin(moves), std::end(moves), [event](const auto& m) { return m.first == event->key(); });
    if (move == std::end(moves)) {
        QAbstractItemView::keyPressEvent(event);
        return;
    }
    const CursorAction action = move->second;
    if (selectionModel() == nullptr) {
        event->ignore();
        return;
    }
    const QModelIndex before = currentIndex();
    const QModelIndex next = moveCursor(action, event->modifiers());
    // A move that leads nowhere, such as Up in the first row, is left to the parent widget.
    if (!next.isValid() || next == before) {
        event->ignore();
        return;
    }
    // A key alone chooses the row it moves to, with Shift it extends the rows chosen from
    // the anchor, with Ctrl it moves without choosing.
    const QItemSelectionModel::SelectionFlags command = selectionCommand(next, event);
    // The Current flag stands for extending. With the anchor at row 5 and row 8 current, Shift and
    // Down choose rows 5 to 9. Shift and Up then give 5 to 8, as the flag replaces the last range
    // instead of adding to it.
    if ((command & QItemSelectionModel::Current) != 0) {
        const int from = anchor_row(before.isValid() ? before : next);
        set_current(next, true);
        select_rows(from, next.row(), command);
    } else if (command == QItemSelectionModel::NoUpdate) {
        // The anchor goes along, as this does not extend, so a later Shift selection starts from
        // the row reached here.
        set_current(next, false);
    } else {
        set_current(next, false);
        select_rows(next.row(), next.row(), command);
    }
    event->accept();
}

void HexTable::mousePressEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    pressed_ = index;
    if (!index.isValid() || selectionModel() == nullptr) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    QItemSelectionModel::SelectionFlags command = selectionCommand(index, event);
    // The row clicked stays where it is.
    const bool scrolls = hasAutoScroll();
    // With auto scroll on, the base class scrolls to a new current cell, and a row cut off at the
    // foot would move away from under the pointer. The setting found is put back below.
    setAutoScroll(false);
    if ((command & QItemSelectionModel::Current) != 0) {
        const int from = anchor_row(index);
        set_current(index, true);
        select_rows(from, index.row(), command);
    } else {
        set_current(index, false);
        // Toggle is settled by the state of the clicked cell and applied to its whole row as
        // Select or Deselect. The test for dragging below then sees when a row was taken out, and
        // no drag starts from that.
        if ((command & QItemSelectionModel::Toggle) != 0) {
            command &= ~QItemSelectionModel::Toggle;
            command |=
                selectionModel()->isSelected(index) ? QItemSelectionModel::Deselect : QItemSelectionModel::Select;
        }
        if (command != QItemSelectionModel::NoUpdate)
            select_rows(index.row(), index.row(), command);
    }
    setAutoScroll(scrolls);
    dragging_ = event->button() == Qt::LeftButton && selectionMode() != SingleSelection &&
                (command & QItemSelectionModel::Deselect) == 0;
    emit pressed(index);
}

void HexTable::mouseMoveEvent(QMouseEvent* event)
{
    if (!dragging_ || (event->buttons() & Qt::LeftButton) == 0 || selectionModel() == nullptr) {
        QAbstractScrollArea::mouseMoveEvent(event);
        return;
    }
    // Kept for the timer, which goes on with this height while the pointer rests and sends no
    // events.
    drag_at_ = event->position().toPoint().y();
    // Held near or past the top or the foot, the rows move towards the pointer, and the
    // rows chosen follow, until it comes back or the button is let go.
    if (drag_step() != 0) {
        // A running timer is not started again, or steady movement would put off its next step
        // each time.
        if (!drag_timer_.isActive())
            drag_timer_.start(50, this);
    } else {
        drag_timer_.stop();
    }
    drag_to(drag_at_);
}

int HexTable::drag_step() const
{
    // Negative steps go up, positive ones down. With a margin of 16, a height of 360 and rows of
    // 36, y = 5 gives -1, y = -80 gives -(1 + 2) = -3 and y = 400 gives 1 + 1 = 2; from 16 to 343
    // the answer is 0.
    const int margin = autoScrollMargin();
    const int height = viewport()->height();
    // One row a step, and one more for each row's height the pointer is further out.
    if (drag_at_ < margin)
        return -(1 + std::max(0, -drag_at_) / row_height_);
    if (drag_at_ >= height - margin)
        return 1 + std::max(0, drag_at_ - height) / row_height_;
    return 0;
}

void HexTable::drag_to(int y)
{
    int row = rowAt(std::clamp(y, 0, std::max(0, viewport()->height() - 1)));
    // Below the last row of a short table the last row is meant. Without rows this stays -1, and
    // the drag does nothing.
    if (row < 0)
        row = row_count() - 1;
    if (row < 0)
        return;
    const QModelIndex index = model()->index(row, std::max(0, currentIndex().column()), rootIndex());
    const int from = anchor_row(index);
    const bool scrolls = hasAutoScroll();
    setAutoScroll(false);
    set_current(index, true);
    setAutoScroll(scrolls);
    // Replaces the range of the step before, so rows are let go again when the pointer comes back
    // towards the anchor.
    select_rows(from, row, QItemSelectionModel::SelectCurrent);
}

void HexTable::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != drag_timer_.timerId()) {
        QAbstractItemView::timerEvent(event);
        return;
    }
    const int step = dragging_ ? drag_step() : 0;
    if (step == 0) {
        drag_timer_.stop();
        return;
    }
    QScrollBar* down = verticalScrollBar();
    // The scroll comes first: the same pointer height then lies over a further row, which
    // drag_to() takes in. At either end of the table the bar's range holds the value.
    down->setValue(down->value() + step);
    drag_to(drag_at_);
}

void HexTable::mouseReleaseEvent(QMouseEvent* event)
{
    drag_timer_.stop();
    dragging_ = false;
    const QModelIndex index = indexAt(event->position().toPoint());
    // A click counts only when the button is let go on the cell it was pressed on. pressed_ is
    // persistent, so it follows its cell when rows are inserted in between.
    if (index.isValid() && index == pressed_)
        emit clicked(index);
    pressed_ = QPersistentModelIndex();
    event->accept();
}

void HexTable::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt sends this event in place of the second press, so the press is carried out here. That
    // sets pressed_ too, and the release that follows on the same cell emits clicked again.
    mousePressEvent(event);
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid()) {
        emit doubleClicked(index);
        emit activated(index);
    }
}

} // namespace verodyne::app
