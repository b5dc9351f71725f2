// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window/file_watch.hpp"

#include <QFile>
#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <fstream>

#include <fnmatch.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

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

// A share of the watches the system allows each user, which other programs (editors,
// file managers, indexers) draw on too: a quarter, between a few hundred and 4096.
std::size_t folder_cap_of_system()
{
    std::size_t limit = 8192; // the usual limit where it cannot be read
    std::ifstream("/proc/sys/fs/inotify/max_user_watches") >> limit;
    return std::clamp<std::size_t>(limit / 4, 256, 4096);
}

// What changes a folder's result: an entry written, truncated, touched, added, removed
// or renamed, and the folder itself removed or renamed.
constexpr std::uint32_t folder_events = IN_MODIFY | IN_ATTRIB | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                        IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_EXCL_UNLINK;

} // namespace

FileWatch::FileWatch(QObject* parent) : QObject(parent), folder_cap_(folder_cap_of_system())
{
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, &FileWatch::on_change);
}

FileWatch::~FileWatch()
{
    clear_folders();
}

void FileWatch::watch(const std::vector<std::string>& names)
{
    for (std::size_t side = 0; side < names.size(); ++side) {
        if (!is_regular(names[side]))
            continue;
        const QString path = QFile::decodeName(QByteArray::fromStdString(names[side]));
        sides_[path] |= 1U << side;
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
    const unsigned sides = it->second;
    std::uint64_t length = 0;
    const bool exists = is_regular(QFile::encodeName(path).toStdString(), &length);
    // A file replaced by another of its name (as editors save) is no longer watched by
    // the system: the new one is watched in its place.
    if (exists && !watcher_.files().contains(path))
        watcher_.addPath(path);
    emit changed(path, sides, length, exists);
}

void FileWatch::watch_folders(const std::vector<std::string>& folders, const std::vector<std::string>& exclude)
{
    clear_folders();
    roots_ = folders;
    exclude_ = exclude;
    // The folders as they are named: a symbolic link given for one is followed, as the
    // walk follows it.
    for (const std::string& root : roots_)
        add_folder(root, true);
}

void FileWatch::add_folders(const std::vector<engine::FolderRecord>& records)
{
    if (roots_.empty())
        return;
    for (const engine::FolderRecord& r : records) {
        if (!r.folders())
            continue; // the walk goes only into a folder found on both sides
        const bool first_level = r.depth == 0;
        if (!first_level && deeper_ >= folder_cap_) {
            folders_complete_ = false;
            continue;
        }
        // The walk never follows a link below the folders compared.
        for (const std::string& root : roots_)
            if (add_folder(engine::joined(root, r.path), false) && !first_level)
                ++deeper_;
    }
}

bool FileWatch::add_folder(const std::string& path, bool follow)
{
    if (folder_fd_ < 0) {
        folder_fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (folder_fd_ < 0) {
            folders_complete_ = false;
            return false;
        }
        folder_events_ = new QSocketNotifier(folder_fd_, QSocketNotifier::Read, this);
        connect(folder_events_, &QSocketNotifier::activated, this, &FileWatch::read_folder_events);
    }
    const int watch = ::inotify_add_watch(folder_fd_, path.c_str(), folder_events | (follow ? 0 : IN_DONT_FOLLOW));
    if (watch < 0) {
        // A folder gone since the walk went through it is told by the one that held it;
        // one the system has no watch left for is not watched.
        if (errno != ENOENT)
            folders_complete_ = false;
        return false;
    }
    // The same folder under two names (a folder compared with itself) keeps its first.
    folders_.emplace(watch, path);
    return true;
}

void FileWatch::clear_folders()
{
    // Closing the instance ends all of its watches at once.
    delete folder_events_;
    folder_events_ = nullptr;
    if (folder_fd_ >= 0)
        ::close(folder_fd_);
    folder_fd_ = -1;
    folders_.clear();
    roots_.clear();
    exclude_.clear();
    deeper_ = 0;
    folders_complete_ = true;
}

QStringList FileWatch::folders() const
{
    QStringList names;
    for (const auto& [watch, path] : folders_)
        names.push_back(QFile::decodeName(QByteArray::fromStdString(path)));
    names.sort();
    return names;
}

void FileWatch::read_folder_events()
{
    // The first folder of the events read that tells of a change is named; a burst of
    // writes is told once.
    std::string changed;
    alignas(inotify_event) char buffer[16384];
    for (;;) {
        const ssize_t got = ::read(folder_fd_, buffer, sizeof buffer);
        if (got <= 0)
            break;
        for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= got;) {
            const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
            at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
            if ((e->mask & IN_Q_OVERFLOW) != 0) {
                // Events were lost: something changed, somewhere.
                if (changed.empty())
                    for (const std::string& root : roots_)
                        if (changed.empty())
                            changed = root;
                continue;
            }
            const auto it = folders_.find(e->wd);
            if (it == folders_.end())
                continue;
            if ((e->mask & IN_IGNORED) != 0) {
                folders_.erase(it); // the folder went (told by its own event before this)
                continue;
            }
            if (e->len > 0 && std::any_of(exclude_.begin(), exclude_.end(), [e](const std::string& p) {
                    return ::fnmatch(p.c_str(), e->name, 0) == 0;
                }))
                continue; // a name the walk leaves out
            if (changed.empty())
                changed = it->second;
        }
    }
    if (!changed.empty())
        emit folder_changed(QFile::decodeName(QByteArray::fromStdString(changed)));
}

} // namespace verodyne::app
