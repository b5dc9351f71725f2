/*
 * Defines the variables that the window procedure, the commands and the compare worker share, with
 * their start values, and a reset that assigns those values again.
 */
#include "shell/state.hpp"

namespace verodyne::shell {

HAB hab = nullptr;
HWND hwndmain = nullptr;
HWND hwndCl = nullptr;
HWND hwndHelp = nullptr;
HWND hwndMenu = nullptr;
HWND hwnd_oldgb = nullptr, hwnd_newgb = nullptr, hwnd_oldef = nullptr, hwnd_newef = nullptr, hwnd_lb = nullptr,
     hwnd_container = nullptr;

char sz_OldFileName_EF[engine::name_buffer_size] = "";
char sz_NewFileName_EF[engine::name_buffer_size] = "";
char sz_OldFileName_typed[engine::name_buffer_size] = "";
char sz_NewFileName_typed[engine::name_buffer_size] = "";

LiveSettings settings;

BOOL optionset = FALSE;
MPARAM what_file_dlg = 0;
SHORT cxClient = 0, cyClient = 0;

std::atomic<bool> stop_compare{false};
std::atomic<TID> ThreadID{0};

// Only assigns: no window is destroyed and no thread ended. A worker has to have ended before,
// since one still running would lose its stop request here.
void reset_state()
{
    hab = nullptr;
    hwndmain = hwndCl = hwndHelp = hwndMenu = nullptr;
    hwnd_oldgb = hwnd_newgb = hwnd_oldef = hwnd_newef = hwnd_lb = hwnd_container = nullptr;
    // Clearing the first character empties a name; the bytes behind it stay.
    sz_OldFileName_EF[0] = '\0';
    sz_NewFileName_EF[0] = '\0';
    sz_OldFileName_typed[0] = '\0';
    sz_NewFileName_typed[0] = '\0';
    settings = LiveSettings{};
    optionset = FALSE;
    what_file_dlg = 0;
    cxClient = cyClient = 0;
    stop_compare = false;
    ThreadID = 0;
}

} // namespace verodyne::shell
