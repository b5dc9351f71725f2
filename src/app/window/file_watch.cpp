// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window/file_watch.hpp"

#include <QFile>

#include <sys/stat.h>

namespace verodyne::app {

namespace {

bool is_regular(const std::string& name, std::uint64_t* length = nullptr)
{
    struct stat st {};
    if (::stat(name.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    if (length != nullptr)
        *length = static_cast<std::uint64_t>(st.st_size);
    return true;
}

} // namespace

FileWatch::FileWatch(QObject* parent) : QObject(parent)
{
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, &FileWatch::on_change);
}

void FileWatch::watch(const std::string& old_name, const std::string& new_name)
{
    for (const auto& [name, old_side] : {std::pair{&old_name, true}, std::pair{&new_name, false}}) {
        if (!is_regular(*name))
            continue;
        const QString path = QFile::decodeName(QByteArray::fromStdString(*name));
        Sides& s = sides_[path];
        (old_side ? s.old_side : s.new_side) = true;
        if (!watcher_.files().contains(path))
            watcher_.addPath(path);
    }
}

void FileWatch::clear()
{
    if (const QStringList watched = watcher_.files(); !watched.isEmpty())
        watcher_.removePaths(watched);
    sides_.clear();
}

void FileWatch::on_change(const QString& path)
{
    const auto it = sides_.find(path);
    if (it == sides_.end())
        return;
    const Sides sides = it->second;
    std::uint64_t length = 0;
    const bool exists = is_regular(QFile::encodeName(path).toStdString(), &length);
    // A file replaced by another of its name (as editors save) is no longer watched by
    // the system: the new one is watched in its place.
    if (exists && !watcher_.files().contains(path))
        watcher_.addPath(path);
    emit changed(path, sides.old_side, sides.new_side, length, exists);
}

} // namespace verodyne::app
