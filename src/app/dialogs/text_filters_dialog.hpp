// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Options > Text Filters...: the list of regular expressions whose matches are left out
// of the comparison of a line, each with a check box that turns it on or off. An
// expression is added, changed or removed in the list; one that is not an extended
// regular expression is refused there, with the reason. Okay keeps the list in the
// profile; Cancel (or Escape) leaves it as it was.

#include "app/dialogs/program_dialog.hpp"
#include "app/settings/settings.hpp"

#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace verodyne::app {

class TextFiltersDialog final : public ProgramDialog {
    Q_OBJECT
public:
    TextFiltersDialog(QWidget* owner, std::vector<TextFilter> filters);

    // The filters as the list shows them now.
    [[nodiscard]] std::vector<TextFilter> filters() const;

    [[nodiscard]] QListWidget* list() const noexcept { return list_; }
    [[nodiscard]] QLineEdit* expression() const noexcept { return expression_; }
    [[nodiscard]] QLabel* problem() const noexcept { return problem_; }
    [[nodiscard]] QPushButton* add() const noexcept { return add_; }
    [[nodiscard]] QPushButton* change() const noexcept { return change_; }
    [[nodiscard]] QPushButton* remove() const noexcept { return remove_; }
    [[nodiscard]] QPushButton* okay() const noexcept { return okay_; }
    [[nodiscard]] QPushButton* cancel() const noexcept { return cancel_; }

private:
    // The expression typed, when it is one; else the reason is shown and it is empty.
    [[nodiscard]] bool typed_is_taken(QString& pattern);
    void add_typed();
    void change_selected();
    void remove_selected();
    void append(const TextFilter& filter);

    QListWidget* list_;
    QLineEdit* expression_;
    QLabel* problem_;
    QPushButton* add_;
    QPushButton* change_;
    QPushButton* remove_;
    QPushButton* okay_;
    QPushButton* cancel_;
};

// Opens the dialog on the filters kept in the profile, modal to `owner`, and returns at
// once; Okay stores the list. It deletes itself when done.
TextFiltersDialog* open_text_filters_dialog(QWidget* owner);

} // namespace verodyne::app
