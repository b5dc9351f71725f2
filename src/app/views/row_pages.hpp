// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The pages whose results are rows of an item view: the result list (also as checksum
// mode leaves it) and the hex table. Find goes through the rows from the current one,
// Next and Previous Change select the next run of changed rows, copy and Save As take
// the rows as the printout has them.

#include "app/results/result_runs.hpp"
#include "app/views/results_page.hpp"
#include "engine/find_text.hpp"

#include <QCoreApplication>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

class QAbstractItemView;

namespace verodyne::app {

class HexResultsModel;
class HexResultsView;
class TextResultsModel;
class TextResultsView;

// The text of the rows `first` to `last` of a list: each text line less its last
// character (the space that stands for the line end), each hex row as its two printed
// lines, every line ended by a line feed.
[[nodiscard]] std::string text_rows_text(const TextResultsModel& lines, std::size_t first, std::size_t last);
[[nodiscard]] std::string hex_rows_text(const HexResultsModel& rows, std::size_t first, std::size_t last);

class RowListPage : public ResultsPage {
    Q_DECLARE_TR_FUNCTIONS(verodyne::app::ResultBrowser)

public:
    // Whether a row holds a needle, asked of the rows as they stand, from any one thread
    // at a time: the test keeps what it reads with it.
    using RowTest = std::function<bool(std::size_t row)>;
    // Appends the text of the rows `first` to `last` to `out`, as rows_text() has it; from
    // any one thread at a time.
    using RowsWriter = std::function<void(std::size_t first, std::size_t last, std::string& out)>;

    [[nodiscard]] ResultBytes selection() const override;
    [[nodiscard]] LongWork find(const QString& needle, bool match_case, bool forward,
                                std::function<void(const QString&)> told) override;
    void go_to_change(bool forward) override;
    [[nodiscard]] ResultBytes saved() const override;

    // Selects the rows `first` to `last`, the first current and in sight.
    void select_rows(std::size_t first, std::size_t last);

protected:
    explicit RowListPage(QAbstractItemView& table) : table_(table) {}

    [[nodiscard]] virtual std::size_t row_count() const = 0;
    [[nodiscard]] virtual RowTest matcher(const QString& needle, bool match_case) const = 0;
    [[nodiscard]] virtual RowsWriter rows_writer() const = 0;
    [[nodiscard]] std::string rows_text(std::size_t first, std::size_t last) const;
    [[nodiscard]] virtual RunRows runs() const = 0;
    [[nodiscard]] std::optional<std::size_t> current_row() const;
    [[nodiscard]] QAbstractItemView& table() const noexcept { return table_; }

private:
    QAbstractItemView& table_;
};

// The result list of text mode.
class ListPage : public RowListPage {
public:
    ListPage(TextResultsModel& model, TextResultsView& view);

    [[nodiscard]] QWidget* widget() const override;
    [[nodiscard]] QWidget* tab_stop() const override;
    void take_focus() override;
    [[nodiscard]] std::optional<ControlId> control_of(const QWidget* focus) const override;
    [[nodiscard]] bool holds(const PairNames& names) const override { return names == names_; }
    // The latest results the list took are of this pair.
    void took(const PairNames& names) { names_ = names; }
    void clear() override;
    [[nodiscard]] Printout printout(const PairNames& names) const override;
    void apply_font(const QFont& font) override;

protected:
    [[nodiscard]] std::size_t row_count() const override;
    [[nodiscard]] RowTest matcher(const QString& needle, bool match_case) const override;
    [[nodiscard]] RowsWriter rows_writer() const override;
    [[nodiscard]] RunRows runs() const override;

private:
    TextResultsModel& model_;
    TextResultsView& view_;
    PairNames names_; // the pair of the latest results (empty: none)
};

// The list as checksum mode leaves it: the sums are shown in their dialog, and Print
// prints nothing.
class ChecksumPage final : public ListPage {
public:
    using ListPage::ListPage;
    [[nodiscard]] bool holds(const PairNames&) const override { return true; }
    // No writer: nothing to print.
    [[nodiscard]] Printout printout(const PairNames&) const override { return {}; }
};

// The hex table of hex mode.
class HexPage final : public RowListPage {
public:
    HexPage(HexResultsModel& model, HexResultsView& view);

    [[nodiscard]] QWidget* widget() const override;
    [[nodiscard]] QWidget* tab_stop() const override;
    void take_focus() override;
    [[nodiscard]] std::optional<ControlId> control_of(const QWidget* focus) const override;
    [[nodiscard]] bool holds(const PairNames&) const override { return true; }
    void clear() override;
    [[nodiscard]] Printout printout(const PairNames& names) const override;
    // Ctrl+G: asks for an offset and goes to its row.
    void go_to() override;
    // The row that holds `offset`; else the first row after it; else the last row.
    void go_to_offset(std::uint64_t offset);
    [[nodiscard]] std::optional<ResultsView> font_key() const override { return ResultsView::hex; }
    void apply_font(const QFont& font) override;

protected:
    [[nodiscard]] std::size_t row_count() const override;
    [[nodiscard]] RowTest matcher(const QString& needle, bool match_case) const override;
    [[nodiscard]] RowsWriter rows_writer() const override;
    [[nodiscard]] RunRows runs() const override;

private:
    HexResultsModel& model_;
    HexResultsView& view_;
};

} // namespace verodyne::app
