#pragma once
// Seams for tests of the layer and of the program. Nothing here is used by
// the program itself.

#include <functional>
#include <string>
#include <vector>

#include "pm/types.hpp"

class QAction;
class QWidget;

namespace pm::testing {

// --- message boxes -------------------------------------------------------
struct ShownMessageBox {
  std::string text;
  std::string title;
  ULONG style = 0;
  ULONG id = 0;
  HWND parent = nullptr;
  HWND owner = nullptr;
  ULONG answer = 0;  // what WinMessageBox returned
};

// From now on message boxes are answered by the script, never shown to a
// person: each box takes the next answer queued below, or, when none is
// queued, is answered with its default button. Every box is recorded.
void script_message_boxes();
// Back to real boxes; forgets queued answers and the record.
void stop_scripting_message_boxes();
// The next box returns `mbid` at once, without a modal loop.
void answer_next_message_box(ULONG mbid);
// The next box is really shown and runs its modal loop, delivering posted
// messages, until `close_when` returns true (checked in that loop); then its
// `mbid` button is pressed.
void answer_next_message_box_modal(ULONG mbid, std::function<bool()> close_when);
std::vector<ShownMessageBox> shown_message_boxes();

// --- menus ---------------------------------------------------------------
// Chooses the menu item of a frame (or of its menu) as a user would: the
// submenus on the way report opening, the item is highlighted and its
// QAction triggered, which posts WM_COMMAND. False when the item cannot be
// chosen (missing, a submenu, or disabled on its way).
bool choose_menu_item(HWND hwndFrameOrMenu, SHORT id);
QAction* menu_action(HWND hwndFrameOrMenu, SHORT id);

// --- help and threads ----------------------------------------------------
// The next WinAssociateHelpInstance returns FALSE.
void fail_next_help_association();
// The next DosCreateThread fails with `error` without starting a thread.
void fail_next_thread_creation(APIRET error);

// --- widgets -------------------------------------------------------------
// The Qt widget that stands for the window (null for none).
QWidget* widget_of(HWND hwnd);

}  // namespace pm::testing
