// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The result of a folder comparison: a tree of the records (name, status, both sizes,
// both times of change), folders that hold differences marked, identical entries shown
// only with Show all data.

#include "engine/folder_compare.hpp"

#include <QPointer>
#include <QStandardItemModel>
#include <QTreeView>

#include <string>
#include <vector>

class QMenu;

namespace verodyne::app {

class FolderResultsModel final : public QStandardItemModel {
    Q_OBJECT
public:
    enum Column { name_column, status_column, old_size_column, new_size_column, old_time_column, new_time_column };
    // The record's path below both folders, as bytes, in the name column's items.
    static constexpr int path_role = Qt::UserRole + 1;
    // Whether the entry is a pair of regular files (one that opens as a file comparison).
    static constexpr int file_pair_role = Qt::UserRole + 2;
    // Whether the row is left out without Show all data.
    static constexpr int quiet_role = Qt::UserRole + 3;
    // The kind of entry on each side (engine::EntryKind as an int).
    static constexpr int old_kind_role = Qt::UserRole + 4;
    static constexpr int new_kind_role = Qt::UserRole + 5;

    // What was done to an entry of the tree on disk.
    enum class Done { copied_to_new, copied_to_old, old_deleted, new_deleted };

    explicit FolderResultsModel(QObject* parent = nullptr);

    void clear_records();
    void append(const std::vector<engine::FolderRecord>& records);
    [[nodiscard]] std::size_t count() const noexcept { return lines_.size(); }
    // One line an entry, in path order: the status word, a space, the relative path.
    [[nodiscard]] const std::vector<std::string>& lines() const noexcept { return lines_; }
    // The entry at `name` (an index of the name column), and those below it, as `done`
    // leaves them: the same on both sides, or on one side only (an entry on neither goes).
    void entry_done(const QModelIndex& name, Done done);

private:
    void mark_above(QStandardItem* parent);
    // Sets the row of `name_item` (and its children) as `done` leaves it; false when the
    // row is to go.
    bool apply(QStandardItem* name_item, Done done);
    void set_line(const std::string& path, const char* status);

    std::vector<QStandardItem*> folders_; // the folder items of the walk, by depth
    std::vector<std::string> lines_;
};

class FolderResultsView final : public QTreeView {
    Q_OBJECT
public:
    explicit FolderResultsView(FolderResultsModel* model, QWidget* parent = nullptr);
    // Hides or shows the identical entries.
    void show_all(bool all);
    // The path of the pair of files at `index`; false for anything else.
    [[nodiscard]] bool file_pair_at(const QModelIndex& index, std::string& path) const;
    // The entry menu for the entry at `index` (for tests: its actions are named).
    [[nodiscard]] QMenu* entry_menu(const QModelIndex& index);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

signals:
    // Return or a double-click on a pair of files.
    void open_pair(const std::string& path);
    // The entry menu's Copy to New, Copy to Old, Move Old to Trash and Move New to Trash,
    // on the entry at `name` (the window asks, does it, and tells the model).
    void entry_action(const QModelIndex& name, verodyne::app::FolderResultsModel::Done action);

private:
    void hide_quiet(const QModelIndex& parent, bool all);
    FolderResultsModel* model_;
    QPointer<QMenu> menu_;
};

} // namespace verodyne::app
