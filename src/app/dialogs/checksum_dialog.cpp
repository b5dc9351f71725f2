// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/dialogs/checksum_dialog.hpp"

#include "app/help/help.hpp"
#include "engine/checksum.hpp"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace verodyne::app {

// Shows the checksum comparison in two states. The constructor lays out the dialog as it looks
// while the sums are being worked out: empty read-only fields, a waiting line and a moving busy
// bar. show_sums then fills the fields, replaces the waiting line with the verdict and hides the
// bar. Okay works in both states, so the dialog can be gone before the sums arrive.
ChecksumDialog::ChecksumDialog(QWidget* owner)
    : ProgramDialog(owner, tr("Checksum"), QStringLiteral("checksum_dialog"), help::panel_of(DialogId::checksum)),
      old_field_(new QLineEdit(this)), new_field_(new QLineEdit(this)), verdict_(new QLabel(this)),
      busy_(new QProgressBar(this)), okay_(new QPushButton(tr("Okay"), this))
{
    auto* fields = new QGridLayout;
    // The fields and their labels are built from this table, but the loop's bound is a literal 2,
    // so another row needs that raised too.
    const struct {
        QString text;
        QLineEdit* field;
        const char* name;
    } rows[] = {{tr("Old File: "), old_field_, "old_sum"}, {tr("New File: "), new_field_, "new_sum"}};
    for (int r = 0; r < 2; ++r) {
        auto* label = new QLabel(rows[r].text, this);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Named for a screen reader as the label says, without its colon.
        rows[r].field->setAccessibleName(label->text().section(QLatin1Char(':'), 0, 0));
        rows[r].field->setObjectName(QString::fromLatin1(rows[r].name));
        rows[r].field->setReadOnly(true);
        rows[r].field->setAlignment(Qt::AlignCenter);
        // Wide enough for the longest sum, "-2147483648", with room to spare.
        rows[r].field->setMinimumWidth(rows[r].field->fontMetrics().horizontalAdvance(QStringLiteral("-2147483648")) +
                                       4 * rows[r].field->fontMetrics().horizontalAdvance(QLatin1Char(' ')));
        fields->addWidget(label, r, 0);
        fields->addWidget(rows[r].field, r, 1);
    }

    verdict_->setObjectName(QStringLiteral("verdict"));
    verdict_->setAlignment(Qt::AlignCenter);
    verdict_->setText(tr("Working out the sums\u2026"));
    busy_->setObjectName(QStringLiteral("busy"));
    busy_->setRange(0, 0); // no end known: the bar moves to and fro
    busy_->setTextVisible(false);
    busy_->setMaximumHeight(10);

    okay_->setObjectName(QStringLiteral("okay"));
    okay_->setDefault(true);
    connect(okay_, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(verdict_);
    layout->addWidget(busy_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(okay_);
    buttons->addStretch(1);
    layout->addSpacing(6);
    layout->addLayout(buttons);
    // A spacer of no height: it only keeps the layout at least as wide as the title needs.
    layout->addSpacerItem(new QSpacerItem(title_width(), 0));
    // Ties the window to its contents' size: the user cannot resize it, and it shrinks by itself
    // when show_sums hides the bar.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    setTabOrder(okay_, old_field_);
    setTabOrder(old_field_, new_field_);
    okay_->setFocus();
}

// The verdict compares the raw 32-bit values, not the text in the fields.
void ChecksumDialog::show_sums(std::uint32_t old_sum, std::uint32_t new_sum)
{
    old_field_->setText(QString::fromStdString(engine::checksum_text(old_sum)));
    new_field_->setText(QString::fromStdString(engine::checksum_text(new_sum)));
    verdict_->setText(old_sum == new_sum ? tr("The sums are equal.") : tr("The sums differ."));
    busy_->hide();
}

} // namespace verodyne::app
