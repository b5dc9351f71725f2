// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/results/side_by_side_view.hpp"

#include "app/results/result_colours.hpp"
#include "app/results/text_codec.hpp"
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

namespace {

// The vertical bar counts in ints: past this many rows a step of it stands for several.
constexpr std::uint64_t bar_steps = static_cast<std::uint64_t>(INT_MAX / 2);
// Space between the gutter's rule and a line's first character.
constexpr int text_margin = 4;
// The change map's width.
constexpr int map_width = 12;
// In-line marks are kept for this many rows at most (the rows drawn lately).
constexpr std::size_t kept_marks = 4096;

// Marks drawn for Show Whitespace, and for what has no glyph of its own.
constexpr char16_t space_mark = 0x00B7;     // middle dot
constexpr char16_t tab_mark = 0x2192;       // rightwards arrow
constexpr char16_t return_mark = 0x2190;    // leftwards arrow: a carriage return
constexpr char16_t line_feed_mark = 0x00B6; // pilcrow: the line end
constexpr char16_t zero_end_mark = 0x00A4;  // a zero byte that ends the line
constexpr char16_t unknown_mark = 0xFFFD;   // a byte that starts no UTF-8 character

int side_index(FileSide side) noexcept
{
    return side == FileSide::old_file ? 0 : 1;
}

std::uint64_t line_of(const AlignedRow& row, FileSide side) noexcept
{
    return side == FileSide::old_file ? row.old_line : row.new_line;
}

// One character of a line as drawn: its bytes, its first column and how many columns it
// takes, and the characters that stand for it (none for a space or a tab without Show
// Whitespace; two for a control character in caret notation).
struct Cell {
    std::size_t begin = 0;
    std::size_t end = 0;
    std::uint64_t column = 0;
    int columns = 1;
    char32_t glyphs[2] = {0, 0};
    bool mark = false; // a whitespace mark or a stand-in, drawn fainter
};

// The line's characters from column `first` up to column `last` (those before are
// passed over, those after are not read); the columns the line takes when it was read
// to its end, else nullopt.
std::optional<std::uint64_t> lay_out_line(std::string_view text, int tab_width, bool show_whitespace,
                                          std::uint64_t first, std::uint64_t last, std::vector<Cell>& cells)
{
    cells.clear();
    std::uint64_t column = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        if (column > last)
            return std::nullopt;
        const auto c = static_cast<unsigned char>(text[i]);
        Cell cell;
        cell.begin = i;
        cell.column = column;
        std::size_t length = 1;
        if (c == '\t') {
            cell.columns = tab_width - static_cast<int>(column % static_cast<std::uint64_t>(tab_width));
            cell.glyphs[0] = show_whitespace ? tab_mark : 0;
            cell.mark = show_whitespace;
        } else if (c == ' ') {
            cell.glyphs[0] = show_whitespace ? space_mark : 0;
            cell.mark = show_whitespace;
        } else if (c == '\r') {
            cell.glyphs[0] = show_whitespace ? return_mark : 0;
            cell.mark = true;
        } else if (c < 0x20 || c == 0x7F) {
            // Other control characters in caret notation (^A, ^?).
            cell.columns = 2;
            cell.glyphs[0] = '^';
            cell.glyphs[1] = c == 0x7F ? U'?' : static_cast<char32_t>(c + '@');
            cell.mark = true;
        } else if (c < 0x80) {
            cell.glyphs[0] = c;
        } else {
            char32_t cp = 0;
            length = utf8_char(text, i, cp);
            if (length == 0) {
                length = 1;
                cell.glyphs[0] = unknown_mark;
                cell.mark = true;
            } else {
                cell.glyphs[0] = cp;
            }
        }
        i += length;
        cell.end = i;
        column += static_cast<std::uint64_t>(cell.columns);
        if (column > first)
            cells.push_back(cell);
    }
    return column;
}

// Draws characters on the grid of columns: each glyph of the font's own face placed at
// its column (no shaping, quick, and every column exactly in line), a character that
// face lacks by drawText, which finds it in another font.
class GridWriter {
public:
    GridWriter(QPainter& painter, const QRawFont& face, const std::array<quint32, 128>& ascii)
        : painter_(painter), face_(face), ascii_(ascii)
    {
    }

    void add(char32_t ch, QPointF at)
    {
        quint32 glyph = 0;
        if (ch < 128) {
            glyph = ascii_[ch];
        } else if (face_.isValid()) {
            const QString s = QString::fromUcs4(&ch, 1);
            int count = 2;
            quint32 found[2] = {0, 0};
            if (face_.glyphIndexesForChars(s.constData(), static_cast<int>(s.size()), found, &count) && count == 1)
                glyph = found[0];
        }
        if (glyph == 0 || !face_.isValid()) {
            others_.emplace_back(at, QString::fromUcs4(&ch, 1));
            return;
        }
        glyphs_.push_back(glyph);
        positions_.push_back(at);
    }

    // Draws what was added in `colour`, and forgets it.
    void flush(const QColor& colour)
    {
        painter_.setPen(colour);
        if (!glyphs_.isEmpty()) {
            QGlyphRun run;
            run.setRawFont(face_);
            run.setGlyphIndexes(glyphs_);
            run.setPositions(positions_);
            painter_.drawGlyphRun(QPointF(0, 0), run);
            glyphs_.clear();
            positions_.clear();
        }
        for (const auto& [at, text] : others_)
            painter_.drawText(at, text);
        others_.clear();
    }

private:
    QPainter& painter_;
    const QRawFont& face_;
    const std::array<quint32, 128>& ascii_;
    QList<quint32> glyphs_;
    QList<QPointF> positions_;
    std::vector<std::pair<QPointF, QString>> others_;
};

// v * num / den without overflow, for v and den below 2^31.
std::uint64_t scaled(std::uint64_t v, std::uint64_t num, std::uint64_t den) noexcept
{
    return num / den * v + num % den * v / den;
}

// Every place of `needle` in `hay`, apart from each other, as the marks take them.
std::vector<ByteRange> found_ranges(std::string_view hay, std::string_view needle, bool match_case)
{
    std::vector<ByteRange> ranges;
    for (const engine::FoundRange& r : engine::find_all(hay, needle, match_case))
        ranges.push_back({r.begin, r.end});
    return ranges;
}

LineKind kind_of(RowTint tint) noexcept
{
    return tint == RowTint::deleted ? LineKind::deleted : tint == RowTint::inserted ? LineKind::inserted : LineKind::same;
}

// The band that stands where a side has no line.
QBrush filler_brush(const QPalette& palette)
{
    QColor c = palette.color(QPalette::Text);
    c.setAlpha(is_dark(palette) ? 55 : 45);
    return {c, Qt::BDiagPattern};
}

} // namespace

// --- a pane ---------------------------------------------------------------------------

class SideBySidePane final : public QWidget {
public:
    SideBySidePane(SideBySideView& view, FileSide side) : QWidget(&view), view_(view), side_(side)
    {
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_OpaquePaintEvent);
        // A text area, as a list's viewport is: a style sheet's colours reach its base and text.
        setBackgroundRole(QPalette::Base);
        setForegroundRole(QPalette::Text);
        setObjectName(side == FileSide::old_file ? QStringLiteral("old_pane") : QStringLiteral("new_pane"));
        setAccessibleName(side == FileSide::old_file ? SideBySideView::tr("Old File") : SideBySideView::tr("New File"));
        setCursor(Qt::IBeamCursor);
    }

    [[nodiscard]] int gutter_width() const
    {
        const std::uint64_t lines = view_.pair_ ? view_.pair_->lines(side_) : 0;
        int digits = 1;
        for (std::uint64_t n = std::max<std::uint64_t>(lines, 1); n >= 10; n /= 10)
            ++digits;
        return static_cast<int>(std::ceil((std::max(digits, 3) + 2) * view_.metrics_.char_width));
    }
    [[nodiscard]] int text_width() const { return std::max(0, width() - gutter_width() - text_margin); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override { press(event, false); }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (event->buttons() & Qt::LeftButton)
            press(event, true);
    }
    void wheelEvent(QWheelEvent* event) override;
    void focusInEvent(QFocusEvent* event) override
    {
        QWidget::focusInEvent(event);
        view_.set_side(side_);
    }
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        view_.fit_bars();
    }
    void focusOutEvent(QFocusEvent* event) override
    {
        QWidget::focusOutEvent(event);
        update();
    }

private:
    void press(QMouseEvent* event, bool moving);
    void paint_row(QPainter& p, std::uint64_t r, int y, int gutter, std::vector<Cell>& cells, GridWriter& writer);

    SideBySideView& view_;
    FileSide side_;
    int wheel_rest_ = 0;
};

void SideBySidePane::press(QMouseEvent* event, bool moving)
{
    if (!view_.readable() || view_.rows() == 0)
        return;
    if (!moving)
        setFocus(Qt::MouseFocusReason);
    view_.set_side(side_);
    const int y = std::clamp(static_cast<int>(event->position().y()), 0, std::max(0, height() - 1));
    const std::uint64_t row =
        std::min(view_.top_ + static_cast<std::uint64_t>(y / view_.metrics_.row_height), view_.rows() - 1);
    view_.move_current(row, moving || (event->modifiers() & Qt::ShiftModifier));
}

void SideBySidePane::wheelEvent(QWheelEvent* event)
{
    const QPoint delta = event->angleDelta();
    const bool sideways = delta.x() != 0 || (event->modifiers() & Qt::ShiftModifier);
    if (sideways) {
        const int d = delta.x() != 0 ? delta.x() : delta.y();
        view_.scroll_sideways(static_cast<int>(-d / 40.0 * view_.metrics_.char_width));
    } else {
        wheel_rest_ += delta.y();
        const int steps = wheel_rest_ / 40; // a notch of 120 is three rows
        wheel_rest_ -= steps * 40;
        if (steps != 0)
            view_.scroll_by(-static_cast<std::int64_t>(steps));
    }
    event->accept();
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
    if (!view_.readable() || rows == 0) {
        QWidget::keyPressEvent(event);
        return;
    }
    const bool extend = event->modifiers() & Qt::ShiftModifier;
    const std::uint64_t page = std::max<std::uint64_t>(view_.rows_in_sight(), 2) - 1;
    const std::uint64_t at = view_.current_.value_or(view_.top_);
    switch (event->key()) {
    case Qt::Key_Up:
        view_.move_current(view_.current_ && at > 0 ? at - 1 : at, extend);
        return;
    case Qt::Key_Down:
        view_.move_current(view_.current_ ? std::min(at + 1, rows - 1) : at, extend);
        return;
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
            view_.scroll_sideways(-view_.left_);
        return;
    case Qt::Key_End:
        if (event->modifiers() & Qt::ControlModifier)
            view_.move_current(rows - 1, extend);
        return;
    case Qt::Key_Left:
        view_.scroll_sideways(static_cast<int>(-4 * view_.metrics_.char_width));
        return;
    case Qt::Key_Right:
        view_.scroll_sideways(static_cast<int>(4 * view_.metrics_.char_width));
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void SideBySidePane::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QPalette& pal = palette();
    p.fillRect(rect(), pal.base());
    const int gutter = gutter_width();
    p.setFont(view_.font());
    if (view_.pair_ && view_.pair_->damaged()) {
        p.fillRect(0, 0, gutter, height(), pal.window());
        p.setPen(pal.color(QPalette::PlaceholderText));
        p.drawText(rect().adjusted(gutter + text_margin, 0, 0, 0), Qt::AlignCenter | Qt::TextWordWrap,
                   SideBySideView::tr("The files have changed since they were compared: compare them again."));
        return;
    }
    const std::uint64_t rows = view_.rows();
    const int rh = view_.metrics_.row_height;
    std::vector<Cell> cells;
    GridWriter writer(p, view_.face_, view_.ascii_glyphs_);
    int y = 0;
    for (std::uint64_t r = view_.top_; r < rows && y < height(); ++r, y += rh)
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
    char digits[24];
    y = 0;
    for (std::uint64_t r = view_.top_; r < rows && y < height(); ++r, y += rh) {
        const std::uint64_t line = line_of(view_.pair_->row(r), side_);
        if (line == no_line)
            continue;
        const int n = std::snprintf(digits, sizeof digits, "%llu", static_cast<unsigned long long>(line + 1));
        const double right = gutter - 1 - cw;
        for (int k = 0; k < n; ++k)
            writer.add(static_cast<char32_t>(digits[k]), QPointF(right - (n - k) * cw, y + view_.metrics_.ascent));
    }
    writer.flush(pal.color(QPalette::PlaceholderText));
}

void SideBySidePane::paint_row(QPainter& p, std::uint64_t r, int y, int gutter, std::vector<Cell>& cells,
                               GridWriter& writer)
{
    const QPalette& pal = palette();
    const engine::AlignedPair& pair = *view_.pair_;
    const SideBySideView::Metrics& m = view_.metrics_;
    const AlignedRow row = pair.row(r);
    const RowTint tint = view_.tint(side_, r);
    const QRect band(gutter, y, width() - gutter, m.row_height);
    p.setClipRect(band);
    if (tint == RowTint::filler)
        p.fillRect(band, filler_brush(pal));
    else if (tint != RowTint::none)
        p.fillRect(band, line_background(kind_of(tint), pal));
    const bool selected = view_.current_ && side_ == view_.side_ && r >= view_.selection_first() &&
                          r <= view_.selection_last();
    if (selected) {
        QColor c = pal.color(QPalette::Highlight);
        c.setAlpha(hasFocus() ? 90 : 50);
        p.fillRect(band, c);
    }
    const std::uint64_t line = line_of(row, side_);
    if (line != no_line) {
        const std::string_view text = pair.text(side_, line);
        const double cw = m.char_width;
        const auto first = static_cast<std::uint64_t>(view_.left_ / cw);
        const std::uint64_t last = first + static_cast<std::uint64_t>(text_width() / cw) + 1;
        const std::optional<std::uint64_t> columns =
            lay_out_line(text, view_.tab_width_, view_.show_whitespace_, first, last, cells);
        if (columns)
            view_.saw_columns(*columns + 1);
        const int x0 = gutter + text_margin - view_.left_;
        const auto x_of_column = [&](std::uint64_t column) {
            return x0 + static_cast<int>(std::lround(static_cast<double>(std::min<std::uint64_t>(column, INT_MAX / 16)) * cw));
        };
        // Where a byte of the line is drawn: the left edge of its character.
        const auto x_of_byte = [&](std::size_t b) {
            if (cells.empty() || b < cells.front().begin)
                return b == 0 || cells.empty() ? (columns && cells.empty() ? x_of_column(*columns) : x0)
                                               : x_of_column(first);
            if (b >= cells.back().end)
                return columns ? x_of_column(*columns) : width();
            const auto it = std::upper_bound(cells.begin(), cells.end(), b,
                                             [](std::size_t v, const Cell& c) { return v < c.begin; });
            return x_of_column(std::prev(it)->column);
        };
        const auto fill_ranges = [&](const std::vector<ByteRange>& ranges, const QColor& colour) {
            for (const ByteRange& range : ranges) {
                const int a = x_of_byte(range.begin);
                const int b = range.end > range.begin ? x_of_byte(range.end) : a + 2;
                p.fillRect(QRect(a, y, std::max(2, b - a), m.row_height), colour);
            }
        };
        // The characters that differ from the line facing this one.
        if (row.kind == RowKind::changed && row.old_line != no_line && row.new_line != no_line) {
            const engine::InlineMarks& marks = view_.marks(r);
            fill_ranges(side_ == FileSide::old_file ? marks.old_marks : marks.new_marks,
                        inline_mark(kind_of(tint), pal));
        }
        // The matches of the latest Find, the current one framed.
        if (!view_.needle_.empty()) {
            fill_ranges(found_ranges(text, view_.needle_, view_.match_case_), byte_highlight(pal));
            if (view_.match_ && view_.match_->row == r && view_.match_->side == side_) {
                const int a = x_of_byte(view_.match_->bytes.begin);
                const int b = x_of_byte(view_.match_->bytes.end);
                p.setPen(QPen(pal.color(QPalette::Highlight), 2));
                p.drawRect(QRect(a, y + 1, std::max(2, b - a), m.row_height - 2));
            }
        }
        // The text: its characters, then the marks of Show Whitespace and the stand-ins.
        const QColor ink = tint == RowTint::none ? pal.color(QPalette::Text) : line_foreground(kind_of(tint), pal);
        const QColor faint = pal.color(QPalette::PlaceholderText);
        const double baseline = y + m.ascent;
        const auto at = [&](std::uint64_t column) {
            return QPointF(x0 + static_cast<double>(std::min<std::uint64_t>(column, INT_MAX / 16)) * cw, baseline);
        };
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
    }
    if (view_.current_ && *view_.current_ == r && side_ == view_.side_ && hasFocus()) {
        QPen pen(pal.color(QPalette::Highlight), 1, Qt::DotLine);
        p.setPen(pen);
        p.drawRect(band.adjusted(0, 0, -1, -1));
    }
}

// --- the change map -----------------------------------------------------------------

class ChangeMap final : public QWidget {
public:
    explicit ChangeMap(SideBySideView& view) : QWidget(&view), view_(view)
    {
        setObjectName(QStringLiteral("change_map"));
        setFixedWidth(map_width);
        setCursor(Qt::PointingHandCursor);
        setToolTip(SideBySideView::tr("Where the changes are: click one to go to it"));
    }

    // The rows a pixel row of the map stands for: [first, end).
    [[nodiscard]] std::pair<std::uint64_t, std::uint64_t> rows_at(int y) const
    {
        const std::uint64_t rows = view_.rows();
        const auto h = static_cast<std::uint64_t>(std::max(1, height()));
        const auto py = static_cast<std::uint64_t>(std::clamp(y, 0, height() - 1));
        const std::uint64_t first = scaled(py, rows, h);
        return {first, std::max(first + 1, scaled(py + 1, rows, h))};
    }

    // The change that lies in rows [first, end), if any.
    [[nodiscard]] std::optional<std::uint64_t> change_in(std::uint64_t first, std::uint64_t end) const
    {
        const engine::AlignedPair& pair = *view_.pair_;
        if (first >= pair.rows())
            return std::nullopt;
        const AlignedRow row = pair.row(first);
        if (row.change != no_line)
            return row.change;
        const std::optional<std::uint64_t> next = pair.next_change(first, true);
        if (next && pair.change_row(*next) > first && pair.change_row(*next) < end)
            return next;
        return std::nullopt;
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QPalette& pal = palette();
        if (!view_.readable() || view_.rows() == 0) {
            p.fillRect(rect(), pal.window());
            return;
        }
        // The marks change only with the pair, the size and the palette: drawn once for them.
        const Drawn now{view_.pair_generation_, size(), pal.cacheKey()};
        if (!(now == drawn_)) {
            drawn_ = now;
            marks_ = QPixmap(size() * devicePixelRatio());
            marks_.setDevicePixelRatio(devicePixelRatio());
            QPainter m(&marks_);
            draw_marks(m, pal);
        }
        p.drawPixmap(0, 0, marks_);
        // The rows in sight.
        const std::uint64_t rows = view_.rows();
        const auto y_of = [&](std::uint64_t r) {
            // r * height / rows, with r up to rows.
            const long double at = static_cast<long double>(r) / static_cast<long double>(rows);
            return static_cast<int>(at * height());
        };
        const int top = y_of(view_.top_);
        const int bottom = y_of(std::min(rows, view_.top_ + view_.rows_in_sight()));
        QColor frame = pal.color(QPalette::Text);
        frame.setAlpha(110);
        p.setPen(frame);
        p.drawRect(0, top, width() - 1, std::max(2, bottom - top - 1));
    }

    void draw_marks(QPainter& p, const QPalette& pal) const
    {
        p.fillRect(rect(), pal.window());
        const engine::AlignedPair& pair = *view_.pair_;
        const int half = width() / 2;
        const QColor del = line_foreground(LineKind::deleted, pal);
        const QColor ins = line_foreground(LineKind::inserted, pal);
        for (int y = 0; y < height(); ++y) {
            const auto [first, end] = rows_at(y);
            const std::optional<std::uint64_t> change = change_in(first, end);
            if (!change)
                continue;
            const RowKind kind = pair.row(pair.change_row(*change)).kind;
            if (kind == RowKind::deleted) {
                p.fillRect(1, y, width() - 2, 1, del);
            } else if (kind == RowKind::inserted) {
                p.fillRect(1, y, width() - 2, 1, ins);
            } else {
                p.fillRect(1, y, half - 1, 1, del);
                p.fillRect(half, y, width() - half - 1, 1, ins);
            }
        }
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        if (!view_.readable() || view_.rows() == 0)
            return;
        const int y = static_cast<int>(event->position().y());
        // The change under the pointer, else the nearest one within a few pixels.
        for (int d = 0; d <= 3; ++d)
            for (const int at : {y - d, y + d}) {
                if (at < 0 || at >= height())
                    continue;
                const auto [first, end] = rows_at(at);
                if (const std::optional<std::uint64_t> change = change_in(first, end)) {
                    view_.select_change(*change);
                    return;
                }
            }
        // No change there: the rows there come into sight.
        view_.show_row(rows_at(y).first);
    }

private:
    // What the kept marks were drawn for.
    struct Drawn {
        std::uint64_t pair = 0; // the view's count of pairs
        QSize size;
        qint64 palette = 0;
        bool operator==(const Drawn&) const = default;
    };

    SideBySideView& view_;
    Drawn drawn_;
    QPixmap marks_;
};

// --- the view -----------------------------------------------------------------------

SideBySideView::SideBySideView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("side_by_side"));
    setAccessibleName(SideBySideView::tr("Side by Side"));
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // The gap between the panes and the corner below the scroll bar are the view's own:
    // painted, so that nothing shown there before (the result list) stays behind.
    setAutoFillBackground(true);
    panes_[0] = new SideBySidePane(*this, FileSide::old_file);
    panes_[1] = new SideBySidePane(*this, FileSide::new_file);
    map_ = new ChangeMap(*this);
    vbar_ = new QScrollBar(Qt::Vertical, this);
    hbar_ = new QScrollBar(Qt::Horizontal, this);
    vbar_->setObjectName(QStringLiteral("side_by_side_vertical"));
    hbar_->setObjectName(QStringLiteral("side_by_side_horizontal"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->setHorizontalSpacing(2);
    grid->addWidget(panes_[0], 0, 0);
    grid->addWidget(panes_[1], 0, 1);
    grid->addWidget(map_, 0, 2);
    grid->addWidget(vbar_, 0, 3);
    grid->addWidget(hbar_, 1, 0, 1, 2);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    setFocusProxy(panes_[0]);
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
        if (value != left_) {
            left_ = value;
            for (QWidget* w : panes_)
                w->update();
        }
    });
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

void SideBySideView::set_pair(std::shared_ptr<const engine::AlignedPair> pair)
{
    pair_ = std::move(pair);
    ++pair_generation_;
    marks_.clear();
    top_ = 0;
    left_ = 0;
    current_.reset();
    anchor_ = 0;
    match_.reset();
    widest_columns_ = 0;
    if (pair_)
        widest_columns_ = std::max(pair_->longest_line(FileSide::old_file), pair_->longest_line(FileSide::new_file)) + 1;
    fit_bars();
    vbar_->setValue(0);
    hbar_->setValue(0);
    repaint_panes();
    if (pair_)
        emit status_changed(changes_text());
}

std::uint64_t SideBySideView::rows() const noexcept
{
    return pair_ ? pair_->rows() : 0;
}

bool SideBySideView::readable() const noexcept
{
    return pair_ && !pair_->damaged();
}

void SideBySideView::set_show_whitespace(bool on)
{
    if (on == show_whitespace_)
        return;
    show_whitespace_ = on;
    repaint_panes();
}

void SideBySideView::set_tab_width(int columns)
{
    tab_width_ = std::clamp(columns, 1, 64);
    repaint_panes();
}

QString SideBySideView::gutter_text(FileSide side, std::uint64_t row) const
{
    if (!readable() || row >= rows())
        return {};
    const std::uint64_t line = line_of(pair_->row(row), side);
    return line == no_line ? QString() : QString::number(line + 1);
}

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
        shown += QString(c.columns - k, QLatin1Char(' '));
    }
    return shown;
}

const engine::InlineMarks& SideBySideView::marks(std::uint64_t row) const
{
    const auto it = marks_.find(row);
    if (it != marks_.end())
        return it->second;
    if (marks_.size() >= kept_marks)
        marks_.clear();
    return marks_.emplace(row, pair_->marks(row)).first->second;
}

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
    ascii_glyphs_.fill(0);
    if (face_.isValid())
        for (char16_t c = 0x21; c < 0x7F; ++c) {
            const QChar ch(c);
            int count = 1;
            quint32 glyph = 0;
            if (face_.glyphIndexesForChars(&ch, 1, &glyph, &count) && count == 1)
                ascii_glyphs_[c] = glyph;
        }
    metrics_.row_height = fm.height() + 2;
    metrics_.ascent = fm.ascent() + 1;
}

std::uint64_t SideBySideView::rows_in_sight() const noexcept
{
    return static_cast<std::uint64_t>(std::max(1, panes_[0]->height() / metrics_.row_height));
}

std::uint64_t SideBySideView::max_top() const noexcept
{
    const std::uint64_t n = rows();
    const std::uint64_t page = rows_in_sight();
    return n > page ? n - page : 0;
}

void SideBySideView::fit_bars()
{
    const std::uint64_t mt = max_top();
    bar_scale_ = mt / bar_steps + 1;
    const auto steps = static_cast<int>((mt + bar_scale_ - 1) / bar_scale_);
    const QSignalBlocker block_v(vbar_);
    vbar_->setRange(0, steps);
    vbar_->setPageStep(static_cast<int>(std::max<std::uint64_t>(1, rows_in_sight() / bar_scale_)));
    vbar_->setSingleStep(1);
    top_ = std::min(top_, mt);
    vbar_->setValue(top_ == mt ? steps : static_cast<int>(top_ / bar_scale_));

    const double cw = metrics_.char_width;
    const std::uint64_t columns = std::min<std::uint64_t>(widest_columns_ + 1, INT_MAX / 16);
    const int content = static_cast<int>(std::min(static_cast<double>(columns) * cw, INT_MAX / 2.0)) + text_margin;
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
}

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
    if (rows < 0)
        scroll_to(top_ > static_cast<std::uint64_t>(-rows) ? top_ - static_cast<std::uint64_t>(-rows) : 0);
    else
        scroll_to(top_ + static_cast<std::uint64_t>(rows));
}

void SideBySideView::scroll_sideways(int pixels)
{
    hbar_->setValue(std::clamp(left_ + pixels, 0, hbar_->maximum()));
}

void SideBySideView::show_row(std::uint64_t row)
{
    const std::uint64_t page = rows_in_sight();
    if (row >= top_ && row < top_ + page && (row - top_ >= page / 8 || top_ == 0) &&
        (top_ + page - row > page / 8 || top_ == max_top()))
        return; // in sight, not at an edge
    // A quarter of the page before it, so that what leads up to it shows.
    scroll_to(row > page / 4 ? row - page / 4 : 0);
}

void SideBySideView::move_current(std::uint64_t row, bool extend)
{
    if (!current_)
        extend = false;
    current_ = row;
    if (!extend)
        anchor_ = row;
    match_.reset();
    // In sight, a row at a time when it is next to the rows in sight.
    const std::uint64_t page = rows_in_sight();
    if (row < top_)
        scroll_to(row);
    else if (row >= top_ + page)
        scroll_to(row - page + 1);
    changed_place();
}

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
    emit status_changed(position_text());
}

std::uint64_t SideBySideView::selection_first() const noexcept
{
    return current_ ? std::min(*current_, anchor_) : 0;
}

std::uint64_t SideBySideView::selection_last() const noexcept
{
    return current_ ? std::max(*current_, anchor_) : 0;
}

void SideBySideView::select_rows(FileSide side, std::uint64_t first, std::uint64_t last)
{
    if (rows() == 0)
        return;
    last = std::min(last, rows() - 1);
    first = std::min(first, last);
    set_side(side);
    anchor_ = last;
    current_ = first;
    match_.reset();
    show_row(first);
    changed_place();
}

void SideBySideView::select_all()
{
    if (rows() == 0)
        return;
    anchor_ = rows() - 1;
    current_ = 0;
    changed_place();
}

std::string SideBySideView::selected_text() const
{
    std::string out;
    if (!readable() || !current_)
        return out;
    // The side's lines in the selected rows follow each other in the file: they are
    // taken from it in one piece, from the first line's start to the last line's end.
    std::uint64_t first_line = no_line;
    std::uint64_t last_line = no_line;
    for (std::uint64_t r = selection_first(); r <= selection_last(); ++r)
        if (const std::uint64_t line = line_of(pair_->row(r), side_); line != no_line) {
            first_line = line;
            break;
        }
    for (std::uint64_t r = selection_last() + 1; r-- > selection_first();)
        if (const std::uint64_t line = line_of(pair_->row(r), side_); line != no_line) {
            last_line = line;
            break;
        }
    if (first_line == no_line)
        return out;
    const std::string_view first = pair_->text(side_, first_line);
    const std::string_view last = pair_->text(side_, last_line);
    if (last.data() >= first.data()) {
        out.assign(first.data(), static_cast<std::size_t>(last.data() + last.size() - first.data()));
        // Every line ends in a line feed on the clipboard, also one that a zero byte ends.
        std::replace(out.begin(), out.end(), '\0', '\n');
    } else {
        for (std::uint64_t line = first_line; line <= last_line; ++line)
            out.append(pair_->text(side_, line)).push_back('\n');
        out.pop_back();
    }
    out.push_back('\n');
    return out;
}

void SideBySideView::copy()
{
    const std::string text = selected_text();
    if (!text.empty())
        QApplication::clipboard()->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

void SideBySideView::go_to_change(bool forward)
{
    if (!readable() || pair_->changes() == 0)
        return;
    const std::uint64_t n = pair_->changes();
    const std::optional<std::uint64_t> change =
        current_ ? pair_->next_change(*current_, forward) : std::optional<std::uint64_t>(forward ? 0 : n - 1);
    if (!change)
        return;
    select_change(*change);
}

void SideBySideView::select_change(std::uint64_t change)
{
    const std::uint64_t first = pair_->change_row(change);
    const std::uint64_t last = first + std::max<std::uint64_t>(pair_->change_rows(change), 1) - 1;
    current_ = first;
    anchor_ = last;
    match_.reset();
    const std::uint64_t page = rows_in_sight();
    if (first < top_ || last >= top_ + page)
        show_row(first);
    changed_place();
}

void SideBySideView::go_to_line(FileSide side, std::uint64_t line)
{
    if (!readable() || pair_->lines(side) == 0)
        return;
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
        const qulonglong line = number->text().trimmed().toULongLong(&ok);
        const FileSide chosen = side->currentIndex() == 0 ? FileSide::old_file : FileSide::new_file;
        // Once the dialog has gone and handed the focus back, so that the pane keeps it.
        if (ok)
            QMetaObject::invokeMethod(this, [this, chosen, line] { go_to_line(chosen, line); }, Qt::QueuedConnection);
    });
    dialog->open();
    number->setFocus(Qt::OtherFocusReason);
}

QString SideBySideView::find(const std::string& needle, bool match_case, bool forward)
{
    if (needle != needle_ || match_case != match_case_)
        match_.reset();
    needle_ = needle;
    match_case_ = match_case;
    if (!readable() || rows() == 0) {
        repaint_panes();
        return SideBySideView::tr("Not found");
    }
    // From the current match; before any, from the current row (or the top) on.
    struct Place {
        std::uint64_t row;
        FileSide side;
        std::size_t after;
    };
    const std::optional<engine::PairMatch> before = match_;
    Place from{};
    if (match_)
        from = {match_->row, match_->side, match_->bytes.begin};
    else if (forward) {
        const std::uint64_t start = current_.value_or(top_);
        from = {start, FileSide::old_file, std::string_view::npos};
    } else {
        from = {current_.value_or(top_), FileSide::new_file, std::string_view::npos};
    }
    const std::optional<engine::PairMatch> hit = pair_->find(needle, match_case, from.row, from.side, from.after, forward);
    if (!hit) {
        repaint_panes();
        return SideBySideView::tr("Not found");
    }
    QString result;
    if (before) {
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
    side_ = hit->side;
    current_ = hit->row;
    anchor_ = hit->row;
    show_row(hit->row);
    // Sideways, the match into sight.
    std::vector<Cell> cells;
    const std::string_view text = pair_->text(hit->side, line_of(pair_->row(hit->row), hit->side));
    const std::optional<std::uint64_t> column =
        lay_out_line(text.substr(0, hit->bytes.begin), tab_width_, show_whitespace_, UINT64_MAX, UINT64_MAX, cells);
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
    return SideBySideView::tr("%1 changes: %2 deleted, %3 inserted")
        .arg(QLocale::c().toString(static_cast<qulonglong>(pair_->changes())),
             QLocale::c().toString(static_cast<qulonglong>(pair_->deleted())),
             QLocale::c().toString(static_cast<qulonglong>(pair_->inserted())));
}

QString SideBySideView::position_text() const
{
    if (readable() && current_ && *current_ < rows())
        if (const std::uint64_t change = pair_->row(*current_).change; change != no_line)
            return SideBySideView::tr("change %1 of %2")
                .arg(QLocale::c().toString(static_cast<qulonglong>(change + 1)),
                     QLocale::c().toString(static_cast<qulonglong>(pair_->changes())));
    return changes_text();
}

void SideBySideView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (panes_[0] == nullptr)
        return;
    if (event->type() == QEvent::FontChange) {
        // The panes take the view's font as their own.
        fit_metrics();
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
