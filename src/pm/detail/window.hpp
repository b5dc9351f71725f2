#pragma once
// The layer's record of one window: what the handle stands for.

#include <string>
#include <vector>

#include "pm/types.hpp"

class QWidget;

namespace pm::detail {

enum class Kind {
  Object,      // no widget (help instance)
  Frame,       // QMainWindow
  Client,      // a widget of a registered class
  Static,      // group box or static text
  EntryField,  // QLineEdit
  ListBox,     // QListView over the item store
  Container,   // QTreeView in details view
  Menu,        // the frame's menu bar with all its submenus
};

struct Window {
  HWND hwnd = nullptr;
  Kind kind = Kind::Object;
  QWidget* widget = nullptr;
  PFNWP proc = nullptr;
  std::string class_name;
  ULONG class_style = 0;
  ULONG style = 0;
  USHORT id = 0;
  HWND parent = nullptr;  // HWND_DESKTOP for top-level windows
  HWND owner = nullptr;
  std::vector<HWND> children;  // in creation order

  // The window's rectangle as last set through the layer, in the parent's
  // coordinates (origin lower left). It is kept exactly as given, negative
  // sizes included; only the Qt geometry is clamped.
  LONG x = 0;
  LONG y = 0;
  LONG cx = 0;
  LONG cy = 0;

  // Text of windows whose widget shows none (client windows, object windows).
  std::string text;
};

}  // namespace pm::detail
