#pragma once
// The paint in progress: a window's WM_PAINT runs inside the widget's Qt
// paint event, and WinBeginPaint opens a painter on it for that time only.

#include <memory>

#include <QRect>

#include "pm/types.hpp"

class QPainter;
class QWidget;

namespace pm::detail {

class PaintScope {
 public:
  PaintScope(HWND hwnd, QWidget* widget, const QRect& update);
  ~PaintScope();
  PaintScope(const PaintScope&) = delete;
  PaintScope& operator=(const PaintScope&) = delete;

  // The innermost paint in progress of that window, or null.
  static PaintScope* find(HWND hwnd);
  // The paint that the presentation space stands for, or null.
  static PaintScope* from_handle(HPS hps);

  HPS begin();
  void end();
  QPainter* painter() { return painter_.get(); }
  QWidget* widget() const { return widget_; }
  const QRect& update_rect() const { return update_; }

 private:
  HWND hwnd_;
  QWidget* widget_;
  QRect update_;
  std::unique_ptr<QPainter> painter_;
  PaintScope* outer_;
};

}  // namespace pm::detail
