// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/dialogs/merge_dialog.hpp"

#include "app/dialogs/file_dialog.hpp"

#include <QDialogButtonBox>
#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace verodyne::app {

namespace {

// Lays out four file-name rows, the last for the output, and hands what they hold to the caller as
// byte strings. Every edit runs fit_button, which enables Merge only while the first three fields
// have text. Pressing Merge emits merge_asked and then closes the dialog; names() and output()
// read the fields afresh at each call.
std::string to_name(const QString& text)
{
    const QByteArray bytes = QFile::encodeName(text);
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

} // namespace

MergeDialog::MergeDialog(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("merge_dialog"));
    setWindowTitle(tr("Merge"));
    auto* form = new QFormLayout;
    const QString labels[] = {tr("&Mine:"), tr("&Older (their common ancestor):"), tr("&Yours:"),
                              tr("&Result saved into:")};
    const QString names[] = {tr("Mine"), tr("Older"), tr("Yours"), tr("Result saved into")};
    for (std::size_t k = 0; k < fields_.size(); ++k) {
        auto* row = new QHBoxLayout;
        QLineEdit* field = fields_[k] = new QLineEdit(this);
        field->setAccessibleName(names[k]);
        field->setMinimumWidth(360);
        auto* choose = new QPushButton(tr("Choose..."), this);
        choose->setAccessibleName(tr("Choose %1").arg(names[k]));
        row->addWidget(field, 1);
        row->addWidget(choose);
        form->addRow(labels[k], row);
        // merge_ is still null during this loop, so no text may be set in a field before the
        // button exists: the change would run fit_button on a null pointer.
        connect(field, &QLineEdit::textChanged, this, &MergeDialog::fit_button);
        connect(choose, &QPushButton::clicked, this, [this, k, title = names[k]] {
            // Runs later, when a name has been taken, so k is captured by value; on Cancel the
            // field keeps its text.
            const auto take = [this, k](const QString& name) { fields_[k]->setText(name); };
            const QString start = fields_[k]->text();
            // Row 3 names the output, which need not exist yet; the other rows open existing
            // files.
            if (k == 3)
                file_dialog::choose_save(this, title, HelpPanel::file_save_as, start, take);
            else
                file_dialog::choose(this, title, HelpPanel::file_old, start, take);
        });
    }
    fields_[3]->setPlaceholderText(tr("asked for when the result is saved"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    merge_ = buttons->addButton(tr("&Merge"), QDialogButtonBox::AcceptRole);
    merge_->setDefault(true);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        // Directly connected slots run here, before accept() hides the dialog.
        emit merge_asked();
        accept();
    });
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    // No textChanged has fired yet, so the first state is set by hand: empty fields, Merge
    // disabled.
    fit_button();
}

void MergeDialog::fit_button()
{
    // The output may stay empty. Only emptiness is tested, not whether the files exist.
    merge_->setEnabled(!fields_[0]->text().isEmpty() && !fields_[1]->text().isEmpty() &&
                       !fields_[2]->text().isEmpty());
}

std::array<std::string, 3> MergeDialog::names() const
{
    return {to_name(fields_[0]->text()), to_name(fields_[1]->text()), to_name(fields_[2]->text())};
}

std::string MergeDialog::output() const
{
    return to_name(fields_[3]->text());
}

} // namespace verodyne::app
