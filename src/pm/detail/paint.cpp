// Paint scopes and WinBeginPaint, WinEndPaint, WinFillRect.

#include <QColor>
#include <QPainter>
#include <QWidget>

#include "pm/detail/anchor.hpp"
#include "pm/detail/paint_session.hpp"
#include "pm/detail/placement.hpp"
#include "pm/paint.hpp"
#include "pm/styles.hpp"

namespace pm::detail {
namespace {

// Head of a list linked through `outer_`, from the newest paint to the oldest.
PaintScope* innermost = nullptr;  // window thread only

// The background, default and neutral colours follow the widget's palette; the others are fixed.
// An unknown index gives an invalid colour, which WinFillRect turns into FALSE.
QColor colour_of(LONG index, const QWidget* widget) {
  switch (index) {
    case CLR_BACKGROUND:
      return widget->palette().color(widget->backgroundRole());
    case CLR_DEFAULT:
    case CLR_NEUTRAL:
      return widget->palette().color(widget->foregroundRole());
    case CLR_WHITE: return Qt::white;
    case CLR_BLACK: return Qt::black;
    case CLR_BLUE: return Qt::blue;
    case CLR_RED: return Qt::red;
    case CLR_PINK: return Qt::magenta;
    case CLR_GREEN: return Qt::green;
    case CLR_CYAN: return Qt::cyan;
    case CLR_YELLOW: return Qt::yellow;
    case CLR_DARKGRAY: return Qt::darkGray;
    case CLR_DARKBLUE: return Qt::darkBlue;
    case CLR_DARKRED: return Qt::darkRed;
    case CLR_DARKPINK: return Qt::darkMagenta;
    case CLR_DARKGREEN: return Qt::darkGreen;
    case CLR_DARKCYAN: return Qt::darkCyan;
    case CLR_BROWN: return QColor(128, 64, 0);
    case CLR_PALEGRAY: return Qt::lightGray;
    default: return QColor();
  }
}

}  // namespace

// Only registers the paint; no painter exists until begin(). `outer_` takes the old head before
// the body replaces it.
PaintScope::PaintScope(HWND hwnd, QWidget* widget, const QRect& update)
    : hwnd_(hwnd), widget_(widget), update_(update), outer_(innermost) {
  innermost = this;
}

// Restoring `outer_` is right only if scopes end in the reverse order of their creation.
PaintScope::~PaintScope() {
  end();
  innermost = outer_;
}

PaintScope* PaintScope::find(HWND hwnd) {
  for (PaintScope* s = innermost; s; s = s->outer_)
    if (s->hwnd_ == hwnd) return s;
  return nullptr;
}

// The handle is compared with the live scopes and not dereferenced. A scope whose painter is
// closed does not count, so a handle is refused after WinEndPaint.
PaintScope* PaintScope::from_handle(HPS hps) {
  for (PaintScope* s = innermost; s; s = s->outer_)
    if (reinterpret_cast<HPS>(s) == hps) return s->painter_ ? s : nullptr;
  return nullptr;
}

// A second call before end() keeps the open painter and returns the same handle.
HPS PaintScope::begin() {
  if (!painter_) painter_ = std::make_unique<QPainter>(widget_);
  return reinterpret_cast<HPS>(this);
}

// May run twice, from WinEndPaint and again from the destructor.
void PaintScope::end() {
  if (painter_) {
    painter_->end();
    painter_.reset();
  }
}

}  // namespace pm::detail

using namespace pm::detail;

HPS WinBeginPaint(HWND hwnd, HPS, PRECTL prclPaint) {
  if (!on_window_thread()) return NULLHANDLE;
  PaintScope* scope = PaintScope::find(hwnd);
  if (!scope) return NULLHANDLE;
  if (prclPaint) {
    const QRect r = scope->update_rect();
    // With height 100, a Qt rectangle at left 5, top 10, 30 wide and 20 high becomes xLeft 5,
    // yBottom 70, xRight 35, yTop 90.
    const int h = scope->widget()->height();
    *prclPaint = RECTL{r.left(), h - (r.top() + r.height()), r.left() + r.width(), h - r.top()};
  }
  return scope->begin();
}

BOOL WinEndPaint(HPS hps) {
  if (!on_window_thread()) return FALSE;
  PaintScope* scope = PaintScope::from_handle(hps);
  if (!scope) return FALSE;
  scope->end();
  return TRUE;
}

BOOL WinFillRect(HPS hps, const RECTL* prcl, LONG lColor) {
  if (!on_window_thread() || !prcl) return FALSE;
  PaintScope* scope = PaintScope::from_handle(hps);
  if (!scope) return FALSE;
  const QColor colour = colour_of(lColor, scope->widget());
  if (!colour.isValid()) return FALSE;
  // A rectangle with its edges swapped gets a negative size, which qt_rect makes 0, so nothing is
  // painted.
  const QRect r = qt_rect(scope->widget()->height(), prcl->xLeft, prcl->yBottom,
                          prcl->xRight - prcl->xLeft, prcl->yTop - prcl->yBottom);
  scope->painter()->fillRect(r, colour);
  return TRUE;
}
