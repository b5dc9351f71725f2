// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The find bar below the results (a tool bar at the window's foot, out of sight until
// it is opened): the text to find, whether case counts, Next and
// Previous, and what the latest search found. Return finds the next match, Shift+Return
// the previous one, Esc closes the bar.

#include <QToolBar>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace verodyne::app {

class FindBar final : public QToolBar {
    Q_OBJECT
public:
    // `find(forward)` searches for the bar's text from the current place.
    FindBar(QWidget* parent, std::function<void(bool forward)> find);

    [[nodiscard]] QString text() const;
    [[nodiscard]] bool match_case() const;
    [[nodiscard]] QLineEdit* entry() const noexcept { return entry_; }
    [[nodiscard]] QCheckBox* case_box() const noexcept { return case_; }
    // The bar shows what the latest search found ("Not found", "3 of 12"), or nothing.
    void set_result(const QString& text);
    [[nodiscard]] QString result() const;
    // Shows the bar with its text selected and the focus in it.
    void open();

signals:
    // Esc or Close took the bar away.
    void closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void(bool)> find_;
    QLineEdit* entry_;
    QCheckBox* case_;
    QLabel* result_;
};

} // namespace verodyne::app
