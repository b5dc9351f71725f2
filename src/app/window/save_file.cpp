// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window/save_file.hpp"

#include "app/results/printouts.hpp"
#include "engine/file_save.hpp"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>

#include <utility>

namespace verodyne::app {

bool save_file(const QString& name, const std::string& bytes, QString& reason)
{
    if (QFileInfo(name).isDir()) {
        reason = QCoreApplication::translate("verodyne::app::save_file", "it is a folder");
        return false;
    }
    // Through a temporary file beside it, synced and renamed over the name, and the folder
    // synced after: each step that fails tells the system's reason.
    std::string why;
    if (engine::save_through_temporary(
            QFile::encodeName(name).toStdString(),
            [&bytes](int fd) { return engine::write_all(fd, bytes.data(), bytes.size()); }, why))
        return true;
    reason = QString::fromLocal8Bit(why.c_str());
    return false;
}

bool save_unified(const QString& name, const engine::AlignedPair& pair, const std::string& old_name,
                  const std::string& new_name, QString& reason)
{
    std::string diff;
    switch (make_unified(pair, old_name, new_name, diff)) {
    case UnifiedTrouble::none:
        return save_file(name, diff, reason);
    case UnifiedTrouble::changed:
        reason = QCoreApplication::translate("verodyne::app::save_file",
                                             "a compared file changed after the comparison; compare again");
        return false;
    case UnifiedTrouble::zero_byte:
        reason = QCoreApplication::translate("verodyne::app::save_file",
                                             "a compared file holds a zero byte, which a unified diff cannot hold");
        return false;
    case UnifiedTrouble::no_memory:
        reason = QCoreApplication::translate("verodyne::app::save_file", "not enough memory");
        return false;
    }
    return false;
}

UnifiedSave::UnifiedSave(QObject* parent) : QObject(parent)
{
}

UnifiedSave::~UnifiedSave()
{
    // The end the worker posted, if any, goes with this object.
    if (worker_.joinable())
        worker_.join();
}

void UnifiedSave::start(const QString& name, std::shared_ptr<const engine::AlignedPair> pair,
                        const std::string& old_name, const std::string& new_name)
{
    if (saving_ || pair == nullptr)
        return;
    saving_ = true;
    name_ = name;
    using engine::FileSide;
    if (pair->lines(FileSide::old_file) + pair->lines(FileSide::new_file) < at_once_lines) {
        QString reason;
        const bool saved = save_unified(name, *pair, old_name, new_name, reason);
        end(name, saved, reason);
        return;
    }
    if (worker_.joinable())
        worker_.join();
    // The worker holds the pair (and so its files) to its end, whatever the window shows
    // meanwhile.
    worker_ = std::jthread([this, name, pair = std::move(pair), old_name, new_name] {
        QString reason;
        const bool saved = save_unified(name, *pair, old_name, new_name, reason);
        QMetaObject::invokeMethod(
            this, [this, name, saved, reason] { end(name, saved, reason); }, Qt::QueuedConnection);
    });
    emit started(name);
}

void UnifiedSave::end(const QString& name, bool saved, const QString& reason)
{
    saving_ = false;
    name_.clear();
    emit finished(name, saved, reason);
}

} // namespace verodyne::app
