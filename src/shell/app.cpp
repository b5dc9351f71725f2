#include "shell/app.hpp"

#include "shell/command_line.hpp"
#include "shell/profile.hpp"
#include "shell/state.hpp"
#include "shell/window.hpp"
#include "shell/worker.hpp"

namespace verodyne::shell {

namespace {

// The help tables of the program's resources: main window 300 with subtable 810; the
// help manager maps items and controls to panels by them.
HELPINIT make_helpinit()
{
    static char title[] = "Verodyne";
    static char library[] = "VERODYNE.HLP";
    HELPINIT h{};
    h.cb = 44;
    h.ulReturnCode = 0;
    h.pszTutorialName = nullptr;
    h.phtHelpTable = pm::help_table_resource(800);
    h.hmodHelpTableModule = NULLHANDLE;
    h.hmodAccelActionBarModule = NULLHANDLE;
    h.idAccelTable = 0;
    h.idActionBar = 0;
    h.pszHelpWindowTitle = title;
    h.fShowPanelId = 0;
    h.pszHelpLibraryName = library;
    return h;
}

} // namespace

int verodyne_main(int& argc, char** argv)
{
    reset_state();
    ULONG fcfData = 0x4C3F;
    pm::set_arguments(argc, argv);
    hab = WinInitialize(0);
    pm::register_resource_file(":/res/verodyne.rc");

    read_settings();
    apply_command_line(argc, argv, sz_OldFileName_EF, sz_NewFileName_EF, settings);
    engine::set_name(sz_OldFileName_typed, sz_OldFileName_EF);
    engine::set_name(sz_NewFileName_typed, sz_NewFileName_EF);

    const HMQ hmq = WinCreateMsgQueue(hab, 0);
    WinRegisterClass(hab, "Verodyne", winproc_Verodyne_WIN, CS_SIZEREDRAW, 0);

    HELPINIT helpinit = make_helpinit();
    hwndHelp = WinCreateHelpInstance(hab, &helpinit);

    hwndmain = WinCreateStdWindow(HWND_DESKTOP, 0, &fcfData, "Verodyne", "Verodyne", 0, NULLHANDLE, ID_RESOURCES,
                                  &hwndCl);
    WinSetWindowPos(hwndmain, HWND_TOP, 30, 30, 300, 210, SWP_MAXIMIZE | SWP_SHOW | SWP_MOVE | SWP_SIZE);

    if (!WinAssociateHelpInstance(hwndHelp, hwndmain)) {
        const ULONG answer =
            WinMessageBox(HWND_DESKTOP, hwndmain, "Program Error", "HELP LOAD ERROR", 0, MB_OK | MB_CRITICAL);
        // Nothing is written; the window goes with the program.
        WinDestroyWindow(hwndmain);
        WinDestroyHelpInstance(hwndHelp);
        return static_cast<int>(answer);
    }
    WinSetFocus(HWND_DESKTOP, hwndmain);

    QMSG qmsg{};
    while (WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0))
        WinDispatchMsg(hab, &qmsg);

    WinDestroyWindow(hwndCl);
    WinDestroyMsgQueue(hmq);
    write_settings();
    // The worker is stopped before the window system goes: it may still be posting.
    stop_and_wait_for_worker();
    WinDestroyHelpInstance(hwndHelp);
    WinTerminate(hab);
    return 0;
}

} // namespace verodyne::shell
