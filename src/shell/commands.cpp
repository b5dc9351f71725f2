// The menu's commands and the check marks that follow the settings.

#include "engine/checksum.hpp"
#include "results/hex_container.hpp"
#include "results/text_list.hpp"
#include "shell/state.hpp"
#include "shell/window.hpp"
#include "shell/worker.hpp"

#include <cstring>
#include <string>

namespace verodyne::shell {

namespace {

// These are the ids of the menu's items: command() receives them and the check marks are set
// through them, so they have to agree with the menu resource.
enum : USHORT {
    CMD_OLD = 302,
    CMD_NEW = 303,
    CMD_REFRESH = 304,
    CMD_PRINT = 305,
    CMD_EXIT = 306,
    CMD_COMPARE = 307,
    CMD_HEX_SHOWALL = 308,
    CMD_FONTS = 309,
    CMD_STOP = 310,
    CMD_REGULAR = 311,
    CMD_SLOW = 312,
    CMD_ASCII_SHOWALL = 313,
    CMD_HELP_FOR_HELP = 321,
    CMD_HELP_INDEX = 324,
    CMD_ABOUT = 325,
    CMD_ASCII = 401,
    CMD_HEX = 403,
    CMD_CHECKSUM = 404,
    CMD_IGNORE_LEADING = 411,
    CMD_IGNORE_TRAILING = 412,
    CMD_TABS = 413,
    CMD_IGNORE_BLANKLINES = 414,
    CMD_HEX_REFRESH = 415,
};

bool is_checked(USHORT id)
{
    // The handle is stored by menu_select(); while it is null, an item counts as unchecked.
    if (hwndMenu == nullptr)
        return false;
    // TRUE extends the search to the submenus. The answer is masked, so other attribute bits
    // cannot make it true.
    return (WinSendMsg(hwndMenu, MM_QUERYITEMATTR, MPFROM2SHORT(id, TRUE), MPFROMSHORT(MIA_CHECKED)) &
            MIA_CHECKED) != 0;
}

void set_checked(USHORT id, bool checked)
{
    if (hwndMenu != nullptr)
        WinSendMsg(hwndMenu, MM_SETITEMATTR, MPFROM2SHORT(id, TRUE),
                   MPFROM2SHORT(MIA_CHECKED, checked ? MIA_CHECKED : 0));
}

// The new value follows the item's check mark, not the flag's own previous value.
void toggle(USHORT id, BOOL& flag)
{
    // This relies on menu_select() having matched the marks to the settings beforehand. A checked
    // item gives 0 and loses its mark; without a menu handle the flag becomes 1.
    flag = is_checked(id) ? 0 : 1;
    set_checked(id, flag != 0);
}

void select_mode(USHORT id)
{
    // An id other than the first two is taken as checksum, so callers may pass just the three mode
    // ids.
    BOOL& chosen = id == CMD_ASCII ? settings.do_ascii_compare
                   : id == CMD_HEX ? settings.do_hex_compare
                                   : settings.do_checksum_compare;
    // Choosing the current mode again leaves the marks and the shown view untouched.
    if (chosen != 0)
        return;
    select_only(settings, id == CMD_ASCII ? Mode::ascii : id == CMD_HEX ? Mode::hex : Mode::checksum);
    // Each mode checks its own item first, then unchecks the others in this order.
    switch (id) {
    case CMD_ASCII:
        set_checked(CMD_ASCII, true);
        set_checked(CMD_CHECKSUM, false);
        set_checked(CMD_HEX, false);
        break;
    case CMD_HEX:
        set_checked(CMD_HEX, true);
        set_checked(CMD_ASCII, false);
        set_checked(CMD_CHECKSUM, false);
        break;
    default:
        set_checked(CMD_CHECKSUM, true);
        set_checked(CMD_ASCII, false);
        set_checked(CMD_HEX, false);
        break;
    }
    show_results_view();
}

// The name to open for a name buffer: its typed form, unless the buffer was filled anew
// since (then the buffer is what was typed).
const char* name_to_open(const char* buffer, char (&typed)[engine::name_buffer_size])
{
    char upper[engine::name_buffer_size];
    engine::set_name(upper, typed);
    engine::upper_case_name(upper);
    // After a compare of a.txt the buffer holds A.TXT and the typed form a.txt; they match in
    // upper case, so a.txt is opened again, which matters where file names are case-sensitive. If
    // the buffer now holds b.txt, neither test matches and the typed form becomes b.txt.
    if (std::strcmp(upper, buffer) != 0 && std::strcmp(typed, buffer) != 0)
        engine::set_name(typed, buffer);
    return typed;
}

// Reads both files whole, opened under the names as typed; both name buffers are turned
// into upper case. A file that cannot be opened is reported by a posted message, which
// shows its box once this command has returned.
bool loadfile(engine::LoadResult& files)
{
    // Both typed names are settled before the buffers are turned into upper case; the other way
    // round, the case of a newly entered name would be lost.
    const char* old_name = name_to_open(sz_OldFileName_EF, sz_OldFileName_typed);
    const char* new_name = name_to_open(sz_NewFileName_EF, sz_NewFileName_typed);
    engine::upper_case_name(sz_OldFileName_EF);
    engine::upper_case_name(sz_NewFileName_EF);
    files = engine::load_files(old_name, new_name);
    if (files.ok())
        return true;
    const bool old_failed = files.failure == engine::LoadFailure::old_file;
    // Lack of memory is reported here at once and holds the command until the box is closed,
    // whereas a file that cannot be opened goes through the posted message below.
    if (files.out_of_memory) {
        WinMessageBox(HWND_DESKTOP, hwndmain,
                      old_failed ? "There is not enough memory to load the Old File"
                                 : "There is not enough memory to load the New File",
                      old_failed ? "Old File Error" : "New File Error", 0, MB_CANCEL | MB_ICONEXCLAMATION);
        return false;
    }
    WinPostMsg(hwndmain, old_failed ? WM_OLDFILE_ERROR : WM_NEWFILE_ERROR, 0, 0);
    return false;
}

// Until the checksum dialog exists the two sums are shown in a message box.
void show_checksums(const engine::LoadResult& files)
{
    // Both sums are worked out on the calling thread, so the window handles no other messages
    // until they are done.
    const std::string text = "Old File: " + engine::checksum_text(engine::checksum(files.old_file.data(),
                                                                                    files.old_file.length())) +
                             "\nNew File: " +
                             engine::checksum_text(engine::checksum(files.new_file.data(), files.new_file.length()));
    WinMessageBox(HWND_DESKTOP, hwndmain, text.c_str(), "Checksum", 0, MB_OK | MB_INFORMATION);
}

void compare_files()
{
    engine::LoadResult files;
    if (!loadfile(files))
        return;
    // Tested first, so checksum mode needs no worker and the files are freed when this function
    // returns.
    if (settings.do_checksum_compare != 0) {
        show_checksums(files);
        return;
    }
    // The loaded files are handed over to the worker's start function; nothing here may use them
    // afterwards.
    if (settings.do_hex_compare != 0)
        start_hex_worker(std::move(files));
    else
        start_text_worker(std::move(files));
}

void refresh()
{
    // Hex rows point into display buffers that have to be released with them, hence the separate
    // function. Checksum mode has no branch of its own and empties the text list.
    if (settings.do_hex_compare != 0)
        results::reset_hex(hwnd_container);
    else
        WinSendMsg(hwnd_lb, LM_DELETEALL, 0, 0);
}

void print()
{
    // In checksum mode nothing is printed. After a compare the names appear in upper case, because
    // loadfile() has converted the buffers.
    if (settings.do_hex_compare != 0)
        results::print_hex(sz_OldFileName_EF, sz_NewFileName_EF);
    else if (settings.do_checksum_compare == 0)
        results::print_lb(hwnd_lb, sz_OldFileName_EF, sz_NewFileName_EF);
}

} // namespace

MRESULT command(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    // Stored for each command, including those that return at once below.
    what_file_dlg = mp1;
    // Cases that return 0 are finished here; those that break go on to the default procedure at
    // the end.
    switch (SHORT1FROMMP(mp1)) {
    case CMD_OLD:
    case CMD_NEW:
    case CMD_TABS:
    case CMD_HEX_REFRESH:
    case CMD_ABOUT:
        return 0; // their dialogs come with their own work
    case CMD_REFRESH:
        refresh();
        return 0;
    case CMD_PRINT:
        print();
        return 0;
    case CMD_COMPARE:
        compare_files();
        return 0;
    case CMD_HELP_FOR_HELP:
        WinSendMsg(hwndHelp, HM_DISPLAY_HELP, 0, 0);
        return 0;
    case CMD_HELP_INDEX:
        WinSendMsg(hwndHelp, HM_HELP_INDEX, 0, 0);
        return 0;
    case CMD_EXIT:
        // Posted rather than sent, so this command returns first. The message loop then ends, and
        // the settings are written and the worker is stopped after it.
        WinPostMsg(hwndmain, WM_QUIT, 0, 0);
        break;
    case CMD_HEX_SHOWALL:
        toggle(CMD_HEX_SHOWALL, settings.hexshowalldata);
        break;
    case CMD_ASCII_SHOWALL:
        toggle(CMD_ASCII_SHOWALL, settings.asciishowalldata);
        break;
    case CMD_IGNORE_LEADING:
        toggle(CMD_IGNORE_LEADING, settings.ignore_leading);
        break;
    case CMD_IGNORE_TRAILING:
        toggle(CMD_IGNORE_TRAILING, settings.ignore_trailing);
        break;
    case CMD_IGNORE_BLANKLINES:
        toggle(CMD_IGNORE_BLANKLINES, settings.ignore_blanklines);
        break;
    case CMD_FONTS:
        break; // the font dialog comes with its own work
    case CMD_STOP:
        request_stop();
        break;
    case CMD_REGULAR:
        // The speed and both marks are set outright instead of toggled, so choosing the current
        // speed again changes nothing.
        settings.speed_ch = regular_speed_ch;
        set_checked(CMD_REGULAR, true);
        set_checked(CMD_SLOW, false);
        break;
    case CMD_SLOW:
        settings.speed_ch = slow_speed_ch;
        set_checked(CMD_REGULAR, false);
        set_checked(CMD_SLOW, true);
        break;
    case CMD_ASCII:
    case CMD_HEX:
    case CMD_CHECKSUM:
        select_mode(SHORT1FROMMP(mp1));
        break;
    default:
        break;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

MRESULT menu_select(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    // Taken anew from each message, since the check mark helpers work on whichever menu was stored
    // last.
    hwndMenu = HWNDFROMMP(mp2);
    // The marks are copied from the settings once. From then on the commands keep both in step,
    // and toggle() reads the marks as the current state.
    if (optionset == 0) {
        set_checked(CMD_ASCII, settings.do_ascii_compare != 0);
        set_checked(CMD_CHECKSUM, settings.do_checksum_compare != 0);
        set_checked(CMD_HEX, settings.do_hex_compare != 0);
        set_checked(CMD_IGNORE_LEADING, settings.ignore_leading != 0);
        set_checked(CMD_IGNORE_TRAILING, settings.ignore_trailing != 0);
        set_checked(CMD_IGNORE_BLANKLINES, settings.ignore_blanklines != 0);
        set_checked(CMD_ASCII_SHOWALL, settings.asciishowalldata != 0);
        set_checked(CMD_HEX_SHOWALL, settings.hexshowalldata != 0);
        // For a speed other than slow, both speed items keep the marks the menu already has.
        if (settings.speed_ch == slow_speed_ch) {
            set_checked(CMD_REGULAR, false);
            set_checked(CMD_SLOW, true);
        }
        // Setting this back to 0 would make the next selection copy the settings into the marks
        // again.
        optionset = 1;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

} // namespace verodyne::shell
