/*
 * Builds a top-level frame with its optional icon, menu and client window, and turns Qt's close
 * and activation events into messages. Those go through frame_proc, which passes them on to the
 * client, so the program's own procedure learns what happens to the frame. The frame is enrolled
 * first because menu and client are created with its handle, and WM_CREATE is sent once the client
 * is in place.
 */
#include "pm/detail/frame_window.hpp"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>

#include "pm/detail/anchor.hpp"
#include "pm/detail/classes.hpp"
#include "pm/detail/client_widget.hpp"
#include "pm/detail/controls.hpp"
#include "pm/detail/menu_bar.hpp"
#include "pm/detail/resource_set.hpp"
#include "pm/detail/text_codec.hpp"
#include "pm/messages.hpp"
#include "pm/mparam.hpp"
#include "pm/queue.hpp"
#include "pm/styles.hpp"
#include "pm/windows.hpp"

namespace pm::detail {

FrameWindow::FrameWindow() : PmWidget<QMainWindow>(nullptr) {}

void FrameWindow::closeEvent(QCloseEvent* event) {
  // Ignoring the event keeps Qt from closing the window; what happens next is up to whoever
  // handles WM_CLOSE.
  event->ignore();
  WinSendMsg(hwnd(), WM_CLOSE, 0, 0);
}

void FrameWindow::changeEvent(QEvent* event) {
  if (event->type() == QEvent::ActivationChange)
    WinSendMsg(hwnd(), WM_ACTIVATE, MPFROMSHORT(isActiveWindow() ? TRUE : FALSE), MPFROMHWND(hwnd()));
  QMainWindow::changeEvent(event);
}

MRESULT frame_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  // The message is resent under the client's handle, so the client's procedure sees its own
  // window, not the frame. A frame without a client gets the default handling.
  if (HWND client = WinWindowFromID(hwnd, FID_CLIENT)) return WinSendMsg(client, msg, mp1, mp2);
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

namespace {

Qt::WindowFlags frame_flags(ULONG fcf) {
  // CustomizeWindowHint switches off Qt's default decorations, so only those asked for appear,
  // plus the close button.
  Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint;
  if (fcf & FCF_TITLEBAR) flags |= Qt::WindowTitleHint;
  if (fcf & FCF_SYSMENU) flags |= Qt::WindowSystemMenuHint;
  if (fcf & FCF_MINBUTTON) flags |= Qt::WindowMinimizeButtonHint;
  if (fcf & FCF_MAXBUTTON) flags |= Qt::WindowMaximizeButtonHint;
  return flags;
}

// Where the shell would put a new window: a good part of the screen.
void shell_position(QWidget* frame) {
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->availableGeometry();
  const QSize size(area.width() * 2 / 3, area.height() * 2 / 3);
  // Centres the frame: an available area of 1920 by 1080 gives a size of 1280 by 720, offset by
  // 320 and 180.
  frame->setGeometry(QRect(area.topLeft() + QPoint(area.width() / 6, area.height() / 6), size));
}

}  // namespace

}  // namespace pm::detail

using namespace pm::detail;

HWND WinCreateStdWindow(HWND hwndParent, ULONG flStyle, PULONG pflCreateFlags, PCSZ pszClientClass,
                        PCSZ pszTitle, ULONG /*flClientStyle*/, HMODULE /*hmod*/, ULONG idResources,
                        PHWND phwndClient) {
  if (phwndClient) *phwndClient = NULLHANDLE;
  if (!on_window_thread() || (hwndParent && hwndParent != HWND_DESKTOP)) return NULLHANDLE;
  const ULONG fcf = pflCreateFlags ? *pflCreateFlags : 0;
  const ClassInfo* cls = nullptr;
  if (pszClientClass) {
    cls = find_class(pszClientClass);
    // An unknown class is refused before any widget exists, so there is nothing to undo.
    if (!cls) return NULLHANDLE;
  }

  auto* frame = new FrameWindow;
  frame->setWindowFlags(frame_flags(fcf));
  if (pszTitle) frame->setWindowTitle(decode_bytes(pszTitle));
  ChildParams frame_params;
  frame_params.parent = HWND_DESKTOP;
  frame_params.style = flStyle;
  frame_params.id = static_cast<USHORT>(idResources);
  HWND hwndFrame = enroll(frame, Kind::Frame, frame_proc, WC_FRAME, frame_params);

  if (fcf & FCF_ICON) {
    const QIcon icon = find_icon(idResources);
    // A missing icon is tolerated, while a missing menu below fails the creation.
    if (!icon.isNull()) frame->setWindowIcon(icon);
  }
  HWND hwndMenu = NULLHANDLE;
  if (fcf & FCF_MENU) {
    const MenuTemplate* menu = find_menu(idResources);
    if (!menu) {
      delete frame;
      return NULLHANDLE;
    }
    hwndMenu = create_menu_bar(hwndFrame, frame, *menu);
  }
  if (fcf & FCF_SHELLPOSITION) shell_position(frame);

  HWND hwndClient = NULLHANDLE;
  if (cls) {
    ChildParams client_params;
    client_params.parent = hwndFrame;
    client_params.owner = hwndFrame;
    client_params.id = FID_CLIENT;
    hwndClient = create_client(client_params, frame, *cls);
    frame->setCentralWidget(find_window(hwndClient)->widget);
    // The menu was made before the client existed, so its owner can only be set now, ahead of
    // WM_CREATE.
    if (Window* menu = find_window(hwndMenu)) menu->owner = hwndClient;
    if (!send_create(hwndClient, client_params, pszClientClass, nullptr, nullptr, HWND_TOP)) {
      // The client and menu are children of the frame and are destroyed with it.
      delete frame;
      return NULLHANDLE;
    }
  }
  // Shown only after WM_CREATE, so whatever the procedure creates there is present from the start.
  if (flStyle & WS_VISIBLE) frame->show();
  if (phwndClient) *phwndClient = hwndClient;
  return hwndFrame;
}
