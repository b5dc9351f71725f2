// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The merge window: MINE, the result and YOURS in three columns, their lines of each part
// of the merge level with each other. Every change without a conflict is in the result
// already; each conflict is tinted and counted in the status bar until it is resolved:
// Merge > Take Mine (Alt+Right), Take Yours (Alt+Left) or Take Both, moving from one
// conflict still open to the next with Next Conflict (Ctrl+J) and Previous Conflict
// (Ctrl+K). View > Show Older shows OLDER in place of the result. File > Save writes the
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
    // Record `i` was resolved; `rows_moved` when its rows changed in number.
    void record_changed(std::size_t i, bool rows_moved);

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
    // Edit > Undo and Redo of the resolutions.
    void undo();
    void redo();

signals:
    // The merge is shown, or could not be made (exit_status() 2).
    void ready();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void show_document(std::shared_ptr<MergeDocument> document, const MergeProblem& problem);
    void select_record(std::size_t record);
    void show_status();
    void show_title();
    void apply_enabled();
    bool save_to(const std::string& name);
    void set_resolution(std::size_t record, Resolution how);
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
    // The resolutions taken, for Undo and Redo: the record and the resolution before.
    struct Step {
        std::size_t record;
        Resolution before;
        Resolution after;
    };
    std::vector<Step> done_;
    std::vector<Step> undone_;
    // Undo (`back`) takes the last step of `from` back, Redo takes it again; it goes on
    // `to`.
    void step_back_or_forward(std::vector<Step>& from, std::vector<Step>& to, bool back);
    std::atomic<bool> stop_{false};
    std::jthread worker_;
};

// Runs the merge window for `names` (MINE, OLDER, YOURS) until it is closed; its exit
// status.
int run_merge_window(const std::vector<std::string>& names, const std::string& output);

} // namespace verodyne::app
