// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The text results: a list model over the records as they came from the worker (spans
// of its chunks, no copy), whose result lines are made when a row is drawn, copied,
// saved or printed; and the list that shows them one line per row.

#include "app/session/results_receiver.hpp"
#include "engine/probe.hpp"

#include <QAbstractListModel>
#include <QTableView>

#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace verodyne::app {

class TextResultsModel final : public QAbstractListModel, public TextReceiver {
    Q_OBJECT
public:
    explicit TextResultsModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // Appends the records of `spans` behind those already held, in one insertion. The
    // rows cost memory of their own (the list keeps a few words for each): once what is
    // left of the memory bound cannot take them, only the lines that fit are taken, and
    // from then on none. False once the list has stopped taking lines.
    bool append(std::vector<TextSpan> spans) override;
    // True once lines were turned away for want of memory (until clear()).
    [[nodiscard]] bool full() const noexcept override { return full_; }
    // What the list and its view take for a row, beside the line's bytes, and what is
    // left free for painting and the rest of the window, in bytes.
    static constexpr std::size_t bytes_per_row = 32;
    static constexpr std::size_t headroom = std::size_t{16} << 20;
    // Tests: the memory bound is asked through this probe (null: the system).
    void set_probe(const engine::Probe* probe) noexcept { probe_ = probe; }
    // Refresh: no lines.
    void clear();

    // With Show Whitespace the rows show each space of a line's text as a middle dot and
    // each tab as an arrow; the lines themselves (copied, saved, printed) stay as they are.
    void set_show_whitespace(bool on);
    [[nodiscard]] bool show_whitespace() const noexcept { return show_whitespace_; }
    // A result line as its row shows it (Qt::DisplayRole), with Show Whitespace on or off.
    [[nodiscard]] static QString display_text(std::string_view line, bool show_whitespace);

    [[nodiscard]] std::size_t count() const noexcept { return count_; }
    // The record of a row: its kind, line numbers and text.
    [[nodiscard]] engine::TextRecord record(std::size_t row) const;
    // The result line of a row, made in `room`; or made afresh.
    std::string_view line(std::size_t row, std::string& room) const;
    [[nodiscard]] std::string line(std::size_t row) const
    {
        std::string room;
        line(row, room);
        return room;
    }
    // The longest result line by bytes, made in `room` (empty when there is none), and
    // its length.
    std::string_view longest(std::string& room) const;
    [[nodiscard]] std::string longest() const
    {
        std::string room;
        longest(room);
        return room;
    }
    [[nodiscard]] std::size_t longest_length() const noexcept { return longest_length_; }

private:
    // The chunk that holds a row, and the row's record within it.
    [[nodiscard]] std::pair<const TextChunk*, std::size_t> locate(std::size_t row) const;

    std::vector<TextSpan> spans_;
    std::vector<std::size_t> first_rows_; // the first row of each span
    std::size_t count_ = 0;
    std::size_t longest_row_ = 0;
    std::size_t longest_length_ = 0;
    bool full_ = false;
    bool show_whitespace_ = false;
    const engine::Probe* probe_ = nullptr;
    mutable std::string room_; // the line of the row drawn last
};

// The row text of a result line with the spaces and tabs of the file's line shown as
// marks: the line number part and the closing space that stands for the line end stay.
[[nodiscard]] QString whitespace_marked(std::string_view line);

// One column, no headers, rows of one line each: a list that stays quick with millions
// of rows. The column is as wide as the widest line, so the list scrolls sideways.
// A results list that takes the focus with nothing selected selects its current row (the
// first row in sight when it has none), so that the focus shows before any key is pressed.
void show_current_row(QAbstractItemView& view);

class TextResultsView final : public QTableView {
    Q_OBJECT
public:
    explicit TextResultsView(TextResultsModel* model, QWidget* parent = nullptr);

    // The lines of a comparison begin at `first_row`, behind those of earlier ones: a thin
    // rule with `label` (both names and the time) is drawn above that row, in the view
    // only (no row is added, nothing is printed). Refresh takes the rules away.
    void mark_run(int first_row, const QString& label);
    // The label of the rule above `row`, empty where there is none.
    [[nodiscard]] QString run_label(int row) const;
    // How tall the rule's band is above a row.
    [[nodiscard]] int rule_height() const noexcept { return rule_height_; }
    // Wrap Lines: a line wider than the list goes on below, the row as tall as its lines
    // (found for the rows as they come into sight), and nothing scrolls sideways.
    void set_wrap_lines(bool on);
    [[nodiscard]] bool wrap_lines() const noexcept { return wrap_; }

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    void fit_row_height();
    void fit_width(bool remeasure);
    void apply_width();
    // With Wrap Lines: the rows in sight take the heights their wrapped lines need.
    void fit_wrapped_rows();
    // The height of a row's section without wrapping (its rule's band and all).
    [[nodiscard]] int plain_height(int row) const;

    TextResultsModel* model_;
    std::size_t measured_length_ = 0;
    int line_width_ = 0;
    void apply_rules(int first, int last);
    std::map<int, QString> runs_; // first row of a later comparison -> its label
    int rule_height_ = 0;
    bool wrap_ = false;
    std::set<int> wrapped_rows_; // rows made taller for their wrapped lines
    friend class RunRuleDelegate;
};

} // namespace verodyne::app
