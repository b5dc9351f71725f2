// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The hex results: a table model of the shown rows (five text columns) over the texts in
// the compares' row buffers, and the titled table that shows them.

#include "engine/hex_compare.hpp"

#include <QAbstractTableModel>
#include <QFrame>

#include <deque>
#include <memory>
#include <vector>

class QLabel;
class QTableView;

namespace verodyne::app {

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

class HexResultsModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit HexResultsModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // A batch of rows behind those already held, in one insertion.
    void append(const std::vector<engine::HexRowTexts>& rows);
    // Keeps a compare's row buffers for as long as its rows are held.
    void keep(std::unique_ptr<engine::HexRowBuffers> buffers);
    // Refresh: no rows, and every row buffer released.
    void clear();
    // Hex Pairs on or off: how the digit and character columns show their bytes.
    void set_pairs(bool on);
    [[nodiscard]] bool pairs() const noexcept { return pairs_; }

    [[nodiscard]] std::size_t count() const noexcept { return rows_.size(); }
    [[nodiscard]] const engine::HexRowTexts& row(std::size_t i) const { return rows_[i]; }
    [[nodiscard]] static const char* text(const engine::HexRowTexts& row, HexColumn column) noexcept;
    // What a screen reader reads for a cell (Qt::AccessibleTextRole): the offset and the
    // bytes as pairs of digits ("offset 0x30: 26 30 31 ..."), or the characters, and the
    // offsets of the bytes that differ.
    [[nodiscard]] static QString accessible_text(const engine::HexRowTexts& row, HexColumn column);

private:
    std::deque<engine::HexRowTexts> rows_; // grows without moving what it holds
    std::vector<std::unique_ptr<engine::HexRowBuffers>> buffers_;
    bool pairs_ = false;
};

// The container of the hex results: its title "Hex Compare" above a table with two-line
// column titles, rows of two lines and a fixed-width font, so that the digits line up.
class HexResultsView final : public QFrame {
    Q_OBJECT
public:
    explicit HexResultsView(HexResultsModel* model, QWidget* parent = nullptr);

    [[nodiscard]] QTableView* table() const noexcept { return table_; }
    // The offset column kept in sight at the table's left edge while the byte columns
    // scroll sideways under it: a view of its own over the same rows and selection.
    [[nodiscard]] QTableView* offsets() const noexcept { return offsets_; }
    [[nodiscard]] QLabel* title() const noexcept { return title_; }
    // Hex Pairs on or off: the model's form and rows of one line or two.
    void set_pairs(bool on);

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fit_rows_and_columns();
    void place_offsets();

    HexResultsModel* model_;
    QLabel* title_;
    QTableView* table_;
    QTableView* offsets_;
};

} // namespace verodyne::app
