// SPDX-License-Identifier: GPL-3.0-or-later
// The View menu and moving about the results, worked through the real menu: the view
// choices and their keys in the profile, Hex Pairs, Find, Next and Previous Change,
// selecting and copying rows, Go To an offset, Save As, and --compare.

#include "program.hpp"

#include "app/results/side_by_side_view.hpp"

#include "app/dialogs/file_dialog.hpp"
#include "app/dialogs/message_box.hpp"
#include "app/results/hex_results.hpp"
#include "app/results/hex_table.hpp"
#include "app/results/text_results.hpp"
#include "app/window/find_bar.hpp"
#include "app/window/result_browser.hpp"
#include "app/window/status_panel.hpp"
#include "engine/file_save.hpp"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QInputDialog>
#include <QLineEdit>
#include <QSettings>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/mount.h>
#include <sys/stat.h>

namespace verodyne::test {
namespace {

using Lines = std::vector<std::string>;

// Reads in binary, so line ends and trailing spaces come back byte for byte. A file that cannot be
// opened gives an empty string rather than an error, so a comparison with non-empty text also
// fails when the file is absent.
std::string read(const std::string& name)
{
    std::ifstream f(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// Opens the profile afresh as an INI file and gives the value as text: a stored switch reads
// "true" or "false", and a key that was not written reads as an empty string. The tests call it
// after a Running has finished, so that the settings are already on disk.
QString stored(const Sandbox& box, const char* key)
{
    QSettings ini(QString::fromStdString(box.profile()), QSettings::IniFormat);
    return ini.value(QLatin1String(key)).toString();
}

// The rows of the shown list that are selected, in order.
std::vector<int> selected_rows(QAbstractItemView* t)
{
    std::vector<int> rows;
    for (const QModelIndex& i : t->selectionModel()->selectedRows())
        rows.push_back(i.row());
    // Qt promises no order for selectedRows(), and the tests compare the result with ascending
    // lists such as {1, 2}, so the rows are sorted here.
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Gives -1 when the list has no current row, since an invalid index has row -1.
int current_row(QAbstractItemView* t)
{
    return t->currentIndex().row();
}

// Puts a settings record into the profile for the next Running to start from, so the tests call it
// before they make one. The show-all flag is set for text and hex alike, so a caller need not know
// which of the two its mode reads.
void store_mode(const Sandbox& box, app::Mode mode, bool show_all = false)
{
    app::LiveSettings s;
    app::select_only(s, mode);
    s.asciishowalldata = show_all;
    s.hexshowalldata = show_all;
    const auto r = app::to_record(s);
    box.store_record({r.begin(), r.end()});
}

// Three program runs share one Sandbox, and so one profile. Each Running has a block of its own,
// so that one run has ended before the next starts or the profile is read from outside.
TEST(ViewMenu, TheChoicesAreKeptUnderKeysOfTheirOwnAndNeverInTheRecord)
{
    Sandbox box;
    std::vector<unsigned char> record_before;
    {
        Running p;
        EXPECT_TRUE(p.checked(CommandId::result_list)) << "the list is the default";
        EXPECT_FALSE(p.checked(CommandId::show_whitespace));
        EXPECT_FALSE(p.checked(CommandId::hex_pairs));
        EXPECT_FALSE(p.checked(CommandId::wrap_lines)) << "lines are not wrapped at first";
        p.finish();
        // Taken after a first run has finished, not from the untouched profile. The later check
        // then compares two records from finished runs, and the view choices made in between are
        // the difference under test.
        record_before = box.stored_record();
    }
    {
        Running p;
        ASSERT_TRUE(p.choose(CommandId::show_whitespace));
        ASSERT_TRUE(p.choose(CommandId::hex_pairs));
        ASSERT_TRUE(p.choose(CommandId::wrap_lines));
        EXPECT_TRUE(p.checked(CommandId::show_whitespace));
        EXPECT_TRUE(p.checked(CommandId::hex_pairs));
        EXPECT_TRUE(p.checked(CommandId::result_list));
        p.finish();
    }
    EXPECT_EQ(box.stored_record(), record_before) << "the 40 bytes stay as they were";
    EXPECT_EQ(stored(box, "VERODYNE/ShowWhitespace"), QStringLiteral("true"));
    EXPECT_EQ(stored(box, "VERODYNE/HexPairs"), QStringLiteral("true"));
    EXPECT_EQ(stored(box, "VERODYNE/WrapLines"), QStringLiteral("true"));
    // Side by side was not chosen in either run, yet its key must hold "false". A missing key
    // would read as an empty string and fail here, so this also shows that an unchosen view is
    // written out.
    EXPECT_EQ(stored(box, "VERODYNE/SideBySide"), QStringLiteral("false"));
    {
        Running p;
        EXPECT_TRUE(p.checked(CommandId::show_whitespace)) << "brought back";
        EXPECT_TRUE(p.checked(CommandId::wrap_lines));
        // The check mark and the view's own state are tested separately: a choice read back into
        // the menu but not passed on to the view would fail here.
        EXPECT_TRUE(p.window().side_by_side_view()->wrap_lines());
        EXPECT_TRUE(p.checked(CommandId::hex_pairs));
        EXPECT_TRUE(p.window().hex_results().pairs());
        // Hex pairs came back switched on, so choosing it again switches it off. The result list
        // is one of a set of choices instead, and choosing it twice leaves it on.
        ASSERT_TRUE(p.choose(CommandId::hex_pairs));
        EXPECT_FALSE(p.window().hex_results().pairs());
        ASSERT_TRUE(p.choose(CommandId::result_list));
        EXPECT_TRUE(p.checked(CommandId::result_list)) << "choosing the checked choice keeps it";
    }
    EXPECT_EQ(stored(box, "VERODYNE/HexPairs"), QStringLiteral("false"));
}

TEST(HexPairs, DigitsStandSideBySideAndThePrintoutKeepsItsForm)
{
    Sandbox box;
    store_mode(box, app::Mode::hex);
    // Row 0 differs in byte 1 (a tab against 'b'); the Old File ends inside row 1.
    const std::string o = box.file("old", std::string("a\tc d\x80\xff") + "0123456789" + "xyz");
    // The texts are joined from pieces because a hex escape in C++ takes in every hex digit after
    // it: \xff followed directly by 0123456789 would be read as one escape. The Old File has 7 +
    // 10 + 3 = 20 bytes and the New File 19, so row 1 holds four bytes on one side and three on
    // the other.
    const std::string n = box.file("new", std::string("abc d\x80\xff") + "0123456789" + "xy");
    Running p({o, n});
    ASSERT_TRUE(p.compare_and_wait());
    ASSERT_TRUE(p.choose(CommandId::print));
    // Printed while hex pairs is off, as the pattern for the second printout made with it on.
    const std::string printed_before = box.printed();
    const QAbstractItemModel* m = p.window().hex_view()->table()->model();
    ASSERT_EQ(m->rowCount(), 2);
    // Each byte is one column of two digits, read downwards. The first three bytes, 61 09 63, give
    // 606 on the upper line and 193 on the lower one.
    const QString two_lines = m->data(m->index(0, 1)).toString();
    EXPECT_EQ(two_lines, QStringLiteral("606268f333333333\n193040f012345678")) << "off: high digits above low";

    ASSERT_TRUE(p.choose(CommandId::hex_pairs));
    // Asks the model anew at each call, so the same lambda shows the cells in whichever form is
    // switched on at that moment.
    const auto cell = [&](int r, int c) { return m->data(m->index(r, c)).toString(); };
    EXPECT_EQ(cell(0, 1), QStringLiteral("61 09 63 20 64 80 FF 30 31 32 33 34 35 36 37 38"));
    EXPECT_EQ(cell(0, 2), QString::fromUtf8("a\u00b7c d\u00b7\u00b7012345678")) << "unshowable bytes as a middle dot";
    EXPECT_EQ(cell(0, 3), QStringLiteral("61 62 63 20 64 80 FF 30 31 32 33 34 35 36 37 38"));
    EXPECT_EQ(cell(1, 1), QStringLiteral("39 78 79 7A"));
    EXPECT_EQ(cell(1, 3), QStringLiteral("39 78 79")) << "bytes past the end are left out";
    EXPECT_EQ(cell(1, 4), QStringLiteral("9xy"));
    // The stride is the number of characters from one byte to the next in a cell. In the digits
    // column that is two digits and a space, so byte 5 starts at character 15; in the text column
    // each byte is one character.
    EXPECT_EQ(m->data(m->index(0, 1), app::byte_stride_role).toInt(), 3);
    EXPECT_EQ(m->data(m->index(0, 2), app::byte_stride_role).toInt(), 1);
    // A bit mask with bit n for byte n of the row. Only byte 1 differs, 09 against 62, so the mask
    // is 1 << 1 = 0x2, whichever form the digits are shown in.
    EXPECT_EQ(m->data(m->index(0, 1), app::differing_bytes_role).toUInt(), 0x2u) << "the same bytes differ";
    EXPECT_TRUE(m->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString().endsWith(QStringLiteral("0E 0F")));
    const app::HexTable* t = p.window().hex_view()->table();
    EXPECT_LT(t->row_height(), 2 * t->fontMetrics().lineSpacing()) << "one line a row";

    // The first printout is removed, so that what is read next can only have come from the second
    // print.
    std::filesystem::remove(box.printer_file());
    ASSERT_TRUE(p.choose(CommandId::print));
    EXPECT_EQ(box.printed(), printed_before) << "the printout keeps its form";
    ASSERT_TRUE(p.choose(CommandId::hex_pairs));
    EXPECT_EQ(cell(0, 1), two_lines);
}

// Text results with every line shown: same lines part the runs of changes.
const std::string runs_old = "a\nb\nc\nd\ne\nf\ng\nh\n";
const std::string runs_new = "a\nB\nC\nd\ne\nF\ng\nh\nI\n";

TEST(NextChange, GoesFromRunToRunAndRoundAtEitherEnd)
{
    Sandbox box;
    store_mode(box, app::Mode::text, true);
    Running p({box.file("old", runs_old), box.file("new", runs_new)});
    ASSERT_TRUE(p.compare_and_wait());
    const Lines lines = p.lines();
    ASSERT_GE(lines.size(), 10u);
    QTableView* t = p.window().text_view();
    // The rows where each run starts, read from the lines: a change after a same line.
    std::vector<int> starts;
    // A same line starts with its line number, and so with '0' in files this short, while a
    // changed line starts with Del or Ins. A run therefore starts at a changed line that is first
    // in the list or follows a same line.
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i][0] != '0' && (i == 0 || lines[i - 1][0] == '0'))
            starts.push_back(static_cast<int>(i));
    ASSERT_EQ(starts.size(), 3u);
    // The second round begins on the last run, so its first step also checks the way round from
    // the end to the beginning.
    for (int round = 0; round < 2; ++round)
        for (int start : starts) {
            ASSERT_TRUE(p.choose(CommandId::next_change));
            EXPECT_EQ(current_row(t), start) << "round " << round;
        }
    // The whole run is selected: Del b, Del c, Ins B, Ins C.
    ASSERT_TRUE(p.choose(CommandId::next_change));
    // The step before this one went round the end once more, from the third run to the first. The
    // selection must cover all four rows of that run, not only the row that became current.
    EXPECT_EQ(selected_rows(t), (std::vector<int>{starts[0], starts[0] + 1, starts[0] + 2, starts[0] + 3}));
    ASSERT_TRUE(p.choose(CommandId::previous_change));
    EXPECT_EQ(current_row(t), starts[2]) << "back round from the first to the last";
    ASSERT_TRUE(p.choose(CommandId::previous_change));
    EXPECT_EQ(current_row(t), starts[1]);
    // From inside a run, back goes to the run before it.
    t->setCurrentIndex(t->model()->index(starts[1] + 1, 0));
    // The current row was the second row of the middle run. Going to that run's own start would
    // give starts[1]; the command must leave the run altogether and reach starts[0].
    ASSERT_TRUE(p.choose(CommandId::previous_change));
    EXPECT_EQ(current_row(t), starts[0]);
    // F8 and Alt+Down are the keys.
    QTest::keyClick(t, Qt::Key_F8);
    EXPECT_EQ(current_row(t), starts[1]);
    QTest::keyClick(t, Qt::Key_Up, Qt::AltModifier);
    EXPECT_EQ(current_row(t), starts[0]);
}

// Without the same lines, the runs of changes stand one beside the other in the list;
// each is still a run of its own, for Next Change as for Previous Change.
TEST(NextChange, RunsSideBySideInTheListAreEachARunOfTheirOwn)
{
    Sandbox box;
    // With show-all off the same lines are left out, so no row in the list parts one run from the
    // next. The runs have to be told apart by something other than a same line between them.
    store_mode(box, app::Mode::text, false);
    Running p({box.file("old", runs_old), box.file("new", runs_new)});
    ASSERT_TRUE(p.compare_and_wait());
    ASSERT_EQ(p.lines().size(), 7u) << "B C for b c, F for f, I added";
    QTableView* t = p.window().text_view();
    // Rows 0 to 3 are Del b, Del c, Ins B and Ins C, rows 4 and 5 are Del f and Ins F, and row 6
    // is Ins I.
    const std::vector<int> runs[] = {{0, 1, 2, 3}, {4, 5}, {6}};
    ASSERT_EQ(current_row(t), 0) << "the list starts on its first row";
    // The current row 0 already lies in run 0, so the first step goes on to run 1. From run 2 the
    // list goes round to run 0.
    for (const int k : {1, 2, 0}) {
        ASSERT_TRUE(p.choose(CommandId::next_change));
        EXPECT_EQ(selected_rows(t), runs[k]) << "on to run " << k;
    }
    // The steps forward ended on run 0, so the first step back goes round to run 2, and the last
    // one goes round from run 0 again.
    for (const int k : {2, 1, 0, 2}) {
        ASSERT_TRUE(p.choose(CommandId::previous_change));
        EXPECT_EQ(selected_rows(t), runs[k]) << "back to run " << k;
    }
}

TEST(NextChange, HexRowsAtConsecutiveOffsetsAreOneRun)
{
    Sandbox box;
    store_mode(box, app::Mode::hex, true);
    // Eight full rows of 16 bytes, so byte 16 * r is the first byte of row r.
    std::string o(16 * 8, 'x');
    std::string n = o;
    n[16] = n[32] = n[16 * 5] = 'y'; // rows 1-2 and row 5 differ
    Running p({box.file("old", o), box.file("new", n)});
    ASSERT_TRUE(p.compare_and_wait());
    QAbstractItemView* t = p.window().hex_view()->table();
    ASSERT_GE(t->model()->rowCount(), 8);
    ASSERT_TRUE(p.choose(CommandId::next_change));
    EXPECT_EQ(selected_rows(t), (std::vector<int>{1, 2}));
    ASSERT_TRUE(p.choose(CommandId::next_change));
    EXPECT_EQ(selected_rows(t), (std::vector<int>{5}));
    ASSERT_TRUE(p.choose(CommandId::next_change));
    EXPECT_EQ(selected_rows(t), (std::vector<int>{1, 2})) << "round";
    // Go To an offset: the row that holds it.
    ASSERT_TRUE(p.choose(CommandId::go_to));
    // The dialog is still open when choose() returns, so it can be found by its object name,
    // filled in and accepted from here.
    auto* dialog = p.window().findChild<QInputDialog*>(QStringLiteral("go_to_dialog"));
    ASSERT_NE(dialog, nullptr);
    dialog->setTextValue(QStringLiteral("0x4f"));
    dialog->accept();
    pump();
    // 0x4f is 79, and 79 / 16 = 4 with 15 left over: the last byte of row 4. Offset 0x50 would
    // already be in row 5, so an error of one at the row's edge would show.
    EXPECT_EQ(current_row(t), 4);
    p.window().browser().go_to_offset(16 * 100);
    EXPECT_EQ(current_row(t), t->model()->rowCount() - 1) << "past every row: the last";
}

TEST(Find, FindsRowsForwardAndBackRoundTheEndsWithTheCaseOption)
{
    Sandbox box;
    Running p({box.file("old", "apple\nBanana\ncherry\nbanana split\n"), box.file("new", "cherry\n")});
    ASSERT_TRUE(p.compare_and_wait());
    ASSERT_EQ(p.lines(), (Lines{"Del(#0000) apple ", "Del(#0001) Banana ", "Del(#0003) banana split "}));
    QTableView* t = p.window().text_view();
    EXPECT_EQ(p.window().browser().find_bar(), nullptr) << "made when first wanted";
    ASSERT_TRUE(p.choose(CommandId::find));
    app::FindBar* bar = p.window().browser().find_bar();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_TRUE(bar->entry()->hasFocus());
    QTest::keyClicks(bar->entry(), "banana");
    QTest::keyClick(bar->entry(), Qt::Key_Return);
    EXPECT_EQ(current_row(t), 1) << "either case";
    // The search goes on from the current row, not from the top: from row 1 it finds row 2, and
    // from row 2 it goes round to row 1.
    ASSERT_TRUE(p.choose(CommandId::find_next));
    EXPECT_EQ(current_row(t), 2);
    ASSERT_TRUE(p.choose(CommandId::find_next));
    EXPECT_EQ(current_row(t), 1) << "round from the end";
    EXPECT_EQ(bar->result(), QStringLiteral("Went round"));
    ASSERT_TRUE(p.choose(CommandId::find_previous));
    EXPECT_EQ(current_row(t), 2) << "back round from the start";
    // With case minded, "banana" no longer matches Banana in row 1. The search from row 2 goes
    // round the whole list and comes back to row 2, which the bar tells apart from an ordinary
    // trip round.
    bar->case_box()->setChecked(true);
    ASSERT_TRUE(p.choose(CommandId::find_next));
    EXPECT_EQ(current_row(t), 2) << "only the small b: this one again";
    EXPECT_EQ(bar->result(), QStringLiteral("Only this match"));
    bar->entry()->setText(QStringLiteral("durian"));
    ASSERT_TRUE(p.choose(CommandId::find_next));
    EXPECT_EQ(bar->result(), QStringLiteral("Not found"));
    EXPECT_EQ(current_row(t), 2) << "nothing found moves nothing";
    QTest::keyClick(bar->entry(), Qt::Key_Escape);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_TRUE(p.idle()) << "Escape in the bar stops nothing";
}

TEST(Find, FindsBytesInTheHexRowsAsShown)
{
    Sandbox box;
    store_mode(box, app::Mode::hex, true);
    // The word starts at offset 32 and so lies wholly in row 2, which is bytes 32 to 47. Both
    // files have 48 bytes, so there are three full rows on each side.
    Running p({box.file("old", std::string(32, 'x') + "needle" + std::string(10, 'x')),
               box.file("new", std::string(48, 'x'))});
    ASSERT_TRUE(p.compare_and_wait());
    QAbstractItemView* t = p.window().hex_view()->table();
    ASSERT_TRUE(p.choose(CommandId::find));
    // The capitals find the small letters because the case option is off unless it is checked.
    p.window().browser().find_bar()->entry()->setText(QStringLiteral("NEEDLE"));
    ASSERT_TRUE(p.choose(CommandId::find_next));
    EXPECT_EQ(current_row(t), 2);
}

TEST(Copy, SelectedRowsGoToTheClipboardAsText)
{
    Sandbox box;
    // The New File is empty, so all three old lines are listed as deleted. The space that each row
    // of the list has at its end for the line end must not reach the clipboard, while the two
    // spaces of "two  " must.
    Running p({box.file("old", "one\ntwo  \nthree\n"), box.file("new", "")});
    ASSERT_TRUE(p.compare_and_wait());
    QTableView* t = p.window().text_view();
    t->setFocus();
    QTest::keyClick(t, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(t, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(),
              QStringLiteral("Del(#0000) one\nDel(#0001) two  \nDel(#0002) three\n"))
        << "each line as the printout has it: the file's own trailing spaces stay";
    // A click on the first row and a Shift+click on the second select both.
    const auto click = [&](int row, Qt::KeyboardModifiers m) {
        // An item view takes its mouse events in the viewport, and visualRect() is in viewport
        // coordinates too, so the click goes there and not to the table itself.
        QTest::mouseClick(t->viewport(), Qt::LeftButton, m, t->visualRect(t->model()->index(row, 0)).center());
    };
    click(0, Qt::NoModifier);
    click(1, Qt::ShiftModifier);
    QTest::keyClick(t, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Del(#0000) one\nDel(#0001) two  \n"));
}

TEST(Copy, HexRowsCopyInTheirPrintoutForm)
{
    Sandbox box;
    store_mode(box, app::Mode::hex);
    Running p({box.file("old", "abc"), box.file("new", "abd")});
    ASSERT_TRUE(p.compare_and_wait());
    ASSERT_TRUE(p.choose(CommandId::hex_pairs)); // the form on screen does not matter
    QAbstractItemView* t = p.window().hex_view()->table();
    t->setFocus();
    QTest::keyClick(t, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(t, Qt::Key_C, Qt::ControlModifier);
    ASSERT_TRUE(p.choose(CommandId::print));
    const std::string printed = box.printed();
    // The printout: the heading's two lines, then the row's two lines.
    const std::size_t body = printed.find('\n', printed.find('\n') + 1) + 1;
    // The inner find gives the end of the first heading line and the outer one the end of the
    // second, so body is where the rows begin. The clipboard must hold exactly that part, without
    // the heading.
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), printed.substr(body));
}

TEST(ShowWhitespace, MarksTheSpacesAndTabsOfTheLinesInTheListOnly)
{
    Sandbox box;
    // The lines differ only in a trailing space: without marks the two rows read alike.
    Running p({box.file("old", "a b\tc\n"), box.file("new", "a b\tc \n")});
    ASSERT_TRUE(p.compare_and_wait());
    const QAbstractItemModel& model = p.window().text_results();
    // Reads every row as the list would show it, so the same lambda serves before, during and
    // after the marks are on.
    const auto shown = [&] {
        std::vector<std::string> rows;
        for (int r = 0; r < model.rowCount(); ++r)
            rows.push_back(model.data(model.index(r, 0), Qt::DisplayRole).toString().toStdString());
        return rows;
    };
    const std::vector<std::string> plain = shown();
    ASSERT_EQ(plain.size(), 2u);
    ASSERT_TRUE(p.choose(CommandId::show_whitespace));
    const std::vector<std::string> marked = shown();
    ASSERT_EQ(marked.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        // The prefix runs up to and including the first space: in "Del(#0000) a b" that space is
        // at index 10, so 11 characters must stay the same. The space after the line number is not
        // the file's own and gets no mark.
        const std::string prefix = plain[i].substr(0, plain[i].find(' ') + 1);
        EXPECT_EQ(marked[i].substr(0, prefix.size()), prefix) << "the line number part stays";
        EXPECT_EQ(marked[i].back(), ' ') << "the space that stands for the line end stays";
    }
    const std::vector<std::string> texts = {marked[0].substr(marked[0].find(' ') + 1),
                                            marked[1].substr(marked[1].find(' ') + 1)};
    // The second text has a middle dot for the file's trailing space and then the plain space for
    // the line end. Both lists are sorted before they are compared, so the order of the two rows
    // does not matter.
    std::vector<std::string> expected = {"a\u00B7b\u2192c ", "a\u00B7b\u2192c\u00B7 "};
    std::sort(expected.begin(), expected.end());
    std::vector<std::string> got = texts;
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, expected);
    // What is printed keeps the lines as they are.
    ASSERT_TRUE(p.choose(CommandId::print));
    EXPECT_EQ(box.printed().find("\u00B7"), std::string::npos);
    ASSERT_TRUE(p.choose(CommandId::show_whitespace));
    EXPECT_EQ(shown(), plain) << "off again: the rows as they were";
}

TEST(WrapLines, ALongLineOfTheListTakesTheRowsItNeedsAndNothingScrollsSideways)
{
    Sandbox box;
    const std::string long_line(2000, 'w');
    Running p({box.file("old", "a\n" + long_line + "\nc\n"), box.file("new", "a\nb\nc\n")});
    ASSERT_TRUE(p.compare_and_wait());
    QTableView* list = p.window().text_view();
    const QAbstractItemModel& model = p.window().text_results();
    // Stays -1 when no row holds the long line, and the check after the loop then stops the test
    // before the value is used as a row.
    int long_row = -1;
    for (int r = 0; r < model.rowCount(); ++r)
        if (model.index(r, 0).data().toString().contains(QString::fromStdString(long_line)))
            long_row = r;
    ASSERT_GE(long_row, 0);
    // The height of the long row while it still takes one line, used below as the measure for
    // every row.
    const int plain = list->rowHeight(long_row);
    EXPECT_GT(list->columnWidth(0), list->viewport()->width()) << "unwrapped, the line reaches past the list";
    ASSERT_TRUE(p.choose(CommandId::wrap_lines));
    EXPECT_EQ(list->columnWidth(0), list->viewport()->width());
    // As many lines as 2,000 characters take at the list's width (a line or so more for
    // the row's line number part).
    const QFontMetrics fm(list->font());
    const int per_line = std::max(1, (list->viewport()->width() - 8) / fm.horizontalAdvance(QLatin1Char('w')));
    // Each further line adds one line spacing to the height of a one-line row: a row two spacings
    // taller than plain has 2 + 1 = 3 lines.
    const int lines = (list->rowHeight(long_row) - plain) / fm.lineSpacing() + 1;
    EXPECT_GE(lines, 2000 / per_line);
    // The division rounds down, so a remainder needs one line more, and the line number part can
    // push the text onto another. With 90 characters a line, 2000 / 90 = 22, and 22 to 24 lines
    // are accepted.
    EXPECT_LE(lines, 2000 / per_line + 2);
    for (int r = 0; r < model.rowCount(); ++r) {
        if (r != long_row) {
            EXPECT_EQ(list->rowHeight(r), plain) << "a short line keeps its row";
        }
    }
    ASSERT_TRUE(p.choose(CommandId::wrap_lines));
    EXPECT_EQ(list->rowHeight(long_row), plain) << "off again: one line a row";
    EXPECT_GT(list->columnWidth(0), list->viewport()->width());
}

TEST(SaveAs, SavesTheLinesOrTheRowsAndAsksBeforeReplacing)
{
    Sandbox box;
    Running p({box.file("old", "one\ntwo  \n"), box.file("new", "two  \n")});
    EXPECT_FALSE(p.enabled(CommandId::save_as)) << "nothing to save yet";
    ASSERT_TRUE(p.compare_and_wait());
    const std::string target = box.path("saved.txt");
    // Sets the name that the next file dialog gives back, so Save As runs through without a dialog
    // to work by hand. It is set again before each save.
    app::file_dialog::set_next_file_name(QString::fromStdString(target));
    ASSERT_TRUE(p.choose(CommandId::save_as));
    // Only "one" is saved, because the line "two  " is in both files. The target does not exist
    // yet, so this first save has nothing to replace.
    EXPECT_EQ(read(target), "Del(#0000) one\n");

    // A file of that name: replaced only when the answer is Yes.
    ASSERT_TRUE(p.choose(CommandId::hex));
    ASSERT_TRUE(p.compare_and_wait());
    {
        // Watches the message boxes of this block only, so the count of one belongs to this save
        // alone. No answer is set beforehand, and the file must then stay as it was.
        BoxWatch boxes;
        app::file_dialog::set_next_file_name(QString::fromStdString(target));
        ASSERT_TRUE(p.choose(CommandId::save_as));
        ASSERT_EQ(boxes.count(), 1u);
        EXPECT_NE(boxes.texts_and_titles()[0].first.find("saved.txt already exists"), std::string::npos);
        EXPECT_EQ(read(target), "Del(#0000) one\n") << "No keeps the file";
    }
    app::message_box::set_next_answer(QMessageBox::Yes);
    app::file_dialog::set_next_file_name(QString::fromStdString(target));
    ASSERT_TRUE(p.choose(CommandId::save_as));
    // Takes the prepared answer back, so that the Yes meant for this save cannot answer a later
    // box.
    app::message_box::set_next_answer(QMessageBox::NoButton);
    const std::string saved = read(target);
    ASSERT_TRUE(p.choose(CommandId::print));
    const std::string printed = box.printed();
    EXPECT_EQ(saved, printed.substr(printed.find('\n', printed.find('\n') + 1) + 1)) << "the rows as printed";
}

TEST(SaveAs, AWriteThatFailsNamesTheFileAndTheReason)
{
    Sandbox box;
    Running p({box.file("old", "a\n"), box.file("new", "b\n")});
    ASSERT_TRUE(p.compare_and_wait());
    std::filesystem::create_directory(box.path("locked"));
    ::chmod(box.path("locked").c_str(), 0500);
    // Three ways for a save to fail: the folder is missing, the folder may be read and entered but
    // not written to (mode 0500), and the name is itself a folder.
    const struct {
        std::string name;
        std::string reason;
    } cases[] = {
        {box.path("missing/out.txt"), "missing/out.txt cannot be written"},
        {box.path("locked/out.txt"), "locked/out.txt cannot be written"},
        {box.path("locked"), "is a folder"},
    };
    for (const auto& c : cases) {
        // Only the second name contains "locked/" with the slash, so the superuser skips that case
        // and still runs the other two.
        if (c.name.find("locked/") != std::string::npos && ::geteuid() == 0)
            continue; // the superuser writes anywhere
        BoxWatch boxes;
        app::file_dialog::set_next_file_name(QString::fromStdString(c.name));
        app::message_box::set_next_answer(QMessageBox::Yes); // replacing the folder is asked for
        ASSERT_TRUE(p.choose(CommandId::save_as));
        app::message_box::set_next_answer(QMessageBox::NoButton);
        ASSERT_GE(boxes.count(), 1u) << c.name;
        // The last box is the one wanted: for a name that exists, the question about replacing it
        // can come before the error.
        const auto [text, title] = boxes.texts_and_titles().back();
        EXPECT_EQ(title, "Save Error");
        EXPECT_NE(text.find(c.reason), std::string::npos) << text;
        EXPECT_GT(text.size(), text.find(':') + 3) << "a reason follows: " << text;
    }
    ::chmod(box.path("locked").c_str(), 0700);
}

// A save that the system refuses tells the system's reason: a full disk at the write, a
// failure just before the rename. The file of that name is left as it was.
TEST(SaveAs, TheSystemsReasonIsToldForEachStepThatFails)
{
    Sandbox box;
    Running p({box.file("old", "a\n"), box.file("new", "b\n")});
    ASSERT_TRUE(p.compare_and_wait());
    // Saves under the given name with Yes prepared and gives the text and title of the last box
    // shown. When no box came up it gives an empty pair, so a save that wrongly succeeds fails the
    // checks on the title.
    const auto saved_with = [&](const std::string& name) {
        BoxWatch boxes;
        app::file_dialog::set_next_file_name(QString::fromStdString(name));
        app::message_box::set_next_answer(QMessageBox::Yes); // replacing the file is asked for
        EXPECT_TRUE(p.choose(CommandId::save_as));
        app::message_box::set_next_answer(QMessageBox::NoButton);
        return boxes.count() > 0 ? boxes.texts_and_titles().back() : std::pair<std::string, std::string>{};
    };
    const std::string kept = box.file("kept.txt", "as it was\n");
    // This error number is shared by the whole process and makes a save fail just before its
    // rename. It has to go back to 0 straight after the call, or the later saves would fail with
    // it as well.
    engine::save_seam::fail_before_rename = EIO;
    const auto [text, title] = saved_with(kept);
    engine::save_seam::fail_before_rename = 0;
    EXPECT_EQ(title, "Save Error");
    EXPECT_EQ(text, kept + " cannot be written: Input/output error");
    std::ifstream in(kept, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "as it was\n");

    const std::filesystem::path full = box.path("full");
    std::filesystem::create_directory(full);
    // Mounting needs rights that an ordinary user lacks. The skip leaves the test at this point,
    // after the checks of the failed rename have already run.
    if (::mount("tmpfs", full.c_str(), "tmpfs", 0, "size=4k") != 0)
        GTEST_SKIP() << "no file system can be mounted here: " << std::strerror(errno);
    // Unmounts however the test is left. It is declared after box and so destroyed before it,
    // which means the file system is gone by the time the Sandbox is. MNT_DETACH lets the unmount
    // go ahead even while something there is still in use.
    struct Unmount {
        std::string at;
        ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
    } unmount{full.string()};
    // Fills the 4 KiB file system to the last byte. The stream is a temporary, so it is flushed
    // and closed at the end of this statement, before the save begins.
    std::ofstream(full / "filler", std::ios::binary) << std::string(4096, 'f');
    const auto [full_text, full_title] = saved_with((full / "out.txt").string());
    EXPECT_EQ(full_title, "Save Error");
    EXPECT_EQ(full_text, (full / "out.txt").string() + " cannot be written: No space left on device");
    // The failed write must not leave an empty or partial file under the chosen name.
    EXPECT_FALSE(std::filesystem::exists(full / "out.txt"));
}

TEST(CompareAtOnce, TheExitStatusIsTheCommandLineProgramsForTheLatestComparison)
{
    Sandbox box;
    const std::string a = box.file("a", "same\n");
    const std::string a2 = box.file("a2", "same\n");
    const std::string b = box.file("b", "other\n");
    // Status 0 means the files are alike, 1 that they differ and 2 that one could not be compared,
    // here because it does not exist. The word after the names picks the mode, in full or by its
    // first letter.
    const struct {
        std::vector<std::string> args;
        int status;
    } cases[] = {
        {{"--compare", a, a2}, 0},
        {{"--compare", a, b}, 1},
        {{"-C", a, b, "hex"}, 1},
        {{"-C", a, a2, "h"}, 0},
        {{"-C", a, a2, "checksum"}, 0},
        {{"-C", a, b, "c"}, 1},
        {{"--compare", a, box.path("gone")}, 2},
        {{a, b}, 0}, // without --compare nothing is compared and the status is 0
    };
    for (const auto& c : cases) {
        Running p(c.args);
        // The comparison runs on after the program has started, so the test waits for it to end
        // before finishing; otherwise the status could be asked for before there is a result.
        EXPECT_TRUE(wait_until([&] { return p.idle(); }));
        pump();
        EXPECT_EQ(p.finish(), c.status) << c.args[0] << " " << c.args[2];
    }
}

TEST(Title, NamesThatEndAlikeShowEnoughOfTheirPaths)
{
    Sandbox box;
    // Both files are main.cpp in a folder src, so neither the name nor its folder tells them
    // apart. The title has to go one folder further up, to git-blob-a1 and work, and shows no more
    // of the paths than that.
    std::filesystem::create_directories(box.path("git-blob-a1/src"));
    std::filesystem::create_directories(box.path("work/src"));
    Running p({box.file("git-blob-a1/src/main.cpp", "x\n"), box.file("work/src/main.cpp", "y\n")});
    EXPECT_EQ(p.window().windowTitle(),
              QString::fromUtf8("git-blob-a1/src/main.cpp \u2013 work/src/main.cpp \u2014 Verodyne"));
}

} // namespace
} // namespace verodyne::test

namespace verodyne::test {
namespace {

// Results accumulate below those of earlier comparisons: the first line of a comparison
// comes into view as it is shown, and an option changed after it says the results shown
// were made without it.
TEST(Accumulated, TheNextComparisonsFirstLineComesIntoViewAndAChangedOptionIsTold)
{
    Sandbox box;
    std::string a, b;
    // No line of one file occurs in the other, so every line is a change and the list grows far
    // longer than the window can show.
    for (int i = 0; i < 300; ++i) {
        a += "old " + std::to_string(i) + "\n";
        b += "new " + std::to_string(i) + "\n";
    }
    Running p({box.file("a", a), box.file("b", b)});
    ASSERT_TRUE(p.compare_and_wait());
    // The number of lines before the second comparison is also the index of its first row, since
    // rows count from 0: after 600 lines the new results would start at row 600.
    const std::size_t first = p.line_count();
    ASSERT_GT(first, 100u);
    ASSERT_TRUE(p.compare_and_wait());
    ASSERT_GT(p.line_count(), first);
    // Lets the waiting events run, so that the list has been laid out and scrolled before its
    // position is measured.
    pump();
    QTableView* list = p.window().text_view();
    // The rectangle is relative to the viewport, so a row scrolled out of view does not meet the
    // viewport's own rectangle.
    const QRect shown = list->visualRect(list->model()->index(static_cast<int>(first), 0));
    EXPECT_TRUE(list->viewport()->rect().intersects(shown)) << "the second comparison's first line is in view";
    // The option is changed without comparing again, so the rows in the list no longer match the
    // settings, and the status line has to say so.
    ASSERT_TRUE(p.choose(CommandId::ignore_leading));
    EXPECT_EQ(p.window().status().message(),
              QStringLiteral("The results shown were made with other options: press F5 to compare again."));
}

} // namespace
} // namespace verodyne::test
