// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/settings/profile.hpp"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QSettings>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace verodyne::app {

namespace {

constexpr auto record_key = "VERODYNE/OPTIONS";

// The settings outside the record, each under a key of its own.
struct OwnKey {
    const char* key;
    std::uint32_t LiveSettings::OwnKeys::*field;
};
constexpr OwnKey own_keys[] = {
    {"VERODYNE/IgnoreLineEnds", &LiveSettings::OwnKeys::ignore_line_ends},
    {"VERODYNE/NearestMatch", &LiveSettings::OwnKeys::nearest_match},
    {"VERODYNE/BestMatch", &LiveSettings::OwnKeys::best_match},
    {"VERODYNE/SideBySide", &LiveSettings::OwnKeys::side_by_side},
    {"VERODYNE/ShowWhitespace", &LiveSettings::OwnKeys::show_whitespace},
    {"VERODYNE/HexPairs", &LiveSettings::OwnKeys::hex_pairs},
};

// A stored "true" or "false" (as written) or "1" or "0"; anything else leaves the value.
void read_own_keys(const QSettings& store, LiveSettings::OwnKeys& own)
{
    for (const OwnKey& k : own_keys) {
        const QString v = store.value(QLatin1String(k.key)).toString().trimmed().toLower();
        if (v == QLatin1String("true") || v == QLatin1String("1"))
            own.*k.field = 1;
        else if (v == QLatin1String("false") || v == QLatin1String("0"))
            own.*k.field = 0;
    }
}

QString config_folder()
{
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg != nullptr && *xdg == '/')
        return QFile::decodeName(xdg);
    const char* home = std::getenv("HOME");
    return QFile::decodeName(home != nullptr ? home : "") + QStringLiteral("/.config");
}

// Why the profile cannot be written, in the system's own words: the file itself may
// refuse to be written (read-only, or on a read-only file system), or the folder may
// take no new file, or no bytes of one (a full disk). Nothing of the profile is changed
// by asking. Empty when none of these fails.
QString reason_profile_is_not_writable(const QString& file, const QString& folder)
{
    const QByteArray existing = QFile::encodeName(file);
    if (::access(existing.constData(), F_OK) == 0 && ::access(existing.constData(), W_OK) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    const QByteArray probe = QFile::encodeName(folder + QStringLiteral("/.verodyne-write-test"));
    const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    // As many bytes as the profile takes, forced to the disk: a full disk tells only then.
    char bytes[4096] = {};
    int error = 0;
    if (::write(fd, bytes, sizeof bytes) != static_cast<ssize_t>(sizeof bytes))
        error = errno != 0 ? errno : ENOSPC;
    else if (::fsync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    ::unlink(probe.constData());
    return error != 0 ? QString::fromLocal8Bit(std::strerror(error)) : QString();
}

// Whether the profile now holds what was written: Qt reports a file it could not parse
// (a garbage profile) as an error even when it has written the new one over it.
bool holds_record(const QString& file, const QString& digits)
{
    const QSettings written(file, QSettings::IniFormat);
    return written.status() == QSettings::NoError && written.value(QLatin1String(record_key)).toString() == digits;
}

} // namespace

QString profile_path()
{
    return config_folder() + QStringLiteral("/verodyne/verodyne.ini");
}

void read_settings(LiveSettings& settings)
{
    QSettings store(profile_path(), QSettings::IniFormat);
    read_own_keys(store, settings.own);
    const QVariant value = store.value(QLatin1String(record_key));
    if (!value.isValid())
        return;
    const QByteArray digits = value.toString().toLatin1();
    if (digits.size() % 2 != 0)
        return;
    for (char c : digits)
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return;
    const QByteArray bytes = QByteArray::fromHex(digits);
    if (const auto stored = from_record(std::span(reinterpret_cast<const unsigned char*>(bytes.constData()),
                                                  static_cast<std::size_t>(bytes.size())))) {
        const LiveSettings::OwnKeys own = settings.own;
        settings = *stored;
        settings.own = own;
    }
}

bool write_settings(const LiveSettings& settings, QString& error)
{
    const QString file = profile_path();
    const QString folder = QFileInfo(file).path();
    if (!QDir().mkpath(folder)) {
        error = QFileInfo(folder).exists()
                    ? QCoreApplication::translate("verodyne::app::profile", "%1 is not a folder").arg(folder)
                    : QCoreApplication::translate("verodyne::app::profile", "the folder %1 cannot be made").arg(folder);
        return false;
    }
    if (QFileInfo(file).isDir()) {
        error = QCoreApplication::translate("verodyne::app::profile", "%1 is a folder").arg(file);
        return false;
    }
    const SettingsRecord record = to_record(settings);
    const QString digits = QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(record.data()), static_cast<qsizetype>(record.size())).toHex());
    {
        QSettings store(file, QSettings::IniFormat);
        store.setValue(QLatin1String(record_key), digits);
        for (const OwnKey& k : own_keys)
            store.setValue(QLatin1String(k.key), settings.own.*k.field != 0);
        // QSettings writes a new file and renames it over the old one.
        store.sync();
        if (store.status() == QSettings::NoError)
            return true;
        if (store.status() == QSettings::FormatError && holds_record(file, digits))
            return true;
    }
    const QString reason = reason_profile_is_not_writable(file, folder);
    error = QCoreApplication::translate("verodyne::app::profile", "%1 cannot be written: %2")
                .arg(file,
                     reason.isEmpty() ? QCoreApplication::translate("verodyne::app::profile", "write error") : reason);
    return false;
}

QStringList merge_history(const QString& key, const QStringList& used, int most)
{
    const QString file = profile_path();
    QDir().mkpath(QFileInfo(file).path());
    // Not the lock QSettings takes while it writes (the profile's name and ".lock"):
    // that one is taken again inside.
    QLockFile lock(file + QStringLiteral(".names-lock"));
    // A lock that cannot be had in a while (a folder that takes no file) does not keep
    // the names from being stored as well as they can.
    const bool locked = lock.tryLock(2000);
    QSettings store(file, QSettings::IniFormat);
    QStringList names = used;
    names << store.value(key).toStringList();
    names.removeAll(QString());
    names.removeDuplicates();
    names = names.mid(0, most);
    store.setValue(key, names);
    store.sync();
    if (locked)
        lock.unlock();
    return names;
}

} // namespace verodyne::app
