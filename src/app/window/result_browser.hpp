// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Moving about the result list and taking from it: Find (a bar below the results, F3 and
// Shift+F3), Next and Previous Change (the next run of result lines or differing rows),
// several rows selected and copied as text (text lines as the printout has them, hex rows
// in their printout form), and in hex mode Go To an offset. While Side by Side is shown
// the same commands go to its panes (Go To a line of either file).

#include <QObject>
#include <QString>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

class QMainWindow;
class QAbstractItemView;

namespace verodyne::app {

class FindBar;
class HexResultsModel;
class HexResultsView;
class SideBySideView;
class TextResultsModel;
class TextResultsView;

// The text of the rows `first` to `last` of a list: each text line less its last
// character (the space that stands for the line end), each hex row as its two printed
// lines, every line ended by a line feed.
[[nodiscard]] std::string text_rows_text(const TextResultsModel& lines, std::size_t first, std::size_t last);
[[nodiscard]] std::string hex_rows_text(const HexResultsModel& rows, std::size_t first, std::size_t last);

class ResultBrowser final : public QObject {
    Q_OBJECT
public:
    struct Lists {
        TextResultsModel* text_model;
        TextResultsView* text_view;
        HexResultsModel* hex_model;
        HexResultsView* hex_view;
        SideBySideView* side_by_side = nullptr;
    };
    // `hex_shown` tells whether the hex list holds the results area, `side_by_side_shown`
    // whether Side by Side does.
    ResultBrowser(QMainWindow& window, Lists lists, std::function<bool()> hex_shown,
                  std::function<bool()> side_by_side_shown = {});

    // The find bar once it has been opened, else null.
    [[nodiscard]] FindBar* find_bar() const noexcept { return find_bar_; }

    // Ctrl+F: opens the find bar. F3 and Shift+F3: the next or previous match of its
    // text (the bar opens while it has none).
    void open_find();
    void find(bool forward);
    // Alt+Down and Alt+Up.
    void go_to_change(bool forward);
    // Ctrl+G: in hex mode asks for an offset and goes to its row; in Side by Side asks for
    // a line of the Old or the New File.
    void go_to();
    void ask_offset();
    void go_to_offset(std::uint64_t offset);
    // Ctrl+C in a list: its selected rows as text on the clipboard.
    void copy();
    // The selected rows of the shown list as copy puts them on the clipboard.
    [[nodiscard]] std::string selected_text() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The find bar, made when it is first wanted.
    FindBar& bar();
    [[nodiscard]] QAbstractItemView* shown_table() const;
    [[nodiscard]] bool side_by_side() const;
    [[nodiscard]] std::optional<std::size_t> current_row() const;
    void select_rows(std::size_t first, std::size_t last);
    [[nodiscard]] bool row_matches(std::size_t row, const QString& needle, const std::string& bytes,
                                   bool match_case) const;

    QMainWindow& window_;
    Lists lists_;
    std::function<bool()> hex_shown_;
    std::function<bool()> side_by_side_shown_;
    FindBar* find_bar_ = nullptr;
    mutable std::string line_; // the text row Find looked at last, made from its record
};

} // namespace verodyne::app
