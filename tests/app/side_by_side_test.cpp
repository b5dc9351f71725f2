// SPDX-License-Identifier: GPL-3.0-or-later
// Side by Side, worked through the real menu after a compare: the rows, the gutters'
// numbers and the fillers, moving from change to change, Find across both panes, Go To
// a line, selecting and copying lines, the status bar, Save As and Print as a unified
// diff, and going from one view to the other.

#include "program.hpp"

#include "app/dialogs/file_dialog.hpp"
#include "app/dialogs/message_box.hpp"
#include "app/help/help.hpp"
#include "app/results/side_by_side_pane.hpp"
#include "app/results/side_by_side_view.hpp"
#include "app/results/text_results.hpp"
#include "app/window/find_bar.hpp"
#include "app/window/result_browser.hpp"
#include "app/window/result_tasks.hpp"
#include "app/window/save_file.hpp"
#include "app/window/status_panel.hpp"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <unistd.h>

namespace verodyne::test {
namespace {

using app::RowTint;
using app::SideBySideView;
using engine::FileSide;
using O = FileSide;

std::string read(const std::string& name)
{
    std::ifstream f(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// Rows: 0 one/one, 1 two/TWO (changed), 2 three, 3 four, 4 five/filler (deleted),
// 5 six/six, 6 filler/seven (inserted).
const std::string old_text = "one\ntwo\nthree\nfour\nfive\nsix\n";
const std::string new_text = "one\nTWO\nthree\nfour\nsix\nseven\n";

// The program in Side by Side after comparing the two files.
struct Compared {
    explicit Compared(const Sandbox& box, const std::string& o = old_text, const std::string& n = new_text)
        : p({box.file("old", o), box.file("new", n)})
    {
        p.window().activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&p.window()));
        EXPECT_TRUE(p.choose(CommandId::side_by_side));
        EXPECT_TRUE(p.compare_and_wait());
    }
    [[nodiscard]] SideBySideView& view() const { return *p.window().side_by_side_view(); }
    Running p;
};

TEST(SideBySide, RowsStandLevelWithFillersAndLineNumbersFromOne)
{
    Sandbox box;
    Compared c(box);
    SideBySideView& v = c.view();
    ASSERT_TRUE(v.isVisible());
    ASSERT_NE(v.pair(), nullptr);
    EXPECT_EQ(c.p.line_count(), 0u) << "the result list is left as it was";
    ASSERT_EQ(v.rows(), 7u);
    const struct {
        QString left, right;
        RowTint left_tint, right_tint;
        QString left_text, right_text;
    } rows[] = {
        {"1", "1", RowTint::none, RowTint::none, "one", "one"},
        {"2", "2", RowTint::deleted, RowTint::inserted, "two", "TWO"},
        {"3", "3", RowTint::none, RowTint::none, "three", "three"},
        {"4", "4", RowTint::none, RowTint::none, "four", "four"},
        {"5", "", RowTint::deleted, RowTint::filler, "five", ""},
        {"6", "5", RowTint::none, RowTint::none, "six", "six"},
        {"", "6", RowTint::filler, RowTint::inserted, "", "seven"},
    };
    for (std::uint64_t r = 0; r < std::size(rows); ++r) {
        EXPECT_EQ(v.gutter_text(O::old_file, r), rows[r].left) << r;
        EXPECT_EQ(v.gutter_text(O::new_file, r), rows[r].right) << r;
        EXPECT_EQ(v.tint(O::old_file, r), rows[r].left_tint) << r;
        EXPECT_EQ(v.tint(O::new_file, r), rows[r].right_tint) << r;
        EXPECT_EQ(v.line_text(O::old_file, r), rows[r].left_text) << r;
        EXPECT_EQ(v.line_text(O::new_file, r), rows[r].right_text) << r;
    }
    EXPECT_EQ(c.p.window().status().message(), QStringLiteral("3 changes: 2 deleted, 2 inserted"));
    // F1 in a pane: the help of Side by Side.
    v.pane(O::new_file)->setFocus();
    QTest::keyClick(v.pane(O::new_file), Qt::Key_F1);
    ASSERT_FALSE(app::help::requested().empty());
    EXPECT_EQ(app::help::requested().back(), app::HelpPanel::view_side_by_side);
    // Painting every part at any size and with every mark on leaves all as it was.
    ASSERT_TRUE(c.p.choose(CommandId::show_whitespace));
    for (QWidget* w : {v.pane(O::old_file), v.pane(O::new_file), v.change_map()})
        EXPECT_FALSE(w->grab().isNull());
    EXPECT_EQ(v.line_text(O::old_file, 1), QStringLiteral("two")) << "marks are drawn, not put in the text";
}

TEST(SideBySide, APairThatDiffersInItsLineEndsOnlyIsToldSo)
{
    Sandbox box;
    {
        Compared c(box, "one\ntwo\n", "one\r\ntwo\r\n");
        EXPECT_EQ(c.p.window().status().message(),
                  QStringLiteral("The files differ only in their line ends: LF and CR LF (Options > Ascii Options > "
                                 "Ignore Line Ends passes over them)"));
    }
    Compared c(box, "one\ntwo\n", "one\r\nTWO\r\n");
    EXPECT_EQ(c.p.window().status().message(), QStringLiteral("1 change: 2 deleted, 2 inserted"))
        << "a line that really differs";
}

TEST(SideBySide, NextAndPreviousChangeGoRoundWithTheirPlaceInTheStatusBar)
{
    Sandbox box;
    Compared c(box);
    SideBySideView& v = c.view();
    const app::StatusPanel& status = c.p.window().status();
    const struct {
        std::uint64_t first, last;
    } changes[] = {{1, 1}, {4, 4}, {6, 6}};
    for (int round = 0; round < 2; ++round)
        for (std::size_t k = 0; k < std::size(changes); ++k) {
            ASSERT_TRUE(c.p.choose(CommandId::next_change));
            EXPECT_EQ(v.current_row(), changes[k].first) << "round " << round;
            EXPECT_EQ(v.selection_first(), changes[k].first);
            EXPECT_EQ(v.selection_last(), changes[k].last);
            EXPECT_EQ(status.message(), QStringLiteral("change %1 of 3").arg(k + 1));
        }
    ASSERT_TRUE(c.p.choose(CommandId::next_change));
    EXPECT_EQ(v.current_row(), 1u);
    ASSERT_TRUE(c.p.choose(CommandId::previous_change));
    EXPECT_EQ(v.current_row(), 6u) << "back round from the first to the last";
    ASSERT_TRUE(c.p.choose(CommandId::previous_change));
    EXPECT_EQ(v.current_row(), 4u);
    // The keys, in a pane: F8 and Alt+Up; a row between changes shows the changes' count.
    QWidget* pane = v.pane(O::new_file);
    pane->setFocus();
    QTest::keyClick(pane, Qt::Key_F8);
    EXPECT_EQ(v.current_row(), 6u);
    QTest::keyClick(pane, Qt::Key_Up, Qt::AltModifier);
    EXPECT_EQ(v.current_row(), 4u);
    QTest::keyClick(pane, Qt::Key_Down);
    EXPECT_EQ(v.current_row(), 5u);
    EXPECT_EQ(status.message(), QStringLiteral("3 changes: 2 deleted, 2 inserted"));
    // A click on the change map goes to the change drawn there.
    QWidget* map = v.change_map();
    const int y = static_cast<int>((1.5 / 7.0) * map->height());
    QTest::mouseClick(map, Qt::LeftButton, {}, QPoint(map->width() / 2, y));
    EXPECT_EQ(v.current_row(), 1u);
    EXPECT_EQ(status.message(), QStringLiteral("change 1 of 3"));
}

TEST(SideBySide, FindGoesThroughBothPanesRoundTheEndsWithTheCaseOption)
{
    Sandbox box;
    Compared c(box);
    SideBySideView& v = c.view();
    ASSERT_TRUE(c.p.choose(CommandId::find));
    app::FindBar* bar = c.p.window().browser().find_bar();
    ASSERT_NE(bar, nullptr);
    bar->entry()->setText(QStringLiteral("SIX"));
    const struct {
        CommandId command;
        std::uint64_t row;
        FileSide side;
        const char* result;
    } steps[] = {
        {CommandId::find_next, 5, O::old_file, ""},
        {CommandId::find_next, 5, O::new_file, ""},
        {CommandId::find_next, 5, O::old_file, "Went round"},
        {CommandId::find_previous, 5, O::new_file, "Went round"},
    };
    for (const auto& s : steps) {
        ASSERT_TRUE(c.p.choose(s.command));
        ASSERT_TRUE(v.match().has_value());
        EXPECT_EQ(v.match()->row, s.row);
        EXPECT_EQ(v.match()->side, s.side);
        EXPECT_EQ(v.current_row(), s.row);
        EXPECT_EQ(bar->result(), QString::fromLatin1(s.result));
    }
    bar->case_box()->setChecked(true);
    ASSERT_TRUE(c.p.choose(CommandId::find_next));
    EXPECT_EQ(bar->result(), QStringLiteral("Not found"));
    bar->entry()->setText(QStringLiteral("TWO"));
    ASSERT_TRUE(c.p.choose(CommandId::find_next));
    ASSERT_TRUE(v.match().has_value());
    EXPECT_EQ(v.match()->row, 1u);
    EXPECT_EQ(v.match()->side, O::new_file) << "only the New File has it in capitals";
    ASSERT_TRUE(c.p.choose(CommandId::find_next));
    EXPECT_EQ(bar->result(), QStringLiteral("Only this match"));
}

TEST(SideBySide, GoToTakesALineOfEitherFile)
{
    Sandbox box;
    Compared c(box);
    SideBySideView& v = c.view();
    const struct {
        int side; // 0 Old File, 1 New File
        const char* line;
        std::uint64_t row;
    } cases[] = {
        {1, "6", 6},  // seven, facing a filler
        {0, "5", 4},  // five, deleted
        {1, "5", 5},  // six in the New File
        {0, "99", 5}, // past the end: the last line
    };
    for (const auto& g : cases) {
        ASSERT_TRUE(c.p.choose(CommandId::go_to));
        auto* dialog = c.p.window().findChild<QDialog*>(QStringLiteral("go_to_line_dialog"));
        ASSERT_NE(dialog, nullptr);
        dialog->findChild<QComboBox*>(QStringLiteral("go_to_side"))->setCurrentIndex(g.side);
        dialog->findChild<QLineEdit*>(QStringLiteral("go_to_line"))->setText(QString::fromLatin1(g.line));
        dialog->accept();
        pump();
        EXPECT_EQ(v.current_row(), g.row) << g.line;
        EXPECT_EQ(v.selection_side(), g.side == 0 ? O::old_file : O::new_file);
        // The pane of that file has the focus once the window is active again (the
        // offscreen platform has no window manager to bring it back by itself).
        c.p.window().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&c.p.window()));
        EXPECT_TRUE(v.pane(v.selection_side())->hasFocus()) << g.line;
    }
}

TEST(SideBySide, CopyTakesTheSelectedLinesOfThePaneWithTheFocus)
{
    Sandbox box;
    Compared c(box);
    SideBySideView& v = c.view();
    const auto click = [&](FileSide side, int row, Qt::KeyboardModifiers keys = {}) {
        QTest::mouseClick(v.pane(side), Qt::LeftButton, keys, QPoint(60, row * v.row_height() + v.row_height() / 2));
    };
    // Rows 2 to 5, selected with Shift and the arrow keys from the row clicked.
    const auto select_rows = [&](FileSide side) {
        click(side, 2);
        for (int k = 0; k < 3; ++k)
            QTest::keyClick(v.pane(side), Qt::Key_Down, Qt::ShiftModifier);
    };
    select_rows(O::old_file);
    QTest::keyClick(v.pane(O::old_file), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("three\nfour\nfive\nsix\n"));
    select_rows(O::new_file);
    QTest::keyClick(v.pane(O::new_file), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("three\nfour\nsix\n")) << "a filler has no line";
    QTest::keyClick(v.pane(O::new_file), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(v.selected_text(), new_text);
    EXPECT_EQ(c.p.window().browser().selected_text(), new_text);
    // Shift with the arrow keys widens the selection from the row clicked.
    click(O::old_file, 4);
    QTest::keyClick(v.pane(O::old_file), Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(v.selected_text(), "four\nfive\n");
}

TEST(SideBySide, SaveAsAndPrintGiveAUnifiedDiffThatPatchAppliesToTheOldFile)
{
    Sandbox box;
    // A carriage return, a tab and a New File without a final line feed.
    const std::string o = "alpha\r\nbeta\n\tgamma\ndelta\nepsilon\nzeta\neta\ntheta\niota\n";
    const std::string n = "alpha\nbeta\n\tgamma!\ndelta\nepsilon\nzeta\neta\ntheta\niota\nkappa";
    Compared c(box, o, n);
    const std::string target = box.path("pair.diff");
    app::file_dialog::set_next_file_name(QString::fromStdString(target));
    ASSERT_TRUE(c.p.choose(CommandId::save_as));
    const std::string diff = read(target);
    ASSERT_NE(diff.find("@@ -1,"), std::string::npos) << diff;
    EXPECT_EQ(diff.rfind("--- ", 0), 0u) << diff;
    const std::string patched = box.path("patched");
    const std::string command = "patch -s -o '" + patched + "' '" + box.path("old") + "' < '" + target + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << diff;
    EXPECT_EQ(read(patched), n);
    // Print: the heading, then the same lines.
    ASSERT_TRUE(c.p.choose(CommandId::print));
    const std::string printed = box.printed();
    std::string expected = "Old File: " + box.path("old") + "\nNew File: " + box.path("new") + "\n";
    for (std::size_t at = 0; at < diff.size();) {
        const std::size_t end = diff.find('\n', at);
        expected += diff.substr(at, end - at) + "\n\r";
        at = end + 1;
    }
    EXPECT_EQ(printed, expected);
}

// A pair whose unified diff would be wrong is neither saved nor printed: each says why
// in its error box, in the same words, and leaves no file and no printout.
TEST(SideBySide, SaveAsAndPrintRefuseAPairWhoseDiffWouldBeWrong)
{
    // Large enough to be mapped rather than read, so that its shrinking is found.
    std::string lines;
    for (int i = 0; i < 20000; ++i)
        lines += "line " + std::to_string(i) + " of the Old File\n";
    std::string changed_lines = lines;
    changed_lines.replace(changed_lines.find("line 10000 "), 4, "LINE");
    struct Case {
        const char* what;
        std::string old_bytes;
        std::string new_bytes;
        bool shrink_old; // the Old File shrinks after the comparison
        std::string reason;
    };
    const Case cases[] = {
        {"a zero byte", "keep\nold\n", std::string("keep\0new\n", 9), false,
         "a compared file holds a zero byte, which a unified diff cannot hold"},
        {"a file that shrank", lines, changed_lines, true, "a compared file changed after the comparison; compare again"},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.what);
        Sandbox box;
        Compared c(box, t.old_bytes, t.new_bytes);
        ASSERT_NE(c.view().pair(), nullptr);
        ASSERT_GT(c.view().pair()->changes(), 0u);
        if (t.shrink_old) {
            ASSERT_EQ(::truncate(box.path("old").c_str(), 0), 0);
        }
        BoxWatch boxes;
        const std::string target = box.path("pair.diff");
        app::file_dialog::set_next_file_name(QString::fromStdString(target));
        ASSERT_TRUE(c.p.choose(CommandId::save_as));
        ASSERT_TRUE(c.p.choose(CommandId::print));
        ASSERT_EQ(boxes.count(), 2u);
        std::string sentence = t.reason + ".";
        sentence[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(sentence[0])));
        EXPECT_EQ(boxes.texts_and_titles(),
                  (std::vector<std::pair<std::string, std::string>>{
                      {target + " cannot be written: " + t.reason, "Save Error"}, {sentence, "Print Error"}}));
        EXPECT_FALSE(std::filesystem::exists(target));
        EXPECT_EQ(box.printed(), "");
    }
}

// Save As of a large pair runs beside the window: the window goes on taking events, the
// status bar tells the save and its end, no second Save As can be chosen meanwhile and the
// panes take no edits, and the file is the one a save on the window thread writes. Exit
// during a save waits for it: the file is written whole.
TEST(SideBySide, SaveAsOfALargePairRunsBesideTheWindowAndExitWaitsForIt)
{
    Sandbox box;
    std::string o;
    std::string n;
    for (int i = 0; i < 600000; ++i) {
        const std::string line = "line " + std::to_string(i) + " of the pair\n";
        o += line;
        n += i % 50 == 7 ? "changed " + line : line;
    }
    std::optional<Compared> c(std::in_place, box, o, n);
    const std::shared_ptr<const engine::AlignedPair> pair = c->view().pair();
    ASSERT_NE(pair, nullptr);
    app::MainWindow& w = c->p.window();
    ASSERT_GE(pair->lines(O::old_file) + pair->lines(O::new_file), w.tasks().runner().at_once_units());
    const std::string expected_name = box.path("expected.diff");
    QString reason;
    ASSERT_TRUE(app::save_unified(QString::fromStdString(expected_name), *pair, box.path("old"), box.path("new"), reason))
        << reason.toStdString();
    const std::string expected = read(expected_name);
    ASSERT_GT(expected.size(), 1000000u);

    int ticks_while_saving = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout,
                     [&] { ticks_while_saving += w.tasks().runner().running() ? 1 : 0; });
    ticker.start(0);
    const std::string target = box.path("pair.diff");
    app::file_dialog::set_next_file_name(QString::fromStdString(target));
    ASSERT_TRUE(c->p.choose(CommandId::save_as));
    ASSERT_TRUE(w.tasks().runner().running()) << "the save runs beside the window";
    EXPECT_EQ(w.status().message().toStdString(), "Saving the differences to " + target + "\u2026");
    EXPECT_FALSE(c->p.enabled(CommandId::save_as)) << "one save at a time";
    EXPECT_TRUE(c->p.enabled(CommandId::stop));
    EXPECT_FALSE(c->view().editable()) << "no edit while the save reads the pair";
    ASSERT_TRUE(wait_until([&] { return !w.tasks().runner().running(); }));
    ticker.stop();
    EXPECT_GT(ticks_while_saving, 0);
    EXPECT_EQ(w.status().message().toStdString(), "The differences are saved to " + target + ".");
    EXPECT_EQ(read(target), expected);
    EXPECT_TRUE(c->view().editable());
    EXPECT_TRUE(c->p.enabled(CommandId::save_as));

    const std::string on_exit = box.path("on-exit.diff");
    app::file_dialog::set_next_file_name(QString::fromStdString(on_exit));
    ASSERT_TRUE(c->p.choose(CommandId::save_as));
    ASSERT_TRUE(w.tasks().runner().running());
    ASSERT_TRUE(c->p.choose(CommandId::exit));
    c.reset();
    EXPECT_EQ(read(on_exit), expected);
}

TEST(SideBySide, AFileThatShrinksAfterTheComparisonIsNoLongerDrawnNorCopied)
{
    Sandbox box;
    // Large enough to be mapped rather than read.
    std::string o;
    for (int i = 0; i < 20000; ++i)
        o += "line " + std::to_string(i) + " of the Old File\n";
    std::string n = o;
    n.replace(n.find("line 10000 "), 4, "LINE");
    Compared c(box, o, n);
    SideBySideView& v = c.view();
    ASSERT_GT(v.rows(), 0u);
    ASSERT_TRUE(c.p.choose(CommandId::next_change));
    ASSERT_EQ(v.current_row(), 10000u);
    ASSERT_EQ(::truncate(box.path("old").c_str(), 0), 0);
    // The first paint may read zeros where the pages went; nothing ends the program, and
    // from then on the pair is told as changed.
    for (int i = 0; i < 2; ++i)
        for (QWidget* w : {v.pane(O::old_file), v.pane(O::new_file), v.change_map()})
            EXPECT_FALSE(w->grab().isNull());
    EXPECT_TRUE(v.pair()->damaged());
    EXPECT_EQ(v.selected_text(), "");
    EXPECT_EQ(v.gutter_text(O::old_file, 0), QString());
    ASSERT_TRUE(c.p.choose(CommandId::find));
    c.p.window().browser().find_bar()->entry()->setText(QStringLiteral("line"));
    ASSERT_TRUE(c.p.choose(CommandId::find_next));
    EXPECT_EQ(c.p.window().browser().find_bar()->result(), QStringLiteral("Not found"));
}

TEST(SideBySide, ChoosingTheOtherViewComparesAgainUnlessItHoldsThePair)
{
    Sandbox box;
    Running p({box.file("old", old_text), box.file("new", new_text)});
    SideBySideView& v = *p.window().side_by_side_view();
    ASSERT_TRUE(p.compare_and_wait());
    const std::vector<std::string> list = p.lines();
    ASSERT_FALSE(list.empty());
    EXPECT_FALSE(v.isVisible());
    ASSERT_TRUE(p.choose(CommandId::side_by_side));
    ASSERT_TRUE(wait_until([&] { return p.idle() && v.pair() != nullptr; }));
    EXPECT_TRUE(v.isVisible());
    EXPECT_EQ(v.rows(), 7u);
    EXPECT_EQ(p.lines(), list) << "the list keeps its lines";
    const QString list_status = QStringLiteral("2 deleted, 2 inserted");
    const QString pair_status = QStringLiteral("3 changes: 2 deleted, 2 inserted");
    EXPECT_EQ(p.window().status().message(), pair_status);
    const auto* pair = v.pair().get();
    QTest::keyClick(&p.window(), Qt::Key_1, Qt::ControlModifier);
    pump();
    EXPECT_TRUE(p.checked(CommandId::result_list));
    EXPECT_FALSE(v.isVisible());
    EXPECT_TRUE(p.idle()) << "the list holds this pair's lines: nothing to compare";
    EXPECT_EQ(p.lines(), list);
    EXPECT_EQ(p.window().status().message(), list_status) << "each view tells its own results";
    QTest::keyClick(&p.window(), Qt::Key_2, Qt::ControlModifier);
    pump();
    EXPECT_TRUE(p.idle());
    EXPECT_EQ(v.pair().get(), pair) << "the pair shown already stays";
    EXPECT_EQ(p.window().status().message(), pair_status);
    // Another New File: its pair is compared for the view chosen.
    p.window().new_entry()->setText(QString::fromStdString(box.file("other", "one\n")));
    QTest::keyClick(&p.window(), Qt::Key_1, Qt::ControlModifier);
    ASSERT_TRUE(wait_until([&] { return p.idle() && p.lines().size() > list.size(); }));
    const std::vector<std::string> after = p.lines();
    EXPECT_EQ(std::vector<std::string>(after.begin(), after.begin() + static_cast<long>(list.size())), list)
        << "the list's earlier lines stay as they were";
}

TEST(SideBySide, OpensAtTheFirstChangeAndCountsOneChangeInTheSingular)
{
    Sandbox box;
    std::string old_lines;
    for (int i = 1; i <= 400; ++i)
        old_lines += "line " + std::to_string(i) + "\n";
    std::string new_lines = old_lines;
    new_lines.replace(new_lines.find("line 300\n"), 9, "LINE 300\n");
    Compared c(box, old_lines, new_lines);
    SideBySideView& v = c.view();
    ASSERT_NE(v.pair(), nullptr);
    const std::uint64_t change = v.pair()->change_row(0);
    EXPECT_EQ(change, 299u);
    EXPECT_GT(v.top_row(), 0u) << "not on the unchanged lines at the top";
    EXPECT_LE(v.top_row(), change);
    EXPECT_LT(change, v.top_row() + v.rows_in_sight()) << "the change is in sight";
    EXPECT_EQ(c.p.window().status().message(), QStringLiteral("1 change: 1 deleted, 1 inserted"));
}

TEST(SideBySide, NextChangeScrollsSidewaysToWhereALongLineDiffers)
{
    Sandbox box;
    const std::string head(10000, 'a');
    Compared c(box, "same\n" + head + "OLD tail\nsame\n", "same\n" + head + "NEW tail\nsame\n");
    SideBySideView& v = c.view();
    ASSERT_NE(v.pair(), nullptr);
    v.go_to_change(true);
    const double column_px = static_cast<double>(v.left_pixel());
    EXPECT_GT(v.left_pixel(), 0) << "scrolled sideways";
    // The column where the lines differ is in sight: 10,000 characters in.
    const double char_width = QFontMetricsF(v.font()).horizontalAdvance(QLatin1Char('a'));
    const double x = 10000.0 * char_width;
    EXPECT_LE(column_px, x);
    EXPECT_LT(x - column_px, v.pane(O::old_file)->width());
}

TEST(SideBySide, WrapLinesKeepsTheRowsLevelAndTheCaretTheMouseAndThePushesRight)
{
    Sandbox box;
    // Row 1 a line of 300 characters that differs at its 251st; row 3 a short change.
    std::string line;
    for (int k = 0; k < 30; ++k)
        line += "0123456789";
    std::string other = line;
    other[250] = '#';
    Compared c(box, "one\n" + line + "\nthree\nfour\n", "one\n" + other + "\nthree\nFOUR\n");
    SideBySideView& v = c.view();
    ASSERT_NE(v.pair(), nullptr);
    const std::uint64_t shown_before = v.rows_in_sight();
    ASSERT_TRUE(c.p.choose(CommandId::wrap_lines));
    ASSERT_TRUE(v.wrap_lines());
    const std::uint64_t w = v.wrap_columns();
    const int rh = v.row_height();
    ASSERT_LT(w, 300u) << "the panes are narrower than the line";
    EXPECT_EQ(v.row_lines(1), static_cast<int>((300 + w - 1) / w)) << "both panes as tall as the line needs";
    EXPECT_EQ(v.row_lines(0), 1);
    EXPECT_EQ(v.row_y(2), (1 + v.row_lines(1)) * rh);
    EXPECT_LE(v.rows_in_sight(), shown_before);
    EXPECT_FALSE(v.horizontal_bar()->isVisible()) << "nothing to scroll sideways";
    // Next Change goes to the long line's change without scrolling sideways.
    ASSERT_TRUE(c.p.choose(CommandId::next_change));
    EXPECT_EQ(v.current_row(), std::optional<std::uint64_t>(1));
    EXPECT_EQ(v.left_pixel(), 0);
    // A click on the wrapped line's second line of the pane puts the caret there.
    const auto* pane = static_cast<const app::SideBySidePane*>(v.pane(O::old_file));
    const double cw = QFontMetricsF(v.font()).horizontalAdvance(QLatin1Char('M'));
    const int x = pane->gutter_width() + app::side_by_side::text_margin + static_cast<int>(5 * cw) + 1;
    QTest::mouseClick(v.pane(O::old_file), Qt::LeftButton, {}, QPoint(x, v.row_y(1) + rh + rh / 2));
    EXPECT_EQ(v.caret(O::old_file), (engine::TextPlace{1, static_cast<std::size_t>(w + 5)}));
    QTest::keyClicks(v.pane(O::old_file), QStringLiteral("!"));
    EXPECT_EQ(v.pair()->text(O::old_file, 1).substr(w + 5, 1), "!");
    QTest::keyClick(v.pane(O::old_file), Qt::Key_Z, Qt::ControlModifier);
    // A click on the row after the tall one reaches that row, and its arrow pushes its change.
    QTest::mouseClick(v.pane(O::new_file), Qt::LeftButton, {}, QPoint(x, v.row_y(3) + rh / 2));
    EXPECT_EQ(v.current_row(), std::optional<std::uint64_t>(3));
    QWidget* strip = v.push_strip();
    QTest::mouseClick(strip, Qt::LeftButton, {}, QPoint(strip->width() - 3, v.row_y(3) + rh / 2));
    EXPECT_EQ(v.pair()->text(O::old_file, 3), "FOUR") << "the change of row 3 was pushed";
    EXPECT_EQ(v.pair()->changes(), 1u);
    // Off again: one line a row.
    ASSERT_TRUE(c.p.choose(CommandId::wrap_lines));
    EXPECT_EQ(v.row_lines(1), 1);
    EXPECT_EQ(v.row_y(2), 2 * rh);
}

} // namespace
} // namespace verodyne::test
