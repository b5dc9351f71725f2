// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window/save_file.hpp"

#include "app/results/printouts.hpp"
#include "engine/file_save.hpp"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

namespace verodyne::app {

namespace {

QString folder_reason()
{
    return QCoreApplication::translate("verodyne::app::save_file", "it is a folder");
}

} // namespace

bool save_file(const QString& name, const std::string& bytes, QString& reason)
{
    // Nobody else holds this control, so no Stop reaches the write from outside.
    TaskControl control;
    // The bytes are captured by reference, which holds because save_bytes() has called the
    // function and finished with it before it returns.
    return save_bytes(name,
                      {bytes.size(), [&bytes](const ByteSink& sink, TaskControl&, QString&) { return sink(bytes); }},
                      control, reason);
}

bool save_bytes(const QString& name, const ResultBytes& bytes, TaskControl& control, QString& reason)
{
    reason.clear();
    // Asked before a byte is made: a file cannot be renamed over a folder, and a large result
    // would be made in full only to fail at that step.
    if (QFileInfo(name).isDir()) {
        reason = folder_reason();
        return false;
    }
    // Through a temporary file beside it, synced and renamed over the name, and the folder
    // synced after: each step that fails tells the system's reason. Bytes that cannot be
    // made, or a Stop, leave the temporary file to be removed.
    QString made_reason;
    std::string why;
    const bool saved = engine::save_through_temporary(
        QFile::encodeName(name).toStdString(),
        [&](int fd) {
            int error = 0;
            const bool made = bytes.write(
                [fd, &error](std::string_view piece) {
                    error = engine::write_all(fd, piece.data(), piece.size());
                    return error == 0;
                },
                control, made_reason);
            // A failed write makes the sink return false, and so `made` false as well. The
            // system's error is therefore looked at first, or a full disk would come out as
            // ECANCELED.
            if (error != 0)
                return error;
            // A Stop counts even when all the bytes were made: the nonzero result keeps the
            // temporary file from taking the target's name.
            return made && !control.stopped() ? 0 : ECANCELED;
        },
        why);
    if (saved)
        return true;
    // For bytes that could not be made the callback can only hand on ECANCELED, so the maker's own
    // reason goes first. After a plain Stop `reason` stays empty, which tells the caller that
    // nothing went wrong.
    if (!made_reason.isEmpty())
        reason = made_reason;
    else if (!control.stopped())
        reason = QString::fromLocal8Bit(why.c_str());
    return false;
}

bool unified_diff(const engine::AlignedPair& pair, const std::string& old_name, const std::string& new_name,
                  std::string& diff, QString& reason)
{
    switch (make_unified(pair, old_name, new_name, diff)) {
    case UnifiedTrouble::none:
        return true;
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
    // Reached only by a value outside the cases above; `reason` is then left as the caller passed
    // it.
    return false;
}

bool save_unified(const QString& name, const engine::AlignedPair& pair, const std::string& old_name,
                  const std::string& new_name, QString& reason)
{
    std::string diff;
    // When the diff cannot be made save_file() is not called, so the target is not touched, and
    // `reason` comes from the step that failed.
    return unified_diff(pair, old_name, new_name, diff, reason) && save_file(name, diff, reason);
}

} // namespace verodyne::app
