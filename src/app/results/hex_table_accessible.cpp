// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/results/hex_table_accessible.hpp"

#include "app/results/hex_results.hpp"
#include "app/results/hex_table.hpp"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QItemSelectionModel>
#include <QPersistentModelIndex>
#include <QPointer>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace verodyne::app {

namespace {

// The most rows or cells a list of the chosen ones names: a whole list of millions chosen
// is told by its count, and its first rows by their numbers.
constexpr int most_listed = 1 << 16;

// Offers the hex table to assistive tools as a table whose cells are made only when asked for.
// Once the factory is installed, Qt calls it with an object, and a table or its frame gets its
// interface there. Child numbers, screen points and the current index all lead to cellAt(), which
// makes a cell, registers it with Qt and keeps its id for the next request. A cell points back to
// its table, so the table deletes its cells when it goes, and also when the model changes.
// Selection is worked out from the ranges of the selection model.
class TableAccess;

// One cell: made when a screen reader asks for it, kept until the rows change.
class CellAccess final : public QAccessibleInterface, public QAccessibleTableCellInterface {
public:
    CellAccess(HexTable* view, const QModelIndex& index, TableAccess* table) : view_(view), index_(index), table_(table)
    {
    }

    // The guarded pointer turns null when the view is destroyed, and the persistent index turns
    // invalid when its row is removed or the model reset. The methods that read the view check
    // this first, as a client may still hold the cell then.
    bool isValid() const override { return view_ != nullptr && index_.isValid(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    // A name falls back to the displayed text when the model gives no accessible text; a
    // description has no such fallback. Other kinds of text come back empty.
    QString text(QAccessible::Text t) const override
    {
        if (!isValid() || (t != QAccessible::Name && t != QAccessible::Description))
            return {};
        if (t == QAccessible::Description)
            return index_.data(Qt::AccessibleDescriptionRole).toString();
        QString name = index_.data(Qt::AccessibleTextRole).toString();
        return name.isEmpty() ? index_.data(Qt::DisplayRole).toString() : name;
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override
    {
        if (!isValid())
            return {};
        // The view answers in viewport coordinates, while accessibility clients expect screen
        // coordinates.
        const QRect r = view_->visualRect(index_);
        return {view_->viewport()->mapToGlobal(r.topLeft()), r.size()};
    }
    QAccessible::Role role() const override { return QAccessible::Cell; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid())
            return s;
        s.selectable = true;
        s.focusable = true;
        s.multiSelectable = view_->selectionMode() == QAbstractItemView::ExtendedSelection;
        s.extSelectable = s.multiSelectable;
        s.selected = isSelected();
        // The current cell counts as focused only while the view itself has the keyboard focus;
        // otherwise it is merely current.
        s.focused = view_->hasFocus() && view_->currentIndex() == index_;
        // A cell scrolled out of the viewport still exists and can be read, but is reported as
        // invisible.
        if (!view_->viewport()->rect().intersects(view_->visualRect(index_)))
            s.invisible = true;
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType t) override
    {
        // The cast comes before the conversion to void*: with two base classes the table cell part
        // lies at another address than the object itself, and the caller reads the pointer as
        // exactly that part.
        return t == QAccessible::TableCellInterface ? static_cast<QAccessibleTableCellInterface*>(this) : nullptr;
    }

    bool isSelected() const override
    {
        return isValid() && view_->selectionModel() != nullptr && view_->selectionModel()->isSelected(index_);
    }
    QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return index_.column(); }
    int rowIndex() const override { return index_.row(); }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override;

private:
    QPointer<HexTable> view_;
    QPersistentModelIndex index_;
    // A plain pointer, not owned. It holds because the table deletes its registered cells in its
    // own destructor.
    TableAccess* table_;
};

class TableAccess final : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit TableAccess(HexTable* view) : QAccessibleWidget(view, QAccessible::Table) {}
    ~TableAccess() override { forget_cells(); }

    HexTable* view() const { return static_cast<HexTable*>(widget()); }
    QAbstractItemModel* model() const { return view()->model(); }

    void* interface_cast(QAccessible::InterfaceType t) override
    {
        // Only the table part is answered here; requests for other interfaces go to the widget's
        // own implementation.
        if (t == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        if (out_of_sight(view()))
            s.invisible = true;
        return s;
    }

    // --- the cells as children, row by row ------------------------------------------
    int childCount() const override
    {
        // The product is taken in 64 bits and then capped: 500 million rows of 5 columns make
        // 2,500,000,000 cells, more than the 2,147,483,647 an int holds.
        const std::int64_t n = static_cast<std::int64_t>(rowCount()) * columnCount();
        return static_cast<int>(std::min<std::int64_t>(n, std::numeric_limits<int>::max()));
    }
    QAccessibleInterface* child(int index) const override
    {
        const int columns = columnCount();
        if (index < 0 || columns == 0)
            return nullptr;
        // Children count along a row and then down: with 5 columns, child 17 is row 3, column 2.
        // indexOfChild() does the reverse, 3 * 5 + 2 = 17, so the two must keep the same order.
        return cellAt(index / columns, index % columns);
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (child == nullptr || child->role() != QAccessible::Cell)
            return -1;
        const auto* cell = const_cast<QAccessibleInterface*>(child)->tableCellInterface();
        // A cell of another table has a row and column too, but its number would mean nothing
        // here.
        if (cell == nullptr || cell->table() != this)
            return -1;
        const std::int64_t i = static_cast<std::int64_t>(cell->rowIndex()) * columnCount() + cell->columnIndex();
        // A cell too far down for an int has no child number, though cellAt() can still reach it
        // by row and column.
        return i <= std::numeric_limits<int>::max() ? static_cast<int>(i) : -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        const QPoint at = view()->viewport()->mapFromGlobal(QPoint(x, y));
        const QModelIndex index = view()->indexAt(at);
        return index.isValid() ? cellAt(index.row(), index.column()) : nullptr;
    }
    QAccessibleInterface* focusChild() const override
    {
        const QModelIndex current = view()->currentIndex();
        return current.isValid() ? cellAt(current.row(), current.column()) : nullptr;
    }

    // --- the table --------------------------------------------------------------------
    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override
    {
        if (model() == nullptr || row < 0 || column < 0 || row >= rowCount() || column >= columnCount())
            return nullptr;
        // The same numbering as the children's, but in 64 bits, so that cells beyond the int range
        // keep keys of their own.
        const std::int64_t key = static_cast<std::int64_t>(row) * columnCount() + column;
        const auto found = cells_.find(key);
        // An id is kept rather than a pointer: if Qt no longer knows the interface, the look-up
        // gives null and a new cell replaces the entry.
        if (found != cells_.end())
            if (QAccessibleInterface* cell = QAccessible::accessibleInterface(found->second))
                return cell;
        // Qt declares this method const, hence the cast here and the mutable map. From
        // registration on, Qt keeps the cell under its id until forget_cells() deletes it.
        auto* cell = new CellAccess(view(), model()->index(row, column), const_cast<TableAccess*>(this));
        cells_[key] = QAccessible::registerAccessibleInterface(cell);
        return cell;
    }
    int columnCount() const override { return model() != nullptr ? model()->columnCount() : 0; }
    int rowCount() const override { return model() != nullptr ? model()->rowCount() : 0; }
    QString columnDescription(int column) const override
    {
        return model() != nullptr ? model()->headerData(column, Qt::Horizontal).toString() : QString();
    }
    QString rowDescription(int) const override { return {}; }
    int selectedRowCount() const override
    {
        // Runs are merged before they are summed, so a row covered by two ranges counts once. The
        // whole selection is counted, without the limit that selectedRows() has.
        std::int64_t n = 0;
        for (const auto& [top, bottom] : row_runs())
            n += bottom - top + 1;
        return static_cast<int>(std::min<std::int64_t>(n, std::numeric_limits<int>::max()));
    }
    QList<int> selectedRows() const override
    {
        QList<int> rows;
        for (const auto& [top, bottom] : row_runs())
            for (int r = top; r <= bottom && rows.size() < most_listed; ++r)
                rows << r;
        return rows;
    }
    int selectedCellCount() const override
    {
        const std::int64_t n = static_cast<std::int64_t>(selectedRowCount()) * columnCount();
        return static_cast<int>(std::min<std::int64_t>(n, std::numeric_limits<int>::max()));
    }
    QList<QAccessibleInterface*> selectedCells() const override
    {
        QList<QAccessibleInterface*> cells;
        // The limit counts cells here, not rows: with 5 columns, 65,536 cells are 13,107 whole
        // rows and the first cell of the next. It also bounds how many cell objects one request
        // can create.
        for (const int r : selectedRows())
            for (int c = 0; c < columnCount() && cells.size() < most_listed; ++c)
                cells << cellAt(r, c);
        return cells;
    }
    // Rows are chosen whole: a column is never chosen alone.
    int selectedColumnCount() const override { return 0; }
    QList<int> selectedColumns() const override { return {}; }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int row) const override
    {
        return view()->selectionModel() != nullptr && view()->selectionModel()->isRowSelected(row);
    }
    bool selectRow(int row) override { return choose_row(row, QItemSelectionModel::Select); }
    bool unselectRow(int row) override { return choose_row(row, QItemSelectionModel::Deselect); }
    bool selectColumn(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    // The cells are keyed by row number, but their persistent indexes move with the rows. After a
    // row is inserted above row 3, the cell kept under row 3 would speak for row 4, so all are
    // dropped whatever the change was.
    void modelChange(QAccessibleTableModelChangeEvent*) override
    {
        // The cells are found again by their rows when they are next asked for.
        forget_cells();
    }

private:
    // The rows chosen, as runs from the selection's ranges (each run of whole rows once).
    std::vector<std::pair<int, int>> row_runs() const
    {
        std::vector<std::pair<int, int>> runs;
        if (view()->selectionModel() == nullptr)
            return runs;
        for (const QItemSelectionRange& r : view()->selectionModel()->selection())
            runs.emplace_back(r.top(), r.bottom());
        // Sorting by first row lets one pass merge the ranges, as each can only touch the last
        // merged run.
        std::sort(runs.begin(), runs.end());
        std::vector<std::pair<int, int>> merged;
        for (const auto& run : runs)
            if (!merged.empty() && run.first <= merged.back().second + 1)
                merged.back().second = std::max(merged.back().second, run.second);
            else
                merged.push_back(run);
        return merged;
    }
    // Adds or removes one row and leaves the rest of the selection as it is, since no clearing
    // flag is passed. The Rows flag widens the index in column 0 to the whole row. Without a model
    // rowCount() is 0, so the range check refuses that case as well.
    bool choose_row(int row, QItemSelectionModel::SelectionFlag how)
    {
        if (view()->selectionModel() == nullptr || row < 0 || row >= rowCount())
            return false;
        view()->selectionModel()->select(model()->index(row, 0), how | QItemSelectionModel::Rows);
        return true;
    }
    void forget_cells()
    {
        // Qt is asked first whether it still knows the id, as an interface may have been deleted
        // by other means. Deleting through Qt also removes its registration, which a plain delete
        // would leave behind.
        for (const auto& [key, id] : cells_)
            if (QAccessible::accessibleInterface(id) != nullptr)
                QAccessible::deleteAccessibleInterface(id);
        cells_.clear();
    }

    mutable std::unordered_map<std::int64_t, QAccessible::Id> cells_;
};

QWindow* CellAccess::window() const
{
    return table_->window();
}

QAccessibleInterface* CellAccess::parent() const
{
    return table_;
}

QAccessibleInterface* CellAccess::table() const
{
    return table_;
}

// The frame of the hex table, with its title.
class FrameAccess final : public QAccessibleWidget {
public:
    explicit FrameAccess(QWidget* frame) : QAccessibleWidget(frame, QAccessible::Grouping) {}
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        if (out_of_sight(widget()))
            s.invisible = true;
        return s;
    }
};

// Qt tries a factory with the names of an object's class and its base classes. Null means the
// object is not handled here and lets Qt go on to others, so both the name and the cast must match
// before an interface is made.
QAccessibleInterface* hex_table_access(const QString& class_name, QObject* object)
{
    if (class_name == QLatin1String(HexResultsView::staticMetaObject.className()))
        if (auto* frame = qobject_cast<HexResultsView*>(object))
            return new FrameAccess(frame);
    if (class_name != QLatin1String(HexTable::staticMetaObject.className()))
        return nullptr;
    auto* view = qobject_cast<HexTable*>(object);
    return view != nullptr ? new TableAccess(view) : nullptr;
}

} // namespace

bool out_of_sight(const QWidget* widget)
{
    // The walk ends after the enclosing window, so a dialog is not judged by the window that owns
    // it. Ancestors count because a widget of normal size inside a parent one pixel wide cannot be
    // seen. A null widget gives false.
    for (const QWidget* w = widget; w != nullptr; w = w->isWindow() ? nullptr : w->parentWidget())
        if (!w->isVisible() || w->width() <= 1 || w->height() <= 1)
            return true;
    return false;
}

void install_hex_table_accessibility()
{
    // A static local is initialised on the first call only, so later calls do not install the
    // factory again.
    static const bool installed = [] {
        QAccessible::installFactory(hex_table_access);
        return true;
    }();
    (void)installed;
}

} // namespace verodyne::app
