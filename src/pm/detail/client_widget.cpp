#include "pm/detail/client_widget.hpp"

#include <QPaintEvent>
#include <QResizeEvent>

#include "pm/detail/classes.hpp"
#include "pm/detail/controls.hpp"
#include "pm/detail/paint_session.hpp"
#include "pm/messages.hpp"
#include "pm/mparam.hpp"
#include "pm/queue.hpp"
#include "pm/styles.hpp"

namespace pm::detail {

ClientWidget::ClientWidget(QWidget* parent, ULONG class_style) : PmWidget<QWidget>(parent) {
  // Qt repaints the whole widget after every resize unless told otherwise,
  // which is what CS_SIZEREDRAW asks for; without it only new parts are
  // painted.
  if (!(class_style & CS_SIZEREDRAW)) setAttribute(Qt::WA_StaticContents);
  setFocusPolicy(Qt::StrongFocus);
}

void ClientWidget::resizeEvent(QResizeEvent* event) {
  // The children have already been put back at their places (the placement
  // filter runs before this handler).
  const QSize old = event->oldSize().isValid() ? event->oldSize() : QSize(0, 0);
  WinSendMsg(hwnd(), WM_SIZE, MPFROM2SHORT(old.width(), old.height()),
             MPFROM2SHORT(event->size().width(), event->size().height()));
}

void ClientWidget::paintEvent(QPaintEvent* event) {
  PaintScope scope(hwnd(), this, event->rect());
  WinSendMsg(hwnd(), WM_PAINT, 0, 0);
}

HWND create_client(const ChildParams& params, QWidget* parent, const ClassInfo& cls) {
  auto* widget = new ClientWidget(parent, cls.style);
  HWND hwnd = enroll(widget, Kind::Client, cls.proc, cls.name, params);
  if (Window* w = find_window(hwnd)) w->class_style = cls.style;
  return hwnd;
}

bool send_create(HWND hwnd, const ChildParams& params, PCSZ class_name, PVOID ctl_data, PVOID pres_params,
                 HWND behind) {
  CREATESTRUCT cs{pres_params, ctl_data, params.id, behind, params.owner, params.cy, params.cx, params.y,
                  params.x, params.style, params.text, class_name, params.parent};
  return WinSendMsg(hwnd, WM_CREATE, MPFROMP(ctl_data), MPFROMP(&cs)) == 0;
}

}  // namespace pm::detail
