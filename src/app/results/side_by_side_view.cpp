// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/results/side_by_side_view.hpp"

#include "app/results/change_map.hpp"
#include "app/results/push_strip.hpp"
#include "app/results/side_by_side_accessible.hpp"
#include "app/results/side_by_side_pane.hpp"

#include "app/results/result_colours.hpp"
#include "app/results/text_codec.hpp"
#include "app/results/text_editing.hpp"
#include "app/window/phrase_text.hpp"
#include "engine/find_text.hpp"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QGlyphRun>
#include <QPainter>
#include <QPixmap>
#include <QRawFont>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

namespace verodyne::app {

using engine::AlignedRow;
using engine::ByteRange;
using engine::FileSide;
using engine::no_line;
using engine::RowKind;
using side_by_side::Cell;
using side_by_side::lay_out_line;
using side_by_side::line_of;
using side_by_side::text_margin;

namespace {

// The vertical bar counts in ints: past this many rows a step of it stands for several.
constexpr std::uint64_t bar_steps = static_cast<std::uint64_t>(INT_MAX / 2);
// In-line marks are kept for this many rows at most (the rows drawn lately).
constexpr std::size_t kept_marks = 4096;

// Keeps the state that the panes, the change map and the push strip draw from: the pair, the top
// row, the sideways offset, the current row with its anchor, and the latest match. Positions are
// rows of the pair; line_of turns one into a side's line, or no_line for a filler. Commands change
// this state, bring the row into sight and repaint. Whatever alters the height of wrapped rows
// must empty row_lines_ before fit_bars runs, since the scroll range is worked out from those
// heights. Copying and finding hand out work that holds the pair by shared pointer.
int side_index(FileSide side) noexcept
{
    return side == FileSide::old_file ? 0 : 1;
}

} // namespace

// --- the view -----------------------------------------------------------------------

SideBySideView::SideBySideView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("side_by_side"));
    setAccessibleName(SideBySideView::tr("Side by Side"));
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    install_side_by_side_accessibility();
    // The gap between the panes and the corner below the scroll bar are the view's own:
    // painted, so that nothing shown there before (the result list) stays behind.
    setAutoFillBackground(true);
    // The panes have to exist before fit_metrics and fit_bars at the end, as the bars are fitted
    // to their width and height.
    panes_[0] = new SideBySidePane(*this, FileSide::old_file);
    panes_[1] = new SideBySidePane(*this, FileSide::new_file);
    map_ = new ChangeMap(*this);
    strip_ = new PushStrip(*this);
    vbar_ = new QScrollBar(Qt::Vertical, this);
    hbar_ = new QScrollBar(Qt::Horizontal, this);
    vbar_->setObjectName(QStringLiteral("side_by_side_vertical"));
    hbar_->setObjectName(QStringLiteral("side_by_side_horizontal"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->setHorizontalSpacing(2);
    grid->addWidget(panes_[0], 0, 0);
    grid->addWidget(strip_, 0, 1);
    grid->addWidget(panes_[1], 0, 2);
    grid->addWidget(map_, 0, 3);
    grid->addWidget(vbar_, 0, 4);
    // The sideways bar spans both panes and the strip between them, since one offset moves both
    // sides.
    grid->addWidget(hbar_, 1, 0, 1, 3);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(2, 1);
    setFocusProxy(panes_[0]);
    // A step of the bar can stand for several rows, so its last value is taken as max_top()
    // itself, not as a multiple of bar_scale_.
    connect(vbar_, &QScrollBar::valueChanged, this, [this](int value) {
        const std::uint64_t mt = max_top();
        const std::uint64_t top =
            value >= vbar_->maximum() ? mt : std::min(mt, static_cast<std::uint64_t>(value) * bar_scale_);
        if (top != top_) {
            top_ = top;
            repaint_panes();
        }
    });
    connect(hbar_, &QScrollBar::valueChanged, this, [this](int value) {
        // Only the panes depend on left_; the map and the strip need no repaint.
        if (value != left_) {
            left_ = value;
            for (QWidget* w : panes_)
                w->update();
        }
    });
    // First, because fit_bars divides by the character width and the row height.
    fit_metrics();
    fit_bars();
}

SideBySideView::~SideBySideView() = default;

QWidget* SideBySideView::pane(FileSide side) const noexcept
{
    return panes_[side_index(side)];
}

QWidget* SideBySideView::change_map() const noexcept
{
    return map_;
}

QWidget* SideBySideView::push_strip() const noexcept
{
    return strip_;
}

// Everything that counts in rows or lines of the old pair is dropped before the bars are fitted,
// or cached heights and marks would be taken for rows of the new one. A null pair is allowed and
// leaves an empty view.
void SideBySideView::set_pair(std::shared_ptr<engine::AlignedPair> pair)
{
    pair_ = std::move(pair);
    ++pair_generation_;
    marks_.clear();
    row_lines_.clear();
    top_ = 0;
    left_ = 0;
    current_.reset();
    anchor_ = 0;
    carets_[0] = carets_[1] = {};
    selection_from_[0].reset();
    selection_from_[1].reset();
    match_.reset();
    widest_columns_ = 0;
    // A starting width; saw_columns raises it when a line drawn turns out to take more columns.
    if (pair_)
        widest_columns_ = std::max(pair_->longest_line(FileSide::old_file), pair_->longest_line(FileSide::new_file)) + 1;
    fit_bars();
    vbar_->setValue(0);
    hbar_->setValue(0);
    // The pair opens at its first change, with the rows that lead up to it.
    if (pair_ && readable() && pair_->changes() > 0)
        show_row(pair_->change_row(0));
    repaint_panes();
    if (pair_)
        emit status_changed(changes_text());
}

std::uint64_t SideBySideView::rows() const noexcept
{
    return pair_ ? pair_->rows() : 0;
}

// False with no pair and also once its files have changed; the methods that read text test this
// first.
bool SideBySideView::readable() const noexcept
{
    return pair_ && !pair_->damaged();
}

void SideBySideView::set_show_whitespace(bool on)
{
    if (on == show_whitespace_)
        return;
    show_whitespace_ = on;
    // The layout takes this setting as input, so the cached heights of wrapped rows no longer
    // hold.
    forget_row_lines();
    fit_bars();
    repaint_panes();
}

void SideBySideView::set_tab_width(int columns)
{
    // Held to 1 to 64 columns, whatever the caller passes.
    tab_width_ = std::clamp(columns, 1, 64);
    forget_row_lines();
    fit_bars();
    repaint_panes();
}

void SideBySideView::set_wrap_lines(bool on)
{
    if (on == wrap_)
        return;
    wrap_ = on;
    forget_row_lines();
    // Wrapped lines do not scroll sideways; when wrapping ends, the lines start from their left
    // edge.
    left_ = 0;
    fit_bars();
    // The current row stays in sight.
    if (current_)
        show_row(*current_);
    repaint_panes();
}

// wrapped_at_ notes the width the next heights will be counted for, which lets fit_bars see after
// a resize that they are out of date.
void SideBySideView::forget_row_lines()
{
    row_lines_.clear();
    wrapped_at_ = wrap_columns();
}

// The narrower pane decides for both, so that a row breaks at the same column on either side: 400
// pixels at 8.4 give 47. At least 8, which also keeps divisions by it from meeting 0 in a very
// narrow pane.
std::uint64_t SideBySideView::wrap_columns() const noexcept
{
    const int shown = std::min(panes_[0]->text_width(), panes_[1]->text_width());
    return std::max<std::uint64_t>(8, static_cast<std::uint64_t>(shown / metrics_.char_width));
}

// The taller of the two sides sets the row's height, so that facing lines start level. Counting
// means laying out both lines, so results are cached until forget_row_lines.
int SideBySideView::row_lines(std::uint64_t r) const
{
    if (!wrap_ || !readable() || r >= rows())
        return 1;
    if (const auto it = row_lines_.find(r); it != row_lines_.end())
        return it->second;
    const AlignedRow row = pair_->row(r);
    const std::uint64_t w = wrap_columns();
    std::uint64_t most = 1;
    std::vector<Cell> none;
    for (const FileSide side : {FileSide::old_file, FileSide::new_file}) {
        const std::uint64_t line = line_of(row, side);
        if (line == no_line)
            continue;
        // Starting at the largest column, the layout collects no cells and only counts the
        // columns.
        const std::optional<std::uint64_t> columns =
            lay_out_line(pair_->text(side, line), tab_width_, show_whitespace_, UINT64_MAX, UINT64_MAX, none);
        // Rounded up: with w 80, 80 columns take one line and 81 take two. An empty line gives 0,
        // and the max keeps it at one.
        if (columns)
            most = std::max(most, (*columns + w - 1) / w);
    }
    // A row is never taller than a million lines of the panes.
    const int lines = static_cast<int>(std::min<std::uint64_t>(most, 1 << 20));
    // Emptied as a whole when full; heights dropped are counted again when next asked for.
    if (row_lines_.size() >= kept_marks)
        row_lines_.clear();
    row_lines_.emplace(r, lines);
    return lines;
}

// The top of a row in pixels; rows above top_ give 0. With wrapping the heights are added up only
// until they pass the pane's, so for a row further down the result just means below the bottom.
int SideBySideView::row_y(std::uint64_t r) const
{
    if (!wrap_)
        return static_cast<int>(std::min<std::uint64_t>(r > top_ ? r - top_ : 0, INT_MAX / 64)) * metrics_.row_height;
    const int height = panes_[0]->height();
    int y = 0;
    for (std::uint64_t k = top_; k < r && y <= height; ++k)
        y += row_lines(k) * metrics_.row_height;
    return y;
}

// The row at a height, and which of its wrapped lines. With lines of 20 pixels and rows of 1 and 3
// lines, y 50 passes the first row and gives (50 - 20) / 20 = 1 in the second. Points below the
// last row count as its last line.
std::pair<std::uint64_t, int> SideBySideView::row_at(int y) const
{
    const int rh = metrics_.row_height;
    y = std::max(0, y);
    if (rows() == 0)
        return {0, 0};
    if (!wrap_)
        return {std::min(top_ + static_cast<std::uint64_t>(y / rh), rows() - 1), 0};
    std::uint64_t r = top_;
    int at = 0;
    for (; r + 1 < rows(); ++r) {
        const int h = row_lines(r) * rh;
        if (y < at + h)
            break;
        at += h;
    }
    return {r, std::min((y - at) / rh, row_lines(r) - 1)};
}

// The top row that puts `row` at the bottom, wholly in sight: for row 99 and a page of 30 that is
// 70. With wrapping, rows are added upwards while they fit; a row taller than the pane becomes the
// top itself.
std::uint64_t SideBySideView::top_for_bottom(std::uint64_t row) const
{
    if (!wrap_) {
        const std::uint64_t page = rows_in_sight();
        return row + 1 > page ? row + 1 - page : 0;
    }
    const int height = panes_[0]->height();
    std::uint64_t top = row;
    int used = row_lines(row) * metrics_.row_height;
    while (top > 0) {
        const int h = row_lines(top - 1) * metrics_.row_height;
        if (used + h > height)
            break;
        used += h;
        --top;
    }
    return top;
}

QString SideBySideView::gutter_text(FileSide side, std::uint64_t row) const
{
    if (!readable() || row >= rows())
        return {};
    const std::uint64_t line = line_of(pair_->row(row), side);
    return line == no_line ? QString() : QString::number(line + 1);
}

// The tint goes by the side, not by the kind: a changed row is `deleted` on the old side and
// `inserted` on the new. A side with no line is a filler whatever the kind, so that is tested
// first. Ignored differences look like equal lines.
RowTint SideBySideView::tint(FileSide side, std::uint64_t r) const
{
    if (!readable() || r >= rows())
        return RowTint::none;
    const AlignedRow row = pair_->row(r);
    if (line_of(row, side) == no_line)
        return RowTint::filler;
    switch (row.kind) {
    case RowKind::same:
    case RowKind::ignored:
        return RowTint::none;
    case RowKind::deleted:
    case RowKind::inserted:
    case RowKind::changed:
        return side == FileSide::old_file ? RowTint::deleted : RowTint::inserted;
    }
    return RowTint::none;
}

QString SideBySideView::line_text(FileSide side, std::uint64_t r) const
{
    if (!readable() || r >= rows())
        return {};
    const std::uint64_t line = line_of(pair_->row(r), side);
    if (line == no_line)
        return {};
    std::vector<Cell> cells;
    lay_out_line(pair_->text(side, line), tab_width_, false, 0, UINT64_MAX, cells);
    QString shown;
    for (const Cell& c : cells) {
        int k = 0;
        for (; k < 2 && c.glyphs[k] != 0; ++k)
            shown += QString::fromUcs4(&c.glyphs[k], 1);
        // Padded to the cell's width, so that characters stand at the column they are drawn at: 4
        // columns with one glyph add three spaces.
        shown += QString(c.columns - k, QLatin1Char(' '));
    }
    return shown;
}

// Marks are worked out when a row is first asked for. The reference points into the cache, which a
// call for another row may empty, so it must be used up before the next call.
const engine::InlineMarks& SideBySideView::marks(std::uint64_t row) const
{
    const auto it = marks_.find(row);
    if (it != marks_.end())
        return it->second;
    if (marks_.size() >= kept_marks)
        marks_.clear();
    return marks_.emplace(row, pair_->marks(row)).first->second;
}

// Called while a pane paints. The width only grows here; set_pair starts it anew.
void SideBySideView::saw_columns(std::uint64_t columns)
{
    if (columns <= widest_columns_)
        return;
    widest_columns_ = columns;
    // Not while a pane paints: the bar's range follows once it is done.
    QMetaObject::invokeMethod(this, [this] { fit_bars(); }, Qt::QueuedConnection);
}

void SideBySideView::fit_metrics()
{
    const QFontMetrics fm(font());
    // A monospaced font's advance, unrounded: columns far to the right stay in line.
    metrics_.char_width = std::max(1.0, QFontMetricsF(font()).horizontalAdvance(QLatin1Char('M')));
    // The face the characters are drawn from, and its glyphs of the ASCII characters.
    face_ = QRawFont::fromFont(font());
    // Emptied first, as this runs again at each change of font: an entry the new face does not
    // fill must not keep a glyph number of the old one.
    ascii_glyphs_.fill(0);
    if (face_.isValid())
        for (char16_t c = 0x21; c < 0x7F; ++c) {
            const QChar ch(c);
            // Goes in as the room for glyphs and comes out as the number found.
            int count = 1;
            quint32 glyph = 0;
            if (face_.glyphIndexesForChars(&ch, 1, &glyph, &count) && count == 1)
                ascii_glyphs_[c] = glyph;
        }
    // Two pixels more than the font's height, one above and one below; the ascent moves down by
    // the upper one.
    metrics_.row_height = fm.height() + 2;
    metrics_.ascent = fm.ascent() + 1;
}

// Counts rows wholly in sight from top_ down, so with wrapping the answer changes as the view
// scrolls. Never 0, even when the top row is taller than the pane, so that paging still moves.
std::uint64_t SideBySideView::rows_in_sight() const noexcept
{
    const int height = panes_[0]->height();
    if (!wrap_)
        return static_cast<std::uint64_t>(std::max(1, height / metrics_.row_height));
    std::uint64_t n = 0;
    int y = 0;
    for (std::uint64_t r = top_; r < rows(); ++r, ++n) {
        y += row_lines(r) * metrics_.row_height;
        if (y > height)
            break;
    }
    return std::max<std::uint64_t>(n, 1);
}

// The furthest top_ may go, where the last row stands at the bottom: 100 rows with 30 in sight
// give 70, and fewer rows than a page give 0.
std::uint64_t SideBySideView::max_top() const noexcept
{
    const std::uint64_t n = rows();
    if (wrap_)
        return n == 0 ? 0 : top_for_bottom(n - 1);
    const std::uint64_t page = rows_in_sight();
    return n > page ? n - page : 0;
}

// Fits both bars to the rows, the widest line and the size of the panes, and pulls top_ and left_
// back into range. To be called after a change to any of these.
void SideBySideView::fit_bars()
{
    // The panes' width has changed since the heights were counted.
    if (wrap_ && wrapped_at_ != wrap_columns())
        forget_row_lines();
    const std::uint64_t mt = max_top();
    // 1 until max_top() reaches bar_steps; beyond that each step stands for several rows, so that
    // the range fits an int.
    bar_scale_ = mt / bar_steps + 1;
    // Rounded up, so that the rows left over get a step too: 10 rows at a scale of 3 make 4 steps.
    const auto steps = static_cast<int>((mt + bar_scale_ - 1) / bar_scale_);
    // The bar's handler would otherwise write a top_ rounded to whole steps back into the view.
    const QSignalBlocker block_v(vbar_);
    vbar_->setRange(0, steps);
    vbar_->setPageStep(static_cast<int>(std::max<std::uint64_t>(1, rows_in_sight() / bar_scale_)));
    vbar_->setSingleStep(1);
    top_ = std::min(top_, mt);
    // The bottom maps to the last step, which the division could miss: 10 / 3 is 3, not 4.
    vbar_->setValue(top_ == mt ? steps : static_cast<int>(top_ / bar_scale_));

    const double cw = metrics_.char_width;
    // Wrapped lines never reach past the panes.
    const std::uint64_t columns = wrap_ ? 0 : std::min<std::uint64_t>(widest_columns_ + 1, INT_MAX / 16);
    // Capped as a double before the cast, since a very long line could pass what an int holds.
    const int content = static_cast<int>(std::min(static_cast<double>(columns) * cw, INT_MAX / 2.0)) + text_margin;
    // The narrower pane sets the range, so that the end of the widest line can be reached in both.
    const int shown = std::min(static_cast<SideBySidePane*>(panes_[0])->text_width(),
                               static_cast<SideBySidePane*>(panes_[1])->text_width());
    const QSignalBlocker block_h(hbar_);
    hbar_->setRange(0, std::max(0, content - shown));
    // Out of sight while every line fits.
    hbar_->setVisible(hbar_->maximum() > 0);
    hbar_->setPageStep(std::max(1, shown));
    hbar_->setSingleStep(static_cast<int>(std::ceil(cw)));
    left_ = std::min(left_, hbar_->maximum());
    hbar_->setValue(left_);
}

void SideBySideView::repaint_panes()
{
    for (QWidget* w : panes_)
        w->update();
    map_->update();
    strip_->update();
}

// Commands, keys and the wheel move top_ through here. top_ is set first and the bar follows with
// its signals blocked, so that the exact row is kept even when a step stands for several.
void SideBySideView::scroll_to(std::uint64_t top)
{
    top = std::min(top, max_top());
    if (top == top_)
        return;
    top_ = top;
    const QSignalBlocker block(vbar_);
    vbar_->setValue(top_ == max_top() ? vbar_->maximum() : static_cast<int>(top_ / bar_scale_));
    repaint_panes();
}

void SideBySideView::scroll_by(std::int64_t rows)
{
    // Compared before subtracting, as top_ is unsigned: 5 rows up from row 2 ends at 0.
    if (rows < 0)
        scroll_to(top_ > static_cast<std::uint64_t>(-rows) ? top_ - static_cast<std::uint64_t>(-rows) : 0);
    else
        scroll_to(top_ + static_cast<std::uint64_t>(rows));
}

// Goes through the bar, whose handler sets left_ and repaints; left_ is not written here.
void SideBySideView::scroll_sideways(int pixels)
{
    hbar_->setValue(std::clamp(left_ + pixels, 0, hbar_->maximum()));
}

void SideBySideView::show_row(std::uint64_t row)
{
    // Leaves the view alone if the row is in sight and at least about an eighth of a page from
    // both edges, or if the view cannot scroll further that way. With a page of 40 from row 100,
    // rows 105 to 134 stay put, while row 135 scrolls to a top of 125.
    const std::uint64_t page = rows_in_sight();
    if (row >= top_ && row < top_ + page && (row - top_ >= page / 8 || top_ == 0) &&
        (top_ + page - row > page / 8 || top_ == max_top()))
        return; // in sight, not at an edge
    // A quarter of the page before it, so that what leads up to it shows.
    scroll_to(row > page / 4 ? row - page / 4 : 0);
}

// `row` has to be below rows(): callers see to that, and it is not tested here. Scrolls no further
// than needed, unlike show_row.
void SideBySideView::move_current(std::uint64_t row, bool extend)
{
    // Without a current row the anchor means nothing, so there is nothing to extend from.
    if (!current_)
        extend = false;
    current_ = row;
    if (!extend)
        anchor_ = row;
    // The next Find then starts from this row and not from the old match.
    match_.reset();
    // In sight, a row at a time when it is next to the rows in sight.
    const std::uint64_t page = rows_in_sight();
    if (row < top_)
        scroll_to(row);
    else if (row >= top_ + page)
        scroll_to(top_for_bottom(row));
    caret_to_current(side_);
    changed_place();
}

// Both panes are repainted, because the row selection and the frame are drawn only on the view's
// side.
void SideBySideView::set_side(FileSide side)
{
    if (side == side_)
        return;
    side_ = side;
    repaint_panes();
}

void SideBySideView::changed_place()
{
    repaint_panes();
    announce_place();
    emit status_changed(position_text());
}

// The anchor can lie above or below the current row. With no current row both ends are 0, which
// also names a real row, so callers test current_ first.
std::uint64_t SideBySideView::selection_first() const noexcept
{
    return current_ ? std::min(*current_, anchor_) : 0;
}

std::uint64_t SideBySideView::selection_last() const noexcept
{
    return current_ ? std::max(*current_, anchor_) : 0;
}

// Takes the rows from `first` to `last` inclusive and pulls both back to the last row if they lie
// past the end.
void SideBySideView::select_rows(FileSide side, std::uint64_t first, std::uint64_t last)
{
    if (rows() == 0)
        return;
    last = std::min(last, rows() - 1);
    first = std::min(first, last);
    set_side(side);
    // The anchor goes to the end and the current row to the start, so that the start is what
    // scrolls into sight.
    anchor_ = last;
    current_ = first;
    match_.reset();
    show_row(first);
    changed_place();
}

// Unlike select_rows this does not scroll: the reader stays where they were.
void SideBySideView::select_all()
{
    // Also keeps rows() - 1 from wrapping round.
    if (rows() == 0)
        return;
    anchor_ = rows() - 1;
    current_ = 0;
    changed_place();
}

// Runs the writer of selection() to its end at once and gathers the pieces. The result is empty if
// nothing is selected or the files have changed.
std::string SideBySideView::selected_text() const
{
    std::string out;
    TaskControl control;
    QString reason;
    selection().write(
        [&out](std::string_view piece) {
            out.append(piece);
            return true;
        },
        control, reason);
    return out;
}

// Gives a line count and a writer that produces the bytes later. Selected text comes before
// selected rows. The writers capture the pair by shared pointer and nothing of the view, so they
// still work after the view has moved on or taken another pair.
ResultBytes SideBySideView::selection() const
{
    const auto nothing = [](const ByteSink&, TaskControl&, QString&) { return true; };
    if (!readable())
        return {0, nothing};
    std::shared_ptr<const engine::AlignedPair> pair = pair_;
    const FileSide side = side_;
    // Text selected in the side: its bytes, line ends as the file has them.
    if (const auto selected = text_selection(side_)) {
        // Named apart, as a lambda takes them.
        const auto a = selected->first;
        const auto b = selected->second;
        // A damaged pair counts as done with nothing written, not as a failure.
        return {b.line - a.line + 1, [pair, side, a, b](const ByteSink& sink, TaskControl&, QString&) {
                    return pair->damaged() || sink(text_edit::between(text_edit::PairSide(*pair, side), a, b));
                }};
    }
    if (!current_)
        return {0, nothing};
    // The side's lines in the selected rows follow each other in the file: they are
    // taken from it in one piece, from the first line's start to the last line's end.
    std::uint64_t first_line = no_line;
    std::uint64_t last_line = no_line;
    for (std::uint64_t r = selection_first(); r <= selection_last(); ++r)
        if (const std::uint64_t line = line_of(pair_->row(r), side_); line != no_line) {
            first_line = line;
            break;
        }
    // The test comes before the decrement, so rows 0 to 2 are visited as 2, 1, 0 and the loop
    // ends; counting down with r >= 0 would never end on an unsigned number.
    for (std::uint64_t r = selection_last() + 1; r-- > selection_first();)
        if (const std::uint64_t line = line_of(pair_->row(r), side_); line != no_line) {
            last_line = line;
            break;
        }
    // Only fillers are selected on this side.
    if (first_line == no_line)
        return {0, nothing};
    return {last_line - first_line + 1, [pair, side, first_line, last_line](const ByteSink& sink, TaskControl& control,
                                                                             QString&) {
                std::string out;
                const std::string_view first = pair->text(side, first_line);
                const std::string_view last = pair->text(side, last_line);
                // One piece is possible only where the last line's text lies after the first's in
                // memory; otherwise the lines are joined one by one.
                if (last.data() >= first.data()) {
                    out.assign(first.data(), static_cast<std::size_t>(last.data() + last.size() - first.data()));
                    // Every line ends in a line feed on the clipboard, also one that a zero
                    // byte ends.
                    std::replace(out.begin(), out.end(), '\0', '\n');
                } else {
                    for (std::uint64_t line = first_line; line <= last_line; ++line) {
                        // Looks for a stop and reports progress every 4096 lines, starting with
                        // the first.
                        if ((line - first_line) % 4096 == 0) {
                            if (control.stopped())
                                return false;
                            control.progress(line - first_line, last_line - first_line + 1);
                        }
                        out.append(pair->text(side, line)).push_back('\n');
                    }
                    // The loop put a line feed after the last line too; it is taken off because
                    // both branches get theirs below.
                    out.pop_back();
                }
                out.push_back('\n');
                if (control.stopped())
                    return false;
                // A file that shrank meanwhile read as zeros: nothing of it is copied.
                return pair->damaged() || sink(out);
            }};
}

// A handler, where one is set, takes the copy over entirely; copy_now is the direct way to the
// clipboard.
void SideBySideView::copy()
{
    if (copy_handler_) {
        copy_handler_();
        return;
    }
    copy_now();
}

void SideBySideView::copy_now()
{
    const std::string text = selected_text();
    // With no text the clipboard keeps what it had.
    if (!text.empty())
        QApplication::clipboard()->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

void SideBySideView::go_to_change(bool forward)
{
    if (!readable() || pair_->changes() == 0)
        return;
    const std::uint64_t n = pair_->changes();
    // Before there is a current row, forward starts at the first change and backward at the last.
    // With no further change in that direction the view stays as it is.
    const std::optional<std::uint64_t> change =
        current_ ? pair_->next_change(*current_, forward) : std::optional<std::uint64_t>(forward ? 0 : n - 1);
    if (!change)
        return;
    select_change(*change);
}

// `change` counts from 0 and has to be below the pair's number of changes; it is not tested here.
void SideBySideView::select_change(std::uint64_t change)
{
    const std::uint64_t first = pair_->change_row(change);
    // Counted as at least one row, or `last` would fall before `first`.
    const std::uint64_t last = first + std::max<std::uint64_t>(pair_->change_rows(change), 1) - 1;
    // The current row is the first and the anchor the last, which selects the whole change.
    current_ = first;
    anchor_ = last;
    match_.reset();
    const std::uint64_t page = rows_in_sight();
    if (first < top_ || last >= top_ + page)
        show_row(first);
    // Sideways too, to where the first line of the change begins to differ.
    std::size_t differs_at = 0;
    FileSide side = side_;
    if (const engine::AlignedRow row = pair_->row(first); row.kind == RowKind::changed && row.line[0] != no_line &&
                                                          row.line[1] != no_line) {
        // The bytes the two lines begin with alike.
        const std::string_view a = pair_->text(FileSide::old_file, row.line[0]);
        const std::string_view b = pair_->text(FileSide::new_file, row.line[1]);
        // Compared only over the length of the shorter line: "abcd" and "abXd" give 2, and so do
        // "ab" and "abc".
        differs_at = static_cast<std::size_t>(std::mismatch(a.begin(), a.begin() + std::min(a.size(), b.size()),
                                                            b.begin())
                                                  .first -
                                              a.begin());
    } else if (line_of(row, side) == no_line) {
        // The selected side has a filler here, so the line facing it decides how far to scroll;
        // side_ itself stays.
        side = side == FileSide::old_file ? FileSide::new_file : FileSide::old_file;
    }
    if (const std::uint64_t line = line_of(pair_->row(first), side); line != no_line) {
        std::vector<Cell> cells;
        // Laying out just the common start gives the column where the lines part.
        const std::optional<std::uint64_t> columns = lay_out_line(pair_->text(side, line).substr(0, differs_at),
                                                                  tab_width_, show_whitespace_, 0, ~std::uint64_t{0},
                                                                  cells);
        const int x = columns ? static_cast<int>(static_cast<double>(std::min<std::uint64_t>(*columns, INT_MAX / 16)) *
                                                 metrics_.char_width)
                              : 0;
        // Eight columns at the right edge count as out of sight, so that some of the difference
        // shows.
        const int width = std::max(0, pane(side)->width() - 8 * static_cast<int>(metrics_.char_width));
        // Put a quarter of the width from the left: x 1200 with a width of 600 scrolls to 1050.
        // scroll_sideways takes a distance, hence the subtraction.
        if (x < left_ || x > left_ + width)
            scroll_sideways(std::max(0, x - width / 4) - left_);
    }
    changed_place();
}

void SideBySideView::go_to_line(FileSide side, std::uint64_t line)
{
    if (!readable() || pair_->lines(side) == 0)
        return;
    // `line` counts from 1 as the gutter does; 0 goes to the first line and a number too large to
    // the last.
    const std::uint64_t l = std::clamp<std::uint64_t>(line, 1, pair_->lines(side)) - 1;
    const std::uint64_t row = pair_->row_of_line(side, l);
    set_side(side);
    current_ = row;
    anchor_ = row;
    match_.reset();
    show_row(row);
    panes_[side_index(side)]->setFocus(Qt::OtherFocusReason);
    changed_place();
}

void SideBySideView::ask_line()
{
    if (!readable())
        return;
    // open() returns at once, so the answer is dealt with in the accepted handler, and the dialog
    // deletes itself when closed.
    auto* dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("go_to_line_dialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(SideBySideView::tr("Go To"));
    auto* side = new QComboBox(dialog);
    side->setObjectName(QStringLiteral("go_to_side"));
    side->addItems({SideBySideView::tr("Old File"), SideBySideView::tr("New File")});
    side->setCurrentIndex(side_index(side_));
    auto* number = new QLineEdit(dialog);
    number->setObjectName(QStringLiteral("go_to_line"));
    // On a filler the field starts empty, as gutter_text has no number there.
    if (current_)
        number->setText(gutter_text(side_, *current_));
    number->selectAll();
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    auto* form = new QFormLayout(dialog);
    form->addRow(SideBySideView::tr("&Line of the:"), side);
    form->addRow(SideBySideView::tr("Line &number:"), number);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    connect(dialog, &QDialog::accepted, this, [this, side, number] {
        bool ok = false;
        // Text that is not a number leaves `ok` false: the dialog closes and the view stays where
        // it was.
        const qulonglong line = number->text().trimmed().toULongLong(&ok);
        const FileSide chosen = side->currentIndex() == 0 ? FileSide::old_file : FileSide::new_file;
        // Once the dialog has gone and handed the focus back, so that the pane keeps it.
        if (ok)
            QMetaObject::invokeMethod(this, [this, chosen, line] { go_to_line(chosen, line); }, Qt::QueuedConnection);
    });
    dialog->open();
    number->setFocus(Qt::OtherFocusReason);
}

// Runs the work and then its finish on the spot. `told` is called before this returns, so it may
// hold `result` by reference.
QString SideBySideView::find(const std::string& needle, bool match_case, bool forward)
{
    QString result;
    TaskControl control;
    if (const TaskFinish finish = find_work(needle, match_case, forward, [&result](const QString& told) {
                                      result = told;
                                  }).work(control))
        finish();
    return result;
}

// Splits a search in two: the work reads only what it captured, and the finish it returns is what
// changes the view. `told` gets the message, empty for a plain hit; a search that was stopped
// tells nothing.
LongWork SideBySideView::find_work(const std::string& needle, bool match_case, bool forward,
                                   std::function<void(const QString&)> told)
{
    // Another needle makes the old match useless as a starting point.
    if (needle != needle_ || match_case != match_case_)
        match_.reset();
    needle_ = needle;
    match_case_ = match_case;
    const auto not_found = [this, told] {
        repaint_panes();
        told(SideBySideView::tr("Not found"));
    };
    if (!readable() || rows() == 0)
        return {0, [not_found](TaskControl&) -> TaskFinish { return not_found; }};
    // From the current match; before any, from the current row (or the top) on.
    struct Place {
        std::uint64_t row;
        FileSide side;
        std::size_t after;
    };
    // Kept for show_match, which compares it with the hit to tell whether the search went round.
    const std::optional<engine::PairMatch> before = match_;
    Place from{};
    if (match_)
        from = {match_->row, match_->side, match_->bytes.begin};
    else if (forward) {
        // A place is ordered by row, then old side before new, so a forward search enters a row at
        // the old side and a backward one at the new.
        const std::uint64_t start = current_.value_or(top_);
        from = {start, FileSide::old_file, std::string_view::npos};
    } else {
        from = {current_.value_or(top_), FileSide::new_file, std::string_view::npos};
    }
    std::shared_ptr<const engine::AlignedPair> pair = pair_;
    // The lines of both sides, as the measure of the work.
    const std::uint64_t units = pair->lines(FileSide::old_file) + pair->lines(FileSide::new_file);
    return {units, [this, pair = std::move(pair), needle, match_case, from, forward, before, not_found,
                    told](TaskControl& control) -> TaskFinish {
                const std::optional<engine::PairMatch> hit =
                    pair->find(needle, match_case, from.row, from.side, from.after, forward);
                if (control.stopped())
                    return {};
                if (!hit)
                    return not_found;
                // The pair is captured as a bare pointer, which is only compared with the view's
                // present pair and not followed.
                return [this, searched = pair.get(), hit, before, needle, forward, told] {
                    // No edit comes while a long task runs; a pair let go meanwhile (the
                    // window closing) has no match to show.
                    if (pair_.get() != searched || !readable()) {
                        told(SideBySideView::tr("Not found"));
                        return;
                    }
                    told(show_match(*hit, before, needle, forward));
                };
            }};
}

QString SideBySideView::show_match(const engine::PairMatch& hit_at, const std::optional<engine::PairMatch>& before,
                                   const std::string& needle, bool forward)
{
    const std::optional<engine::PairMatch> hit = hit_at;
    QString result;
    if (before) {
        // Tuples compare by row, then side, then byte, the order of the search. Going forward from
        // row 40 to a hit in row 5 is a step back, so the search went round; the same place again
        // means there is no other match.
        const auto key = [](std::uint64_t row, FileSide side, std::size_t byte) {
            return std::tuple(row, side_index(side), byte);
        };
        const auto was = key(before->row, before->side, before->bytes.begin);
        const auto now = key(hit->row, hit->side, hit->bytes.begin);
        if (now == was)
            result = SideBySideView::tr("Only this match");
        else if (forward ? now < was : now > was)
            result = SideBySideView::tr("Went round");
    }
    match_ = hit;
    // Set directly and not through set_side, as everything is repainted below anyway.
    side_ = hit->side;
    current_ = hit->row;
    anchor_ = hit->row;
    show_row(hit->row);
    // Sideways, the match into sight.
    std::vector<Cell> cells;
    const std::string_view text = pair_->text(hit->side, line_of(pair_->row(hit->row), hit->side));
    const std::optional<std::uint64_t> column =
        lay_out_line(text.substr(0, hit->bytes.begin), tab_width_, show_whitespace_, UINT64_MAX, UINT64_MAX, cells);
    // If the match is not wholly in sight it is put a quarter of the pane from the left edge,
    // within the bar's range; the bar's handler then sets left_.
    if (column) {
        const auto x = static_cast<std::int64_t>(static_cast<double>(*column) * metrics_.char_width);
        const auto length = static_cast<std::int64_t>(static_cast<double>(needle.size()) * metrics_.char_width);
        const int shown = static_cast<SideBySidePane*>(panes_[side_index(hit->side)])->text_width();
        if (x < left_ || x + length > left_ + shown)
            hbar_->setValue(static_cast<int>(std::clamp<std::int64_t>(x - shown / 4, 0, hbar_->maximum())));
    }
    // The focus stays in the find bar; the pane of the match is the selected one.
    repaint_panes();
    emit status_changed(position_text());
    return result;
}

QString SideBySideView::changes_text() const
{
    if (!pair_)
        return {};
    if (pair_->changes() == 0)
        return SideBySideView::tr("No changes: the two sides are the same");
    // Counts as the user's locale writes them; the plural form as the translation chooses
    // it for the count.
    return SideBySideView::tr("%1 change(s): %2 deleted, %3 inserted", nullptr, plural_count(pair_->changes()))
        .arg(QLocale().toString(static_cast<qulonglong>(pair_->changes())),
             QLocale().toString(static_cast<qulonglong>(pair_->deleted())),
             QLocale().toString(static_cast<qulonglong>(pair_->inserted())));
}

QString SideBySideView::position_text() const
{
    // no_line as the change marks a row that belongs to none; such a row, or no current row, gives
    // the counts for the whole pair instead. Changes count from 0 and are shown from 1.
    if (readable() && current_ && *current_ < rows())
        if (const std::uint64_t change = pair_->row(*current_).change; change != no_line)
            return SideBySideView::tr("change %1 of %2")
                .arg(QLocale().toString(static_cast<qulonglong>(change + 1)),
                     QLocale().toString(static_cast<qulonglong>(pair_->changes())));
    return changes_text();
}

void SideBySideView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // setFont in the constructor can bring a font change here before the panes are made.
    if (panes_[0] == nullptr)
        return;
    if (event->type() == QEvent::FontChange) {
        // The panes take the view's font as their own.
        fit_metrics();
        // After fit_metrics and before fit_bars: the wrap width noted here comes from the new
        // character width, and the bars need heights counted with it.
        forget_row_lines();
        fit_bars();
        repaint_panes();
    } else if (event->type() == QEvent::PaletteChange) {
        repaint_panes();
    }
}

void SideBySideView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The layout has placed the panes already.
    fit_bars();
}

} // namespace verodyne::app
