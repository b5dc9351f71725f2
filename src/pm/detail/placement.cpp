/*
 * Turns stored PM rectangles into widget geometry and keeps them valid as parents resize. Because
 * y counts from the parent's lower edge, a new parent height moves each child in Qt's terms. A
 * shared event filter on watched parents therefore reapplies the children's stored rectangles on
 * every resize.
 */
#include "pm/detail/placement.hpp"

#include <algorithm>

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "pm/detail/registry.hpp"

namespace pm::detail {
namespace {

class ChildPlacer final : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Resize) {
      if (Window* parent = Registry::instance().find_widget(watched)) {
        for (HWND child : parent->children)
          if (Window* w = find_window(child)) apply_geometry(*w);
      }
    }
    // The event is passed on, so the parent still handles its own resize afterwards.
    return false;
  }
};

ChildPlacer* placer() {
  static ChildPlacer* p = new ChildPlacer;
  return p;
}

}  // namespace

// In a parent 100 high, y 10 and cy 20 give the Qt top 100 - 30 = 70.
QRect qt_rect(int parent_height, LONG x, LONG y, LONG cx, LONG cy) {
  const int w = std::max<LONG>(cx, 0);
  const int h = std::max<LONG>(cy, 0);
  return QRect(x, parent_height - (y + h), w, h);
}

int desktop_height() {
  QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->virtualGeometry().height() : 0;
}

void apply_geometry(const Window& window) {
  QWidget* widget = window.widget;
  if (!widget) return;
  if (window.kind == Kind::Client && window.parent && find_window(window.parent) &&
      find_window(window.parent)->kind == Kind::Frame)
    return;  // a frame's client fills the frame; the frame places it
  if (widget->isWindow()) {
    widget->setGeometry(qt_rect(desktop_height(), window.x, window.y, window.cx, window.cy));
    return;
  }
  QWidget* parent = widget->parentWidget();
  widget->setGeometry(qt_rect(parent ? parent->height() : 0, window.x, window.y, window.cx, window.cy));
}

void restack(QWidget* widget, HWND behind) {
  if (behind == HWND_TOP) {
    widget->raise();
  } else if (behind == HWND_BOTTOM) {
    widget->lower();
  } else if (Window* sibling = find_window(behind); sibling && sibling->widget) {
    widget->stackUnder(sibling->widget);
  }
}

// The property keeps repeated calls from installing the filter again.
void watch_children_of(QWidget* parent) {
  if (!parent || parent->property("pm_watched").toBool()) return;
  parent->setProperty("pm_watched", true);
  parent->installEventFilter(placer());
}

}  // namespace pm::detail
