// Presentation parameters: the font of a window.

#include <cstdlib>
#include <cstring>
#include <string>

#include <QFont>
#include <QFontDatabase>
#include <QWidget>

#include "pm/detail/anchor.hpp"
#include "pm/detail/registry.hpp"
#include "pm/presparam.hpp"

namespace {

// "points.family": the family "System Monospaced" is the system's fixed-width
// font; any other family is looked up by its name.
bool font_from_name(const std::string& text, QFont& font) {
  // The first dot separates the parts, so a family name may contain dots itself. "12.System
  // Monospaced" gives 12 points; ".Helv", "12." and "12" are refused.
  const std::size_t dot = text.find('.');
  if (dot == 0 || dot == std::string::npos || dot + 1 >= text.size()) return false;
  // atoi would also accept a sign or leading blanks, so anything but digits is refused first.
  for (std::size_t i = 0; i < dot; ++i)
    if (text[i] < '0' || text[i] > '9') return false;
  const int points = std::atoi(text.substr(0, dot).c_str());
  if (points <= 0) return false;
  const std::string family = text.substr(dot + 1);
  if (family == "System Monospaced") {
    font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
  } else {
    font = QFont(QString::fromUtf8(family.c_str()));
  }
  // Set last, because both branches replace the whole font.
  font.setPointSize(points);
  return true;
}

}  // namespace

BOOL WinSetPresParam(HWND hwnd, ULONG id, ULONG cbParam, PVOID pbParam) {
  using namespace pm::detail;
  if (!on_window_thread() || id != PP_FONTNAMESIZE || !pbParam || cbParam == 0) return FALSE;
  Window* window = find_window(hwnd);
  if (!window || !window->widget) return FALSE;
  const char* bytes = static_cast<const char*>(pbParam);
  // Reads up to the terminating zero or `cbParam` bytes, whichever comes first, so the caller's
  // text need not be terminated.
  const std::string text(bytes, strnlen(bytes, cbParam));
  QFont font;
  if (!font_from_name(text, font)) return FALSE;
  window->widget->setFont(font);
  return TRUE;
}
