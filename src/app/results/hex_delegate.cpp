// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/results/hex_delegate.hpp"

#include "app/results/hex_results.hpp"
#include "app/results/result_colours.hpp"

#include <QApplication>
#include <QPainter>

#include <algorithm>

namespace verodyne::app {

void HexBytesDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QVariant bytes = index.data(differing_bytes_role);
    if (!bytes.isValid()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const uint mask = bytes.toUInt();
    // Byte i stands at character stride * i, as one character or (Hex Pairs) two.
    const int stride = std::max(1, index.data(byte_stride_role).toInt());
    const int width = stride > 1 ? 2 : 1;
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    // The style option holds the model's line feeds as line separators.
    QString text = index.data(Qt::DisplayRole).toString();
    opt.text.clear();
    const QWidget* widget = opt.widget;
    const QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
    // Background, selection and focus as the style draws them; the text follows.
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect area = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget).adjusted(margin, 0, -margin, 0);
    // Fractional advances, so that the highlights of neighbouring bytes meet without a gap.
    const QFontMetricsF fm(opt.font);
    const qreal underline = std::max<qreal>(1.0, fm.lineWidth());
    const QColor highlight = byte_highlight(opt.palette);
    const QColor pen =
        opt.palette.color(opt.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled,
                          opt.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text);
    painter->save();
    // Within the clip the view has set: a cell may lie partly under another column.
    painter->setClipRect(opt.rect, Qt::IntersectClip);
    painter->setFont(opt.font);
    painter->setPen(pen);
    // Byte i is character i of each line: the high and the low digit, or the character.
    qreal top = area.top() + fm.leading();
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        for (int i = 0; i < 16 && i * stride < line.size(); ++i) {
            if ((mask & (1u << i)) == 0)
                continue;
            const qreal x = area.left() + fm.horizontalAdvance(line.left(i * stride));
            const QRectF cell(x, top, fm.horizontalAdvance(line.mid(i * stride, width)), fm.height());
            painter->fillRect(cell, highlight);
            // Underlined in the text's colour as well: told apart without seeing colours.
            painter->fillRect(QRectF(cell.left(), cell.bottom() - underline, cell.width(), underline), pen);
        }
        painter->drawText(QPointF(area.left(), top + fm.ascent()), line);
        top += fm.lineSpacing();
    }
    painter->restore();
}

} // namespace verodyne::app
