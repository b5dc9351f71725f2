// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// File > Merge...: the three files of a merge (Mine, Older, Yours) and the file the result
// is saved into, each typed or chosen with its button; Merge opens the merge window on
// them.

#include <QDialog>

#include <array>
#include <string>

class QLineEdit;
class QPushButton;

namespace verodyne::app {

class MergeDialog final : public QDialog {
    Q_OBJECT
public:
    explicit MergeDialog(QWidget* owner);

    // The fields: Mine, Older, Yours and the output.
    [[nodiscard]] QLineEdit* field(int k) const noexcept { return fields_[static_cast<std::size_t>(k)]; }
    [[nodiscard]] QPushButton* merge_button() const noexcept { return merge_; }
    // What the fields hold, as file names.
    [[nodiscard]] std::array<std::string, 3> names() const;
    [[nodiscard]] std::string output() const;

signals:
    // Merge was pressed with the three names filled in.
    void merge_asked();

private:
    void fit_button();

    std::array<QLineEdit*, 4> fields_{};
    QPushButton* merge_ = nullptr;
};

} // namespace verodyne::app
