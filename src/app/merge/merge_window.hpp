// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The merge window: MINE, the result and YOURS in three columns, their lines of each part
// of the merge level with each other. Every change without a conflict is in the result
// already; each conflict is tinted and counted in the status bar until it is resolved:
// Merge > Take Mine (Alt+Right), Take Yours (Alt+Left) or Take Both, moving from one
// conflict still open to the next with Next Conflict (Ctrl+J) and Previous Conflict
// (Ctrl+K). The result can be typed into as any text (a click in its column puts the
// caret there); an edit, like a conflict taken, is a step of Undo and Redo, and a
// conflict whose lines were edited counts as resolved. View > Show Older shows OLDER in
// place of the result. File > Save writes the
// result (conflicts still open with markers, after a question) into the output file, as
// verodyne-cli --merge writes it; the program's exit status then tells git mergetool
// whether the merge is done.

#include "app/merge/merge_document.hpp"

#include <QAbstractTableModel>
#include <QMainWindow>
#include <QPointer>

#include <array>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class QAction;
class QKeyEvent;
class QMouseEvent;
class QLabel;
class QTableView;

namespace verodyne::app {

// The rows of a merge for the table: a line number and a text for each column.
class MergeModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit MergeModel(QObject* parent = nullptr);

    // The document shown (null: none); the model does not own it.
    void set_document(const MergeDocument* document);
    // Show Older: the middle column shows OLDER's lines.
    void set_older(bool on);
    [[nodiscard]] bool older() const noexcept { return older_; }
    // The rows a step of the document changed.
    void rows_changed(const MergeDocument::Change& change);

    // Column 2k is the line number of merge column k, 2k + 1 its text.
    static constexpr int columns = 2 * merge_columns;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const MergeDocument* document_ = nullptr;
    bool older_ = false;
};

class MergeWindow final : public QMainWindow {
    Q_OBJECT
public:
    // `names`: MINE, OLDER, YOURS as given; `output` the file Save writes (empty: Save
    // asks for one, proposing MINE's name).
    MergeWindow(const std::array<std::string, 3>& names, const std::string& output);
    ~MergeWindow() override;

    // Loads and merges the files on a worker; `ready` tells when the merge is shown.
    void start();
    // 0 once the result was saved with no conflict left, 2 when the merge could not be
    // made, else 1.
    [[nodiscard]] int exit_status() const noexcept { return exit_status_; }

    // For the program's tests.
    [[nodiscard]] const MergeDocument* document() const noexcept { return document_.get(); }
    [[nodiscard]] QTableView* table() const noexcept { return table_; }
    [[nodiscard]] QLabel* status_label() const noexcept { return status_; }
    [[nodiscard]] QAction* action(const QString& name) const;
    [[nodiscard]] const std::string& output() const noexcept { return output_; }
    // The open conflict that holds the current row, else the record there.
    [[nodiscard]] std::optional<std::size_t> current_record() const;

    // File > Save: false when nothing was written (cancelled, or it failed).
    bool save();
    // File > Save As...
    void save_as();
    // Merge > Take Mine, Take Yours, Take Both: the conflict of the current row.
    void take(Resolution how);
    // Merge > Next Conflict and Previous Conflict: the next one still open.
    void go_to_conflict(bool forward);
    // Edit > Undo and Redo of the resolutions and the edits of the result.
    void undo();
    void redo();

    // --- the result as text ----------------------------------------------------------------
    // Where the result's caret stands (a line of the result and a byte of it).
    [[nodiscard]] engine::TextPlace caret() const noexcept { return caret_; }
    // Puts the caret at `place` (`record`: the record it stands in, where that has no
    // lines) and its row in sight; with `extend` the text from where the selection began
    // is selected.
    void set_caret(engine::TextPlace place, std::optional<std::size_t> record = std::nullopt, bool extend = false);
    // The result's text selected: from one place to the other, in order; none when none.
    [[nodiscard]] std::optional<std::pair<engine::TextPlace, engine::TextPlace>> text_selection() const noexcept;
    // The edits at the caret, as the keys make them: text typed or pasted (a line feed
    // ends a line), Backspace (`forward` false) and Delete, the selection cut. False when
    // nothing changed.
    bool type_text(std::string_view text);
    bool erase(bool forward);
    bool cut();
    void copy() const;
    // The row that shows the caret.
    [[nodiscard]] std::uint64_t caret_row() const noexcept;
    // The caret's place on screen in the result's text column of row `row`, if it is there.
    [[nodiscard]] std::optional<int> caret_x(std::uint64_t row, const QRect& cell) const;
    // The text selected in row `row`, from one x coordinate to the other, if any.
    [[nodiscard]] std::optional<std::pair<int, int>> selection_x(std::uint64_t row, const QRect& cell) const;

signals:
    // The merge is shown, or could not be made (exit_status() 2).
    void ready();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void show_document(std::shared_ptr<MergeDocument> document, const MergeProblem& problem);
    void select_record(std::size_t record);
    void show_status();
    void show_title();
    void apply_enabled();
    bool save_to(const std::string& name);
    void set_resolution(std::size_t record, Resolution how);
    // After a step of the document: the rows, the caret, the title, the counts.
    void after_change(const MergeDocument::Change& change);
    // The columns of line numbers as wide as the largest number needs.
    void fit_numbers();
    bool key_press(QKeyEvent* event);
    bool mouse_press(QMouseEvent* event, bool moving, bool twice);
    // The caret's place for a row of the table (and its record, where it has no lines).
    [[nodiscard]] std::pair<engine::TextPlace, std::size_t> place_of_row(std::uint64_t row) const noexcept;
    // The byte of result line `line` nearest the x coordinate `x` in `cell`.
    [[nodiscard]] std::size_t byte_at(std::uint64_t line, int x, const QRect& cell) const;
    QAction* add_action(QMenu* menu, const QString& text, const QString& name, const QKeySequence& key);

    std::array<std::string, 3> names_;
    std::string output_;
    std::shared_ptr<MergeDocument> document_;
    MergeModel* model_ = nullptr;
    QTableView* table_ = nullptr;
    QLabel* status_ = nullptr;
    std::vector<QAction*> actions_;
    int exit_status_ = 1;
    bool saved_ = false;    // the result was written at least once
    bool modified_ = false; // resolved differently since it was written
    bool close_after_save_ = false;
    engine::TextPlace caret_;
    std::size_t caret_record_ = 0;
    std::optional<engine::TextPlace> selection_from_;
    bool placing_caret_ = false; // the table's current row follows the caret
    bool dragging_ = false;      // a press in the result's column selects as it moves
    int number_digits_ = 0;      // the digits the columns of line numbers have room for
    std::atomic<bool> stop_{false};
    std::jthread worker_;
};

// Runs the merge window for `names` (MINE, OLDER, YOURS) until it is closed; its exit
// status.
int run_merge_window(const std::vector<std::string>& names, const std::string& output);

} // namespace verodyne::app
