// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/results/text_results.hpp"

#include "app/results/result_colours.hpp"
#include "app/results/text_codec.hpp"
#include "engine/memory.hpp"

#include <QApplication>
#include <QEvent>
#include <QScrollBar>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QStyle>

#include <algorithm>
#include <limits>

namespace verodyne::app {

// Paints the rule above the first row of each later comparison, then the row below it.
class RunRuleDelegate final : public QStyledItemDelegate {
public:
    // The view is the delegate's QObject parent and so deletes it; setItemDelegate() takes no
    // ownership.
    explicit RunRuleDelegate(TextResultsView& view) : QStyledItemDelegate(&view), view_(view) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const auto run = view_.runs_.find(index.row());
        // A labelled row that has not been given its extra height has no room for the band, so it
        // is painted as a plain row.
        if (run == view_.runs_.end() || option.rect.height() <= view_.rule_height_) {
            paint_row(painter, option, index);
            return;
        }
        QRect band = option.rect;
        band.setHeight(view_.rule_height_);
        painter->save();
        // The band gets the base colour, so the row's selection or line colour starts only below
        // the rule.
        painter->fillRect(band, option.palette.base());
        QFont small = option.font;
        // The label is set at 85 percent of the row's font but never under 6 points: 10 becomes
        // 8.5, while 7 would give 5.95 and becomes 6.
        small.setPointSizeF(std::max(6.0, small.pointSizeF() * 0.85));
        painter->setFont(small);
        const QFontMetrics fm(small);
        const int y = band.center().y();
        // A short piece of the rule stands before the label and the rest after it, each with a gap
        // of 6 pixels. With the band at 0 the first piece runs from 2 to 18 and the label starts
        // at 24.
        const int text_left = band.left() + 24;
        const int text_width = fm.horizontalAdvance(run->second);
        painter->setPen(QPen(option.palette.color(QPalette::Mid), 1));
        painter->drawLine(band.left() + 2, y, text_left - 6, y);
        painter->drawLine(text_left + text_width + 6, y, band.right() - 2, y);
        painter->setPen(option.palette.color(QPalette::PlaceholderText));
        painter->drawText(QRect(text_left, band.top(), text_width, band.height()), Qt::AlignLeft | Qt::AlignVCenter,
                          run->second);
        painter->restore();
        QStyleOptionViewItem below = option;
        // QRect::bottom() is the last pixel row inside the band, so the row proper begins one
        // below it.
        below.rect.setTop(band.bottom() + 1);
        paint_row(painter, below, index);
    }

    // A line wrapped where it meets the list's edge, anywhere in it, as wrapped_height()
    // measures it.
    static constexpr int wrap_flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWrapAnywhere;
    // The area a row's text may fill, used both to paint it and to measure it in
    // fit_wrapped_rows(). If the two differed, lines would break at other places than the height
    // was computed for.
    static QRect text_rect(const QWidget* view, const QRect& row)
    {
        const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
        return row.adjusted(margin, 1, -margin, 0);
    }

private:
    void paint_row(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
    {
        if (!view_.wrap_) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        // The row's band and selection as the style draws them, then its text wrapped.
        QStyleOptionViewItem o = option;
        // Takes the text, font and colours of the model's roles into the copy, which the style
        // then draws from.
        initStyleOption(&o, index);
        const QString text = o.text;
        // With the text emptied, the style draws only the background and selection; left in, it
        // would appear a second time under the wrapped text.
        o.text.clear();
        const QWidget* widget = o.widget;
        QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &o, painter, widget);
        painter->save();
        // The later choice wins: the palette's text colour, then the model's colour for a deleted
        // or inserted line, then the highlight colour for a selected row.
        QColor ink = o.palette.color(QPalette::Text);
        if (const QVariant fg = index.data(Qt::ForegroundRole); fg.canConvert<QBrush>())
            ink = fg.value<QBrush>().color();
        if ((o.state & QStyle::State_Selected) != 0)
            ink = o.palette.color(QPalette::HighlightedText);
        painter->setPen(ink);
        painter->setFont(o.font);
        painter->drawText(text_rect(widget, option.rect), wrap_flags, text);
        painter->restore();
    }

    TextResultsView& view_;
};


TextResultsModel::TextResultsModel(QObject* parent) : QAbstractListModel(parent)
{
}

int TextResultsModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: rows have no children. The cast holds because append() keeps count_ within an
    // int.
    return parent.isValid() ? 0 : static_cast<int>(count_);
}

QString TextResultsModel::display_text(std::string_view line, bool show_whitespace)
{
    return show_whitespace ? whitespace_marked(line) : decode_bytes(line);
}

QVariant TextResultsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || static_cast<std::size_t>(index.row()) >= count_)
        return {};
    switch (role) {
    case Qt::DisplayRole: {
        // The line is built in room_, which the next call overwrites; display_text() turns it into
        // a QString before that can happen.
        const std::string_view text = line(static_cast<std::size_t>(index.row()), room_);
        return display_text(text, show_whitespace_);
    }
    case Qt::ForegroundRole:
    case Qt::BackgroundRole: {
        // Deleted and inserted lines in colours of their own; same lines as the view has them.
        const auto [chunk, i] = locate(static_cast<std::size_t>(index.row()));
        const engine::RecordKind record_kind = chunk->record(i).kind;
        if (record_kind == engine::RecordKind::same)
            return {};
        const LineKind kind = record_kind == engine::RecordKind::deleted ? LineKind::deleted : LineKind::inserted;
        const QPalette palette = QGuiApplication::palette();
        return role == Qt::ForegroundRole ? line_foreground(kind, palette) : line_background(kind, palette);
    }
    default:
        return {};
    }
}

// Adds the spans as rows at the end, as many as memory and the row count allow. Returns false once
// the memory bound has cut a list short; from then on it refuses further spans until clear().
bool TextResultsModel::append(std::vector<TextSpan> spans)
{
    std::size_t added = 0;
    for (const TextSpan& s : spans)
        added += s.count;
    if (full_)
        return false;
    // A view counts its rows in an int.
    const std::size_t room = static_cast<std::size_t>(std::numeric_limits<int>::max()) - count_;
    // Nothing to insert must end here, since beginInsertRows() needs a range of at least one row.
    if (added == 0 || room == 0)
        return true;
    added = std::min(added, room);
    // The rows must fit under the memory bound with room to spare: a list that grows
    // past it would end the window in the middle of an insertion or a paint.
    const std::uint64_t available = engine::available_memory(probe_);
    // An eighth of the available memory is left out before the headroom is taken off. The
    // comparison that follows keeps the unsigned subtraction from wrapping when less than the
    // headroom remains.
    const std::uint64_t usable = available - available / 8;
    const std::uint64_t fitting = usable > headroom ? (usable - headroom) / bytes_per_row : 0;
    if (fitting < added) {
        full_ = true;
        // The rows that still fit are inserted all the same; the false at the end tells the caller
        // that the list is incomplete.
        added = static_cast<std::size_t>(fitting);
        if (added == 0)
            return false;
    }
    // The last row is inclusive: with 10 rows present and 5 added, the range is 10 to 14.
    beginInsertRows(QModelIndex(), static_cast<int>(count_), static_cast<int>(count_ + added - 1));
    std::size_t left = added;
    for (TextSpan& s : spans) {
        if (left == 0)
            break;
        // The span that crosses the limit is shortened and those after it are dropped, so the
        // spans together hold exactly `added` rows.
        s.count = std::min(s.count, left);
        left -= s.count;
        const unsigned tab_count = s.chunk->tab_count();
        for (std::size_t i = 0; i < s.count; ++i) {
            // The length is computed from the record without building the line. Tracking the
            // maximum here lets the view size its column without going through the rows again.
            const std::size_t length = engine::result_line_length(s.chunk->record(s.first + i), tab_count);
            if (length > longest_length_) {
                longest_length_ = length;
                longest_row_ = count_ + i;
            }
        }
        // first_rows_ runs parallel to spans_ and holds the row each span starts at; locate()
        // searches it, so both must grow together and in order.
        first_rows_.push_back(count_);
        count_ += s.count;
        spans_.push_back(std::move(s));
    }
    endInsertRows();
    return !full_;
}

void TextResultsModel::set_show_whitespace(bool on)
{
    if (on == show_whitespace_)
        return;
    show_whitespace_ = on;
    if (count_ > 0)
        emit dataChanged(index(0), index(static_cast<int>(count_ - 1)), {Qt::DisplayRole});
}

QString whitespace_marked(std::string_view line)
{
    // "Del(#0001) text ", "Ins(#0001) text ", "0001/0002 text ": the file's text begins
    // after the first space and ends before the last one.
    const std::size_t first = line.find(' ');
    // Without a space, or with nothing after the first one, there is no enclosed text to mark.
    if (first == std::string_view::npos || line.size() < first + 2)
        return decode_bytes(line);
    // For "Ins(#0001) text " the first space is at 10 and the size is 16, so 4 bytes from 11 are
    // taken: "text". The spaces around it belong to the layout and stay unmarked.
    const std::string_view text = line.substr(first + 1, line.size() - first - 2);
    QString marked = decode_bytes(text);
    marked.replace(QLatin1Char(' '), QChar(0x00B7));
    marked.replace(QLatin1Char('\t'), QChar(0x2192));
    return decode_bytes(line.substr(0, first + 1)) + marked + QLatin1Char(' ');
}

void TextResultsModel::clear()
{
    // The reset also makes the view drop its labels, wrapped rows and measured width, through
    // modelReset.
    beginResetModel();
    spans_.clear();
    first_rows_.clear();
    count_ = 0;
    longest_row_ = 0;
    longest_length_ = 0;
    full_ = false;
    endResetModel();
}

std::pair<const TextChunk*, std::size_t> TextResultsModel::locate(std::size_t row) const
{
    // Finds the last span starting at or before the row. With starts 0, 5 and 9, row 7 lies in the
    // span at 5, at its record `first` + 2. An empty span shares its start with the next one and
    // is passed over. The row must be below count_.
    const auto it = std::upper_bound(first_rows_.begin(), first_rows_.end(), row);
    const auto span = static_cast<std::size_t>(it - first_rows_.begin()) - 1;
    const TextSpan& s = spans_[span];
    return {s.chunk.get(), s.first + (row - first_rows_[span])};
}

engine::TextRecord TextResultsModel::record(std::size_t row) const
{
    const auto [chunk, i] = locate(row);
    return chunk->record(i);
}

// The returned view points into `room`, so it holds only until the caller changes or destroys that
// string.
std::string_view TextResultsModel::line(std::size_t row, std::string& room) const
{
    const auto [chunk, i] = locate(row);
    room.clear();
    engine::append_result_line(chunk->record(i), chunk->tab_count(), room);
    return room;
}

std::string_view TextResultsModel::longest(std::string& room) const
{
    if (count_ == 0) {
        room.clear();
        return room;
    }
    return line(longest_row_, room);
}

TextResultsView::TextResultsView(TextResultsModel* model, QWidget* parent) : QTableView(parent), model_(model)
{
    // A fixed-width font, so that indentation and columns line up as in the files.
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    setAccessibleName(tr("Results"));
    setModel(model);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Lets a row be as low as the font asks, whatever minimum the style would set.
    verticalHeader()->setMinimumSectionSize(1);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    setShowGrid(false);
    setWordWrap(false);
    setTextElideMode(Qt::ElideNone);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    fit_row_height();
    setItemDelegate(new RunRuleDelegate(*this));
    // Connected after setModel(), so the headers already know the new rows when their heights are
    // set. The width is fitted before the wrapping, which breaks lines at the column's width.
    connect(model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex&, int first, int last) {
        apply_rules(first, last);
        fit_width(false);
        fit_wrapped_rows();
        // The first lines of a list that has the focus already.
        if (hasFocus())
            show_current_row(*this);
    });
    // Only rows in sight are measured for wrapping, so scrolling has to measure those it brings
    // in.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { fit_wrapped_rows(); });
    connect(model, &QAbstractItemModel::modelReset, this, [this] {
        runs_.clear();
        wrapped_rows_.clear();
        // Without this, a new list with shorter lines would count as measured already and keep a
        // width of 0.
        measured_length_ = 0;
        line_width_ = 0;
        apply_width();
    });
}

// Gives a list without a selection a selected row, so that the keyboard has a visible place to
// start from. It prefers the current row, then the one at the top of the viewport, then the first;
// an existing selection is left alone.
void show_current_row(QAbstractItemView& view)
{
    const QAbstractItemModel* m = view.model();
    QItemSelectionModel* selection = view.selectionModel();
    if (m == nullptr || selection == nullptr || m->rowCount() == 0 || selection->hasSelection())
        return;
    QModelIndex current = view.currentIndex();
    if (!current.isValid())
        current = view.indexAt(QPoint(0, 0));
    if (!current.isValid())
        current = m->index(0, 0);
    selection->setCurrentIndex(current, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// Row 0 gets no rule, as nothing comes before it. The label may be set before its row exists: it
// is kept, and the row gets its height when it is inserted.
void TextResultsView::mark_run(int first_row, const QString& label)
{
    if (first_row <= 0)
        return;
    runs_[first_row] = label;
    if (first_row < model_->rowCount())
        apply_rules(first_row, first_row);
}

QString TextResultsView::run_label(int row) const
{
    const auto it = runs_.find(row);
    return it == runs_.end() ? QString() : it->second;
}

void TextResultsView::set_wrap_lines(bool on)
{
    if (on == wrap_)
        return;
    wrap_ = on;
    setWordWrap(on);
    setHorizontalScrollBarPolicy(on ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    if (!on) {
        // Only rows whose height was changed by wrapping are reset, which spares a walk through
        // the whole list.
        for (const int row : wrapped_rows_)
            if (row < model_->rowCount())
                verticalHeader()->resizeSection(row, plain_height(row));
        wrapped_rows_.clear();
    }
    // The column takes its new width first, since fit_wrapped_rows() measures against it.
    apply_width();
    fit_wrapped_rows();
    viewport()->update();
}

int TextResultsView::plain_height(int row) const
{
    return verticalHeader()->defaultSectionSize() + (runs_.count(row) != 0 ? rule_height_ : 0);
}

// Gives the rows in sight the height their wrapped text needs and notes in wrapped_rows_ which
// ones differ from their plain height, for set_wrap_lines() to undo.
void TextResultsView::fit_wrapped_rows()
{
    if (!wrap_ || model_->rowCount() == 0)
        return;
    const QRect width_of(0, 0, columnWidth(0), 1 << 20);
    const QRect room = RunRuleDelegate::text_rect(this, width_of);
    const QFontMetrics fm(font());
    // rowAt() gives -1 where there is no row, hence the lower bound.
    const int first = std::max(0, rowAt(0));
    // The position is asked for anew on each turn, because a row that grows pushes the following
    // ones down and perhaps out of sight.
    for (int row = first; row < model_->rowCount() && rowViewportPosition(row) < viewport()->height(); ++row) {
        const QString text = model_->index(row, 0).data().toString();
        const int lines = std::max(1, fm.boundingRect(room, RunRuleDelegate::wrap_flags, text).height() /
                                          std::max(1, fm.lineSpacing()));
        const int plain = plain_height(row);
        // The plain height already holds one line, so only the further ones are added: with a
        // plain height of 17, a spacing of 15 and 3 lines, 17 + 30 = 47.
        const int height = plain + (lines - 1) * fm.lineSpacing();
        // Resizing can move the scroll bar, which calls this method again; leaving correct heights
        // alone lets that come to rest.
        if (verticalHeader()->sectionSize(row) != height)
            verticalHeader()->resizeSection(row, height);
        if (height != plain)
            wrapped_rows_.insert(row);
        else
            wrapped_rows_.erase(row);
    }
}

void TextResultsView::apply_rules(int first, int last)
{
    const int height = verticalHeader()->defaultSectionSize();
    // runs_ is ordered by row, so only labels within the range are visited. Labels set ahead of
    // their rows are skipped until those rows arrive.
    for (auto it = runs_.lower_bound(first); it != runs_.end() && it->first <= last; ++it)
        if (it->first < model_->rowCount())
            verticalHeader()->resizeSection(it->first, height + rule_height_);
}

void TextResultsView::focusInEvent(QFocusEvent* event)
{
    QTableView::focusInEvent(event);
    show_current_row(*this);
}

void TextResultsView::changeEvent(QEvent* event)
{
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        fit_row_height();
        // Remeasures even though the longest line is the same, as its width in pixels depends on
        // the font.
        fit_width(true);
        fit_wrapped_rows();
    }
}

void TextResultsView::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    apply_width();
    fit_wrapped_rows();
}

void TextResultsView::fit_row_height()
{
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 2);
    // The rule's band is one text line high. Both heights follow the font, so rows that carry a
    // rule are sized again here.
    rule_height_ = fontMetrics().height();
    if (model_ != nullptr && !runs_.empty())
        apply_rules(0, model_->rowCount() - 1);
}

void TextResultsView::fit_width(bool remeasure)
{
    // Only the longest line by bytes is measured, once per insertion: the cost does not
    // grow with the number of lines.
    if (!remeasure && model_->longest_length() <= measured_length_)
        return;
    std::string room;
    const std::string_view longest = model_->longest(room);
    measured_length_ = longest.size();
    // The same margin that text_rect() leaves, counted for both sides.
    const int margin = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1);
    line_width_ = fontMetrics().horizontalAdvance(decode_bytes(longest)) + margin;
    apply_width();
}

void TextResultsView::apply_width()
{
    // Never narrower than the view, so that a selection spans the whole row; with Wrap
    // Lines as wide as the view.
    const int width = wrap_ ? viewport()->width() : std::max(line_width_, viewport()->width());
    if (columnWidth(0) != width)
        setColumnWidth(0, width);
}

} // namespace verodyne::app
