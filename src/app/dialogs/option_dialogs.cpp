// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/dialogs/option_dialogs.hpp"

#include "app/help/help.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QSpinBox>
#include <QVBoxLayout>

namespace verodyne::app {

// Lets the user change one whole number held by the caller. The two open functions at the end each
// describe their dialog in a Form and pass it through open_dialog to this constructor, which
// builds the widgets from it. The dialog keeps a reference to the caller's int, and as opening
// returns at once, that int must outlive the dialog. Only Okay writes to it, through store.
ValueDialog::ValueDialog(QWidget* owner, const Form& form, int& value)
    : ProgramDialog(owner, form.title, form.name, form.help_panel), value_(value), spin_(new QSpinBox(this)),
      okay_(new QPushButton(tr("&Okay"), this)), cancel_(new QPushButton(tr("Cancel"), this))
{
    auto* layout = new QVBoxLayout(this);
    for (const QString& line : form.text_above) {
        auto* text = new QLabel(line, this);
        text->setAlignment(form.text_alignment | Qt::AlignVCenter);
        layout->addWidget(text);
    }
    spin_->setObjectName(QStringLiteral("value"));
    // The range must come before the value: a new spin box stops at 99, so a stored 500 would be
    // cut to 99. A value outside the form's own limits is shown at the nearest one, 5000 as 1000
    // for the refresh rate, and the caller's int changes only on Okay.
    spin_->setRange(form.minimum, form.maximum);
    spin_->setValue(value);
    spin_->setAccelerated(true);
    auto* value_row = new QHBoxLayout;
    if (!form.label.isEmpty()) {
        auto* label = new QLabel(form.label, this);
        label->setAlignment(Qt::AlignCenter);
        // The buddy also gives the spin button its name for a screen reader.
        label->setBuddy(spin_);
        value_row->addWidget(label, 1);
        value_row->addWidget(spin_);
    } else {
        // No label to name it: a screen reader names it by the dialog's title.
        spin_->setAccessibleName(form.title);
        value_row->addWidget(spin_);
        value_row->addStretch(1);
    }
    layout->addSpacing(4);
    layout->addLayout(value_row);

    okay_->setObjectName(QStringLiteral("okay"));
    cancel_->setObjectName(QStringLiteral("cancel"));
    okay_->setDefault(true);
    okay_->setAutoDefault(true);
    // Without this Cancel would become the default button on getting the focus; as it is, Return
    // still means Okay there.
    cancel_->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(okay_);
    buttons->addStretch(1);
    buttons->addWidget(cancel_);
    buttons->addStretch(1);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    layout->addSpacerItem(new QSpacerItem(title_width(), 0));
    layout->setSizeConstraint(QLayout::SetFixedSize);

    setTabOrder(spin_, okay_);
    setTabOrder(okay_, cancel_);
    spin_->setFocus();
    spin_->selectAll();

    // Stored before accept, which emits accepted and finished, so whoever listens to those already
    // reads the new value.
    connect(okay_, &QPushButton::clicked, this, [this] {
        store();
        accept();
    });
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

void ValueDialog::store()
{
    // A value still being typed counts as it stands, within the limits.
    spin_->interpretText();
    value_ = spin_->value();
}

namespace {

// The dialog deletes itself on closing, so the pointer returned is good only until then.
ValueDialog* open_dialog(QWidget* owner, const ValueDialog::Form& form, int& value)
{
    auto* dialog = new ValueDialog(owner, form, value);
    dialog->open();
    return dialog;
}

} // namespace

// The form is filled by position, so its values must follow the order of Form's fields. The lowest
// value, 0, is the one the text explains as leaving tabs alone.
ValueDialog* open_tabs_dialog(QWidget* owner, int& tab_cnt)
{
    return open_dialog(owner,
                       {ValueDialog::tr("Translate Tabs To Spaces"),
                        QStringLiteral("translate_tabs_dialog"),
                        {ValueDialog::tr("When set to zero tabs are"), ValueDialog::tr("not translated to spaces.")},
                        ValueDialog::tr("Expand Tab To Spaces"),
                        Qt::AlignHCenter,
                        0,
                        10,
                        help::panel_of(DialogId::translate_tabs)},
                       tab_cnt);
}

// The empty label makes the constructor name the spin button by the title and put it at the left.
// The range starts at 1, so a rate of zero cannot be entered.
ValueDialog* open_refresh_rate_dialog(QWidget* owner, int& hexdisp_cnt)
{
    return open_dialog(owner,
                       {ValueDialog::tr("Hex Display Refresh Rate"),
                        QStringLiteral("hex_refresh_rate_dialog"),
                        {ValueDialog::tr("This allows you to change how often the"),
                         ValueDialog::tr("hex compare line are displayed. This "),
                         ValueDialog::tr("controls the bounciness of the display,"),
                         ValueDialog::tr("but slows done the ability to stop it.")},
                        QString(),
                        Qt::AlignLeft,
                        1,
                        1000,
                        help::panel_of(DialogId::hex_refresh_rate)},
                       hexdisp_cnt);
}

} // namespace verodyne::app
