// The help: a page for every panel the program asks for, links that all lead somewhere,
// the Help menu, F1 on menu items, in the window and in dialogs, the help window's own
// controls, and the start-up that finds no help.

#include "open_dialog.hpp"
#include "program.hpp"

#include "app/dialogs/about_dialog.hpp"
#include "app/help/help.hpp"
#include "app/help/help_window.hpp"
#include "app/results/hex_results.hpp"
#include "app/dialogs/message_box.hpp"
#include "app/dialogs/option_dialogs.hpp"
#include "app/results/text_results.hpp"

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <set>

namespace verodyne::test {
namespace {

namespace help = app::help;

QString read_page(int panel)
{
    QFile f(QStringLiteral(":/help/%1.html").arg(panel));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

int last_request()
{
    return help::requested().empty() ? -1 : help::requested().back();
}

TEST(HelpPages, EveryPanelTheProgramAsksForHasAPage)
{
    std::set<int> asked{help::help_for_help_panel, help::extended_panel, help::keys_panel, help::index_panel, 302, 303};
    for (auto table : {help::main_window_items(), help::more_items()}) {
        for (const help::PanelOf& p : table)
            asked.insert(p.panel);
    }
    const std::vector<int> pages = help::panels();
    const std::set<int> have(pages.begin(), pages.end());
    for (int panel : asked) {
        EXPECT_TRUE(have.count(panel)) << "no page for panel " << panel;
        const QString html = read_page(panel);
        EXPECT_FALSE(app::page_title(html).isEmpty()) << panel;
        EXPECT_GT(app::page_text(html).size(), 80) << "a page with something to say: " << panel;
    }
    // The main window's items, as the program has always named their panels.
    const std::vector<std::pair<int, int>> expected{
        {302, 902}, {303, 903},  {307, 907},  {305, 905},  {304, 904},  {306, 906}, {103, 703},  {104, 704},
        {107, 707}, {411, 1011}, {412, 1012}, {413, 1013}, {414, 1014}, {308, 908}, {313, 1015},
    };
    std::vector<std::pair<int, int>> table;
    for (const help::PanelOf& p : help::main_window_items())
        table.emplace_back(p.item, p.panel);
    EXPECT_EQ(table, expected);
    // Every menu item has a page of its own.
    for (const app::MenuEntry& e : app::menu_table()) {
        if (e.kind == app::MenuItemKind::item) {
            EXPECT_NE(help::panel_of(static_cast<int>(e.id)), help::extended_panel) << e.name;
        }
    }
}

TEST(HelpPages, EveryLinkLeadsToAPageAndTheIndexNamesThemAll)
{
    static const QRegularExpression href(QStringLiteral("href=\"([^\"]*)\""));
    const std::vector<int> pages = help::panels();
    ASSERT_GT(pages.size(), 20u);
    std::set<QString> indexed;
    for (int panel : pages) {
        const QString html = read_page(panel);
        for (auto it = href.globalMatch(html); it.hasNext();) {
            const QString target = it.next().captured(1);
            const QUrl url = help::page_of(panel).resolved(QUrl(target));
            EXPECT_EQ(url.scheme(), QStringLiteral("qrc")) << panel << ": " << target.toStdString();
            EXPECT_TRUE(QFile::exists(QLatin1Char(':') + url.path()))
                << "page " << panel << " links to " << target.toStdString();
            if (panel == help::index_panel)
                indexed.insert(url.path());
        }
    }
    for (int panel : pages)
        EXPECT_TRUE(indexed.count(QStringLiteral("/help/%1.html").arg(panel))) << "not in the index: " << panel;
}

TEST(Help, TheHelpMenuShowsHelpForHelpAndTheIndex)
{
    Sandbox box;
    Running p;
    const struct {
        CommandId command;
        int panel;
    } cases[] = {{CommandId::help_for_help, 321}, {CommandId::help_index, 324}};
    for (const auto& c : cases) {
        ASSERT_TRUE(p.choose(c.command));
        EXPECT_EQ(last_request(), c.panel);
        app::HelpWindow* w = help::window();
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Verodyne"));
        EXPECT_TRUE(w->isWindow()) << "a window of its own";
        EXPECT_EQ(w->browser()->source(), help::page_of(c.panel));
    }
    EXPECT_EQ(p.finish(), 0);
    EXPECT_EQ(help::window(), nullptr) << "the end of the program closes it";
}

TEST(Help, TheHelpWindowGoesBackAndForwardAndSearches)
{
    Sandbox box;
    Running p;
    ASSERT_TRUE(p.choose(CommandId::help_index));
    app::HelpWindow* w = help::window();
    ASSERT_NE(w, nullptr);
    // A link from the index (as following it does), then back and forward.
    w->browser()->setSource(w->browser()->source().resolved(QUrl(QStringLiteral("600.html"))));
    EXPECT_EQ(w->browser()->source(), help::page_of(600));
    w->findChild<QAction*>(QStringLiteral("back"))->trigger();
    EXPECT_EQ(w->browser()->source(), help::page_of(324));
    w->findChild<QAction*>(QStringLiteral("forward"))->trigger();
    EXPECT_EQ(w->browser()->source(), help::page_of(600));
    w->findChild<QAction*>(QStringLiteral("contents"))->trigger();
    EXPECT_EQ(w->browser()->source(), help::page_of(322));

    // Searching lists the pages that hold every word, in any case, as links.
    QTest::keyClicks(w->search_field(), "SIGNED numbers");
    QTest::keyClick(w->search_field(), Qt::Key_Return);
    EXPECT_EQ(w->browser()->source().scheme(), QStringLiteral("search"));
    const QString found = w->browser()->toHtml();
    EXPECT_TRUE(found.contains(QStringLiteral("qrc:/help/600.html"))) << found.toStdString();
    EXPECT_FALSE(found.contains(QStringLiteral("qrc:/help/906.html")));
    EXPECT_TRUE(app::search_page(QStringLiteral("nosuchwordanywhere")).contains(QStringLiteral("No page holds")));
    w->findChild<QAction*>(QStringLiteral("back"))->trigger();
    EXPECT_EQ(w->browser()->source(), help::page_of(322));
}

TEST(Help, F1OnAMenuItemShowsThatItemsPanel)
{
    Sandbox box;
    Running p;
    const struct {
        CommandId item;
        int panel;
    } cases[] = {{CommandId::new_file, 903},     {CommandId::compare, 907}, {CommandId::translate_tabs, 1013},
                 {CommandId::hex_show_all, 908}, {CommandId::about, 925},   {CommandId::speed_slow, 912}};
    for (const auto& c : cases) {
        QAction* a = p.window().action(c.item);
        QMenu* menu = nullptr;
        for (QObject* o : a->associatedObjects())
            if (auto* m = qobject_cast<QMenu*>(o))
                menu = m;
        ASSERT_NE(menu, nullptr);
        menu->popup(QPoint(10, 10));
        pump();
        menu->setActiveAction(a);
        QTest::keyClick(menu, Qt::Key_F1);
        pump();
        EXPECT_EQ(last_request(), c.panel) << static_cast<int>(c.item);
        EXPECT_FALSE(menu->isVisible()) << "the menu closes for the help";
    }
}

TEST(Help, F1InTheWindowShowsTheHelpOfTheFocusOrTheWindowsOwn)
{
    Sandbox box;
    Running p;
    app::MainWindow& w = p.window();
    w.activateWindow();
    const struct {
        QWidget* focus;
        int panel;
    } cases[] = {{w.old_entry(), 703}, {w.new_entry(), 704}, {w.text_view(), 707}, {nullptr, 322}};
    for (const auto& c : cases) {
        w.activateWindow();
        pump();
        if (c.focus != nullptr)
            c.focus->setFocus();
        else if (w.focusWidget() != nullptr)
            w.focusWidget()->clearFocus();
        QTest::keyClick(&w, Qt::Key_F1);
        pump();
        EXPECT_EQ(last_request(), c.panel);
    }
    ASSERT_TRUE(p.choose(CommandId::hex));
    w.activateWindow();
    pump();
    w.hex_view()->table()->setFocus();
    QTest::keyClick(&w, Qt::Key_F1);
    pump();
    EXPECT_EQ(last_request(), 720);
}

TEST(Help, F1InADialogShowsThatDialogsPanel)
{
    Sandbox box;
    Running p;
    const struct {
        CommandId command;
        const char* dialog;
        int panel;
    } cases[] = {{CommandId::translate_tabs, "translate_tabs_dialog", 1013},
                 {CommandId::hex_refresh_rate, "hex_refresh_rate_dialog", 1016},
                 {CommandId::about, "about_dialog", 925}};
    for (const auto& c : cases) {
        ASSERT_TRUE(p.choose(c.command));
        auto* d = open_dialog<QDialog>(p.window(), c.dialog);
        ASSERT_NE(d, nullptr) << c.dialog;
        QTest::keyClick(d, Qt::Key_F1);
        pump();
        EXPECT_EQ(last_request(), c.panel) << c.dialog;
        EXPECT_EQ(open_dialog<QDialog>(p.window(), c.dialog), d) << "the dialog stays";
        d->accept();
        pump();
    }
}

TEST(Help, NoHelpAtTheStartEndsTheProgramWithoutWritingTheSettings)
{
    Sandbox box;
    help::set_library(QString::fromStdString(box.path("no help here")));
    BoxWatch boxes;
    int status = 0;
    {
        Running p;
        status = p.finish();
    }
    help::set_library(QString());
    EXPECT_EQ(status, 1);
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.texts_and_titles()[0], (std::pair<std::string, std::string>{"Program Error", "HELP LOAD ERROR"}));
    EXPECT_EQ(app::message_box::shown().back().icon, QMessageBox::Critical);
    EXPECT_TRUE(box.stored_record().empty()) << "nothing written";
    Running p;
    EXPECT_EQ(p.finish(), 0) << "with the help there the program runs";
    EXPECT_EQ(box.stored_record().size(), 40u);
}

} // namespace
} // namespace verodyne::test
