// SPDX-License-Identifier: GPL-3.0-or-later
// What a screen reader meets in the window and its dialogs: every control that takes the
// focus, the results and the status bar have a name; Side by Side's rows read as lines of
// their kind, moving to a change is told, the status text is read and told when it
// changes, views out of sight are not showing, and the program is named "Verodyne".

#include "open_dialog.hpp"
#include "program.hpp"

#include "app/accessible_events.hpp"
#include "app/dialogs/about_dialog.hpp"
#include "app/dialogs/checksum_dialog.hpp"
#include "app/dialogs/option_dialogs.hpp"
#include "app/results/folder_results.hpp"
#include "app/results/hex_results.hpp"
#include "app/results/hex_table.hpp"
#include "app/results/side_by_side_view.hpp"
#include "app/results/text_results.hpp"
#include "app/window/status_panel.hpp"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QLineEdit>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace verodyne::test {
namespace {

// Gives an empty string both when the object has no accessible interface and when the interface
// has no such text, so callers find a missing interface and a missing name alike.
std::string accessible_text(QObject* o, QAccessible::Text t)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(o);
    return face != nullptr ? face->text(t).toStdString() : std::string();
}

std::string accessible_name(QWidget* w)
{
    return accessible_text(w, QAccessible::Name);
}

// Asks the accessibility state rather than isVisible(): a view kept a pixel small is still a
// visible widget to Qt, yet must be reported as invisible here. A widget without an interface
// counts as not showing.
bool showing(QWidget* w)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(w);
    return face != nullptr && !face->state().invisible;
}

// The events the program tells Qt's accessibility of while it lives.
class Told {
public:
    // The recorder is handed the address of events_, which is why the class cannot be copied and
    // why the destructor has to withdraw that address before the vector goes. Use one at a time:
    // the end of an inner one would also withdraw the outer one's address.
    Told() { app::accessible_events::record_into(&events_); }
    ~Told() { app::accessible_events::record_into(nullptr); }
    Told(const Told&) = delete;
    Told& operator=(const Told&) = delete;
    [[nodiscard]] const std::vector<app::accessible_events::Told>& events() const { return events_; }
    // Empties the list but leaves the recording on, so that what is found afterwards can only come
    // from later steps.
    void clear() { events_.clear(); }

private:
    std::vector<app::accessible_events::Told> events_;
};

// The object names (or class names) of the visible widgets under `top` that take the
// focus and that a screen reader would announce without a name.
std::vector<std::string> nameless(QWidget* top)
{
    // The search goes through all levels below `top` but does not include `top` itself.
    std::vector<std::string> found;
    for (QWidget* w : top->findChildren<QWidget*>()) {
        // A widget with a focus proxy passes the focus on, so it is the proxy that needs the name.
        // Hidden widgets are skipped too, so the result covers just what is on screen at the
        // moment of the call.
        if (!w->isVisible() || w->focusPolicy() == Qt::NoFocus || w->focusProxy() != nullptr)
            continue;
        if (accessible_name(w).empty())
            found.push_back(w->objectName().isEmpty() ? w->metaObject()->className() : w->objectName().toStdString());
    }
    return found;
}

TEST(Accessible, TheWindowsControlsResultsAndStatusHaveNames)
{
    // Declared before the program so that it is destroyed after it: the files outlast the window
    // that was given them.
    Sandbox box;
    Running p({box.file("old", "a\n"), box.file("new", "b\n")});
    app::MainWindow& w = p.window();
    const auto fields = w.findChildren<QLineEdit*>();
    std::vector<std::string> field_names;
    for (QLineEdit* field : fields)
        field_names.push_back(accessible_name(field));
    // Compares the whole list, so one more line edit anywhere in the window, or the two in another
    // order, fails here as well as a wrong name.
    EXPECT_EQ(field_names, (std::vector<std::string>{"Old File", "New File"}));
    EXPECT_EQ(nameless(&w), std::vector<std::string>{});
    EXPECT_EQ(accessible_name(w.findChild<app::TextResultsView*>()), "Results");
    ASSERT_TRUE(p.choose(CommandId::hex));
    EXPECT_EQ(accessible_name(w.hex_view()->table()), "Hex Compare");
    // Asked again because the mode switch changes which widgets are visible, and the first call
    // passed over those that were hidden.
    EXPECT_EQ(nameless(&w), std::vector<std::string>{});
    // These are looked up one by one, since nameless() leaves out whatever takes no focus or is
    // hidden. A widget that is not found gives an empty name and so fails too.
    for (const char* name : {"status_message", "status_progress", "status_elapsed"})
        EXPECT_FALSE(accessible_name(w.statusBar()->findChild<QWidget*>(QString::fromLatin1(name))).empty()) << name;
}

TEST(Accessible, EveryDialogsControlsHaveNames)
{
    Sandbox box;
    Running p({box.file("old", "a\n"), box.file("new", "b\n")});
    const struct {
        CommandId command;
        const char* name;
    } value_dialogs[] = {{CommandId::translate_tabs, "translate_tabs_dialog"},
                         {CommandId::hex_refresh_rate, "hex_refresh_rate_dialog"}};
    for (const auto& c : value_dialogs) {
        ASSERT_TRUE(p.choose(c.command)) << c.name;
        auto* d = open_dialog<app::ValueDialog>(p.window(), c.name);
        ASSERT_NE(d, nullptr) << c.name;
        EXPECT_EQ(nameless(d), std::vector<std::string>{}) << c.name;
        // Dismissed before the next pass, which would otherwise choose its command with this
        // dialog still open.
        d->reject();
        pump();
    }
    ASSERT_TRUE(p.choose(CommandId::about));
    auto* about = open_dialog<app::AboutDialog>(p.window(), "about_dialog");
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(nameless(about), std::vector<std::string>{});
    about->accept();
    pump();
    ASSERT_TRUE(p.choose(CommandId::checksum));
    // The checksum dialog is looked for only after a comparison: choosing the command selects the
    // mode, and the sums come with the compare.
    ASSERT_TRUE(p.compare_and_wait());
    auto* sums = open_dialog<app::ChecksumDialog>(p.window(), "checksum_dialog");
    ASSERT_NE(sums, nullptr);
    EXPECT_EQ(nameless(sums), std::vector<std::string>{});
    EXPECT_EQ(accessible_name(sums->findChild<QLineEdit*>(QStringLiteral("old_sum"))), "Old File");
}

// Rows: 0 one (same), 1 two/TWO (changed), 2 three, 3 four (deleted) facing a filler,
// 4 five, 5 a filler facing six (inserted).
struct SideBySideShown {
    explicit SideBySideShown(const Sandbox& box)
        : p({box.file("old", "one\ntwo\nthree\nfour\nfive\n"), box.file("new", "one\nTWO\nthree\nfive\nsix\n")})
    {
        // A widget has the keyboard focus only while its window is active, which the test that
        // moves between changes relies on.
        p.window().activateWindow();
        // GoogleTest's ASSERT macros return from the function and cannot be used in a constructor,
        // so a failure here is recorded and the test goes on.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&p.window()));
        EXPECT_TRUE(p.choose(CommandId::side_by_side));
        EXPECT_TRUE(p.compare_and_wait());
    }
    [[nodiscard]] app::SideBySideView& view() const { return *p.window().side_by_side_view(); }
    [[nodiscard]] QAccessibleInterface* pane(engine::FileSide side) const
    {
        return QAccessible::queryAccessibleInterface(view().pane(side));
    }
    Running p;
};

TEST(Accessible, SideBySideRowsReadAsLinesOfTheirKind)
{
    Sandbox box;
    SideBySideShown s(box);
    using engine::FileSide;
    QAccessibleInterface* old_pane = s.pane(FileSide::old_file);
    QAccessibleInterface* new_pane = s.pane(FileSide::new_file);
    ASSERT_NE(old_pane, nullptr);
    ASSERT_NE(new_pane, nullptr);
    EXPECT_EQ(old_pane->text(QAccessible::Name).toStdString(), "Old File");
    EXPECT_EQ(new_pane->text(QAccessible::Name).toStdString(), "New File");
    ASSERT_NE(old_pane->tableInterface(), nullptr);
    // Must hold before the cases below index rows up to 5. The child count equals the row count,
    // so each row is a single cell and a row number doubles as a child index.
    ASSERT_EQ(old_pane->tableInterface()->rowCount(), 6);
    EXPECT_EQ(old_pane->childCount(), 6);
    const struct {
        QAccessibleInterface* pane;
        int row;
        const char* name;
        const char* kind;
    } cases[] = {
        {old_pane, 0, "line 1, same: one", "same"},
        {new_pane, 0, "line 1, same: one", "same"},
        {old_pane, 1, "line 2, changed: two", "changed"},
        {new_pane, 1, "line 2, changed: TWO", "changed"},
        {old_pane, 3, "line 4, deleted: four", "deleted"},
        {new_pane, 3, "filler", "filler"},
        {old_pane, 5, "filler", "filler"},
        {new_pane, 5, "line 5, inserted: six", "inserted"},
    };
    for (const auto& c : cases) {
        QAccessibleInterface* cell = c.pane->tableInterface()->cellAt(c.row, 0);
        ASSERT_NE(cell, nullptr) << c.name;
        EXPECT_EQ(cell->role(), QAccessible::Cell);
        EXPECT_EQ(cell->text(QAccessible::Name).toStdString(), c.name) << c.row;
        EXPECT_EQ(cell->text(QAccessible::Description).toStdString(), c.kind) << c.row;
        // The kind has to agree in three places: within the cell's name, as the cell's description
        // and as the table's row description.
        EXPECT_EQ(c.pane->tableInterface()->rowDescription(c.row).toStdString(), c.kind) << c.row;
        // The way back from the cell, to its index and its pane, must lead to where it was fetched
        // from.
        EXPECT_EQ(c.pane->indexOfChild(cell), c.row);
        EXPECT_EQ(cell->parent(), c.pane);
    }
    // Row 6 is one past the last and must give null instead of a cell.
    EXPECT_EQ(old_pane->tableInterface()->cellAt(6, 0), nullptr);
    // The map and the strip between the panes are named and tell where the changes are.
    QAccessibleInterface* map = QAccessible::queryAccessibleInterface(s.view().change_map());
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->text(QAccessible::Name).toStdString(), "Change map");
    // The totals count lines, not changes: two/TWO counts once as deleted and once as inserted,
    // "four" adds a deleted line and "six" an inserted one, which makes 2 and 2 out of 3 changes.
    EXPECT_EQ(map->text(QAccessible::Description).toStdString(),
              "3 changes: 2 deleted, 2 inserted; change 1, changed: Old File line 2, New File line 2; "
              "change 2, deleted: Old File line 4; change 3, inserted: New File line 5");
    QAccessibleInterface* strip = QAccessible::queryAccessibleInterface(s.view().push_strip());
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->text(QAccessible::Name).toStdString(), "Push changes across");
    EXPECT_EQ(strip->text(QAccessible::Description).toStdString(), "Arrows beside changes 1, 2, 3");
}

TEST(Accessible, NextChangeIsToldAndTheCurrentRowIsTheFocusedCell)
{
    Sandbox box;
    SideBySideShown s(box);
    using engine::FileSide;
    s.view().pane(FileSide::new_file)->setFocus();
    ASSERT_TRUE(wait_until([&] { return s.view().pane(FileSide::new_file)->hasFocus(); }));
    // Recording starts only once the pane has the focus, so the focus event checked below cannot
    // be the one caused by setFocus().
    Told told;
    ASSERT_TRUE(s.p.choose(CommandId::next_change));
    QAccessibleInterface* pane = s.pane(FileSide::new_file);
    const std::string current = pane->text(QAccessible::Value).toStdString();
    // The value joins the place among the changes with the name of the current row; the
    // description gives the place alone.
    EXPECT_EQ(current, "change 1 of 3, line 2, changed: TWO");
    EXPECT_EQ(pane->text(QAccessible::Description).toStdString(), "change 1 of 3");
    // The pane widget holds the keyboard focus, while the current row is presented as its focused
    // and selected child.
    ASSERT_NE(pane->focusChild(), nullptr);
    EXPECT_EQ(pane->focusChild()->text(QAccessible::Name).toStdString(), "line 2, changed: TWO");
    EXPECT_TRUE(pane->focusChild()->state().focused);
    EXPECT_TRUE(pane->focusChild()->state().selected);
    bool value_told = false;
    bool focus_told = false;
    for (const app::accessible_events::Told& e : told.events()) {
        if (e.object != s.view().pane(FileSide::new_file))
            continue;
        value_told = value_told || e.type == QAccessible::ValueChanged;
        // Child 1 is row 1, where two faces TWO. The event must carry the row's name as well as
        // its index.
        focus_told = focus_told || (e.type == QAccessible::Focus && e.child == 1 && e.name == QStringLiteral("line 2, changed: TWO"));
    }
    EXPECT_TRUE(value_told);
    EXPECT_TRUE(focus_told);
    told.clear();
    ASSERT_TRUE(s.p.choose(CommandId::next_change));
    // Change 2 is the deleted "four" in row 3. New File has only a filler there, so the value has
    // no line number and the focus event names child 3.
    EXPECT_EQ(pane->text(QAccessible::Value).toStdString(), "change 2 of 3, filler");
    EXPECT_TRUE(std::any_of(told.events().begin(), told.events().end(),
                            [](const app::accessible_events::Told& e) { return e.type == QAccessible::Focus && e.child == 3; }));
}

TEST(Accessible, TheStatusTextIsReadAndToldWhenItChanges)
{
    Sandbox box;
    Running p({box.file("old", "a\nb\n"), box.file("new", "a\nc\nd\n")});
    auto* label = p.window().statusBar()->findChild<QLabel*>(QStringLiteral("status_message"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(accessible_name(label), "Status");
    Told told;
    ASSERT_TRUE(p.compare_and_wait());
    // Without this, an empty message would match an empty name in the next check and prove
    // nothing.
    ASSERT_FALSE(label->text().isEmpty());
    // Once there is a message, it becomes the label's name, and the word "Status", the name until
    // then, moves to the description.
    EXPECT_EQ(accessible_name(label), label->text().toStdString());
    EXPECT_EQ(accessible_text(label, QAccessible::Description), "Status");
    EXPECT_TRUE(std::any_of(told.events().begin(), told.events().end(), [&](const app::accessible_events::Told& e) {
        return e.object == label && e.type == QAccessible::NameChanged;
    }));
}

// The views kept a pixel small, and the list under Side by Side, are not showing, nor is
// anything within them; the view in use is, in each mode and view.
TEST(Accessible, ViewsOutOfSightAreNotShowing)
{
    Sandbox box;
    Running p({box.file("old", "a\n"), box.file("new", "b\n")});
    app::MainWindow& w = p.window();
    const std::map<std::string, QWidget*> views = {
        {"list", w.findChild<app::TextResultsView*>()},
        {"hex frame", w.hex_view()},
        {"hex title", w.hex_view()->findChild<QLabel*>()},
        {"hex table", w.hex_view()->table()},
        {"folder tree", w.folder_view()},
        {"side by side", w.side_by_side_view()},
        {"old pane", w.side_by_side_view()->pane(engine::FileSide::old_file)},
    };
    const struct {
        const char* step;
        CommandId command; // compare after it when it is a mode
        // Keys of `views`. A view not listed is expected to be out of sight, so the folder tree
        // must stay hidden through all the steps.
        std::set<std::string> in_sight;
    } steps[] = {
        {"text mode", CommandId::ascii_text, {"list"}},
        {"Side by Side", CommandId::side_by_side, {"side by side", "old pane"}},
        {"Result List", CommandId::result_list, {"list"}},
        {"hex mode", CommandId::hex, {"hex frame", "hex title", "hex table"}},
    };
    for (const auto& step : steps) {
        ASSERT_TRUE(p.choose(step.command)) << step.step;
        // Side by Side and Result List only change the view of the comparison already made, so the
        // order of the steps matters: both need the text comparison before them.
        if (step.command == CommandId::ascii_text || step.command == CommandId::hex) {
            ASSERT_TRUE(p.compare_and_wait()) << step.step;
        }
        for (const auto& [name, widget] : views) {
            ASSERT_NE(widget, nullptr) << name;
            EXPECT_EQ(showing(widget), step.in_sight.contains(name)) << step.step << ": " << name;
        }
    }
}

TEST(Accessible, TheFolderTreeAndItsRowsAndTheHistoryButtonsHaveNames)
{
    Sandbox box;
    std::filesystem::create_directories(box.path("old"));
    std::filesystem::create_directories(box.path("new"));
    box.file("old/gone.txt", "g\n");
    box.file("old/both.txt", "a\n");
    box.file("new/both.txt", "b\n");
    Running p({box.path("old"), box.path("new")});
    app::MainWindow& w = p.window();
    // Buttons are checked on their own because nameless() passes over those that take no focus.
    for (QToolButton* button : w.findChildren<QToolButton*>()) {
        if (button->isVisible()) {
            EXPECT_FALSE(accessible_name(button).empty()) << button->metaObject()->className();
        }
    }
    ASSERT_TRUE(p.compare_and_wait());
    ASSERT_TRUE(w.folder_view()->isVisible());
    QAccessibleInterface* tree = QAccessible::queryAccessibleInterface(w.folder_view());
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->text(QAccessible::Name).toStdString(), "Folders");
    ASSERT_NE(tree->tableInterface(), nullptr);
    std::vector<std::string> rows;
    for (int r = 0; r < tree->tableInterface()->rowCount(); ++r)
        rows.push_back(tree->tableInterface()->cellAt(r, 0)->text(QAccessible::Name).toStdString() + "|" +
                       tree->tableInterface()->cellAt(r, 1)->text(QAccessible::Name).toStdString());
    // Each entry joins the first two columns of a row. "gone.txt" was created first yet is
    // expected last, so the rows do not follow the order of creation.
    EXPECT_EQ(rows, (std::vector<std::string>{"both.txt|differ", "gone.txt|only in Old"}));
    EXPECT_EQ(nameless(&w), std::vector<std::string>{});
}

// Starts no program of its own: the names must already be set on the process-wide application
// object. The display name is the one people meet; the application name must remain a different
// string.
TEST(Accessible, TheApplicationIsNamedVerodyneAndKeepsItsDesktopId)
{
    EXPECT_EQ(accessible_text(QCoreApplication::instance(), QAccessible::Name), "Verodyne");
    EXPECT_EQ(QGuiApplication::applicationDisplayName().toStdString(), "Verodyne");
    EXPECT_NE(QCoreApplication::applicationName().toStdString(), "Verodyne");
}

} // namespace
} // namespace verodyne::test
