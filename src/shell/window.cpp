/*
 * Runs the main window: one procedure sorts its messages and hands the larger ones to handlers.
 * WM_CREATE builds the child windows at zero size, WM_SIZE places them by layout_client, and
 * show_results_view sends a size message of its own to bring up the results window of the current
 * mode. File names go from the entry fields into the shared buffers when a field loses the focus.
 * The compare worker reports through posted messages, so that record batches are allocated and
 * inserted, and the controls set back to idle, while the window handles its messages.
 */
#include "shell/window.hpp"

#include "results/hex_container.hpp"
#include "results/text_list.hpp"
#include "shell/command_line.hpp"
#include "shell/layout.hpp"
#include "shell/state.hpp"
#include "shell/worker.hpp"

namespace verodyne::shell {

namespace {

void place(HWND hwnd, const ChildRect& r)
{
    WinSetWindowPos(hwnd, HWND_TOP, r.x, r.y, r.cx, r.cy, SWP_MOVE | SWP_SIZE);
}

MRESULT on_create(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    // Set before anything else because show_results_view, which may run at the end of this
    // function, sends its size message to hwndmain as long as hwndCl is null.
    hwndmain = hwnd;
    hwnd_oldgb = WinCreateWindow(hwnd, WC_STATIC, "Old File", WS_VISIBLE | SS_GROUPBOX, 0, 0, 0, 0, hwnd, HWND_TOP,
                                 ID_OLDGB, nullptr, nullptr);
    hwnd_newgb = WinCreateWindow(hwnd, WC_STATIC, "New File", WS_VISIBLE | SS_GROUPBOX, 0, 0, 0, 0, hwnd, HWND_TOP,
                                 ID_NEWGB, nullptr, nullptr);
    hwnd_oldef = WinCreateWindow(hwnd, WC_ENTRYFIELD, "", WS_VISIBLE | WS_TABSTOP, 0, 0, 0, 0, hwnd, HWND_TOP,
                                 ID_OLDEF, nullptr, nullptr);
    hwnd_newef = WinCreateWindow(hwnd, WC_ENTRYFIELD, "", WS_VISIBLE | WS_TABSTOP, 0, 0, 0, 0, hwnd, HWND_TOP,
                                 ID_NEWEF, nullptr, nullptr);
    hwnd_lb = WinCreateWindow(hwnd, WC_LISTBOX, "", WS_VISIBLE | LS_HORZSCROLL, 0, 0, 0, 0, hwnd, HWND_TOP,
                              ID_LISTBOX, nullptr, nullptr);
    // Created without WS_VISIBLE, unlike the list box; it appears when show_results_view sets
    // SWP_SHOW.
    hwnd_container = WinCreateWindow(hwnd, WC_CONTAINER, "", CCS_READONLY | CCS_MINIRECORDCORE, 0, 0, 0, 0, hwnd,
                                     HWND_TOP, ID_CONTAINER, nullptr, nullptr);
    results::define_container(hwnd_container);
    results::take_over_result_lines(hwnd_lb);
    WinSendMsg(hwnd_oldef, EM_SETTEXTLIMIT, MPFROMSHORT(260), 0);
    WinSendMsg(hwnd_newef, EM_SETTEXTLIMIT, MPFROMSHORT(260), 0);
    // Shows names that are already in the buffers before the window exists; with empty buffers the
    // fields stay blank.
    WinSetWindowText(hwnd_oldef, sz_OldFileName_EF);
    WinSetWindowText(hwnd_newef, sz_NewFileName_EF);
    if (normalise_mode(settings))
        show_results_view();
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

MRESULT on_size(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    // The size is kept as well as used, since show_results_view later repeats it without a real
    // resize.
    cxClient = static_cast<SHORT>(SHORT1FROMMP(mp2));
    cyClient = static_cast<SHORT>(SHORT2FROMMP(mp2));
    const ClientLayout l = layout_client(cxClient, cyClient);
    place(hwnd_oldgb, l.old_group);
    place(hwnd_oldef, l.old_entry);
    place(hwnd_newgb, l.new_group);
    place(hwnd_newef, l.new_entry);
    // Only the results window of the current mode gets the area. The other keeps its last size,
    // which is why a change of mode has to shrink both first. Checksum mode without the hex flag
    // lands on the list box.
    place(settings.do_hex_compare != 0 ? hwnd_container : hwnd_lb, l.results);
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

MRESULT on_paint(HWND hwnd)
{
    const HPS hpsScreen = WinBeginPaint(hwnd, NULLHANDLE, nullptr);
    RECTL rectl{};
    WinQueryWindowRect(hwnd, &rectl);
    WinFillRect(hpsScreen, &rectl, CLR_BACKGROUND);
    WinEndPaint(hpsScreen);
    return 0;
}

MRESULT on_control(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    // The buffers follow the fields only at this moment, not at each key. The typed copy is taken
    // right after the query, while the name still has the case the user gave it.
    if (SHORT2FROMMP(mp1) == EN_KILLFOCUS) {
        if (SHORT1FROMMP(mp1) == ID_OLDEF) {
            WinQueryWindowText(hwnd_oldef, engine::name_buffer_size, sz_OldFileName_EF);
            engine::set_name(sz_OldFileName_typed, sz_OldFileName_EF);
        } else if (SHORT1FROMMP(mp1) == ID_NEWEF) {
            WinQueryWindowText(hwnd_newef, engine::name_buffer_size, sz_NewFileName_EF);
            engine::set_name(sz_NewFileName_typed, sz_NewFileName_EF);
        }
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

MRESULT open_failure(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    const bool old_file = msg == WM_OLDFILE_ERROR;
    WinMessageBox(HWND_DESKTOP, NULLHANDLE, old_file ? "Unable to open Old File" : "Unable to open New File",
                  old_file ? "Old File Error" : "New File Error", 0, MB_CANCEL | MB_ICONEXCLAMATION);
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

void tell_help_active()
{
    const HWND help = WinQueryHelpInstance(hwndmain);
    if (help != nullptr)
        WinSendMsg(help, HM_SET_ACTIVE_WINDOW, 0, 0);
}

} // namespace

// Shrinks both results windows to one by one at (1,1), then lets on_size enlarge the right one.
// With do_hex_compare set and a client of 600 by 400, the message carries 600 and 400, the
// container gets the results rectangle and the list box stays at one by one.
void show_results_view()
{
    WinSetWindowPos(hwnd_lb, HWND_TOP, 1, 1, 1, 1, SWP_SHOW | SWP_MOVE | SWP_SIZE);
    WinSetWindowPos(hwnd_container, HWND_TOP, 1, 1, 1, 1, SWP_SHOW | SWP_MOVE | SWP_SIZE);
    // Sent, not posted, so the new layout is in place on return. The stored size is still 0 by 0
    // if no WM_SIZE has come yet.
    if (settings.do_checksum_compare == 0)
        WinSendMsg(hwndCl != nullptr ? hwndCl : hwndmain, WM_SIZE, 0, MPFROM2SHORT(cxClient, cyClient));
}

MRESULT winproc_Verodyne_WIN(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg) {
    case WM_CREATE:
        return on_create(hwnd, msg, mp1, mp2);
    case WM_SIZE:
        return on_size(hwnd, msg, mp1, mp2);
    case WM_PAINT:
        return on_paint(hwnd);
    case WM_CONTROL:
        return on_control(hwnd, msg, mp1, mp2);
    case WM_COMMAND:
        return command(hwnd, msg, mp1, mp2);
    case WM_MENUSELECT:
        return menu_select(hwnd, msg, mp1, mp2);
    case WM_INITMENU:
    case WM_ACTIVATE:
        tell_help_active();
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case WM_HELP: {
        // For 267 the panel is the first parameter of the last WM_COMMAND, otherwise the one the
        // message brings. The default procedure below gets the same choice in place of mp2.
        const MPARAM panel = SHORT1FROMMP(mp1) == 267 ? what_file_dlg : mp2;
        WinSendMsg(hwndHelp, HM_DISPLAY_HELP, panel, HM_RESOURCEID);
        return WinDefWindowProc(hwnd, msg, mp1, panel);
    }
    case WM_NEWFILE_ERROR:
    case WM_OLDFILE_ERROR:
        return open_failure(hwnd, msg, mp1, mp2);
    case WM_HEX_BATCH:
        // A container that cannot supply the batch now is asked again once the messages
        // queued meanwhile are handled; the worker waits, and Stop still reaches it.
        if (!results::allocate_batch(hwnd_container, stop_compare))
            WinPostMsg(hwnd, WM_HEX_BATCH, 0, 0);
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case WM_HEX_INSERT:
        // Posted by the worker after it has filled the records; for a full batch it waits until
        // they are inserted before it goes on.
        results::insert_batch(hwnd_container);
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case WM_TEXT_DONE:
    case WM_HEX_DONE:
        // Both kinds of worker end here: the entry fields and the idle commands are enabled again
        // and item 310 is disabled.
        apply_idle_state();
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

} // namespace verodyne::shell
