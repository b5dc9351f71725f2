#pragma once
// Base of every widget that stands for a window: the handle dies with the
// widget, before the Qt base class is torn down, so no event of a dying
// widget reaches a window procedure.

#include "pm/types.hpp"

namespace pm::detail {

// Takes the window out of the table; nothing happens for a handle that is
// already gone.
void retire_window(HWND hwnd);

template <class QtBase>
class PmWidget : public QtBase {
 public:
  using QtBase::QtBase;
  ~PmWidget() override { retire_window(hwnd_); }
  PmWidget(const PmWidget&) = delete;
  PmWidget& operator=(const PmWidget&) = delete;

  HWND hwnd() const { return hwnd_; }
  void set_hwnd(HWND hwnd) { hwnd_ = hwnd; }

 private:
  HWND hwnd_ = nullptr;
};

}  // namespace pm::detail
