#pragma once
// The program-wide state of the window program. Everything here belongs to the window
// thread, except what a running compare worker owns (the loaded files) and the two
// values the threads share (`stop_compare`, `ThreadID`), which are atomic.

#include "engine/load.hpp"
#include "pm/pm.hpp"
#include "shell/settings.hpp"

#include <atomic>

namespace verodyne::shell {

// Private messages of the compare worker and the file loader.
inline constexpr ULONG WM_NEWFILE_ERROR = WM_USER + 1;  // the New File cannot be opened
inline constexpr ULONG WM_OLDFILE_ERROR = WM_USER + 2;  // the Old File cannot be opened
inline constexpr ULONG WM_TEXT_DONE = WM_USER + 3;      // the text worker has ended
inline constexpr ULONG WM_HEX_BATCH = WM_USER + 4;      // the hex worker asks for a batch
inline constexpr ULONG WM_HEX_DONE = WM_USER + 6;       // the hex worker has ended
inline constexpr ULONG WM_HEX_INSERT = WM_USER + 7;     // the hex worker hands over a batch

// Child window ids.
inline constexpr ULONG ID_OLDGB = 340;
inline constexpr ULONG ID_NEWGB = 341;
inline constexpr ULONG ID_OLDEF = 103;
inline constexpr ULONG ID_NEWEF = 104;
inline constexpr ULONG ID_LISTBOX = 107;
inline constexpr ULONG ID_CONTAINER = 120;
inline constexpr ULONG ID_RESOURCES = 300;

extern HAB hab;
extern HWND hwndmain; // the client while its WM_CREATE runs, the frame from then on
extern HWND hwndCl;
extern HWND hwndHelp;
extern HWND hwndMenu; // the menu that the last WM_MENUSELECT reported
extern HWND hwnd_oldgb, hwnd_newgb, hwnd_oldef, hwnd_newef, hwnd_lb, hwnd_container;

extern char sz_OldFileName_EF[engine::name_buffer_size];
extern char sz_NewFileName_EF[engine::name_buffer_size];
// The names as they were typed or given. A load turns the buffers above into upper
// case for the printouts; the files are opened under these names, since the file
// system tells case apart.
extern char sz_OldFileName_typed[engine::name_buffer_size];
extern char sz_NewFileName_typed[engine::name_buffer_size];

extern LiveSettings settings;

extern BOOL optionset;       // the check marks have been set from the settings
extern MPARAM what_file_dlg; // the first parameter of the last WM_COMMAND
extern SHORT cxClient, cyClient;

extern std::atomic<bool> stop_compare;
extern std::atomic<TID> ThreadID; // the running worker; the text worker clears it last

// Puts the program-wide state back to how a start finds it.
void reset_state();

} // namespace verodyne::shell
