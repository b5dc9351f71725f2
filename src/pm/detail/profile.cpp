// The user profile on an INI file (QSettings).

#include <cctype>
#include <cstdlib>
#include <cstring>

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include "pm/profile.hpp"

namespace {

bool is_user_profile(HINI hini) { return hini == HINI_PROFILE || hini == HINI_USERPROFILE; }

// XDG_CONFIG_HOME counts only as an absolute path; an empty or relative value falls back to
// .config under HOME.
QString config_folder() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg && *xdg == '/') return QString::fromLocal8Bit(xdg);
  const char* home = std::getenv("HOME");
  return QString::fromLocal8Bit(home ? home : "") + QStringLiteral("/.config");
}

QString profile_file() { return config_folder() + QStringLiteral("/verodyne/verodyne.ini"); }

// QSettings takes the part before the slash as the INI section, so each application name gets its
// own.
QString key_of(PCSZ app, PCSZ key) {
  return QString::fromUtf8(app) + QLatin1Char('/') + QString::fromUtf8(key);
}

// The stored bytes, or false when the entry is absent or not hex digits.
bool read_value(PCSZ app, PCSZ key, QByteArray& bytes) {
  QSettings settings(profile_file(), QSettings::IniFormat);
  const QVariant value = settings.value(key_of(app, key));
  if (!value.isValid()) return false;
  const QByteArray digits = value.toString().toLatin1();
  if (digits.size() % 2 != 0) return false;
  // fromHex skips characters that are not hex digits instead of failing, so they have to be caught
  // here.
  for (char c : digits)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  bytes = QByteArray::fromHex(digits);
  return true;
}

}  // namespace

std::string pm::profile_path() { return profile_file().toStdString(); }

// On success `pulBufferMax` receives the number of bytes copied. If the buffer is too small it
// receives the size needed: room for 4 with 10 stored returns FALSE and 10. Other failures leave
// it 0.
BOOL PrfQueryProfileData(HINI hini, PCSZ pszApp, PCSZ pszKey, PVOID pBuffer, PULONG pulBufferMax) {
  if (!pulBufferMax) return FALSE;
  const ULONG room = *pulBufferMax;
  *pulBufferMax = 0;
  QByteArray bytes;
  if (!is_user_profile(hini) || !pszApp || !pszKey || !read_value(pszApp, pszKey, bytes)) return FALSE;
  const auto size = static_cast<ULONG>(bytes.size());
  if (size > room) {
    *pulBufferMax = size;
    return FALSE;
  }
  if (size > 0 && !pBuffer) return FALSE;
  if (size > 0) std::memcpy(pBuffer, bytes.constData(), size);
  *pulBufferMax = size;
  return TRUE;
}

// Counts bytes, not stored digits: "0A1F" gives 2.
BOOL PrfQueryProfileSize(HINI hini, PCSZ pszApp, PCSZ pszKey, PULONG pulReqLen) {
  if (!pulReqLen) return FALSE;
  *pulReqLen = 0;
  QByteArray bytes;
  if (!is_user_profile(hini) || !pszApp || !pszKey || !read_value(pszApp, pszKey, bytes)) return FALSE;
  *pulReqLen = static_cast<ULONG>(bytes.size());
  return TRUE;
}

// A null `pData` deletes the entry, while a non-null one with length 0 stores an empty value.
BOOL PrfWriteProfileData(HINI hini, PCSZ pszApp, PCSZ pszKey, const void* pData, ULONG cchDataLen) {
  if (!is_user_profile(hini) || !pszApp || !pszKey) return FALSE;
  const QString file = profile_file();
  if (!QDir().mkpath(QFileInfo(file).path())) return FALSE;
  QSettings settings(file, QSettings::IniFormat);
  if (pData) {
    const QByteArray bytes(static_cast<const char*>(pData), static_cast<qsizetype>(cchDataLen));
    // Hex digits carry arbitrary bytes, zeros included, through a text file: 0x0A 0xFF is stored
    // as "0aff".
    settings.setValue(key_of(pszApp, pszKey), QString::fromLatin1(bytes.toHex()));
  } else {
    settings.remove(key_of(pszApp, pszKey));
  }
  // QSettings writes a new file and renames it over the old one.
  settings.sync();
  // setValue and remove only change the settings in memory, so a write error shows up here only
  // after sync().
  return settings.status() == QSettings::NoError ? TRUE : FALSE;
}
