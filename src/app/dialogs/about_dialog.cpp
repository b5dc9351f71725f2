// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/dialogs/about_dialog.hpp"

#include "app/help/help.hpp"
#include "verodyne/version.hpp"

#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace verodyne::app {

// Builds a small fixed dialog of picture, version, build line and one button, and shows it without
// blocking the caller. The button and the Escape key both end in accept(), so either way of
// closing gives the same result.
AboutDialog::AboutDialog(QWidget* owner)
    : ProgramDialog(owner, tr("Welcome to Verodyne"), QStringLiteral("about_dialog"), help::panel_of(DialogId::about)),
      continue_(new QPushButton(tr("Continue"), this))
{
    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("icon"));
    QPixmap picture(QStringLiteral(":/res/verodyne-about.png"));
    // A missing or unreadable resource leaves the pixmap null, and the program's icon at 64 by 64
    // takes its place.
    if (picture.isNull())
        picture = QIcon(QStringLiteral(":/res/verodyne.xpm")).pixmap(64, 64);
    icon->setPixmap(picture);
    icon->setAlignment(Qt::AlignCenter);

    auto* version = new QLabel(tr("Version %1").arg(QStringLiteral(VERODYNE_VERSION_SHORT)), this);
    version->setObjectName(QStringLiteral("version"));
    version->setAlignment(Qt::AlignCenter);
    auto* build = new QLabel(tr("Build %1 \u2014 Licence: %2").arg(QStringLiteral(VERODYNE_VERSION), QStringLiteral(VERODYNE_LICENCE)), this);
    build->setObjectName(QStringLiteral("build"));
    build->setAlignment(Qt::AlignCenter);

    continue_->setObjectName(QStringLiteral("continue"));
    // As the default button it also answers Enter.
    continue_->setDefault(true);
    continue_->setMinimumWidth(120);
    connect(continue_, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(36, 24, 36, 18);
    layout->addWidget(icon);
    layout->addSpacing(12);
    layout->addWidget(version);
    layout->addWidget(build);
    layout->addSpacing(12);
    // The row has no parent until addLayout hands it to the outer layout; the equal stretches keep
    // the button centred.
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(continue_);
    row->addStretch(1);
    layout->addLayout(row);
    // Ties the dialog to its layout's size hint, so longer translated text widens it and the user
    // cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    continue_->setFocus();
}

void AboutDialog::keyPressEvent(QKeyEvent* event)
{
    // QDialog's own handling of Escape would call reject(), so the key is caught before the base
    // class sees it.
    if (event->key() == Qt::Key_Escape) {
        accept(); // nothing to cancel: Escape continues
        return;
    }
    ProgramDialog::keyPressEvent(event);
}

AboutDialog* open_about_dialog(QWidget* owner)
{
    // Made on the heap because open() returns at once, while the dialog is still showing; a local
    // object would be destroyed on return.
    auto* dialog = new AboutDialog(owner);
    dialog->open();
    return dialog;
}

} // namespace verodyne::app
