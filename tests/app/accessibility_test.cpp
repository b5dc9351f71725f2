// SPDX-License-Identifier: GPL-3.0-or-later
// What a screen reader meets in the window and its dialogs: every control that takes the
// focus, the results and the status bar have a name.

#include "open_dialog.hpp"
#include "program.hpp"

#include "app/dialogs/about_dialog.hpp"
#include "app/dialogs/checksum_dialog.hpp"
#include "app/dialogs/option_dialogs.hpp"
#include "app/results/hex_results.hpp"
#include "app/results/hex_table.hpp"
#include "app/results/text_results.hpp"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QLineEdit>
#include <QStatusBar>
#include <QTableView>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace verodyne::test {
namespace {

// Asks Qt's accessibility layer, as a screen reader does. A widget without an interface gives an
// empty string and so counts as nameless.
std::string accessible_name(QWidget* w)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(w);
    return face != nullptr ? face->text(QAccessible::Name).toStdString() : std::string();
}

// The object names (or class names) of the visible widgets under `top` that take the
// focus and that a screen reader would announce without a name.
std::vector<std::string> nameless(QWidget* top)
{
    std::vector<std::string> found;
    for (QWidget* w : top->findChildren<QWidget*>()) {
        // Hidden widgets are skipped, so a caller has to bring a view up before checking it. A
        // widget with a focus proxy passes the focus on, and the proxy is judged by itself if it
        // is under the same top.
        if (!w->isVisible() || w->focusPolicy() == Qt::NoFocus || w->focusProxy() != nullptr)
            continue;
        // The class name stands in for a missing object name, so that a failed comparison still
        // tells which widget it was.
        if (accessible_name(w).empty())
            found.push_back(w->objectName().isEmpty() ? w->metaObject()->className() : w->objectName().toStdString());
    }
    return found;
}

TEST(Accessible, TheWindowsControlsResultsAndStatusHaveNames)
{
    Sandbox box;
    Running p({box.file("old", "a\n"), box.file("new", "b\n")});
    app::MainWindow& w = p.window();
    // Compared as a whole list, so the number and order of the line edits count too: a third one
    // anywhere in the window would fail the test.
    const auto fields = w.findChildren<QLineEdit*>();
    std::vector<std::string> field_names;
    for (QLineEdit* field : fields)
        field_names.push_back(accessible_name(field));
    EXPECT_EQ(field_names, (std::vector<std::string>{"Old File", "New File"}));
    EXPECT_EQ(nameless(&w), std::vector<std::string>{});
    EXPECT_EQ(accessible_name(w.findChild<app::TextResultsView*>()), "Results");
    // The check is repeated after the switch because nameless sees visible widgets only and would
    // have missed what hex mode brings up.
    ASSERT_TRUE(p.choose(CommandId::hex));
    EXPECT_EQ(accessible_name(w.hex_view()->table()), "Hex Compare");
    EXPECT_EQ(nameless(&w), std::vector<std::string>{});
    // Looked up by object name, since nameless passes over widgets that are hidden or take no
    // focus.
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
    // Each dialog is closed and the events are pumped before the next command, so that the dialogs
    // are checked one at a time.
    for (const auto& c : value_dialogs) {
        ASSERT_TRUE(p.choose(c.command)) << c.name;
        auto* d = open_dialog<app::ValueDialog>(p.window(), c.name);
        // An assertion rather than an expectation: nameless would go through a null pointer if the
        // dialog had not opened.
        ASSERT_NE(d, nullptr) << c.name;
        EXPECT_EQ(nameless(d), std::vector<std::string>{}) << c.name;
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
    // Choosing the command only sets the mode; the dialog with the sums is looked for after a
    // comparison has run.
    ASSERT_TRUE(p.compare_and_wait());
    auto* sums = open_dialog<app::ChecksumDialog>(p.window(), "checksum_dialog");
    ASSERT_NE(sums, nullptr);
    EXPECT_EQ(nameless(sums), std::vector<std::string>{});
    // The check above accepts any name that is not empty; this one makes sure that the old sum is
    // announced with the file it belongs to.
    EXPECT_EQ(accessible_name(sums->findChild<QLineEdit*>(QStringLiteral("old_sum"))), "Old File");
}

} // namespace
} // namespace verodyne::test
