// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/results/side_by_side_pane.hpp"

#include "app/results/result_colours.hpp"
#include "app/results/text_editing.hpp"

#include <QClipboard>
#include <QGuiApplication>
#include <QPainter>

#include <climits>
#include <limits>
#include <cstdio>

namespace verodyne::app {

using engine::AlignedRow;
using engine::ByteRange;
using engine::FileSide;
using engine::no_line;
using engine::RowKind;
using namespace side_by_side;

// Draws one side of the view's aligned pair and turns mouse, wheel and key events into calls on
// the view, which holds the state both panes share: scroll position, current row, carets,
// selection and match. A point goes through place_at and byte_at, which lay the line out with the
// same settings as painting does, so that a click lands on the character drawn there. A paint goes
// down from the view's top_ row by row through paint_row, then draws the gutter and its numbers on
// top. Rows and text are read only after a test that the pair is readable.
void SideBySidePane::press(QMouseEvent* event, bool moving)
{
    // place_at reads a row of the pair, so there must be a pair and at least one row; readable()
    // is also false when there is no pair.
    if (!view_.readable() || view_.rows() == 0)
        return;
    if (!moving)
        setFocus(Qt::MouseFocusReason);
    // focusInEvent sets the side too, but a pane that has the focus already gets no such event,
    // and a match found may have moved the view's side to the other pane meanwhile.
    view_.set_side(side_);
    // A drag past the top or the bottom scrolls a row at a time.
    const int pointer_y = static_cast<int>(event->position().y());
    // Scrolled before place_at is called below, so that the selection reaches into the row just
    // brought into sight.
    if (moving && pointer_y < 0)
        view_.scroll_by(-1);
    else if (moving && pointer_y >= height())
        view_.scroll_by(1);
    // A press puts the caret where it was made; a drag, or a press with Shift, selects the
    // text from where the caret stood to there.
    const bool extend = moving || (event->modifiers() & Qt::ShiftModifier);
    const QPoint at = event->position().toPoint();
    view_.select_to(side_, place_at(at), extend);
    // A filler clicked is the current row (its change is the one Alt+Right and Alt+Left
    // push); the caret stands at the side's next line.
    const std::uint64_t row = view_.row_at(std::clamp(at.y(), 0, std::max(0, height() - 1))).first;
    // A drag or a click with Shift is left out, since move_current without `extend` puts the
    // anchor of the row selection on this row as well.
    if (!extend && line_of(view_.pair_->row(row), side_) == no_line)
        view_.move_current(row, false);
}

void SideBySidePane::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (!view_.readable() || view_.rows() == 0 || event->button() != Qt::LeftButton)
        return;
    // The word there, selected.
    const engine::TextPlace place = place_at(event->position().toPoint(), false);
    // For a filler, place_at gives whatever line caret_line_at returns; at or past the line count
    // there is no text to look for a word in.
    if (place.line >= view_.pair_->lines(side_))
        return;
    // The place was taken with `nearest` false: the nearest boundary to a click on the right half
    // of a word's last character would be the byte after the word.
    const auto [begin, end] = text_edit::word_at(view_.pair_->text(side_, place.line), place.byte);
    // The first call puts the caret at the word's start without extending, the second extends from
    // there, so the caret ends up behind the word.
    view_.select_to(side_, {place.line, begin}, false);
    view_.select_to(side_, {place.line, end}, true);
}

engine::TextPlace SideBySidePane::place_at(QPoint at, bool nearest) const
{
    // A drag can leave the pane, so the height is held to its first and last pixel. The inner max
    // matters at height 0, where the upper bound would be -1 and std::clamp needs bounds in order.
    const int y = std::clamp(at.y(), 0, std::max(0, height() - 1));
    const auto [row, part] = view_.row_at(y);
    const std::uint64_t line = line_of(view_.pair_->row(row), side_);
    // A filler stands before the side's next line.
    if (line == no_line)
        return {view_.caret_line_at(side_, row), 0};
    return {line, byte_at(line, at.x(), nearest, part)};
}

// Turns the pixel back into a fractional column and looks for the cell over it. With a character
// width of 8 and left_ at 16, a point 29 pixels into the text is at 45 / 8 = 5.6: in a one-column
// cell at column 5 that is past the middle, so `nearest` gives the cell's end and otherwise its
// begin is returned.
std::size_t SideBySidePane::byte_at(std::uint64_t line, int x, bool nearest, int part) const
{
    const std::string_view text = view_.pair_->text(side_, line);
    const double cw = view_.metrics_.char_width;
    double column = (x - gutter_width() - text_margin + view_.left_) / cw;
    if (view_.wrap_) {
        // A column of the part of the wrapped line at that height.
        const auto w = static_cast<double>(view_.wrap_columns());
        // left_ plays no part when wrapped. The column is held to 0..w before the part is added,
        // so that a point outside the text's width does not run on by more than the wrap: with w
        // 80, column 5 of part 2 is 165.
        column = std::clamp((x - gutter_width() - text_margin) / cw, 0.0, w) + part * w;
    }
    // Left of the text counts as its start; this also keeps a negative column from the unsigned
    // cast below.
    if (column <= 0)
        return 0;
    std::vector<Cell> cells;
    // Cells are asked for only up to just past the column sought: 5.6 gives a limit of 6.
    lay_out_line(text, view_.tab_width_, view_.show_whitespace_, 0, static_cast<std::uint64_t>(column) + 1, cells);
    // The half is that of the whole cell, whatever its width: in a cell of 4 columns at column 4,
    // 5.9 still gives its begin and 6.1 its end.
    for (const Cell& c : cells)
        if (column < static_cast<double>(c.column) + c.columns)
            return !nearest || column - static_cast<double>(c.column) < c.columns / 2.0 ? c.begin : c.end;
    return text.size();
}

void SideBySidePane::wheelEvent(QWheelEvent* event)
{
    const QPoint delta = event->angleDelta();
    const bool sideways = delta.x() != 0 || (event->modifiers() & Qt::ShiftModifier);
    if (sideways) {
        // A device that reports a horizontal delta has that used, with or without Shift; otherwise
        // Shift turns the vertical delta sideways.
        const int d = delta.x() != 0 ? delta.x() : delta.y();
        // A delta of -120 moves the text on by three character widths.
        view_.scroll_sideways(static_cast<int>(-d / 40.0 * view_.metrics_.char_width));
    } else {
        // Fine wheels and touchpads send small deltas, which would each round to no step. The rest
        // is kept: 25 gives no step, a second 25 makes 50, so one step with 10 left. Division
        // rounds towards zero, so the rest keeps its sign.
        wheel_rest_ += delta.y();
        const int steps = wheel_rest_ / 40; // a notch of 120 is three rows
        wheel_rest_ -= steps * 40;
        if (steps != 0)
            view_.scroll_by(-static_cast<std::int64_t>(steps));
    }
    // Accepted, so that the event does not go on to a parent widget.
    event->accept();
}

bool SideBySidePane::edit_by_key(QKeyEvent* event)
{
    // Alt+Right puts the left pane's lines of the current change into the right pane,
    // Alt+Left the right pane's into the left, from either pane.
    if (event->modifiers() == Qt::AltModifier && (event->key() == Qt::Key_Right || event->key() == Qt::Key_Left)) {
        // The side passed is the one the lines are taken from.
        view_.push_current_change(event->key() == Qt::Key_Right ? FileSide::old_file : FileSide::new_file);
        return true;
    }
    const text_edit::KeyAction action = text_edit::edit_of_key(*event);
    switch (action.edit) {
    case text_edit::KeyEdit::none:
        return false;
    case text_edit::KeyEdit::undo:
        view_.undo(side_);
        break;
    case text_edit::KeyEdit::redo:
        view_.redo(side_);
        break;
    case text_edit::KeyEdit::cut:
        view_.cut(side_);
        break;
    case text_edit::KeyEdit::paste: {
        // Held in a variable because the string_view passed on points into these bytes, which have
        // to last until type_text returns.
        const QByteArray text = QGuiApplication::clipboard()->text().toUtf8();
        view_.type_text(side_, std::string_view(text.constData(), static_cast<std::size_t>(text.size())));
        break;
    }
    case text_edit::KeyEdit::backspace:
        view_.erase(side_, false);
        break;
    case text_edit::KeyEdit::erase_forward:
        view_.erase(side_, true);
        break;
    case text_edit::KeyEdit::text:
        view_.type_text(side_, action.text);
        break;
    }
    // An edit key counts as used even if the text stayed as it was, so that keyPressEvent does not
    // go on to treat it as a movement.
    return true;
}

void SideBySidePane::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Copy)) {
        view_.copy();
        return;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        view_.select_all();
        return;
    }
    const std::uint64_t rows = view_.rows();
    if (!view_.readable()) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Tried before the test for rows, so that typing and pasting reach the view for a pair with no
    // rows; the movement keys below need at least one.
    if (edit_by_key(event))
        return;
    if (rows == 0) {
        QWidget::keyPressEvent(event);
        return;
    }
    const bool extend = event->modifiers() & Qt::ShiftModifier;
    // A page is one row less than what is in sight, so that a row stays for the eye to follow: 30
    // in sight moves by 29. With a single row in sight it is still 1.
    const std::uint64_t page = std::max<std::uint64_t>(view_.rows_in_sight(), 2) - 1;
    // With no current row the top one stands in for it, and the first Up or Down marks that row
    // instead of stepping off it.
    const std::uint64_t at = view_.current_.value_or(view_.top_);
    switch (event->key()) {
    case Qt::Key_Up:
        view_.move_current(view_.current_ && at > 0 ? at - 1 : at, extend);
        return;
    case Qt::Key_Down:
        view_.move_current(view_.current_ ? std::min(at + 1, rows - 1) : at, extend);
        return;
    // Compared before subtracting, as the row numbers are unsigned: row 10 less a page of 29 must
    // give 0, not wrap round.
    case Qt::Key_PageUp:
        view_.move_current(at > page ? at - page : 0, extend);
        return;
    case Qt::Key_PageDown:
        view_.move_current(std::min(at + page, rows - 1), extend);
        return;
    case Qt::Key_Home:
        if (event->modifiers() & Qt::ControlModifier)
            view_.move_current(0, extend);
        else
            view_.caret_to_line_edge(side_, false, extend);
        return;
    case Qt::Key_End:
        if (event->modifiers() & Qt::ControlModifier)
            view_.move_current(rows - 1, extend);
        else
            view_.caret_to_line_edge(side_, true, extend);
        return;
    case Qt::Key_Left:
        view_.move_caret(side_, -1, extend);
        return;
    case Qt::Key_Right:
        view_.move_caret(side_, 1, extend);
        return;
    // QWidget ignores the keys it has no use for, which lets them go on to the parent.
    default:
        QWidget::keyPressEvent(event);
    }
}

void SideBySidePane::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QPalette& pal = palette();
    // The constructor sets WA_OpaquePaintEvent, so Qt clears nothing first: what is not filled
    // here would show stale pixels.
    p.fillRect(rect(), pal.base());
    const int gutter = gutter_width();
    p.setFont(view_.font());
    // Tested before a row is read; the message takes the place of the whole text.
    if (view_.pair_ && view_.pair_->damaged()) {
        p.fillRect(0, 0, gutter, height(), pal.window());
        p.setPen(pal.color(QPalette::PlaceholderText));
        p.drawText(rect().adjusted(gutter + text_margin, 0, 0, 0), Qt::AlignCenter | Qt::TextWordWrap,
                   SideBySideView::tr("The files have changed since they were compared: compare them again."));
        return;
    }
    const std::uint64_t rows = view_.rows();
    const int rh = view_.metrics_.row_height;
    // One vector for all the rows of a paint, so that its memory is reused.
    std::vector<Cell> cells;
    GridWriter writer(p, view_.face_, view_.ascii_glyphs_);
    int y = 0;
    // The step adds the height of the row just painted, so y has to move on before r does.
    for (std::uint64_t r = view_.top_; r < rows && y < height(); y += view_.row_lines(r) * rh, ++r)
        paint_row(p, r, y, gutter, cells, writer);
    // The gutter over what a wide line may have drawn into it, with its rule.
    p.setClipping(false);
    p.fillRect(0, 0, gutter, height(), pal.window());
    QColor rule = pal.color(QPalette::Text);
    rule.setAlpha(60);
    p.setPen(rule);
    p.drawLine(gutter - 1, 0, gutter - 1, height());
    // The line numbers, right-aligned a column before the rule.
    const double cw = view_.metrics_.char_width;
    // Room for the 20 digits of the largest 64-bit number and the closing zero.
    char digits[24];
    y = 0;
    for (std::uint64_t r = view_.top_; r < rows && y < height(); y += view_.row_lines(r) * rh, ++r) {
        // A filler gets no number, but `continue` still runs the loop's step, so y moves past it.
        const std::uint64_t line = line_of(view_.pair_->row(r), side_);
        if (line == no_line)
            continue;
        const int n = std::snprintf(digits, sizeof digits, "%llu", static_cast<unsigned long long>(line + 1));
        const double right = gutter - 1 - cw;
        // For 123 the digits start 3, 2 and 1 columns left of `right`.
        for (int k = 0; k < n; ++k)
            writer.add(static_cast<char32_t>(digits[k]), QPointF(right - (n - k) * cw, y + view_.metrics_.ascent));
    }
    writer.flush(pal.color(QPalette::PlaceholderText));
}

// Paints in layers, each over the ones before: the row's tint, the row selection, in-line
// differences, selected text, matches, the characters, the caret and last the current row's frame.
// `cells` is scratch space that the layout fills; the lambdas below turn its bytes into columns
// and columns into pixels, so every layer lines up with the characters.
void SideBySidePane::paint_row(QPainter& p, std::uint64_t r, int y, int gutter, std::vector<Cell>& cells,
                               GridWriter& writer)
{
    const QPalette& pal = palette();
    const engine::AlignedPair& pair = *view_.pair_;
    const SideBySideView::Metrics& m = view_.metrics_;
    const AlignedRow row = pair.row(r);
    const RowTint tint = view_.tint(side_, r);
    const int rh = m.row_height;
    const QRect band(gutter, y, width() - gutter, view_.row_lines(r) * rh);
    // Stays in force until the next row sets its own or paintEvent lifts it.
    p.setClipRect(band);
    if (tint == RowTint::filler)
        p.fillRect(band, filler_brush(pal));
    else if (tint != RowTint::none)
        p.fillRect(band, line_background(kind_of(tint), pal));
    const bool selected =
        view_.current_ && side_ == view_.side_ && r >= view_.selection_first() && r <= view_.selection_last();
    if (selected) {
        // Half transparent, so that the tint stays visible below it, and weaker while the pane
        // lacks the focus.
        QColor c = pal.color(QPalette::Highlight);
        c.setAlpha(hasFocus() ? 90 : 50);
        p.fillRect(band, c);
    }
    // A filler has no text, caret or match to draw, so only the frame remains.
    const std::uint64_t line = line_of(row, side_);
    if (line == no_line)
        return paint_current(p, r, band);
    const std::string_view text = pair.text(side_, line);
    const double cw = m.char_width;
    // Columns on the grid: one line of the pane, or with Wrap Lines each `w` columns on a
    // line of their own below the one before.
    const bool wrap = view_.wrap_;
    // Without wrapping, w is so large that each column falls in part 0, and the same arithmetic
    // serves both cases; the division by 4 leaves room for (part + 1) * w.
    const std::uint64_t w = wrap ? view_.wrap_columns() : std::numeric_limits<std::uint64_t>::max() / 4;
    const std::uint64_t first = wrap ? 0 : static_cast<std::uint64_t>(view_.left_ / cw);
    // Only what can be in sight is laid out. Wrapped, with height 400, y 340 and rows of 20, that
    // is 60 / 20 + 1 = 4 lines of w columns.
    const std::uint64_t last =
        wrap ? static_cast<std::uint64_t>(std::max(1, (height() - y) / rh + 1)) * w
             : first + static_cast<std::uint64_t>(text_width() / cw) + 1;
    // Has a value when the layout came to the end of the text; otherwise the line goes on past
    // `last`.
    const std::optional<std::uint64_t> columns =
        lay_out_line(text, view_.tab_width_, view_.show_whitespace_, first, last, cells);
    if (columns && !wrap)
        view_.saw_columns(*columns + 1);
    const int x0 = gutter + text_margin - (wrap ? 0 : view_.left_);
    const double baseline = m.ascent;
    // Where a column is drawn: the top left of its place. A column at a wrap that ends
    // the text (`at_end`) stands at the end of the line above.
    const auto place_of = [&](std::uint64_t column, bool at_end) {
        // With w 80, column 80 is x 0 of part 1, but with `at_end` it is x 80 of part 0.
        std::uint64_t part = column / w;
        std::uint64_t x = column % w;
        if (wrap && at_end && column > 0 && x == 0) {
            --part;
            x = w;
        }
        return QPointF(x0 + static_cast<double>(std::min<std::uint64_t>(x, INT_MAX / 16)) * cw,
                       y + static_cast<double>(std::min<std::uint64_t>(part, 1 << 20)) * rh);
    };
    const auto point_of = [&](std::uint64_t column, bool at_end) {
        const QPointF f = place_of(column, at_end);
        return QPoint(static_cast<int>(std::lround(f.x())), static_cast<int>(f.y()));
    };
    // The column of a byte of the line: the left edge of its character.
    const auto column_of_byte = [&](std::size_t b) -> std::uint64_t {
        // `cells` may start at the left edge in sight, not at the line's start: a byte before them
        // gives `first`, so a range that begins out of sight is filled from the edge.
        if (cells.empty() || b < cells.front().begin)
            return b == 0 || cells.empty() ? (columns && cells.empty() ? *columns : 0) : first;
        // Past the last cell is the line's end if the layout reached it, else a column beyond the
        // right edge.
        if (b >= cells.back().end)
            return columns ? *columns : last + 1;
        // The cell before the first one that begins after b holds b. With begins 0, 1 and 3, byte
        // 2 lies inside the character at 1 and gives its column.
        const auto it =
            std::upper_bound(cells.begin(), cells.end(), b, [](std::size_t v, const Cell& c) { return v < c.begin; });
        return std::prev(it)->column;
    };
    // Fills columns [a, b) on each line of the pane they lie on (`least` pixels wide at least).
    const auto fill_columns = [&](std::uint64_t a, std::uint64_t b, const QColor& colour, int least) {
        // An empty range still shows, as a bar `least` pixels wide.
        if (b <= a) {
            const QPoint at = point_of(a, true);
            p.fillRect(QRect(at.x(), at.y(), least, rh), colour);
            return;
        }
        // With w 80, columns 70 to 170 become 70-80, 80-160 and 160-170. The right ends are taken
        // with `at_end`, or a full part would end at x 0 of the next line.
        for (std::uint64_t part = a / w; part <= (b - 1) / w; ++part) {
            const QPoint from = point_of(std::max(a, part * w), false);
            const QPoint to = point_of(std::min(b, (part + 1) * w), true);
            if (from.y() > height())
                break;
            p.fillRect(QRect(from.x(), from.y(), std::max(least, to.x() - from.x()), rh), colour);
        }
    };
    const auto fill_ranges = [&](const std::vector<ByteRange>& ranges, const QColor& colour) {
        for (const ByteRange& range : ranges) {
            const std::uint64_t a = column_of_byte(range.begin);
            fill_columns(a, range.end > range.begin ? column_of_byte(range.end) : a, colour, 2);
        }
    };
    // The characters that differ from the line facing this one.
    if (row.kind == RowKind::changed && row.line[0] != no_line && row.line[1] != no_line) {
        const engine::InlineMarks& marks = view_.marks(r);
        fill_ranges(side_ == FileSide::old_file ? marks.old_marks : marks.new_marks, inline_mark(kind_of(tint), pal));
    }
    // The text selected: with Shift and the keys, or the mouse.
    if (const auto chosen = view_.text_selection(side_);
        chosen && chosen->first.line <= line && line <= chosen->second.line) {
        // text.size() + 1 stands for a line whose end is selected too, as on each line but the
        // last of a selection.
        const std::size_t from = line == chosen->first.line ? chosen->first.byte : 0;
        const std::size_t to = line == chosen->second.line ? chosen->second.byte : text.size() + 1;
        QColor c = pal.color(QPalette::Highlight);
        c.setAlpha(hasFocus() ? 110 : 60);
        const std::uint64_t a = column_of_byte(std::min(from, text.size()));
        // A selected line end adds one column, which also makes an empty line inside the selection
        // visible.
        const std::uint64_t b = to > text.size() ? column_of_byte(text.size()) + 1 : column_of_byte(to);
        fill_columns(a, b, c, 1);
    }
    // The matches of the latest Find, the current one framed.
    if (!view_.needle_.empty()) {
        fill_ranges(found_ranges(text, view_.needle_, view_.match_case_), byte_highlight(pal));
        if (view_.match_ && view_.match_->row == r && view_.match_->side == side_) {
            const QPoint a = point_of(column_of_byte(view_.match_->bytes.begin), false);
            QPoint b = point_of(column_of_byte(view_.match_->bytes.end), true);
            // A match that runs over a wrap is framed on its first line only, up to the wrap.
            if (b.y() != a.y())
                b = QPoint(static_cast<int>(x0 + static_cast<double>(std::min<std::uint64_t>(w, INT_MAX / 16)) * cw),
                           a.y());
            p.setPen(QPen(pal.color(QPalette::Highlight), 2));
            p.drawRect(QRect(a.x(), a.y() + 1, std::max(2, b.x() - a.x()), rh - 2));
        }
    }
    // The text: its characters, then the marks of Show Whitespace and the stand-ins.
    const QColor ink = tint == RowTint::none ? pal.color(QPalette::Text) : line_foreground(kind_of(tint), pal);
    const QColor faint = pal.color(QPalette::PlaceholderText);
    const auto at = [&](std::uint64_t column) { return place_of(column, false) + QPointF(0, baseline); };
    // Two passes, since a flush draws in one colour: the text first, then the marks.
    for (const bool marks_now : {false, true}) {
        for (const Cell& c : cells)
            if (c.mark == marks_now)
                for (int k = 0; k < 2 && c.glyphs[k] != 0; ++k)
                    writer.add(c.glyphs[k], at(c.column + static_cast<std::uint64_t>(k)));
        // The line end, with Show Whitespace.
        if (marks_now && view_.show_whitespace_ && columns) {
            const engine::LineEnd end = pair.end(side_, line);
            if (end != engine::LineEnd::none)
                writer.add(end == engine::LineEnd::zero ? zero_end_mark : line_feed_mark, at(*columns));
        }
        writer.flush(marks_now ? faint : ink);
    }
    // The caret, in the pane that has the focus.
    if (hasFocus() && view_.editable_ && view_.caret(side_).line == line) {
        // The text before the caret is laid out afresh from column 0, as `cells` may start further
        // right; its width in columns is the caret's column.
        const engine::TextPlace c = view_.caret(side_);
        std::vector<Cell> before;
        const std::optional<std::uint64_t> upto =
            lay_out_line(text.substr(0, c.byte), view_.tab_width_, view_.show_whitespace_, 0, ~std::uint64_t{0}, before);
        // Left of `first` the caret is scrolled out of sight.
        if (upto && *upto >= first) {
            // Behind the last character the caret counts as `at_end`: a text of exactly w columns
            // has no next line for it to stand on.
            const QPoint x = point_of(*upto, c.byte >= text.size());
            p.fillRect(QRect(x.x(), x.y() + 1, 2, rh - 2), pal.color(QPalette::Text));
        }
    }
    paint_current(p, r, band);
}

void SideBySidePane::paint_current(QPainter& p, std::uint64_t r, const QRect& band)
{
    const QPalette& pal = palette();
    if (view_.current_ && *view_.current_ == r && side_ == view_.side_ && hasFocus()) {
        QPen pen(pal.color(QPalette::Highlight), 1, Qt::DotLine);
        p.setPen(pen);
        // drawRect with a pen of 1 reaches a pixel past the width and height, hence one less of
        // each.
        p.drawRect(band.adjusted(0, 0, -1, -1));
    }
}

} // namespace verodyne::app
