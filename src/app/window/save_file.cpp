// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window/save_file.hpp"

#include <QFileInfo>
#include <QSaveFile>

namespace verodyne::app {

bool save_file(const QString& name, const std::string& bytes, QString& reason)
{
    if (QFileInfo(name).isDir()) {
        reason = QStringLiteral("it is a folder");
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

} // namespace verodyne::app
