// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Every id of the window program, named once: the menu commands, the main window's
// controls, the dialogs and the help panels. The numbers are the program's own ids;
// nothing else in the program spells them.

namespace verodyne::app {

enum class CommandId : int {
    none = -1, // a submenu without a command of its own

    file_menu = 301,
    old_file = 302,
    new_file = 303,
    refresh = 304,
    print = 305,
    exit = 306,
    compare = 307,
    hex_show_all = 308,
    fonts = 309,
    stop = 310,
    speed_regular = 311,
    speed_slow = 312,
    ascii_show_all = 313,
    help_menu = 320,
    help_for_help = 321,
    help_index = 324,
    about = 325,
    back_to_folders = 326,
    print_preview = 327,
    type_menu = 400,
    ascii_text = 401,
    hex = 403,
    checksum = 404,
    options_menu = 410,
    ignore_leading = 411,
    ignore_trailing = 412,
    translate_tabs = 413,
    ignore_blank_lines = 414,
    hex_refresh_rate = 415,
    ignore_line_ends = 416,
    nearest_match = 417,
    best_match = 418,
    save_as = 430,
    merge = 431,
    save = 432,
    view_menu = 440,
    result_list = 441,
    side_by_side = 442,
    show_whitespace = 443,
    hex_pairs = 444,
    wrap_lines = 445,
    find = 450,
    find_next = 451,
    find_previous = 452,
    next_change = 453,
    previous_change = 454,
    go_to = 455,
    folder_filters = 419,
    ignore_case = 420,
    ignore_all_space = 421,
    ignore_space_change = 422,
    text_filters = 423,
};

// The main window's controls that have help of their own.
enum class ControlId : int {
    old_entry = 103,    // the Old File field
    new_entry = 104,    // the New File field
    text_results = 107, // the text results list
    hex_results = 120,  // the hex results table
    side_by_side = 142, // either pane of Side by Side
};

// The program's own dialogs.
enum class DialogId : int {
    about = 200,
    translate_tabs = 500,
    checksum = 600,
    hex_refresh_rate = 1100,
};

// The help panels, one page each (help.cpp names each panel's page).
enum class HelpPanel : int {
    old_file_dialog = 302,
    new_file_dialog = 303,
    using_help = 321, // how to use the help window
    contents = 322,   // the main window as a whole
    keys = 323,       // the keys of the program
    index = 324,      // every page by its title
    checksum_dialog = 600,
    old_file_field = 703,
    new_file_field = 704,
    text_results = 707,
    hex_results = 720,
    file_old = 902,
    file_new = 903,
    file_refresh = 904,
    file_print = 905,
    file_exit = 906,
    file_compare = 907,
    hex_show_all = 908,
    fonts = 909,
    file_stop = 910,
    speed_regular = 911,
    speed_slow = 912,
    help_for_help = 921,
    help_index = 924,
    about = 925,
    file_save_as = 930,
    file_merge = 931,
    file_save = 932,
    back_to_folders = 926,
    type_ascii_text = 1001,
    type_hex = 1003,
    type_checksum = 1004,
    ignore_leading = 1011,
    ignore_trailing = 1012,
    translate_tabs = 1013,
    ignore_blank_lines = 1014,
    ascii_show_all = 1015,
    hex_refresh_rate = 1016,
    ignore_line_ends = 1017,
    nearest_match = 1018,
    best_match = 1019,
    view_result_list = 1041,
    view_side_by_side = 1042,
    view_show_whitespace = 1043,
    view_hex_pairs = 1044,
    view_wrap_lines = 1045,
    view_find = 1050,
    view_next_change = 1053,
    view_go_to = 1055,
    folder_filters = 1020,
    ignore_case = 1021,
    ignore_all_space = 1022,
    ignore_space_change = 1023,
    text_filters = 1024,
};

} // namespace verodyne::app
