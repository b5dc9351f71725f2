// SPDX-License-Identifier: GPL-3.0-or-later
// What a new user meets in the first minutes: the names compared are the ones the fields
// show, names too long to open are refused rather than cut, and only files that are
// byte for byte the same are called identical.

#include "program.hpp"

#include "app/results/hex_results.hpp"
#include "app/results/hex_table.hpp"
#include "app/results/text_results.hpp"
#include "app/window/status_panel.hpp"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace verodyne::test {
namespace {

app::MainWindow& shown_active(Running& p)
{
    app::MainWindow& w = p.window();
    w.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
    return w;
}

// Types `name` over what the field holds and stays in the field.
void retype(QLineEdit* field, const std::string& name)
{
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, QString::fromStdString(name));
    ASSERT_TRUE(field->hasFocus());
}

TEST(FirstUse, EveryWayOfComparingTakesWhatTheFieldsShow)
{
    Sandbox box;
    const std::string o = box.file("old", "alpha\nbeta\n");
    const std::string first = box.file("first", "alpha\nbeta\n");
    const std::string typed = box.file("typed", "alpha\n");
    // F5 in the field, and the menu opened and chosen by its keys (Alt+F, C): neither
    // leaves the field, so the field's name was not taken over before.
    for (const bool by_menu_keys : {false, true}) {
        Running p({o, first});
        app::MainWindow& w = shown_active(p);
        retype(w.new_entry(), typed);
        if (by_menu_keys) {
            QTest::keyClick(w.new_entry(), Qt::Key_F, Qt::AltModifier);
            ASSERT_TRUE(wait_until([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; }));
            QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_C);
        } else {
            QTest::keyClick(w.new_entry(), Qt::Key_F5);
        }
        ASSERT_TRUE(wait_until([&] { return p.idle() && p.line_count() > 0; })) << by_menu_keys;
        EXPECT_EQ(w.new_name().typed, typed);
        EXPECT_EQ(p.lines(), std::vector<std::string>{"Del(#0001) beta "}) << by_menu_keys;
        // The printout names the file whose lines it holds.
        ASSERT_TRUE(p.choose(CommandId::print));
        EXPECT_EQ(box.printed().substr(0, box.printed().find('\n', box.printed().find('\n') + 1) + 1),
                  "Old File: " + o + "\nNew File: " + typed + "\n");
        EXPECT_NE(w.windowTitle().indexOf(QStringLiteral("typed")), -1);
    }
}

// A path of exactly `length` bytes below `base`, made of folders of 200 bytes and a
// file, which is created.
std::string file_of_length(const Sandbox& box, std::size_t length)
{
    std::string path = box.path("deep");
    std::filesystem::create_directory(path);
    while (path.size() + 201 + 201 < length) {
        path += "/" + std::string(200, 'd');
        std::filesystem::create_directory(path);
    }
    path += "/" + std::string(length - path.size() - 1, 'f');
    return box.file(path, "alpha\n");
}

TEST(FirstUse, APastedNameTooLongToOpenIsRefusedNotCut)
{
    Sandbox box;
    const std::string o = box.file("old", "alpha\n");
    // The name less its last byte names a file that holds the same as the Old File: cut
    // to that, the window would call the files identical.
    const std::string shorter = file_of_length(box, 4095);
    const std::string pasted = shorter + "x";
    ASSERT_EQ(pasted.size(), 4096u);
    BoxWatch boxes;
    Running p({o, ""});
    app::MainWindow& w = shown_active(p);
    w.new_entry()->setFocus();
    QApplication::clipboard()->setText(QString::fromStdString(pasted));
    QTest::keySequence(w.new_entry(), QKeySequence::Paste);
    EXPECT_EQ(w.new_entry()->text().toStdString(), pasted) << "the field holds the name whole";
    QTest::keyClick(w.new_entry(), Qt::Key_F5);
    pump();
    EXPECT_TRUE(p.idle()) << "nothing is opened";
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.texts_and_titles()[0].second, "New File Error");
    EXPECT_NE(boxes.texts_and_titles()[0].first.find("longer than 4095 bytes"), std::string::npos);
    EXPECT_NE(w.status().message(), QStringLiteral("The files are identical"));
    EXPECT_EQ(p.line_count(), 0u);
}

TEST(FirstUse, ACommandLineNameTooLongToOpenIsRefusedAtStart)
{
    Sandbox box;
    const std::string present = box.file("present", "x\n");
    const std::string shorter = file_of_length(box, 4095);
    for (const std::string& long_name : {shorter + "yyyy", present + "/" + std::string(4100, 'z')}) {
        BoxWatch boxes;
        Running p({present, long_name});
        ASSERT_EQ(boxes.count(), 1u) << "a box at start";
        EXPECT_EQ(boxes.texts_and_titles()[0].second, "New File Error");
        EXPECT_NE(boxes.texts_and_titles()[0].first.find("longer than 4095 bytes"), std::string::npos);
        EXPECT_TRUE(p.window().new_entry()->text().isEmpty()) << "no part of the name is kept";
        EXPECT_TRUE(p.window().new_name().typed.empty());
        EXPECT_EQ(p.window().old_name().typed, present);
    }
    // Both too long: a box for each, both fields empty.
    BoxWatch boxes;
    Running p({shorter + "y", shorter + "z"});
    EXPECT_EQ(boxes.count(), 2u);
    EXPECT_TRUE(p.window().old_entry()->text().isEmpty());
    EXPECT_TRUE(p.window().new_entry()->text().isEmpty());
}

// A pair of files compared in a mode, with Show all data or without it, and what the
// status bar then says and how many results are listed.
struct IdentityCase {
    const char* mode;
    std::string old_bytes, new_bytes;
    bool show_all = false;
    std::string message;
    std::size_t results = 0;
};

void PrintTo(const IdentityCase& c, std::ostream* os)
{
    *os << "mode " << c.mode << (c.show_all ? " with Show all data: " : ": ") << ::testing::PrintToString(c.old_bytes)
        << " against " << ::testing::PrintToString(c.new_bytes);
}

TEST(FirstUse, OnlyByteIdenticalFilesAreCalledIdentical)
{
    const std::string passed_over = "No differing lines (the files differ only in what is passed over)";
    const std::string identical = "The files are identical";
    const IdentityCase cases[] = {
        {.mode = "a", .old_bytes = "a\nb\n", .new_bytes = "a\n\nb\n", .message = passed_over},
        {.mode = "a",
         .old_bytes = "a\nb\n",
         .new_bytes = "a\n\nb\n",
         .show_all = true,
         .message = passed_over,
         .results = 2},
        {.mode = "a", .old_bytes = "a\nb\n", .new_bytes = "a\nb\n", .message = identical},
        {.mode = "a",
         .old_bytes = "a\nb\n",
         .new_bytes = "a\nb\n",
         .show_all = true,
         .message = identical,
         .results = 2},
        // The row at the end of the files is shown also when they are identical.
        {.mode = "h", .old_bytes = "a\nb\n", .new_bytes = "a\nb\n", .message = identical, .results = 1},
        {.mode = "h",
         .old_bytes = "a\nb\n",
         .new_bytes = "a\nb\n",
         .show_all = true,
         .message = identical,
         .results = 1},
        {.mode = "h", .old_bytes = "a\nb\n", .new_bytes = "a\n\nb\n", .message = "1 row differs", .results = 1},
    };
    for (const IdentityCase& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c));
        Sandbox box; // Show all data kept by one case is not the next one's
        Running p({box.file("old", c.old_bytes), box.file("new", c.new_bytes), c.mode});
        if (c.show_all) {
            ASSERT_TRUE(p.choose(*c.mode == 'h' ? CommandId::hex_show_all : CommandId::ascii_show_all));
        }
        ASSERT_TRUE(p.compare_and_wait());
        EXPECT_EQ(p.window().status().message().toStdString(), c.message);
        EXPECT_EQ(*c.mode == 'h' ? p.window().hex_results().count() : p.line_count(), c.results);
    }
}

} // namespace
} // namespace verodyne::test

namespace verodyne::test {
namespace {

TEST(FirstUse, TheResultsListShowsItsFocusAtOnce)
{
    // Tab from the New File field into the results: a row is current and selected before
    // any arrow key, in text and in hex mode.
    Sandbox box;
    for (const char* mode : {"a", "h"}) {
        Running p({box.file("old", "alpha\nbeta\ngamma\n"), box.file("new", "alpha\ngamma\nomega\n"), mode});
        app::MainWindow& w = shown_active(p);
        ASSERT_TRUE(p.compare_and_wait());
        QAbstractItemView* list =
            *mode == 'h' ? static_cast<QAbstractItemView*>(w.hex_view()->table()) : w.text_view();
        ASSERT_GT(list->model()->rowCount(), 1);
        w.new_entry()->setFocus();
        QTest::keyClick(w.new_entry(), Qt::Key_Tab);
        ASSERT_TRUE(list->hasFocus()) << mode;
        EXPECT_EQ(list->currentIndex().row(), 0) << mode;
        EXPECT_TRUE(list->selectionModel()->isRowSelected(0)) << mode;
        // A row chosen stays chosen when the focus comes back.
        QTest::keyClick(list, Qt::Key_Down);
        w.new_entry()->setFocus();
        QTest::keyClick(w.new_entry(), Qt::Key_Tab);
        EXPECT_EQ(list->currentIndex().row(), 1) << mode;
    }
    // A list that has the focus before its first lines come selects the first of them
    // (in a profile of its own: text mode, as at a first start).
    Sandbox first;
    Running p({first.file("old", "alpha\n"), first.file("new", "beta\n")});
    app::MainWindow& w = shown_active(p);
    w.text_view()->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(p.compare_and_wait());
    EXPECT_TRUE(w.text_view()->selectionModel()->isRowSelected(0));
}

} // namespace
} // namespace verodyne::test

namespace verodyne::test {
namespace {

TEST(FirstUse, ARuleShowsWhereTheLinesOfEachComparisonBegin)
{
    Sandbox box;
    const std::string o = box.file("old", "alpha\nbeta\n");
    const std::string n = box.file("new", "alpha\n");
    Running p({o, n, "a"});
    app::MainWindow& w = p.window();
    ASSERT_TRUE(p.compare_and_wait());
    ASSERT_TRUE(p.compare_and_wait());
    ASSERT_TRUE(p.compare_and_wait());
    EXPECT_EQ(p.lines(), (std::vector<std::string>(3, "Del(#0001) beta "))) << "no line is added";
    app::TextResultsView* view = w.text_view();
    EXPECT_TRUE(view->run_label(0).isEmpty()) << "none above the first comparison";
    for (int row : {1, 2}) {
        const QString label = view->run_label(row);
        EXPECT_TRUE(label.startsWith(QString::fromStdString(o + " \u2013 " + n + ", "))) << label.toStdString();
        EXPECT_EQ(label.size(), static_cast<qsizetype>(o.size() + n.size() + 3 + 2 + 8)) << "and the time";
        EXPECT_EQ(view->rowHeight(row), view->rowHeight(0) + view->rule_height()) << "room for the rule";
    }
    // The printout holds the lines only.
    ASSERT_TRUE(p.choose(CommandId::print));
    EXPECT_EQ(box.printed(), "Old File: " + o + "\nNew File: " + n + "\n" + std::string("Del(#0001) beta\n\r") +
                                 "Del(#0001) beta\n\r" + "Del(#0001) beta\n\r");
    // The rule is drawn: the band above the second comparison's line is not blank.
    w.showNormal();
    w.resize(600, 400);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    pump();
    const QImage shot = view->viewport()->grab().toImage();
    const QRect band(0, view->rowViewportPosition(1), view->viewport()->width(), view->rule_height());
    const QColor base = shot.pixelColor(band.right() - 1, band.top());
    int marked = 0;
    for (int y = band.top(); y < band.bottom(); ++y)
        for (int x = 0; x < band.width(); ++x)
            marked += shot.pixelColor(x, y) != base ? 1 : 0;
    EXPECT_GT(marked, 20);
    // Refresh takes the rules away with the lines.
    ASSERT_TRUE(p.choose(CommandId::refresh));
    ASSERT_TRUE(p.compare_and_wait());
    EXPECT_TRUE(view->run_label(1).isEmpty());
}

} // namespace
} // namespace verodyne::test
