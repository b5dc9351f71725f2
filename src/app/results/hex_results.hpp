// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The hex results: a table model of the shown rows (five text columns) and the titled
// table that shows them. The model holds runs of rows (a first row and how many follow,
// kept compactly) and makes each row's texts from the compare's files when it is asked for them; the
// files stay open (read or mapped) for as long as their rows are held.

#include "app/results/hex_runs.hpp"
#include "app/session/results_receiver.hpp"
#include "engine/hex_compare.hpp"

#include <QAbstractTableModel>
#include <QFrame>

#include <cstdint>
#include <memory>
#include <vector>

class QLabel;

namespace verodyne::app {

class HexTable;

enum class HexColumn : int {
    offset,    // "Offset\n (HEX)": the row's offset
    old_hex,   // "Old File\n0123456789ABCDEF": high digits above low digits
    old_chars, // "Old\nData": the Old File's bytes as characters
    new_hex,   // "New File\n0123456789ABCDEF"
    new_chars, // "New\nData"
};
inline constexpr int hex_column_count = 5;

// The role under which the digit and character columns give the row's differing bytes:
// bit i for byte i (see differing_bytes).
inline constexpr int differing_bytes_role = Qt::UserRole + 1;
// The role under which the digit and character columns give how many characters apart
// their bytes stand: 1, or 3 for the digits as Hex Pairs show them ("AD 03 00").
inline constexpr int byte_stride_role = Qt::UserRole + 2;

// One hex text (16 high digits, a line feed, 16 low digits) as Hex Pairs show it: the two
// digits of each byte side by side in capitals, the bytes a space apart, two spaces for a byte past
// the file's end.
[[nodiscard]] QString hex_pairs_text(const char* hex);
// The bytes of the same hex text as characters: 0x20..0x7E as they are, every other byte
// as a middle dot; nothing for bytes past the file's end.
[[nodiscard]] QString hex_pairs_chars(const char* hex);

class HexResultsModel final : public QAbstractTableModel, public HexReceiver {
    Q_OBJECT
public:
    explicit HexResultsModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // A batch of rows of the files kept last (by their numbers, in order) behind those
    // already held, in one insertion.
    void append(const std::vector<std::uint64_t>& rows) override;
    // Keeps a compare's files for as long as its rows are held; the rows appended from
    // now on are made from them. Null is ignored.
    void keep(std::shared_ptr<const engine::HexFiles> files) override;
    // Refresh: no rows, and every file let go.
    void clear();
    // A file of the results is now `length` bytes long: the rows of every compare whose
    // Old File (`old_side`) or New File was longer are not made from their files any
    // more (they show blank), as the bytes they had are gone. True when any were.
    bool file_now(bool old_side, std::uint64_t length);
    // Hex Pairs on or off: how the digit and character columns show their bytes.
    void set_pairs(bool on);
    [[nodiscard]] bool pairs() const noexcept { return pairs_; }

    [[nodiscard]] std::size_t count() const noexcept override { return runs_.size(); }
    // Row i's texts, made from its files; blank (the offset alone) once they cannot be
    // read any more (a file shrank).
    [[nodiscard]] engine::HexRow row(std::size_t i) const;
    // Row i's number in its files (its first offset is 16 times that).
    [[nodiscard]] std::uint64_t row_number(std::size_t i) const;
    // The runs held, for the program's tests and benchmarks.
    [[nodiscard]] std::size_t run_count() const noexcept { return runs_.run_count(); }
    [[nodiscard]] std::size_t run_bytes() const noexcept { return runs_.bytes(); }
    [[nodiscard]] static const char* text(const engine::HexRowTexts& row, HexColumn column) noexcept;
    // A cell's text as the table shows it (Qt::DisplayRole), with Hex Pairs on or off.
    [[nodiscard]] static QString display_text(const engine::HexRowTexts& row, HexColumn column, bool pairs);

    // The rows as they stand, read on another thread (a long task) while the window leaves
    // them as they are: it holds the files, and keeps look-ups of its own.
    class Reader {
    public:
        [[nodiscard]] std::size_t count() const noexcept { return count_; }
        // As row(): blank once a file shrank.
        [[nodiscard]] engine::HexRow row(std::size_t i);
        [[nodiscard]] bool pairs() const noexcept { return pairs_; }

    private:
        friend class HexResultsModel;
        const HexRunList* runs_ = nullptr;
        std::vector<std::shared_ptr<const engine::HexFiles>> files_;
        HexRunList::Cursor cursor_;
        std::size_t count_ = 0;
        bool pairs_ = false;
    };
    [[nodiscard]] Reader reader() const;
    // What a screen reader reads for a cell (Qt::AccessibleTextRole): the offset and the
    // bytes as pairs of digits ("offset 0x30: 26 30 31 ..."), or the characters, and the
    // offsets of the bytes that differ.
    [[nodiscard]] static QString accessible_text(const engine::HexRowTexts& row, HexColumn column);

private:
    struct Source {
        std::shared_ptr<const engine::HexFiles> files;
        bool readable = true; // false once a file shrank
    };
    void forget_unreadable(std::size_t source) const;

    HexRunList runs_;
    mutable std::vector<Source> sources_;
    bool pairs_ = false;
};

// The container of the hex results: its title "Hex Compare" above a table with two-line
// column titles, rows of two lines and a fixed-width font, so that the digits line up.
// The table draws the rows in sight from the model and keeps nothing for each row.
class HexResultsView final : public QFrame {
    Q_OBJECT
public:
    explicit HexResultsView(HexResultsModel* model, QWidget* parent = nullptr);

    [[nodiscard]] HexTable* table() const noexcept { return table_; }
    [[nodiscard]] QLabel* title() const noexcept { return title_; }
    // Hex Pairs on or off: the model's form and rows of one line or two.
    void set_pairs(bool on);

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fit_rows_and_columns();

    HexResultsModel* model_;
    QLabel* title_;
    HexTable* table_;
};

} // namespace verodyne::app
