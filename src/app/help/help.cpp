#include "app/help/help.hpp"

#include "app/help/help_window.hpp"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QUrl>

#include <algorithm>
#include <array>
#include <string_view>

namespace verodyne::app {

namespace help {

namespace {

using C = CommandId;
using P = HelpPanel;

// The main window's items and their panels, in the order the program has always had them.
constexpr PanelOf main_items[] = {
    {C::old_file, P::file_old},
    {C::new_file, P::file_new},
    {C::compare, P::file_compare},
    {C::print, P::file_print},
    {C::refresh, P::file_refresh},
    {C::exit, P::file_exit},
    {ControlId::old_entry, P::old_file_field},
    {ControlId::new_entry, P::new_file_field},
    {ControlId::text_results, P::text_results},
    {C::ignore_leading, P::ignore_leading},
    {C::ignore_trailing, P::ignore_trailing},
    {C::translate_tabs, P::translate_tabs},
    {C::ignore_blank_lines, P::ignore_blank_lines},
    {C::hex_show_all, P::hex_show_all},
    {C::ascii_show_all, P::ascii_show_all},
};

// Everything else that a help request can come from: the rest of the menu, the hex
// results and the dialogs. The font dialog asks for the panel of its menu item; the file
// dialogs ask for pages of their own.
constexpr PanelOf other_items[] = {
    {C::stop, P::file_stop},
    {C::ascii_text, P::type_ascii_text},
    {C::hex, P::type_hex},
    {C::checksum, P::type_checksum},
    {C::hex_refresh_rate, P::hex_refresh_rate},
    {C::fonts, P::fonts},
    {C::speed_regular, P::speed_regular},
    {C::speed_slow, P::speed_slow},
    {C::help_for_help, P::help_for_help},
    {C::help_index, P::help_index},
    {C::about, P::about},
    {ControlId::hex_results, P::hex_results},
    {DialogId::about, P::about},
    {DialogId::translate_tabs, P::translate_tabs},
    {DialogId::checksum, P::checksum_dialog},
    {DialogId::hex_refresh_rate, P::hex_refresh_rate},
    {C::ignore_line_ends, P::ignore_line_ends},
    {C::nearest_match, P::nearest_match},
};

// Every panel and its page in res/help, named by its subject.
struct Page {
    HelpPanel panel;
    std::string_view name;
};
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
};

// In the order of their numbers, as the search lists them.
static_assert(std::is_sorted(std::begin(pages), std::end(pages),
                             [](const Page& a, const Page& b) { return a.panel < b.panel; }));

constexpr auto all_panels = [] {
    std::array<HelpPanel, std::size(pages)> r{};
    for (std::size_t i = 0; i < std::size(pages); ++i)
        r[i] = pages[i].panel;
    return r;
}();

QString page_name(HelpPanel panel)
{
    for (const Page& p : pages)
        if (p.panel == panel)
            return QString::fromLatin1(p.name.data(), static_cast<qsizetype>(p.name.size())) +
                   QStringLiteral(".html");
    return QStringLiteral("contents.html");
}

QString library = QStringLiteral(":/help");
std::vector<HelpPanel>* log = nullptr;
QPointer<HelpWindow> instance;

} // namespace

std::span<const PanelOf> main_window_items() noexcept
{
    return main_items;
}

std::span<const PanelOf> more_items() noexcept
{
    return other_items;
}

HelpPanel panel_of(Item item) noexcept
{
    for (std::span<const PanelOf> table : {main_window_items(), more_items()})
        for (const PanelOf& p : table)
            if (p.item == item)
                return p.panel;
    return HelpPanel::contents;
}

QUrl page_of(HelpPanel panel)
{
    return QUrl(QStringLiteral("qrc:/help/") + page_name(panel));
}

std::span<const HelpPanel> panels() noexcept
{
    return all_panels;
}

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
    if (instance == nullptr)
        instance = new HelpWindow;
    instance->show_panel(panel);
    instance->show();
    instance->raise();
    instance->activateWindow();
}

void record_requests(std::vector<HelpPanel>* into) noexcept
{
    log = into;
}

const std::vector<HelpPanel>& requested()
{
    static const std::vector<HelpPanel> none;
    return log != nullptr ? *log : none;
}

void clear_requested()
{
    if (log != nullptr)
        log->clear();
}

void close_window()
{
    delete instance;
}

HelpWindow* window()
{
    return instance;
}

} // namespace help

} // namespace verodyne::app
