// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/settings/profile.hpp"

#include "engine/file_save.hpp"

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
#include <string>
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
    {"VERODYNE/WrapLines", &LiveSettings::OwnKeys::wrap_lines},
    {"VERODYNE/IgnoreCase", &LiveSettings::OwnKeys::ignore_case},
    {"VERODYNE/IgnoreAllSpace", &LiveSettings::OwnKeys::ignore_all_space},
    {"VERODYNE/IgnoreSpaceChange", &LiveSettings::OwnKeys::ignore_space_change},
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

// The whole of a file: 0, or the errno of the failure.
int read_file(const std::string& name, std::string& bytes)
{
    bytes.clear();
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    char chunk[65536];
    int error = 0;
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n > 0) {
            bytes.append(chunk, static_cast<std::size_t>(n));
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            error = errno;
            break;
        }
    }
    ::close(fd);
    return error;
}

// Whether the profile now holds what was written: Qt reports a file it could not parse
// (a garbage profile) as an error even when it has written the new one over it.
bool holds_record(const QString& file, const QString& digits)
{
    const QSettings written(file, QSettings::IniFormat);
    return written.status() == QSettings::NoError && written.value(QLatin1String(record_key)).toString() == digits;
}

// The profile's bytes as QSettings writes them with `settings` stored (its other keys as
// they are, a garbage profile written over): made on a copy of the profile in its
// folder, which then goes. False with the errno in `failure` when the copy cannot be
// made or read, or with `failure` 0 when QSettings could not write it.
bool ini_with_settings(const QString& file, const QString& folder, const LiveSettings& settings,
                       const QString& digits, std::string& bytes, int& failure)
{
    std::string old_bytes;
    if (const int error = read_file(QFile::encodeName(file).toStdString(), old_bytes); error != ENOENT && error != 0) {
        failure = error;
        return false;
    }
    std::string scratch = QFile::encodeName(folder).toStdString() + "/.verodyne.ini.XXXXXX";
    const int fd = ::mkostemp(scratch.data(), O_CLOEXEC);
    if (fd < 0) {
        failure = errno;
        return false;
    }
    int error = engine::write_all(fd, old_bytes.data(), old_bytes.size());
    if (::close(fd) != 0 && error == 0)
        error = errno;
    bool written = false;
    if (error == 0) {
        const QString copy = QFile::decodeName(scratch.c_str());
        {
            QSettings store(copy, QSettings::IniFormat);
            store.setValue(QLatin1String(record_key), digits);
            for (const OwnKey& k : own_keys)
                store.setValue(QLatin1String(k.key), settings.own.*k.field != 0);
            store.sync();
            written = store.status() == QSettings::NoError ||
                      (store.status() == QSettings::FormatError && holds_record(copy, digits));
        }
        if (written)
            error = read_file(scratch, bytes);
    }
    ::unlink(scratch.c_str());
    failure = error;
    return written && error == 0;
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
    const auto cannot_write = [&](const QString& reason) {
        error = QCoreApplication::translate("verodyne::app::profile", "%1 cannot be written: %2").arg(file, reason);
        return false;
    };
    // Under the lock QSettings takes for the profile (its name and ".lock"), so that
    // programs sharing the profile do not write it over each other.
    QLockFile lock(file + QStringLiteral(".lock"));
    const bool locked = lock.tryLock(2000);
    std::string bytes;
    int failure = 0;
    if (!ini_with_settings(file, folder, settings, digits, bytes, failure)) {
        if (locked)
            lock.unlock();
        if (failure != 0)
            return cannot_write(QString::fromLocal8Bit(std::strerror(failure)));
        const QString reason = reason_profile_is_not_writable(file, folder);
        return cannot_write(reason.isEmpty() ? QCoreApplication::translate("verodyne::app::profile", "write error")
                                             : reason);
    }
    // Written whole through a temporary file beside it, synced, renamed over the profile,
    // and the folder synced: each step that fails tells the system's reason.
    std::string reason;
    const bool saved = engine::save_through_temporary(
        QFile::encodeName(file).toStdString(),
        [&bytes](int fd) { return engine::write_all(fd, bytes.data(), bytes.size()); }, reason);
    if (locked)
        lock.unlock();
    return saved || cannot_write(QString::fromLocal8Bit(reason.c_str()));
}

namespace {

// The Text Filters: their expressions, one an entry, and beside them whether each is on.
const QLatin1String text_filters_key("VERODYNE/TEXT_FILTERS");
const QLatin1String text_filters_on_key("VERODYNE/TEXT_FILTERS_ON");

} // namespace

std::vector<TextFilter> read_text_filters()
{
    const QSettings store(profile_path(), QSettings::IniFormat);
    const QStringList patterns = store.value(text_filters_key).toStringList();
    const QStringList on = store.value(text_filters_on_key).toStringList();
    std::vector<TextFilter> filters;
    for (qsizetype i = 0; i < patterns.size(); ++i) {
        if (patterns[i].isEmpty())
            continue;
        const QString v = i < on.size() ? on[i].trimmed().toLower() : QStringLiteral("true");
        filters.push_back({patterns[i].toStdString(), v != QLatin1String("false") && v != QLatin1String("0")});
    }
    return filters;
}

bool write_text_filters(const std::vector<TextFilter>& filters)
{
    QStringList patterns;
    QStringList on;
    for (const TextFilter& f : filters) {
        patterns << QString::fromStdString(f.pattern);
        on << (f.on ? QStringLiteral("true") : QStringLiteral("false"));
    }
    QSettings store(profile_path(), QSettings::IniFormat);
    store.setValue(text_filters_key, patterns);
    store.setValue(text_filters_on_key, on);
    store.sync();
    return store.status() == QSettings::NoError;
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
