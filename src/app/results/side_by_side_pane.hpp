// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A pane of Side by Side: one file's side of the aligned rows, with its gutter of line
// numbers, drawn from the pair at each paint; keys and the mouse move the view's
// current row, the caret and the text selected (a drag selects text as an editor does,
// Shift with a click widens it, a double click takes a word).

#include "app/results/side_by_side_layout.hpp"
#include "app/results/side_by_side_view.hpp"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QWheelEvent>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace verodyne::app {

class SideBySidePane final : public QWidget {
public:
    SideBySidePane(SideBySideView& view, engine::FileSide side) : QWidget(&view), view_(view), side_(side)
    {
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_OpaquePaintEvent);
        // A text area, as a list's viewport is: a style sheet's colours reach its base and text.
        setBackgroundRole(QPalette::Base);
        setForegroundRole(QPalette::Text);
        setObjectName(side == engine::FileSide::old_file ? QStringLiteral("old_pane") : QStringLiteral("new_pane"));
        setAccessibleName(side == engine::FileSide::old_file ? SideBySideView::tr("Old File")
                                                             : SideBySideView::tr("New File"));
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
    [[nodiscard]] int text_width() const { return std::max(0, width() - gutter_width() - side_by_side::text_margin); }
    [[nodiscard]] SideBySideView& view() const noexcept { return view_; }
    [[nodiscard]] engine::FileSide side() const noexcept { return side_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override { press(event, false); }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (event->buttons() & Qt::LeftButton)
            press(event, true);
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override;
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
    // The place of the side's text at the pane's point `at` (a filler: the start of the
    // side's next line): the boundary between characters nearest it, or with `nearest`
    // false the start of the character under it.
    [[nodiscard]] engine::TextPlace place_at(QPoint at, bool nearest = true) const;
    // `part`: the line of the pane a wrapped line is on there.
    [[nodiscard]] std::size_t byte_at(std::uint64_t line, int x, bool nearest = true, int part = 0) const;
    // The keys that edit the side: true when `event` was one of them.
    bool edit_by_key(QKeyEvent* event);
    void paint_row(QPainter& p, std::uint64_t r, int y, int gutter, std::vector<side_by_side::Cell>& cells,
                   side_by_side::GridWriter& writer);
    // The frame round the current row.
    void paint_current(QPainter& p, std::uint64_t r, const QRect& band);

    SideBySideView& view_;
    engine::FileSide side_;
    int wheel_rest_ = 0;
};

} // namespace verodyne::app
