#pragma once
// Conversion between the program's coordinates (origin at the parent's
// lower-left corner, y upwards) and Qt's (origin top left, y downwards).

#include <QRect>

#include "pm/detail/window.hpp"

class QWidget;

namespace pm::detail {

// Qt rectangle inside a parent of the given height for a PM rectangle;
// negative sizes become 0.
QRect qt_rect(int parent_height, LONG x, LONG y, LONG cx, LONG cy);

// Applies the window's PM rectangle to its widget. Top-level windows are
// placed on the screen, whose lower-left corner is their origin.
void apply_geometry(const Window& window);

// Makes the children of `parent` keep their PM places whenever its height
// changes. The children are placed before the parent's own resize handling
// (WM_SIZE) runs.
void watch_children_of(QWidget* parent);

// Puts the widget on top of or below its siblings, or just below `behind`.
void restack(QWidget* widget, HWND behind);

// Height of the area a top-level window is placed in (the virtual desktop).
int desktop_height();

}  // namespace pm::detail
