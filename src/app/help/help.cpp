// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/help/help.hpp"

#include "app/help/help_window.hpp"
#include "app/commands/commands.hpp"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QPointer>
#include <QUrl>

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

namespace verodyne::app {

namespace help {

namespace {

using P = HelpPanel;

// Turns a control, dialog or menu command into a help panel and a panel into a page, and shows
// that page in one shared help window. Lookups for controls and dialogs scan small constant tables
// and fall back on the contents when nothing matches. page_of gives the address under the page's
// English name, and page_file picks a translated file when the browser loads it. show_help notes
// the request if a log is installed, creates the window if there is none and brings it to the
// front. The folder, the log pointer and the window pointer are globals without a lock, shared by
// all callers.
constexpr ControlPanel controls[] = {
    {ControlId::old_entry, P::old_file_field},
    {ControlId::new_entry, P::new_file_field},
    {ControlId::text_results, P::text_results},
    {ControlId::side_by_side, P::view_side_by_side},
    {ControlId::hex_results, P::hex_results},
};

// The font dialog asks for the panel of its menu item; the file dialogs ask for pages of
// their own.
constexpr DialogPanel dialogs[] = {
    {DialogId::about, P::about},
    {DialogId::translate_tabs, P::translate_tabs},
    {DialogId::checksum, P::checksum_dialog},
    {DialogId::hex_refresh_rate, P::hex_refresh_rate},
};

// Every panel and its page in res/help, named by its subject.
struct Page {
    HelpPanel panel;
    std::string_view name;
};
// A new panel needs a row at its place in ascending panel order, or the check below stops the
// build. The name is the file name without its ending and need not follow the identifier:
// back_to_folders has file-back-to-folders.
constexpr Page pages[] = {
    {P::old_file_dialog, "old-file-dialog"},
    {P::new_file_dialog, "new-file-dialog"},
    {P::using_help, "using-help"},
    {P::contents, "contents"},
    {P::keys, "keys"},
    {P::index, "index"},
    {P::checksum_dialog, "checksum-dialog"},
    {P::old_file_field, "old-file-field"},
    {P::new_file_field, "new-file-field"},
    {P::text_results, "text-results"},
    {P::hex_results, "hex-results"},
    {P::file_old, "file-old"},
    {P::file_new, "file-new"},
    {P::file_refresh, "file-refresh"},
    {P::file_print, "file-print"},
    {P::file_exit, "file-exit"},
    {P::file_compare, "file-compare"},
    {P::hex_show_all, "hex-show-all"},
    {P::fonts, "fonts"},
    {P::file_stop, "file-stop"},
    {P::speed_regular, "speed-regular"},
    {P::speed_slow, "speed-slow"},
    {P::help_for_help, "help-for-help"},
    {P::help_index, "help-index"},
    {P::about, "about"},
    {P::back_to_folders, "file-back-to-folders"},
    {P::file_save_as, "file-save-as"},
    {P::file_merge, "file-merge"},
    {P::file_save, "file-save"},
    {P::type_ascii_text, "type-ascii-text"},
    {P::type_hex, "type-hex"},
    {P::type_checksum, "type-checksum"},
    {P::ignore_leading, "ignore-leading"},
    {P::ignore_trailing, "ignore-trailing"},
    {P::translate_tabs, "translate-tabs"},
    {P::ignore_blank_lines, "ignore-blank-lines"},
    {P::ascii_show_all, "ascii-show-all"},
    {P::hex_refresh_rate, "hex-refresh-rate"},
    {P::ignore_line_ends, "ignore-line-ends"},
    {P::nearest_match, "nearest-match"},
    {P::best_match, "best-match"},
    {P::folder_filters, "folder-filters"},
    {P::ignore_case, "ignore-case"},
    {P::ignore_all_space, "ignore-all-space"},
    {P::ignore_space_change, "ignore-space-change"},
    {P::text_filters, "text-filters"},
    {P::view_result_list, "view-result-list"},
    {P::view_side_by_side, "view-side-by-side"},
    {P::view_show_whitespace, "view-show-whitespace"},
    {P::view_hex_pairs, "view-hex-pairs"},
    {P::view_wrap_lines, "view-wrap-lines"},
    {P::view_find, "view-find"},
    {P::view_next_change, "view-next-change"},
    {P::view_go_to, "view-go-to"},
};

// In the order of their numbers, as the search lists them.
static_assert(std::is_sorted(std::begin(pages), std::end(pages),
                             [](const Page& a, const Page& b) { return a.panel < b.panel; }));

// The panel column of pages, copied at compile time in the same order, so that panels() can hand
// out a span over storage that lasts as long as the program.
constexpr auto all_panels = [] {
    std::array<HelpPanel, std::size(pages)> r{};
    for (std::size_t i = 0; i < std::size(pages); ++i)
        r[i] = pages[i].panel;
    return r;
}();

// P::keys gives keys.html. A panel without a row gives the contents page.
QString page_name(HelpPanel panel)
{
    for (const Page& p : pages)
        if (p.panel == panel)
            return QString::fromLatin1(p.name.data(), static_cast<qsizetype>(p.name.size())) + QStringLiteral(".html");
    return QStringLiteral("contents.html");
}

QString library = QStringLiteral(":/help");
// Not owned: the caller of record_requests keeps the vector alive while it is installed. Null
// means no recording.
std::vector<HelpPanel>* log = nullptr;
// Goes back to null by itself when the window is deleted, so show_help can tell a live window from
// one that is gone.
QPointer<HelpWindow> instance;

} // namespace

std::span<const ControlPanel> control_panels() noexcept
{
    return controls;
}

std::span<const DialogPanel> dialog_panels() noexcept
{
    return dialogs;
}

HelpPanel panel_of(CommandId command) noexcept
{
    const MenuEntry* e = find_menu_entry(command);
    return e == nullptr ? HelpPanel::contents : e->help;
}

HelpPanel panel_of(ControlId control) noexcept
{
    for (const ControlPanel& c : controls)
        if (c.control == control)
            return c.panel;
    return HelpPanel::contents;
}

HelpPanel panel_of(DialogId dialog) noexcept
{
    for (const DialogPanel& d : dialogs)
        if (d.dialog == dialog)
            return d.panel;
    return HelpPanel::contents;
}

// Keeps the English name whatever the language, so links, history and search results share one
// address per page; HelpBrowser::loadResource swaps in the translation.
QUrl page_of(HelpPanel panel)
{
    return QUrl(QStringLiteral("qrc:/help/") + page_name(panel));
}

QString page_file(const QString& name)
{
    // English is the language the pages are written in: a language after it in the
    // user's list is not looked for.
    for (const QString& ui : QLocale().uiLanguages()) {
        // With de-AT in the list the language is de, and contents.html is looked for at
        // :/help/de/contents.html. Lower case also makes the C locale's name match the c tested
        // below.
        const QString language = ui.section(QLatin1Char('-'), 0, 0).toLower();
        if (language == QLatin1String("en") || language == QLatin1String("c"))
            break;
        const QString translated = QStringLiteral(":/help/%1/%2").arg(language, name);
        if (QFile::exists(translated))
            return translated;
    }
    return QStringLiteral(":/help/") + name;
}

std::span<const HelpPanel> panels() noexcept
{
    return all_panels;
}

// Tests a single page, the contents, as a sign that the folder is there.
bool associate()
{
    return QFile::exists(library + QLatin1Char('/') + page_name(HelpPanel::contents));
}

void set_library(const QString& folder)
{
    library = folder.isEmpty() ? QStringLiteral(":/help") : folder;
}

void show_help(HelpPanel panel)
{
    if (log != nullptr)
        log->push_back(panel);
    // Closing the window merely hides it, as it is not set to delete itself on close, so a later
    // request finds the same window with its size and history.
    if (instance == nullptr)
        instance = new HelpWindow;
    instance->show_panel(panel);
    // show changes nothing for a window already visible, so raise and activateWindow are needed to
    // bring it out from behind others and ask for the keyboard.
    instance->show();
    instance->raise();
    instance->activateWindow();
}

// Hands back the old log so that a caller can install it again when done.
std::vector<HelpPanel>* record_requests(std::vector<HelpPanel>* into) noexcept
{
    return std::exchange(log, into);
}

const std::vector<HelpPanel>& requested()
{
    // Something to refer to when no log is installed. A reference to the log itself is good as
    // long as the caller's vector lives.
    static const std::vector<HelpPanel> none;
    return log != nullptr ? *log : none;
}

void close_window()
{
    // Deleting a null pointer does nothing, so this may be called without a window; instance is
    // null afterwards.
    delete instance;
}

HelpWindow* window()
{
    return instance;
}

} // namespace help

} // namespace verodyne::app
