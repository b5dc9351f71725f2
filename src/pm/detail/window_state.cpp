// Window text, enabled state and focus.

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

#include "pm/detail/anchor.hpp"
#include "pm/detail/registry.hpp"
#include "pm/detail/text_codec.hpp"
#include "pm/styles.hpp"
#include "pm/window_state.hpp"
#include "pm/windows.hpp"

using namespace pm::detail;

namespace {

// The thread is checked before the lookup, because records may be read on the window thread only.
// Other threads get null, just as for a dead handle.
Window* live(HWND hwnd) { return on_window_thread() ? find_window(hwnd) : nullptr; }

// Must read from the same place that WinSetWindowText writes to for each kind; a kind added to one
// switch belongs in the other too.
std::string text_of(const Window& window) {
  QWidget* widget = window.widget;
  switch (window.kind) {
    case Kind::Frame:
      return encode_text(widget->windowTitle());
    case Kind::Static:
      // Group boxes and text labels share this kind, so the cast finds out which one it is.
      if (auto* box = qobject_cast<QGroupBox*>(widget)) return encode_text(box->title());
      if (auto* label = qobject_cast<QLabel*>(widget)) return encode_text(label->text());
      return {};
    case Kind::EntryField:
      return encode_text(static_cast<QLineEdit*>(widget)->text());
    default:
      return window.text;
  }
}

}  // namespace

BOOL WinSetWindowText(HWND hwnd, PCSZ pszText) {
  Window* window = live(hwnd);
  if (!window) return FALSE;
  // A null text counts as an empty one and clears the window's text.
  const std::string_view bytes = pszText ? pszText : "";
  QWidget* widget = window->widget;
  switch (window->kind) {
    case Kind::Frame:
      widget->setWindowTitle(decode_bytes(bytes));
      break;
    case Kind::Static:
      if (auto* box = qobject_cast<QGroupBox*>(widget)) box->setTitle(decode_bytes(bytes));
      if (auto* label = qobject_cast<QLabel*>(widget)) label->setText(decode_bytes(bytes));
      break;
    case Kind::EntryField:
      static_cast<QLineEdit*>(widget)->setText(decode_bytes(bytes));
      break;
    default:
      window->text = bytes;
      break;
  }
  return TRUE;
}

// The result counts bytes, not characters, without the terminator. With a buffer of 4, at most 3
// bytes of text are copied.
LONG WinQueryWindowText(HWND hwnd, LONG cchBufferMax, PCH pchBuffer) {
  Window* window = live(hwnd);
  if (!window) return 0;
  return copy_text(text_of(*window), pchBuffer, cchBufferMax);
}

// Counts the encoded bytes without a terminator, so a buffer for the whole text needs one more.
LONG WinQueryWindowTextLength(HWND hwnd) {
  Window* window = live(hwnd);
  return window ? static_cast<LONG>(text_of(*window).size()) : 0;
}

BOOL WinEnableWindow(HWND hwnd, BOOL fEnable) {
  Window* window = live(hwnd);
  if (!window || !window->widget) return FALSE;
  window->widget->setEnabled(fEnable != FALSE);
  return TRUE;
}

// Qt also reports a widget as disabled while one of its ancestors is, so this can be FALSE
// although the window itself was never disabled.
BOOL WinIsWindowEnabled(HWND hwnd) {
  Window* window = live(hwnd);
  return window && window->widget && window->widget->isEnabled() ? TRUE : FALSE;
}

BOOL WinSetFocus(HWND, HWND hwndSetFocus) {
  if (!on_window_thread()) return FALSE;
  // No window, or the desktop, means taking the focus away from whichever widget has it.
  if (!hwndSetFocus || hwndSetFocus == HWND_DESKTOP) {
    if (QWidget* focus = QApplication::focusWidget()) focus->clearFocus();
    return TRUE;
  }
  Window* window = live(hwndSetFocus);
  if (!window || !window->widget) return FALSE;
  QWidget* target = window->widget;
  if (window->kind == Kind::Frame) {
    // Focus meant for a frame goes to its client window; a frame without one takes it itself.
    if (Window* client = find_window(WinWindowFromID(hwndSetFocus, FID_CLIENT))) target = client->widget;
  }
  // The top-level window is activated too, since a widget receives keyboard input only while its
  // window is the active one.
  QWidget* top = target->window();
  top->raise();
  top->activateWindow();
  target->setFocus(Qt::OtherFocusReason);
  return TRUE;
}

HWND WinQueryFocus(HWND) {
  if (!on_window_thread()) return NULLHANDLE;
  // The focus may sit on an inner widget that has no record of its own, so the walk goes up to the
  // nearest ancestor that has one.
  for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
    if (Window* window = Registry::instance().find_widget(w)) return window->hwnd;
  return NULLHANDLE;
}
