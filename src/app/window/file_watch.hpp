// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The compared files watched on disk while their results are shown: a file that is
// written, shrunk, removed or replaced meanwhile makes the results out of date, and the
// window says so.

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>

#include <cstdint>
#include <map>
#include <string>

namespace verodyne::app {

class FileWatch final : public QObject {
    Q_OBJECT
public:
    explicit FileWatch(QObject* parent = nullptr);

    // Watches the two compared files (beside those watched already); only regular files
    // are watched, as the names are given.
    void watch(const std::string& old_name, const std::string& new_name);
    // Watches nothing any more.
    void clear();
    // The names watched, for the program's tests.
    [[nodiscard]] QStringList files() const { return watcher_.files(); }

signals:
    // `name` changed on disk. `old_side` / `new_side`: it was compared as the Old File /
    // the New File. `length` is its size now; `exists` false when it is gone.
    void changed(const QString& name, bool old_side, bool new_side, std::uint64_t length, bool exists);

private:
    void on_change(const QString& path);

    struct Sides {
        bool old_side = false;
        bool new_side = false;
    };
    QFileSystemWatcher watcher_;
    std::map<QString, Sides> sides_;
};

} // namespace verodyne::app
