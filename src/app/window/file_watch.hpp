// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The compared files and folders watched on disk while their results are shown: a file
// that is written, shrunk, removed or replaced meanwhile, or a change under a compared
// folder, makes the results out of date, and the window says so.

#include "engine/folder_compare.hpp"

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class QSocketNotifier;

namespace verodyne::app {

class FileWatch final : public QObject {
    Q_OBJECT
public:
    explicit FileWatch(QObject* parent = nullptr);
    ~FileWatch() override;

    // Watches the compared files, one a side (beside those watched already); only
    // regular files are watched, as the names are given.
    void watch(const std::vector<std::string>& names);
    // Watches no file any more (the folders stay watched).
    void clear();
    // The names watched, for the program's tests.
    [[nodiscard]] QStringList files() const { return watcher_.files(); }

    // Folders: watches the compared folders, one a side, in place of any watched before.
    // A change of an entry whose name matches one of `exclude` (as the walk leaves it
    // out) is not told.
    void watch_folders(const std::vector<std::string>& folders, const std::vector<std::string>& exclude);
    // The folders the walk went into, from its records (on both sides), up to the cap:
    // every first-level folder, and deeper ones while fewer than the cap are watched.
    void add_folders(const std::vector<engine::FolderRecord>& records);
    // Watches no folder any more.
    void clear_folders();
    // The folders watched, and whether they are all the walk went into (for the
    // program's tests).
    [[nodiscard]] QStringList folders() const;
    [[nodiscard]] bool folders_complete() const noexcept { return folders_complete_; }
    // The most folders below the first level watched: a share of the system's limit on
    // watches, at most a few thousand. Tests may set another.
    [[nodiscard]] std::size_t folder_cap() const noexcept { return folder_cap_; }
    void set_folder_cap(std::size_t cap) noexcept { folder_cap_ = cap; }

signals:
    // `name` changed on disk. `sides`: the sides it was compared on, a bit each (bit 0
    // the Old File, bit 1 the New File). `length` is its size now; `exists` false when it
    // is gone.
    void changed(const QString& name, unsigned sides, std::uint64_t length, bool exists);
    // Something under the watched `folder` changed (an entry written, added, removed or
    // renamed), or the folder itself went.
    void folder_changed(const QString& folder);

private:
    void on_change(const QString& path);
    bool add_folder(const std::string& path, bool follow);
    void read_folder_events();

    QFileSystemWatcher watcher_;
    std::map<QString, unsigned> sides_; // each file's sides, a bit each

    int folder_fd_ = -1; // the inotify instance of the folders, made when first needed
    QSocketNotifier* folder_events_ = nullptr;
    std::map<int, std::string> folders_; // the folders watched, by their watch
    std::vector<std::string> roots_; // the compared folders, one a side
    std::vector<std::string> exclude_;
    std::size_t deeper_ = 0; // folders below the first level watched
    std::size_t folder_cap_;
    bool folders_complete_ = true;
};

} // namespace verodyne::app
