// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The strip between Side by Side's panes: beside the first row of each change in sight an
// arrow on each side, the left one pushing the change's left lines into the right pane,
// the right one the right pane's into the left (as Alt+Right and Alt+Left do), each one
// step of undo of the pane the lines go into.

#include "app/results/side_by_side_view.hpp"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

#include <cstdint>
#include <optional>

namespace verodyne::app {

class PushStrip final : public QWidget {
public:
    explicit PushStrip(SideBySideView& view) : QWidget(&view), view_(view)
    {
        setObjectName(QStringLiteral("push_strip"));
        setAccessibleName(SideBySideView::tr("Push changes across"));
        setFixedWidth(width_of_strip);
        setCursor(Qt::PointingHandCursor);
        setToolTip(SideBySideView::tr("Click an arrow to put that side's lines of the change into the other pane"));
    }

    static constexpr int width_of_strip = 22;

    // The change whose arrow is at (x, y) and the side it pushes from, if any.
    [[nodiscard]] std::optional<std::pair<std::uint64_t, engine::FileSide>> arrow_at(int x, int y) const
    {
        if (!view_.readable() || !view_.editable())
            return std::nullopt;
        if (view_.rows() == 0)
            return std::nullopt;
        const auto [row, part] = view_.row_at(y);
        if (part != 0 || y >= view_.row_y(row) + view_.metrics_.row_height)
            return std::nullopt;
        const std::uint64_t change = view_.pair_->row(row).change;
        if (change == engine::no_line || view_.pair_->change_row(change) != row)
            return std::nullopt;
        return std::pair{change, x < width() / 2 ? engine::FileSide::old_file : engine::FileSide::new_file};
    }

    [[nodiscard]] SideBySideView& view() const noexcept { return view_; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QPalette& pal = palette();
        p.fillRect(rect(), pal.window());
        if (!view_.readable() || !view_.editable())
            return;
        p.setRenderHint(QPainter::Antialiasing);
        const int rh = view_.metrics_.row_height;
        const int half = width() / 2;
        std::uint64_t r = view_.top_;
        for (int y = 0; r < view_.rows() && y < height(); y += view_.row_lines(r) * rh, ++r) {
            const std::uint64_t change = view_.pair_->row(r).change;
            if (change == engine::no_line || view_.pair_->change_row(change) != r)
                continue;
            const qreal mid = y + rh / 2.0;
            const qreal h = std::min(rh / 2.0 - 1, 5.0);
            // Right-pointing on the left half, left-pointing on the right half.
            QPainterPath right;
            right.moveTo(2, mid - h);
            right.lineTo(half - 2, mid);
            right.lineTo(2, mid + h);
            right.closeSubpath();
            QPainterPath left;
            left.moveTo(width() - 2, mid - h);
            left.lineTo(half + 2, mid);
            left.lineTo(width() - 2, mid + h);
            left.closeSubpath();
            p.fillPath(right, pal.color(QPalette::Text));
            p.fillPath(left, pal.color(QPalette::Text));
        }
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        const QPoint at = event->position().toPoint();
        if (const auto arrow = arrow_at(at.x(), at.y()))
            view_.push_change(arrow->first, arrow->second);
    }

private:
    SideBySideView& view_;
};

} // namespace verodyne::app
