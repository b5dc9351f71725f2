#pragma once
// Creation of the windows that WinCreateWindow and WinCreateStdWindow make.

#include <memory>
#include <string>

#include "pm/detail/registry.hpp"
#include "pm/detail/window.hpp"

class QWidget;

namespace pm::detail {

struct ClassInfo;

struct ChildParams {
  HWND parent = nullptr;
  HWND owner = nullptr;
  ULONG style = 0;
  USHORT id = 0;
  LONG x = 0;
  LONG y = 0;
  LONG cx = 0;
  LONG cy = 0;
  PCSZ text = nullptr;
};

// Enters a new widget in the window table and tells the widget its handle.
template <class W>
HWND enroll(W* widget, Kind kind, PFNWP proc, std::string class_name, const ChildParams& params) {
  auto record = std::make_unique<Window>();
  record->kind = kind;
  record->widget = widget;
  record->proc = proc;
  record->class_name = std::move(class_name);
  record->style = params.style;
  record->id = params.id;
  record->parent = params.parent;
  record->owner = params.owner;
  record->x = params.x;
  record->y = params.y;
  record->cx = params.cx;
  record->cy = params.cy;
  HWND hwnd = Registry::instance().add(std::move(record));
  widget->set_hwnd(hwnd);
  return hwnd;
}

// Each returns the new window's handle; the widget is a child of `parent`.
HWND create_static(const ChildParams& params, QWidget* parent);
HWND create_entry_field(const ChildParams& params, QWidget* parent);
HWND create_list_box(const ChildParams& params, QWidget* parent);
HWND create_container(const ChildParams& params, QWidget* parent);
HWND create_client(const ChildParams& params, QWidget* parent, const ClassInfo& cls);

// Sends WM_CREATE to a window of a registered class; FALSE when its
// procedure asks to stop the creation.
bool send_create(HWND hwnd, const ChildParams& params, PCSZ class_name, PVOID ctl_data, PVOID pres_params,
                 HWND behind);

}  // namespace pm::detail
