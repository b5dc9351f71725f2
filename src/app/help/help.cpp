#include "app/help/help.hpp"

#include "app/help/help_window.hpp"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QUrl>

#include <algorithm>

namespace verodyne::app {

namespace help {

namespace {

// The main window's items and their panels, in the order the program has always had them.
constexpr PanelOf main_items[] = {
    {302, 902}, {303, 903},  {307, 907},  {305, 905},  {304, 904},  {306, 906}, {103, 703},  {104, 704},
    {107, 707}, {411, 1011}, {412, 1012}, {413, 1013}, {414, 1014}, {308, 908}, {313, 1015},
};

// Everything else that a help request can come from: the rest of the menu, the hex
// results (120) and the dialogs by their own ids (200 About, 500 Translate Tabs, 600
// Checksum, 1100 Hex Display Refresh Rate). The font dialog asks for the panel of its
// menu item; the file dialogs ask for 302 and 303, pages of their own.
constexpr PanelOf other_items[] = {
    {310, 910}, {401, 1001}, {403, 1003}, {404, 1004}, {415, 1016}, {309, 909}, {311, 911},   {312, 912},  {321, 921},
    {324, 924}, {325, 925},  {120, 720},  {200, 925},  {500, 1013}, {600, 600}, {1100, 1016}, {416, 1017}, {417, 1018},
};

QString library = QStringLiteral(":/help");
std::vector<int> record;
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

int panel_of(int item) noexcept
{
    for (std::span<const PanelOf> table : {main_window_items(), more_items()})
        for (const PanelOf& p : table)
            if (p.item == item)
                return p.panel;
    return extended_panel;
}

QUrl page_of(int panel)
{
    return QUrl(QStringLiteral("qrc:/help/%1.html").arg(panel));
}

std::vector<int> panels()
{
    std::vector<int> r;
    for (const QString& name : QDir(QStringLiteral(":/help")).entryList({QStringLiteral("*.html")}, QDir::Files)) {
        bool ok = false;
        const int panel = name.chopped(5).toInt(&ok);
        if (ok)
            r.push_back(panel);
    }
    std::sort(r.begin(), r.end());
    return r;
}

bool associate()
{
    return QFile::exists(library + QStringLiteral("/%1.html").arg(extended_panel));
}

void set_library(const QString& folder)
{
    library = folder.isEmpty() ? QStringLiteral(":/help") : folder;
}

void display(int panel)
{
    record.push_back(panel);
    if (instance == nullptr)
        instance = new HelpWindow;
    instance->show_panel(panel);
    instance->show();
    instance->raise();
    instance->activateWindow();
}

const std::vector<int>& requested()
{
    return record;
}

void clear_requested()
{
    record.clear();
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
