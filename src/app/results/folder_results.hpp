// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The result of a folder comparison: a tree of the records (name, status, both sizes,
// both times of change), folders that hold differences marked, identical entries shown
// only with Show all data.

#include "engine/folder_compare.hpp"

#include <QStandardItemModel>
#include <QTreeView>

#include <string>
#include <vector>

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

    explicit FolderResultsModel(QObject* parent = nullptr);

    void clear_records();
    void append(const std::vector<engine::FolderRecord>& records);
    [[nodiscard]] std::size_t count() const noexcept { return lines_.size(); }
    // One line an entry, in path order: the status word, a space, the relative path.
    [[nodiscard]] const std::vector<std::string>& lines() const noexcept { return lines_; }

private:
    void mark_above(QStandardItem* parent);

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

signals:
    // Return or a double-click on a pair of files.
    void open_pair(const std::string& path);

private:
    void hide_quiet(const QModelIndex& parent, bool all);
    FolderResultsModel* model_;
};

} // namespace verodyne::app
