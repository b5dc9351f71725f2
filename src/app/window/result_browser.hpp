// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Moving about the results and taking from them: Find (a bar below the results, F3 and
// Shift+F3), Next and Previous Change, the selection copied as text, and Go To. Each
// goes to the page in sight, which knows its own rows, lines or entries.

#include "app/views/row_pages.hpp"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <string>

class QMainWindow;

namespace verodyne::app {

class FindBar;
class HexPage;
class ResultsPage;
class ResultTasks;

class ResultBrowser final : public QObject {
    Q_OBJECT
public:
    // `shown` gives the page in sight; `hex` is the hex table's page (Go To an offset);
    // Find and Copy run as long tasks of `tasks`.
    ResultBrowser(QMainWindow& window, std::function<ResultsPage&()> shown, HexPage& hex, ResultTasks& tasks);

    // The find bar once it has been opened, else null.
    [[nodiscard]] FindBar* find_bar() const noexcept { return find_bar_; }
    // Widgets whose Ctrl+C copies the page's selection as text.
    void copy_from(QWidget* widget);

    // Ctrl+F: opens the find bar. F3 and Shift+F3: the next or previous match of its
    // text (the bar opens while it has none).
    void open_find();
    void find(bool forward);
    // Alt+Down and Alt+Up.
    void go_to_change(bool forward);
    // Ctrl+G: in hex mode asks for an offset and goes to its row; in Side by Side asks for
    // a line of the Old or the New File.
    void go_to();
    void go_to_offset(std::uint64_t offset);
    // Ctrl+C in a list: its selected rows as text on the clipboard.
    void copy();
    // The selection of the page in sight as copy puts it on the clipboard.
    [[nodiscard]] std::string selected_text() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The find bar, made when it is first wanted.
    FindBar& bar();

    QMainWindow& window_;
    std::function<ResultsPage&()> shown_;
    HexPage& hex_;
    ResultTasks& tasks_;
    FindBar* find_bar_ = nullptr;
};

} // namespace verodyne::app
