// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window/save_file.hpp"

#include "engine/unified_diff.hpp"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSaveFile>

#include <new>

namespace verodyne::app {

bool save_file(const QString& name, const std::string& bytes, QString& reason)
{
    if (QFileInfo(name).isDir()) {
        reason = QCoreApplication::translate("verodyne::app::save_file", "it is a folder");
        return false;
    }
    QSaveFile file(name);
    if (!file.open(QIODevice::WriteOnly)) {
        reason = file.errorString();
        return false;
    }
    if (file.write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size())) {
        reason = file.errorString();
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        reason = file.errorString();
        return false;
    }
    return true;
}

bool save_unified(const QString& name, const engine::AlignedPair& pair, const std::string& old_name,
                  const std::string& new_name, QString& reason)
{
    const QString changed = QCoreApplication::translate("verodyne::app::save_file",
                                                        "a compared file changed after the comparison; compare again");
    if (pair.damaged()) {
        reason = changed;
        return false;
    }
    if (pair.binary()) {
        reason = QStringLiteral("a compared file holds a zero byte, which a unified diff cannot hold");
        return false;
    }
    std::string diff;
    try {
        pair.write_unified(diff, engine::unified_label(old_name.c_str()), engine::unified_label(new_name.c_str()));
    } catch (const std::bad_alloc&) {
        reason = QCoreApplication::translate("verodyne::app::save_file", "not enough memory");
        return false;
    }
    // A file that shrank under the diff was read as zeros there.
    if (pair.damaged()) {
        reason = changed;
        return false;
    }
    return save_file(name, diff, reason);
}

} // namespace verodyne::app
