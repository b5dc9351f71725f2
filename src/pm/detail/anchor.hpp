#pragma once
// The anchor block: the application object and the message loop that
// WinGetMsg runs.

#include "pm/types.hpp"

namespace pm::detail {

// True on the thread that owns the application object (the window thread).
bool on_window_thread();

// Called when WM_QUIT is retrieved: ends the innermost WinGetMsg loop, or
// makes the next WinGetMsg return at once.
void request_quit(const QMSG& msg);

// Runs the event loop until WM_QUIT; fills `msg` with it.
void run_until_quit(QMSG& msg);

}  // namespace pm::detail
