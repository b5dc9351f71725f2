// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Side by Side's change map: beside the scroll bar, where every change lies in the whole
// pair (deleted on the left half, inserted on the right), and the rows in sight; a click
// goes to the change there.

#include "app/results/result_colours.hpp"
#include "app/results/side_by_side_view.hpp"

#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>

namespace verodyne::app {

namespace change_map {

// The map's width.
inline constexpr int width = 12;

// v * num / den without overflow, for v and den below 2^31.
inline std::uint64_t scaled(std::uint64_t v, std::uint64_t num, std::uint64_t den) noexcept
{
    return num / den * v + num % den * v / den;
}

} // namespace change_map

class ChangeMap final : public QWidget {
public:
    explicit ChangeMap(SideBySideView& view) : QWidget(&view), view_(view)
    {
        setObjectName(QStringLiteral("change_map"));
        setAccessibleName(SideBySideView::tr("Change map"));
        setFixedWidth(change_map::width);
        setCursor(Qt::PointingHandCursor);
        setToolTip(SideBySideView::tr("Where the changes are: click one to go to it"));
    }

    // The rows a pixel row of the map stands for: [first, end).
    [[nodiscard]] std::pair<std::uint64_t, std::uint64_t> rows_at(int y) const
    {
        const std::uint64_t rows = view_.rows();
        const auto h = static_cast<std::uint64_t>(std::max(1, height()));
        const auto py = static_cast<std::uint64_t>(std::clamp(y, 0, height() - 1));
        const std::uint64_t first = change_map::scaled(py, rows, h);
        return {first, std::max(first + 1, change_map::scaled(py + 1, rows, h))};
    }

    // The change that lies in rows [first, end), if any.
    [[nodiscard]] std::optional<std::uint64_t> change_in(std::uint64_t first, std::uint64_t end) const
    {
        const engine::AlignedPair& pair = *view_.pair_;
        if (first >= pair.rows())
            return std::nullopt;
        const engine::AlignedRow row = pair.row(first);
        if (row.change != engine::no_line)
            return row.change;
        const std::optional<std::uint64_t> next = pair.next_change(first, true);
        if (next && pair.change_row(*next) > first && pair.change_row(*next) < end)
            return next;
        return std::nullopt;
    }

    [[nodiscard]] SideBySideView& view() const noexcept { return view_; }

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
            const engine::RowKind kind = pair.row(pair.change_row(*change)).kind;
            if (kind == engine::RowKind::deleted) {
                p.fillRect(1, y, width() - 2, 1, del);
            } else if (kind == engine::RowKind::inserted) {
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

} // namespace verodyne::app
