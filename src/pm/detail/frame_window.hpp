#pragma once
// A frame window: QMainWindow with the program's title, icon and menu bar,
// and the client as its central widget.

#include <QMainWindow>

#include "pm/detail/pm_widget.hpp"

namespace pm::detail {

class FrameWindow final : public PmWidget<QMainWindow> {
 public:
  FrameWindow();

 protected:
  // The frame never closes itself: the close request becomes WM_CLOSE for
  // the program, whose default answer ends the message loop.
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
};

// The frame's procedure passes every message on to the client.
MRESULT frame_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

}  // namespace pm::detail
