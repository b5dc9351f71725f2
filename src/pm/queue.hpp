#pragma once
// Anchor block, message queue, message loop and message delivery.
//
// One thread, the window thread, initialises the layer, creates the queue,
// creates every window and runs the loop. WinPostMsg may be called from any
// thread; the message reaches the window procedure on the window thread, in
// posting order across all windows, also while a modal dialog or message box
// of the window thread is open. A message for a window that no longer exists
// (or never did) is dropped.

#include "pm/types.hpp"

namespace pm {
// Hands the command line to the application object that WinInitialize
// creates. argc and argv must stay alive for the whole run, as main's do.
// The application object takes Qt's own options (-platform, -style, ...)
// out of them, so the program reads its arguments after WinInitialize.
// Without it the application gets the program name "verodyne" only.
void set_arguments(int& argc, char** argv);
}  // namespace pm

// Creates the Qt application object when there is none yet. Returns null on
// a thread other than the one that owns an existing application object.
HAB WinInitialize(ULONG flOptions);
// Ends the layer for `hab`: destroys the windows that are left and the
// queue, and the application object if WinInitialize made it.
BOOL WinTerminate(HAB hab);

// The window thread's queue; the size is not limited. Only one queue exists.
HMQ WinCreateMsgQueue(HAB hab, LONG cmsg);
BOOL WinDestroyMsgQueue(HMQ hmq);

// Runs the event loop, delivering posted messages and input to the window
// procedures, until WM_QUIT is retrieved; then fills `pqmsg` with WM_QUIT
// and returns FALSE. WM_QUIT may be posted to any window, or to the queue.
// The filter arguments are not used.
BOOL WinGetMsg(HAB hab, PQMSG pqmsg, HWND hwndFilter, ULONG msgFilterFirst, ULONG msgFilterLast);
// Calls the window procedure of `pqmsg->hwnd` with the message.
MRESULT WinDispatchMsg(HAB hab, PQMSG pqmsg);

// Puts the message on the queue; any thread. TRUE if it was queued, FALSE
// for a handle that is not a live window or when there is no queue.
// A null handle addresses the queue itself (used for WM_QUIT).
BOOL WinPostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
BOOL WinPostQueueMsg(HMQ hmq, ULONG msg, MPARAM mp1, MPARAM mp2);

// Calls the window procedure and returns its result. On the window thread
// this is a direct call. From another thread the call is queued to the window
// thread and the caller waits for it; it gets 0 if the queue is destroyed
// before the message is handled.
MRESULT WinSendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
