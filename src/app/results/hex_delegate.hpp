// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Paints the digit and character columns of the hex results with the bytes that differ
// between the two files on a highlight, under the same texts the model gives.

#include <QStyledItemDelegate>

namespace verodyne::app {

class HexBytesDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace verodyne::app
