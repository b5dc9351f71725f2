// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/results/side_by_side_accessible.hpp"

#include "app/accessible_events.hpp"
#include "app/results/change_map.hpp"
#include "app/results/push_strip.hpp"
#include "app/results/side_by_side_layout.hpp"
#include "app/results/side_by_side_pane.hpp"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLocale>
#include <QPointer>
#include <QStringList>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <unordered_map>

namespace verodyne::app {

using engine::FileSide;
using engine::no_line;
using engine::RowKind;
using side_by_side::line_of;

namespace {

// The changes the change map names one by one; past them it tells how many more.
constexpr std::uint64_t most_places = 50;

// Formats in the default locale, so 1234567 is read as "1,234,567" in an English one. The cast
// picks one overload of toString, since std::uint64_t is a different built-in type from one
// platform to another.
QString number(std::uint64_t n)
{
    return QLocale().toString(static_cast<qulonglong>(n));
}

// Free functions here call SideBySideView::tr so that their words share one translation context
// with the texts of the view's own methods.
QString side_name(FileSide side)
{
    return side == FileSide::old_file ? SideBySideView::tr("Old File") : SideBySideView::tr("New File");
}

// Ignored differences are read out as "same", so a listener hears no change there. The switch has
// no default, which lets a compiler warn when a new RowKind is left out.
QString kind_word(RowKind kind)
{
    switch (kind) {
    case RowKind::same:
    case RowKind::ignored:
        return SideBySideView::tr("same");
    case RowKind::deleted:
        return SideBySideView::tr("deleted");
    case RowKind::inserted:
        return SideBySideView::tr("inserted");
    case RowKind::changed:
        return SideBySideView::tr("changed");
    }
    // Reached just by a value outside the enumeration, which gives an empty word.
    return {};
}

} // namespace

// --- the texts ------------------------------------------------------------------------

QString SideBySideView::kind_text(FileSide side, std::uint64_t r) const
{
    // The side decides before the row's kind does: an inserted row has no line in the old file, so
    // the old pane says "filler" while the new pane says "inserted". A row past the end, or a pair
    // that cannot be read, gives an empty string.
    if (!readable() || r >= rows())
        return {};
    const engine::AlignedRow row = pair_->row(r);
    return line_of(row, side) == no_line ? SideBySideView::tr("filler") : kind_word(row.kind);
}

QString SideBySideView::accessible_line(FileSide side, std::uint64_t r) const
{
    if (!readable() || r >= rows())
        return {};
    const std::uint64_t line = line_of(pair_->row(r), side);
    if (line == no_line)
        return tr("filler");
    // One arg() call with all three strings fills the places in a single pass. With chained calls,
    // a "%1" inside the file's own text could be taken for a place to fill.
    return tr("line %1, %2: %3").arg(number(line + 1), kind_text(side, r), line_text(side, r));
}

QString SideBySideView::accessible_current(FileSide side) const
{
    if (!readable() || !current_ || *current_ >= rows())
        return {};
    const QString line = accessible_line(side, *current_);
    if (const std::uint64_t change = pair_->row(*current_).change; change != no_line)
        return tr("change %1 of %2, %3").arg(number(change + 1), number(pair_->changes()), line);
    return line;
}

// Builds one text for the whole map: the summary from changes_text, then a part for each of the
// first most_places changes, then how many are left, all joined with "; ".
QString SideBySideView::changes_places() const
{
    if (!readable())
        return {};
    QStringList parts{changes_text()};
    const std::uint64_t n = pair_->changes();
    for (std::uint64_t c = 0; c < std::min(n, most_places); ++c) {
        const std::uint64_t first = pair_->change_row(c);
        // Counts at least one row, so the loop below looks at the change's first row even if the
        // pair gives it a count of 0.
        const std::uint64_t count = std::max<std::uint64_t>(pair_->change_rows(c), 1);
        QStringList sides;
        for (const FileSide side : {FileSide::old_file, FileSide::new_file}) {
            // A side's lines in a change follow each other: its first and last row with one.
            std::uint64_t a = no_line;
            std::uint64_t b = no_line;
            for (std::uint64_t r = first; r < first + count; ++r)
                if (const std::uint64_t line = line_of(pair_->row(r), side); line != no_line) {
                    a = a == no_line ? line : a;
                    b = line;
                }
            // A side with fillers all through the change is left out, so a pure insertion names
            // the new file alone.
            if (a == no_line)
                continue;
            sides << (a == b ? tr("%1 line %2").arg(side_name(side), number(a + 1))
                             : tr("%1 lines %2 to %3").arg(side_name(side), number(a + 1), number(b + 1)));
        }
        // The kind word comes from the change's first row and stands for the whole change.
        parts << tr("change %1, %2: %3")
                     .arg(number(c + 1), kind_word(pair_->row(first).kind), sides.join(QStringLiteral(", ")));
    }
    // With 53 changes this adds "and 3 more". The %n form takes an int, which chooses the plural
    // in the translation, so the count is capped at INT_MAX before the cast.
    if (n > most_places)
        parts << tr("and %n more", nullptr, static_cast<int>(std::min<std::uint64_t>(n - most_places, INT_MAX)));
    return parts.join(QStringLiteral("; "));
}

// Names the changes that begin among the rows in sight, for the push strip's description. A view
// that takes no edits gets its own text before any row is read.
QString SideBySideView::arrows_in_sight() const
{
    if (!readable() || !editable_)
        return tr("No arrows: the panes take no edits now");
    QStringList changes;
    const std::uint64_t end = std::min(rows(), top_ + rows_in_sight());
    // A change counts just where its first row is in sight. With rows 20 to 49 shown, a change
    // over rows 18 to 25 is not named, and one over rows 48 to 60 is.
    for (std::uint64_t r = top_; r < end; ++r)
        if (const std::uint64_t change = pair_->row(r).change; change != no_line && pair_->change_row(change) == r)
            changes << number(change + 1);
    if (changes.isEmpty())
        return tr("No change in sight");
    return tr("Arrows beside changes %1").arg(changes.join(QStringLiteral(", ")));
}

namespace {

class PaneAccess;

// One row of a pane: made when a screen reader asks for it; it reads the row afresh
// each time, so that edits and a new pair need nothing of it.
class RowAccess final : public QAccessibleInterface, public QAccessibleTableCellInterface {
public:
    // Keeps the row's number and none of its content. PaneAccess::cellAt makes these and registers
    // them with Qt, and the table pointer is not owned.
    RowAccess(SideBySidePane* pane, std::uint64_t row, PaneAccess* table) : pane_(pane), row_(row), table_(table) {}

    // Turns false when the pane is destroyed, which empties the QPointer, or when an edit leaves
    // fewer rows than this number. The methods that read the row ask this first.
    bool isValid() const override { return pane_ != nullptr && row_ < pane_->view().rows(); }
    // No QObject stands behind a row, so Qt cannot drop the cell along with one.
    // PaneAccess::forget_rows deletes it instead.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return {};
        const SideBySideView& view = pane_->view();
        switch (t) {
        case QAccessible::Name:
            return view.accessible_line(pane_->side(), row_);
        case QAccessible::Description:
            return view.kind_text(pane_->side(), row_);
        case QAccessible::Value:
            return view.line_text(pane_->side(), row_);
        default:
            return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override {}
    // Given in screen coordinates, across the pane's full width. The height counts each line the
    // row is drawn on: 3 lines at a row height of 18 make 54 pixels. A row out of sight has an
    // empty rectangle.
    QRect rect() const override
    {
        if (!isValid() || !in_sight())
            return {};
        const SideBySideView& view = pane_->view();
        const int y = view.row_y(row_);
        return {pane_->mapToGlobal(QPoint(0, y)), QSize(pane_->width(), view.row_lines(row_) * view.row_height())};
    }
    QAccessible::Role role() const override { return QAccessible::Cell; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid())
            return s;
        s.selectable = true;
        s.focusable = true;
        s.multiSelectable = true;
        s.extSelectable = true;
        s.selected = isSelected();
        const SideBySideView& view = pane_->view();
        // current_row() is an optional, and an empty one equals no row number, so without a
        // current row nothing is focused.
        s.focused = pane_->hasFocus() && view.current_row() == row_;
        s.invisible = !in_sight() || !pane_->isVisible();
        return s;
    }
    // The cast to the second base is needed before the pointer becomes void*: that base lies at
    // another address within the object, and the caller turns the void* straight back into the
    // table cell type.
    void* interface_cast(QAccessible::InterfaceType t) override
    {
        return t == QAccessible::TableCellInterface ? static_cast<QAccessibleTableCellInterface*>(this) : nullptr;
    }

    // The view holds one selection, which belongs to one side, so the same row in the other pane
    // is not selected. Both ends are part of it: first 4 and last 9 select rows 4 to 9.
    bool isSelected() const override
    {
        const SideBySideView& view = pane_->view();
        return isValid() && view.current_row() && view.selection_side() == pane_->side() &&
               row_ >= view.selection_first() && row_ <= view.selection_last();
    }
    QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return 0; }
    int rowIndex() const override { return static_cast<int>(std::min<std::uint64_t>(row_, INT_MAX)); }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override;

private:
    // The row just past the page is already out of sight: with top row 20 and 30 rows shown, 49 is
    // in and 50 is not. It reads pane_ without a check, so callers ask isValid first.
    bool in_sight() const
    {
        const SideBySideView& view = pane_->view();
        return row_ >= view.top_row() && row_ < view.top_row() + view.rows_in_sight();
    }

    // Becomes null by itself when the pane is destroyed, which a screen reader still holding the
    // cell can outlast.
    QPointer<SideBySidePane> pane_;
    std::uint64_t row_;
    // The table that made this cell, returned by parent() and table(). It is a plain pointer, so
    // the table deletes its cells in its own destructor.
    PaneAccess* table_;
};

// A pane: a table of its rows in one column, named for its side.
class PaneAccess final : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit PaneAccess(SideBySidePane* pane) : QAccessibleWidget(pane, QAccessible::Table) {}
    // The cells point back at this table, so they have to go before it does.
    ~PaneAccess() override { forget_rows(); }

    // The static cast holds because side_by_side_access makes a PaneAccess just for an object that
    // dynamic_cast found to be a SideBySidePane.
    SideBySidePane* pane() const { return static_cast<SideBySidePane*>(widget()); }
    SideBySideView& view() const { return pane()->view(); }

    void* interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }
    // The value is the current row in words and the description its place among the changes.
    // announce_place sends events for both when they change. Other texts, the name among them,
    // come from the widget.
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return view().accessible_current(pane()->side());
        if (t == QAccessible::Description)
            return view().position_text();
        return QAccessibleWidget::text(t);
    }

    int childCount() const override { return rowCount(); }
    QAccessibleInterface* child(int index) const override { return cellAt(index, 0); }
    // Asks the cell which table it belongs to, so a row of the other pane gives -1 and not a row
    // number that happens to fit. The const_cast is there because tableCellInterface() is not a
    // const method.
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (child == nullptr || child->role() != QAccessible::Cell)
            return -1;
        const auto* cell = const_cast<QAccessibleInterface*>(child)->tableCellInterface();
        return cell != nullptr && cell->table() == this ? cell->rowIndex() : -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        const QPoint at = pane()->mapFromGlobal(QPoint(x, y));
        if (!pane()->rect().contains(at))
            return nullptr;
        const std::uint64_t row = view().row_at(at.y()).first;
        // Checks the point against the bottom edge of the row found, so a click in the empty space
        // below a short file's last row gives no cell.
        const bool on_row = at.y() < view().row_y(row) + view().row_lines(row) * view().row_height();
        return row < view().rows() && on_row ? cellAt(static_cast<int>(std::min<std::uint64_t>(row, INT_MAX)), 0) : nullptr;
    }
    // Answers with the current row whether or not the pane has the focus. Table indexes are ints,
    // so a row past INT_MAX has no cell to give.
    QAccessibleInterface* focusChild() const override
    {
        const std::optional<std::uint64_t> current = view().current_row();
        return current && *current <= INT_MAX ? cellAt(static_cast<int>(*current), 0) : nullptr;
    }

    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    // Makes a cell the first time its row is asked for and gives the same one back later, so a
    // long file costs no more than the rows a screen reader visits. An index out of range gives
    // nullptr.
    QAccessibleInterface* cellAt(int row, int column) const override
    {
        if (row < 0 || column != 0 || row >= rowCount())
            return nullptr;
        const auto found = rows_.find(row);
        // Qt may have dropped the interface since it was registered. The id then finds nothing,
        // and a new cell takes over its entry.
        if (found != rows_.end())
            if (QAccessibleInterface* cell = QAccessible::accessibleInterface(found->second))
                return cell;
        auto* cell = new RowAccess(pane(), static_cast<std::uint64_t>(row), const_cast<PaneAccess*>(this));
        // Registering hands the cell to Qt's cache, which keeps it until
        // deleteAccessibleInterface. This map holds just the id.
        rows_[row] = QAccessible::registerAccessibleInterface(cell);
        return cell;
    }
    int columnCount() const override { return 1; }
    int rowCount() const override { return static_cast<int>(std::min<std::uint64_t>(view().rows(), INT_MAX)); }
    QString columnDescription(int) const override { return text(QAccessible::Name); }
    QString rowDescription(int row) const override
    {
        return row >= 0 ? view().kind_text(pane()->side(), static_cast<std::uint64_t>(row)) : QString();
    }
    int selectedRowCount() const override
    {
        if (!view().current_row() || view().selection_side() != pane()->side())
            return 0;
        // Both ends count, so a selection from row 4 to row 9 is 9 - 4 + 1 = 6 rows.
        return static_cast<int>(std::min<std::uint64_t>(view().selection_last() - view().selection_first() + 1, INT_MAX));
    }
    QList<int> selectedRows() const override
    {
        QList<int> rows;
        // Lists at most 65536 rows, as selectedCells makes a cell for each of them.
        // selectedRowCount still tells the full number.
        const int n = std::min(selectedRowCount(), 1 << 16);
        for (int k = 0; k < n; ++k)
            rows << static_cast<int>(view().selection_first()) + k;
        return rows;
    }
    int selectedCellCount() const override { return selectedRowCount(); }
    QList<QAccessibleInterface*> selectedCells() const override
    {
        QList<QAccessibleInterface*> cells;
        for (const int r : selectedRows())
            cells << cellAt(r, 0);
        return cells;
    }
    int selectedColumnCount() const override { return 0; }
    QList<int> selectedColumns() const override { return {}; }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int row) const override
    {
        // selectedRowCount() is 0 when the selection is on the other side or there is no current
        // row, so the bounds are compared just for this pane's own selection.
        return row >= 0 && selectedRowCount() > 0 && static_cast<std::uint64_t>(row) >= view().selection_first() &&
               static_cast<std::uint64_t>(row) <= view().selection_last();
    }
    bool selectRow(int row) override
    {
        if (row < 0 || row >= rowCount())
            return false;
        view().select_rows(pane()->side(), static_cast<std::uint64_t>(row), static_cast<std::uint64_t>(row));
        return true;
    }
    bool unselectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    // Row numbers may mean other rows after a change to the table, so the cells are dropped and
    // cellAt makes new ones on demand.
    void modelChange(QAccessibleTableModelChangeEvent*) override { forget_rows(); }

private:
    // Deletes through Qt's cache, so that the object and its id go together. An id the cache no
    // longer knows is passed over.
    void forget_rows()
    {
        for (const auto& [row, id] : rows_)
            if (QAccessible::accessibleInterface(id) != nullptr)
                QAccessible::deleteAccessibleInterface(id);
        rows_.clear();
    }

    // Row number to interface id. Ids are kept because one can be looked up after its cell is
    // gone, where a pointer would dangle. It is mutable because cellAt is const in Qt's interface
    // and still fills it.
    mutable std::unordered_map<int, QAccessible::Id> rows_;
};

// Defined down here, as are parent() and table(), because PaneAccess must be a complete type
// before its members are called or it is converted to its base.
QWindow* RowAccess::window() const
{
    return table_->window();
}

QAccessibleInterface* RowAccess::parent() const
{
    return table_;
}

QAccessibleInterface* RowAccess::table() const
{
    return table_;
}

// The change map and the push strip: named, and described by where the changes are.
class MapAccess final : public QAccessibleWidget {
public:
    explicit MapAccess(ChangeMap* map) : QAccessibleWidget(map, QAccessible::Chart) {}
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Description)
            return static_cast<ChangeMap*>(widget())->view().changes_places();
        return QAccessibleWidget::text(t);
    }
};

class StripAccess final : public QAccessibleWidget {
public:
    explicit StripAccess(PushStrip* strip) : QAccessibleWidget(strip, QAccessible::Grouping) {}
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Description)
            return static_cast<PushStrip*>(widget())->view().arrows_in_sight();
        return QAccessibleWidget::text(t);
    }
};

// The factory Qt calls to find an object's interface; nullptr leaves the object to other
// factories. The dynamic casts tell the three widgets apart by their C++ type, where the class
// name is the same for all of them.
QAccessibleInterface* side_by_side_access(const QString& class_name, QObject* object)
{
    // The panes, the map and the strip are plain widgets to Qt's meta-objects.
    if (class_name != QLatin1String("QWidget") || object == nullptr || !object->isWidgetType())
        return nullptr;
    if (auto* pane = dynamic_cast<SideBySidePane*>(object))
        return new PaneAccess(pane);
    if (auto* map = dynamic_cast<ChangeMap*>(object))
        return new MapAccess(map);
    if (auto* strip = dynamic_cast<PushStrip*>(object))
        return new StripAccess(strip);
    return nullptr;
}

} // namespace

// Tells a screen reader that the current row of the active side moved. It sends the description,
// then the value, and the focus last, and does nothing without a current row.
void SideBySideView::announce_place()
{
    if (!current_)
        return;
    QWidget* pane = panes_[side_ == FileSide::old_file ? 0 : 1];
    // The pane's value and description (where among the changes the row is) changed; the
    // row itself takes the focus where the pane has it, as a list's current row does.
    QAccessibleEvent described(pane, QAccessible::DescriptionChanged);
    accessible_events::tell(described);
    QAccessibleValueChangeEvent moved(pane, accessible_current(side_));
    accessible_events::tell(moved);
    // Without the keyboard focus, a focus event would pull the reader away from where the user is.
    // The child index is the row number, as PaneAccess::child takes it, so it must fit an int.
    if (pane->hasFocus() && *current_ <= INT_MAX) {
        QAccessibleEvent focus(pane, QAccessible::Focus);
        focus.setChild(static_cast<int>(*current_));
        accessible_events::tell(focus);
    }
}

void install_side_by_side_accessibility()
{
    // A static local is initialised once, even with several threads, so later calls do not install
    // the factory again.
    static const bool installed = [] {
        QAccessible::installFactory(side_by_side_access);
        return true;
    }();
    (void)installed;
}

} // namespace verodyne::app
