// SPDX-License-Identifier: GPL-3.0-or-later
// The help: a page for every panel the program asks for, links that all lead somewhere,
// the Help menu, F1 on menu items, in the window and in dialogs, the help window's own
// controls, and the start-up that finds no help.

#include "open_dialog.hpp"
#include "program.hpp"

#include "app/dialogs/about_dialog.hpp"
#include "app/dialogs/message_box.hpp"
#include "app/dialogs/option_dialogs.hpp"
#include "app/help/help.hpp"
#include "app/help/help_window.hpp"
#include "app/results/hex_results.hpp"
#include "app/results/hex_table.hpp"
#include "app/results/text_results.hpp"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <span>

namespace verodyne::test {
namespace {

namespace help = app::help;
using app::ControlId;
using app::DialogId;
using P = app::HelpPanel;

// A page is a Qt resource: the path of its qrc URL with a colon in front is the name QFile opens.
// A page that cannot be opened comes back as an empty string, which the callers' check for a title
// then reports.
QString read_page(P panel)
{
    QFile f(QLatin1Char(':') + help::page_of(panel).path());
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// No value when nothing is recorded, so a comparison with a panel fails as an ordinary expectation
// instead of calling back() on an empty vector.
std::optional<P> last_request()
{
    if (help::requested().empty())
        return std::nullopt;
    return help::requested().back();
}

TEST(HelpPages, EveryPanelTheProgramAsksForHasAPage)
{
    // These panels are listed by hand so that they are checked whatever the tables hold; the
    // panels found in the three tables are added below.
    std::set<P> asked{P::using_help, P::contents, P::keys, P::index, P::old_file_dialog, P::new_file_dialog};
    // Every item a help request can come from, by its id, and its panel.
    std::vector<std::pair<int, int>> table;
    // Menu entries of any other kind are passed over. Ids and panels are cast to int because the
    // three tables use different id types and must fit in one vector.
    for (const app::MenuEntry& e : app::menu_table())
        if (e.kind == app::MenuItemKind::item)
            table.emplace_back(static_cast<int>(e.id), static_cast<int>(help::panel_of(e.id)));
    for (const help::ControlPanel& c : help::control_panels())
        table.emplace_back(static_cast<int>(c.control), static_cast<int>(help::panel_of(c.control)));
    for (const help::DialogPanel& d : help::dialog_panels())
        table.emplace_back(static_cast<int>(d.dialog), static_cast<int>(help::panel_of(d.dialog)));
    // The set merges panels that several items share: 450, 451 and 452 all lead to 1050, whose
    // page is then read once.
    for (const auto& [item, panel] : table)
        asked.insert(static_cast<P>(panel));
    const std::span<const P> pages = help::panels();
    const std::set<P> have(pages.begin(), pages.end());
    for (P panel : asked) {
        EXPECT_TRUE(have.count(panel)) << "no page for panel " << panel;
        const QString html = read_page(panel);
        EXPECT_FALSE(app::page_title(html).isEmpty()) << panel;
        // The limit itself does not pass: page_text has to return at least 81 characters.
        EXPECT_GT(app::page_text(html).size(), 80) << "a page with something to say: " << panel;
    }
    // The main window's items, then the rest of the menu, the hex results and the
    // dialogs, as the program has always numbered them and their panels.
    std::vector<std::pair<int, int>> expected{
        {302, 902}, {303, 903},  {307, 907},  {305, 905},  {304, 904},  {306, 906}, {103, 703},  {104, 704},
        {107, 707}, {411, 1011}, {412, 1012}, {413, 1013}, {414, 1014}, {308, 908}, {313, 1015},
    };
    // Different ids may share a panel: 325 and 200 both lead to 925, 415 and 1100 to 1016, and 327
    // leads to 905 as 305 does above. A repeated panel is therefore no slip, and both pairs must
    // stay.
    const std::vector<std::pair<int, int>> more_expected{
        {310, 910}, {401, 1001},  {403, 1003}, {404, 1004}, {415, 1016}, {309, 909}, {311, 911},
        {312, 912}, {321, 921},   {324, 924},  {325, 925},  {120, 720},  {200, 925}, {500, 1013},
        {600, 600}, {1100, 1016}, {416, 1017}, {417, 1018}, {418, 1019}, {326, 926}, {327, 905}, {419, 1020},
        {420, 1021}, {421, 1022}, {422, 1023}, {423, 1024},
    };
    expected.insert(expected.end(), more_expected.begin(), more_expected.end());
    // Save As and the View menu: Find and its next and previous share a page, as do the
    // next and previous change.
    const std::vector<std::pair<int, int>> view_expected{
        {142, 1042}, {430, 930},  {431, 931},  {432, 932},  {441, 1041}, {442, 1042}, {443, 1043}, {444, 1044}, {445, 1045}, {450, 1050}, {451, 1050},
        {452, 1050}, {453, 1053}, {454, 1053}, {455, 1055},
    };
    expected.insert(expected.end(), view_expected.begin(), view_expected.end());
    // The tables are walked in their own order, so both sides are sorted, by id and then by panel,
    // before they are compared. Being vectors and not sets, they also differ when a pair occurs
    // twice. A new menu item, control or dialog in the tables needs its pair in one of the lists
    // above.
    std::sort(expected.begin(), expected.end());
    std::sort(table.begin(), table.end());
    EXPECT_EQ(table, expected);
    // Every menu item has a page of its own.
    for (const app::MenuEntry& e : app::menu_table()) {
        // What is ruled out is the contents page standing in for an item's help. Two items may
        // still share a page, as 453 and 454 share 1053.
        if (e.kind == app::MenuItemKind::item) {
            EXPECT_NE(help::panel_of(e.id), P::contents) << e.name;
        }
    }
}

TEST(HelpPages, EveryLinkLeadsToAPageAndTheIndexNamesThemAll)
{
    // The capture ends at the next double quote, so only links written as href="..." in lower case
    // are seen; one in single quotes would go unchecked.
    static const QRegularExpression href(QStringLiteral("href=\"([^\"]*)\""));
    const std::span<const P> pages = help::panels();
    // Without a lower bound an empty list of panels would pass every loop below.
    ASSERT_GT(pages.size(), 20u);
    std::set<QString> indexed;
    for (P panel : pages) {
        const QString html = read_page(panel);
        for (auto it = href.globalMatch(html); it.hasNext();) {
            const QString target = it.next().captured(1);
            // Relative links are resolved against the page they stand on: checksum-dialog.html on
            // a page in /help becomes qrc:/help/checksum-dialog.html. A link to a web address
            // keeps its own scheme and fails the next check.
            const QUrl url = help::page_of(panel).resolved(QUrl(target));
            EXPECT_EQ(url.scheme(), QStringLiteral("qrc")) << panel << ": " << target.toStdString();
            // The path of a URL leaves out what follows a #, so a link to a place within a page is
            // checked for the page alone, not for the anchor.
            EXPECT_TRUE(QFile::exists(QLatin1Char(':') + url.path()))
                << "page " << panel << " links to " << target.toStdString();
            // Only links standing on the index page count as indexed; a page reached from
            // elsewhere must still be listed there.
            if (panel == P::index)
                indexed.insert(url.path());
        }
    }
    // The index is itself one of the panels, so it has to carry a link to its own page too.
    for (P panel : pages)
        EXPECT_TRUE(indexed.count(help::page_of(panel).path())) << "not in the index: " << panel;
    // Every page in the help is the page of a panel.
    std::set<QString> of_panels;
    for (P panel : pages)
        of_panels.insert(help::page_of(panel).path());
    // QDir::Files lists the files directly in the folder, so the translated pages in the language
    // folders below it are not taken for pages without a panel.
    for (const QString& name : QDir(QStringLiteral(":/help")).entryList(QDir::Files))
        EXPECT_TRUE(of_panels.count(QStringLiteral("/help/") + name)) << name.toStdString();
    // Paths are kept in a set, so two panels with the same page would leave fewer paths than
    // panels.
    EXPECT_EQ(of_panels.size(), pages.size()) << "a page each";
}

// A translated page, res/help/<language>/<name>, stands for the English page of that name;
// its links use the English names, and lead to pages. In English the English pages are shown.
TEST(HelpPages, EachTranslatedPageStandsForAPageAndItsLinksLeadToPages)
{
    static const QRegularExpression href(QStringLiteral("href=\"([^\"]*)\""));
    // Each folder below the help is taken for a language, so a folder for anything else, such as
    // images, would be checked as translated pages and fail.
    const QStringList languages = QDir(QStringLiteral(":/help")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    EXPECT_TRUE(languages.contains(QStringLiteral("de")));
    for (const QString& language : languages) {
        const QStringList names = QDir(QStringLiteral(":/help/") + language).entryList(QDir::Files);
        EXPECT_FALSE(names.isEmpty()) << language.toStdString();
        for (const QString& name : names) {
            const std::string where = (language + QLatin1Char('/') + name).toStdString();
            EXPECT_TRUE(QFile::exists(QStringLiteral(":/help/") + name)) << where << " translates no page";
            // This holds only while the tests run in English: page_file is given the bare name and
            // must not pick the translation just found.
            EXPECT_EQ(help::page_file(name), QStringLiteral(":/help/") + name) << "English is shown in English";
            QFile file(QStringLiteral(":/help/%1/%2").arg(language, name));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << where;
            const QString html = QString::fromUtf8(file.readAll());
            EXPECT_FALSE(app::page_title(html).isEmpty()) << where;
            for (auto it = href.globalMatch(html); it.hasNext();) {
                const QString target = it.next().captured(1);
                // The base is the English page's address, not the language folder:
                // checksum-dialog.html on a page in de leads to qrc:/help/checksum-dialog.html. A
                // translation therefore needs no translated neighbours for its links to work.
                const QUrl url = QUrl(QStringLiteral("qrc:/help/") + name).resolved(QUrl(target));
                EXPECT_TRUE(QFile::exists(QLatin1Char(':') + url.path())) << where << " links to " << target.toStdString();
            }
        }
    }
}

TEST(Help, TheHelpMenuShowsHelpForHelpAndTheIndex)
{
    // The sandbox is declared first so that it is destroyed last, after the program that uses it
    // has ended.
    Sandbox box;
    Running p;
    const struct {
        CommandId command;
        P panel;
    } cases[] = {{CommandId::help_for_help, P::using_help}, {CommandId::help_index, P::index}};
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
    // The program is ended here by hand, while the test can still look at what became of the help
    // window.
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
    w->browser()->setSource(w->browser()->source().resolved(QUrl(QStringLiteral("checksum-dialog.html"))));
    EXPECT_EQ(w->browser()->source(), help::page_of(P::checksum_dialog));
    // The actions are found by object name, so these strings must match the names the help window
    // gives them. The history runs index, checksum dialog, back to the index, forward to the
    // checksum dialog, and then contents as a new step.
    w->findChild<QAction*>(QStringLiteral("back"))->trigger();
    EXPECT_EQ(w->browser()->source(), help::page_of(P::index));
    w->findChild<QAction*>(QStringLiteral("forward"))->trigger();
    EXPECT_EQ(w->browser()->source(), help::page_of(P::checksum_dialog));
    w->findChild<QAction*>(QStringLiteral("contents"))->trigger();
    EXPECT_EQ(w->browser()->source(), help::page_of(P::contents));

    // Searching lists the pages that hold every word, in any case, as links.
    QTest::keyClicks(w->search_field(), "SIGNED numbers");
    QTest::keyClick(w->search_field(), Qt::Key_Return);
    // The results are shown in the same browser as a source with a scheme of its own. They thus
    // take a place in the history, and the step back at the end of the test returns to the
    // contents.
    EXPECT_EQ(w->browser()->source().scheme(), QStringLiteral("search"));
    const QString found = w->browser()->toHtml();
    EXPECT_TRUE(found.contains(help::page_of(P::checksum_dialog).toString())) << found.toStdString();
    // A page without the words must be absent, or a search that listed everything would pass.
    EXPECT_FALSE(found.contains(help::page_of(P::file_exit).toString()));
    EXPECT_TRUE(app::search_page(QStringLiteral("nosuchwordanywhere")).contains(QStringLiteral("No page holds")));
    w->findChild<QAction*>(QStringLiteral("back"))->trigger();
    EXPECT_EQ(w->browser()->source(), help::page_of(P::contents));
}

TEST(Help, F1OnAMenuItemShowsThatItemsPanel)
{
    Sandbox box;
    Running p;
    const struct {
        CommandId item;
        P panel;
    } cases[] = {{CommandId::new_file, P::file_new},
                 {CommandId::compare, P::file_compare},
                 {CommandId::translate_tabs, P::translate_tabs},
                 {CommandId::hex_show_all, P::hex_show_all},
                 {CommandId::about, P::about},
                 {CommandId::speed_slow, P::speed_slow}};
    for (const auto& c : cases) {
        QAction* a = p.window().action(c.item);
        QMenu* menu = nullptr;
        // An action may belong to other widgets than menus, so the cast picks out the menu that
        // holds it.
        for (QObject* o : a->associatedObjects())
            if (auto* m = qobject_cast<QMenu*>(o))
                menu = m;
        ASSERT_NE(menu, nullptr);
        // popup() returns at once where exec() would wait for the menu to close, so the test can
        // go on to press the key.
        menu->popup(QPoint(10, 10));
        pump();
        // F1 is sent to the menu as a whole; the active action is what tells which item is meant.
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
        P panel;
    } cases[] = {{w.old_entry(), P::old_file_field},
                 {w.new_entry(), P::new_file_field},
                 {w.text_view(), P::text_results},
                 {nullptr, P::contents}};
    for (const auto& c : cases) {
        // The help window opened by the case before may have become the active one, so the main
        // window is activated again before the focus is set.
        w.activateWindow();
        pump();
        if (c.focus != nullptr)
            c.focus->setFocus();
        else if (w.focusWidget() != nullptr)
            w.focusWidget()->clearFocus();
        // The key goes to the main window and not to the focused widget, so the panel has to be
        // worked out from where the focus is. With no focus, the last case, the window's own panel
        // is expected.
        QTest::keyClick(&w, Qt::Key_F1);
        pump();
        EXPECT_EQ(last_request(), c.panel);
    }
    ASSERT_TRUE(p.choose(CommandId::hex));
    w.activateWindow();
    pump();
    // The focus is on the table inside the hex view, yet the panel expected is that of the hex
    // results.
    w.hex_view()->table()->setFocus();
    QTest::keyClick(&w, Qt::Key_F1);
    pump();
    EXPECT_EQ(last_request(), P::hex_results);
}

TEST(Help, F1InADialogShowsThatDialogsPanel)
{
    Sandbox box;
    Running p;
    const struct {
        CommandId command;
        const char* dialog;
        P panel;
    } cases[] = {{CommandId::translate_tabs, "translate_tabs_dialog", P::translate_tabs},
                 {CommandId::hex_refresh_rate, "hex_refresh_rate_dialog", P::hex_refresh_rate},
                 {CommandId::about, "about_dialog", P::about}};
    for (const auto& c : cases) {
        ASSERT_TRUE(p.choose(c.command));
        auto* d = open_dialog<QDialog>(p.window(), c.dialog);
        ASSERT_NE(d, nullptr) << c.dialog;
        QTest::keyClick(d, Qt::Key_F1);
        pump();
        EXPECT_EQ(last_request(), c.panel) << c.dialog;
        // The same pointer is expected, so a dialog closed and opened anew by the help would fail
        // as well.
        EXPECT_EQ(open_dialog<QDialog>(p.window(), c.dialog), d) << "the dialog stays";
        // Each dialog is closed before the next command is chosen.
        d->accept();
        pump();
    }
}

TEST(Help, NothingIsKeptOfBoxesAndRequestsWithoutALog)
{
    Sandbox box;
    Running p;
    // Passing null takes the log away and hands back the one in use. Both pointers are kept, since
    // the logs have to be put back at the end of the test.
    std::vector<app::message_box::Shown>* boxes = app::message_box::record_into(nullptr);
    std::vector<P>* requests = help::record_requests(nullptr);
    ASSERT_NE(boxes, nullptr);
    ASSERT_NE(requests, nullptr);
    const std::size_t boxes_before = boxes->size();
    const std::size_t requests_before = requests->size();
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(p.choose(CommandId::help_index));
        app::message_box::show(&p.window(), QMessageBox::Warning, QStringLiteral("Title"), QStringLiteral("Text"),
                               QMessageBox::Cancel);
    }
    EXPECT_TRUE(app::message_box::shown().empty());
    EXPECT_TRUE(help::requested().empty());
    EXPECT_NE(help::window(), nullptr) << "the help is shown all the same";
    // Putting a log back returns the one it replaces; null shows that none was set in the
    // meantime.
    EXPECT_EQ(app::message_box::record_into(boxes), nullptr);
    EXPECT_EQ(help::record_requests(requests), nullptr);
    // The detached logs must not have grown either, which would mean that something still wrote
    // through an old pointer.
    EXPECT_EQ(boxes->size(), boxes_before);
    EXPECT_EQ(requests->size(), requests_before);
    ASSERT_TRUE(p.choose(CommandId::help_index));
    EXPECT_EQ(last_request(), P::index) << "kept again once the log is back";
}

TEST(Help, NoHelpAtTheStartEndsTheProgramWithoutWritingTheSettings)
{
    Sandbox box;
    // The library has to be set before the program is started, as the start is when the missing
    // help is noticed.
    help::set_library(QString::fromStdString(box.path("no help here")));
    BoxWatch boxes;
    int status = 0;
    {
        // The inner block ends this program completely before the library is reset and a second
        // one is started.
        Running p;
        status = p.finish();
    }
    help::set_library(QString());
    EXPECT_EQ(status, 1);
    // An assertion and not an expectation, because the next lines take the first and the last box
    // without looking whether there is one.
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.texts_and_titles()[0], (std::pair<std::string, std::string>{"Program Error", "HELP LOAD ERROR"}));
    EXPECT_EQ(app::message_box::shown().back().icon, QMessageBox::Critical);
    EXPECT_TRUE(box.stored_record().empty()) << "nothing written";
    Running p;
    EXPECT_EQ(p.finish(), 0) << "with the help there the program runs";
    // The second run is the counterpart: a normal end does write the record, so the empty one
    // above comes from the failed start and not from a sandbox that stores nothing.
    EXPECT_EQ(box.stored_record().size(), 40u);
}

} // namespace
} // namespace verodyne::test
