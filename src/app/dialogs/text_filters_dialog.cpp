// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/dialogs/text_filters_dialog.hpp"

#include "app/settings/profile.hpp"
#include "engine/line_filter.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace verodyne::app {

// Edits a list of regular expressions in which the list widget itself is the working copy:
// append() turns a filter into an item and filters() turns the items back. Selecting an item
// copies its text into the expression field, and Add and Change pass that field through
// typed_is_taken() before it reaches the list. Nothing is written to the profile until Okay, which
// closes the dialog only if the write succeeds.
TextFiltersDialog::TextFiltersDialog(QWidget* owner, std::vector<TextFilter> filters)
    : ProgramDialog(owner, tr("Text Filters"), QStringLiteral("text_filters_dialog"), HelpPanel::text_filters),
      list_(new QListWidget(this)), expression_(new QLineEdit(this)), problem_(new QLabel(this)),
      add_(new QPushButton(tr("&Add"), this)), change_(new QPushButton(tr("C&hange"), this)),
      remove_(new QPushButton(tr("&Remove"), this)), okay_(new QPushButton(tr("&Okay"), this)),
      cancel_(new QPushButton(tr("Cancel"), this))
{
    auto* layout = new QVBoxLayout(this);
    auto* about = new QLabel(tr("Text that a checked expression matches is left out when lines are compared\n"
                                "(extended regular expressions, as grep -E reads them):"),
                             this);
    about->setBuddy(list_);
    layout->addWidget(about);
    list_->setObjectName(QStringLiteral("filters"));
    list_->setAccessibleName(tr("Text filters"));
    layout->addWidget(list_, 1);

    auto* row = new QHBoxLayout;
    auto* label = new QLabel(tr("&Expression:"), this);
    label->setBuddy(expression_);
    expression_->setObjectName(QStringLiteral("expression"));
    row->addWidget(label);
    row->addWidget(expression_, 1);
    layout->addLayout(row);
    problem_->setObjectName(QStringLiteral("problem"));
    problem_->setWordWrap(true);
    problem_->setStyleSheet(QStringLiteral("color: #b00000"));
    layout->addWidget(problem_);

    auto* edits = new QHBoxLayout;
    for (QPushButton* b : {add_, change_, remove_}) {
        // An auto-default button becomes the dialog's default while it has the focus; turning that
        // off leaves Okay as the default.
        b->setAutoDefault(false);
        edits->addWidget(b);
    }
    add_->setObjectName(QStringLiteral("add"));
    change_->setObjectName(QStringLiteral("change"));
    remove_->setObjectName(QStringLiteral("remove"));
    edits->addStretch(1);
    layout->addLayout(edits);

    okay_->setObjectName(QStringLiteral("okay"));
    cancel_->setObjectName(QStringLiteral("cancel"));
    okay_->setDefault(true);
    cancel_->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(okay_);
    buttons->addWidget(cancel_);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    setMinimumWidth(std::max(title_width(), 480));

    // The list is filled before its signal is connected, so follow_selection does not run for
    // these items.
    for (const TextFilter& f : filters)
        append(f);
    const auto selected = [this] { return list_->currentItem() != nullptr; };
    const auto follow_selection = [this, selected] {
        change_->setEnabled(selected());
        remove_->setEnabled(selected());
        // With nothing selected the field keeps its text, so an expression being typed is not
        // lost.
        if (selected())
            expression_->setText(list_->currentItem()->text());
    };
    connect(list_, &QListWidget::currentItemChanged, this, follow_selection);
    // Connecting does not call the slot, so the buttons get their first state here: Change and
    // Remove are disabled while no item is current.
    follow_selection();
    connect(add_, &QPushButton::clicked, this, &TextFiltersDialog::add_typed);
    connect(change_, &QPushButton::clicked, this, &TextFiltersDialog::change_selected);
    connect(remove_, &QPushButton::clicked, this, &TextFiltersDialog::remove_selected);
    // textEdited comes only from the user's typing, not from setText, so copying a selected item
    // into the field does not wipe a message.
    connect(expression_, &QLineEdit::textEdited, problem_, &QLabel::clear);
    connect(okay_, &QPushButton::clicked, this, [this] {
        // `this->` is needed because the constructor's parameter hides the method of the same
        // name. A failed write leaves the dialog open with its list intact, so Okay can be tried
        // again.
        if (!write_text_filters(this->filters())) {
            problem_->setText(tr("The profile cannot be written: the filters are not kept."));
            return;
        }
        accept();
    });
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    expression_->setFocus();
}

std::vector<TextFilter> TextFiltersDialog::filters() const
{
    std::vector<TextFilter> filters;
    for (int i = 0; i < list_->count(); ++i) {
        const QListWidgetItem* item = list_->item(i);
        filters.push_back({item->text().toStdString(), item->checkState() == Qt::Checked});
    }
    return filters;
}

// Fills `pattern` before checking it, so callers go by the result and use the text only on true. A
// failure puts its reason in problem_; a success clears the old one.
bool TextFiltersDialog::typed_is_taken(QString& pattern)
{
    pattern = expression_->text();
    if (pattern.isEmpty()) {
        problem_->setText(tr("Type a regular expression first."));
        return false;
    }
    // A throwaway filter that serves only to try the pattern: add() returns an empty string when
    // it takes it, else the reason.
    engine::LineFilter check(engine::LineFilter::Syntax::extended);
    const std::string why = check.add(pattern.toStdString());
    if (!why.empty()) {
        problem_->setText(tr("'%1' is not a regular expression: %2").arg(pattern, QString::fromStdString(why)));
        return false;
    }
    problem_->clear();
    return true;
}

void TextFiltersDialog::append(const TextFilter& filter)
{
    // Passing list_ as parent adds the item at the end and makes the list its owner.
    auto* item = new QListWidgetItem(QString::fromStdString(filter.pattern), list_);
    // ItemIsEditable is left out, so a pattern cannot be edited in place, past the check in
    // typed_is_taken().
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(filter.on ? Qt::Checked : Qt::Unchecked);
}

void TextFiltersDialog::add_typed()
{
    QString pattern;
    if (!typed_is_taken(pattern))
        return;
    append({pattern.toStdString(), true});
    // Makes the new item current: with two filters there, the third lands in row 2. This also
    // enables Change and Remove through follow_selection.
    list_->setCurrentRow(list_->count() - 1);
}

void TextFiltersDialog::change_selected()
{
    QListWidgetItem* item = list_->currentItem();
    QString pattern;
    if (item == nullptr || !typed_is_taken(pattern))
        return;
    // Only the text is replaced; the item keeps its place and its check mark.
    item->setText(pattern);
}

void TextFiltersDialog::remove_selected()
{
    // takeItem() gives up ownership, hence the delete. With no current row (-1) it returns null,
    // and deleting null does nothing.
    delete list_->takeItem(list_->currentRow());
    // After the last item goes, follow_selection has no text to copy and would leave the removed
    // expression in the field.
    if (list_->count() == 0)
        expression_->clear();
}

TextFiltersDialog* open_text_filters_dialog(QWidget* owner)
{
    // The filters are read from the profile at each opening, so edits dropped by Cancel do not
    // come back.
    auto* dialog = new TextFiltersDialog(owner, read_text_filters());
    dialog->open();
    return dialog;
}

} // namespace verodyne::app
