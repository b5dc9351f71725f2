// WinSetWindowPos, WinQueryWindowPos and friends.

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "pm/detail/anchor.hpp"
#include "pm/detail/placement.hpp"
#include "pm/detail/registry.hpp"
#include "pm/position.hpp"
#include "pm/styles.hpp"

using namespace pm::detail;

namespace {

// Null off the window thread, for an unknown handle or for a window without a widget, so callers
// need one check only.
Window* positioned_window(HWND hwnd) {
  if (!on_window_thread()) return nullptr;
  Window* window = find_window(hwnd);
  return window && window->widget ? window : nullptr;
}

// apply_geometry leaves such a client to its frame, so the stored rectangle does not tell where it
// is.
bool is_frame_client(const Window& window) {
  const Window* parent = find_window(window.parent);
  return window.kind == Kind::Client && parent && parent->kind == Kind::Frame;
}

QRect available_area(const QWidget* widget) {
  QScreen* screen = widget->screen() ? widget->screen() : QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect();
}

// Maximise wins over minimise, and minimise over restore, when several flags are set.
void set_top_level_state(Window& window, ULONG fl) {
  QWidget* widget = window.widget;
  Qt::WindowStates state = widget->windowState();
  if (fl & SWP_MAXIMIZE) {
    // Where a window manager maximises the window this changes nothing;
    // where none does, the frame still takes the screen's available area.
    widget->setGeometry(available_area(widget));
    // Minimised is cleared, or the window would stay an icon while maximised.
    state = (state & ~Qt::WindowMinimized) | Qt::WindowMaximized;
  } else if (fl & SWP_MINIMIZE) {
    state |= Qt::WindowMinimized;
  } else if (fl & SWP_RESTORE) {
    state &= ~(Qt::WindowMinimized | Qt::WindowMaximized);
  }
  widget->setWindowState(state);
  // The stored rectangle is not touched by maximising, so restoring can put the window back where
  // the program last placed it.
  if ((fl & SWP_RESTORE) && !(fl & (SWP_MAXIMIZE | SWP_MINIMIZE))) apply_geometry(window);
}

}  // namespace

// Only the parts named in `fl` take effect. The order counts: geometry comes before the state
// change, so maximising overrides a size given in the same call, and SWP_HIDE after SWP_SHOW
// leaves the window hidden if both are set.
BOOL WinSetWindowPos(HWND hwnd, HWND hwndInsertBehind, LONG x, LONG y, LONG cx, LONG cy, ULONG fl) {
  Window* window = positioned_window(hwnd);
  if (!window) return FALSE;
  QWidget* widget = window->widget;
  if (fl & SWP_MOVE) {
    window->x = x;
    window->y = y;
  }
  if (fl & SWP_SIZE) {
    window->cx = cx;
    window->cy = cy;
  }
  // With only one of the two flags, the other half of the rectangle comes from the stored values.
  if (fl & (SWP_MOVE | SWP_SIZE)) apply_geometry(*window);
  if (widget->isWindow() && (fl & (SWP_MAXIMIZE | SWP_MINIMIZE | SWP_RESTORE)))
    set_top_level_state(*window, fl);
  if (fl & SWP_ZORDER) restack(widget, hwndInsertBehind);
  if (fl & SWP_SHOW) widget->show();
  if (fl & SWP_HIDE) widget->hide();
  if ((fl & SWP_ACTIVATE) && widget->isWindow()) {
    widget->raise();
    widget->activateWindow();
  }
  return TRUE;
}

// Top-level windows and frame clients report the widget's real geometry, as the user, the window
// manager or the frame may have changed it. Other children report the stored PM rectangle.
BOOL WinQueryWindowPos(HWND hwnd, PSWP pswp) {
  if (!pswp || !on_window_thread()) return FALSE;
  *pswp = SWP{};
  pswp->hwnd = hwnd;
  if (hwnd == HWND_DESKTOP) {
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect r = screen ? screen->virtualGeometry() : QRect();
    pswp->cx = r.width();
    pswp->cy = r.height();
    return TRUE;
  }
  Window* window = positioned_window(hwnd);
  if (!window) return FALSE;
  const QWidget* widget = window->widget;
  if (widget->isWindow()) {
    const QRect g = widget->geometry();
    pswp->x = g.x();
    // Converts back to a lower-left origin: on a desktop 1080 high, a widget at y 100 with height
    // 200 gives 1080 - 300 = 780.
    pswp->y = desktop_height() - (g.y() + g.height());
    pswp->cx = g.width();
    pswp->cy = g.height();
    if (widget->isMaximized()) pswp->fl |= SWP_MAXIMIZE;
    if (widget->isMinimized()) pswp->fl |= SWP_MINIMIZE;
  } else if (is_frame_client(*window)) {
    const QRect g = widget->geometry();
    pswp->x = g.x();
    pswp->y = widget->parentWidget()->height() - (g.y() + g.height());
    pswp->cx = g.width();
    pswp->cy = g.height();
  } else {
    pswp->x = window->x;
    pswp->y = window->y;
    pswp->cx = window->cx;
    pswp->cy = window->cy;
  }
  pswp->fl |= widget->isVisible() ? SWP_SHOW : SWP_HIDE;
  return TRUE;
}

// The rectangle is relative to the window itself, so its lower-left corner is 0, 0 and only the
// size varies.
BOOL WinQueryWindowRect(HWND hwnd, PRECTL prclDest) {
  if (!prclDest || !on_window_thread()) return FALSE;
  QSize size;
  if (hwnd == HWND_DESKTOP) {
    QScreen* screen = QGuiApplication::primaryScreen();
    size = screen ? screen->virtualGeometry().size() : QSize();
  } else if (Window* window = positioned_window(hwnd)) {
    size = window->widget->size();
  } else {
    return FALSE;
  }
  *prclDest = RECTL{0, 0, size.width(), size.height()};
  return TRUE;
}

BOOL WinShowWindow(HWND hwnd, BOOL fShow) {
  Window* window = positioned_window(hwnd);
  if (!window) return FALSE;
  window->widget->setVisible(fShow != FALSE);
  return TRUE;
}

BOOL WinIsWindowVisible(HWND hwnd) {
  Window* window = positioned_window(hwnd);
  return window && window->widget->isVisible() ? TRUE : FALSE;
}
