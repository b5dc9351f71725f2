// SPDX-License-Identifier: GPL-3.0-or-later
// Editing in Side by Side through the keys of its panes and the File menu: typing and
// undo in each pane with the rows and counts after each step, changes pushed across
// until the sides are the same, Save through a file that is replaced whole, line ends
// kept, the question about edits not saved before they would go, and text selected with
// the mouse as in any editor.

#include "program.hpp"

#include "app/dialogs/message_box.hpp"
#include "app/results/side_by_side_pane.hpp"
#include "app/results/side_by_side_view.hpp"
#include "app/window/status_panel.hpp"
#include "engine/file_save.hpp"

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <iterator>

namespace verodyne::test {
namespace {

using app::SideBySideView;
using engine::FileSide;

std::string read(const std::string& name)
{
    std::ifstream f(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

struct Editing {
    Editing(const Sandbox& box, const std::string& o, const std::string& n)
        : old_name(box.file("old.txt", o)), new_name(box.file("new.txt", n)), p({old_name, new_name})
    {
        p.window().activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&p.window()));
        EXPECT_TRUE(p.choose(CommandId::side_by_side));
        EXPECT_TRUE(p.compare_and_wait());
    }
    [[nodiscard]] SideBySideView& view() const { return *p.window().side_by_side_view(); }
    [[nodiscard]] QWidget* pane(FileSide side) const { return view().pane(side); }
    void keys(FileSide side, const char* text) const { QTest::keyClicks(pane(side), QString::fromUtf8(text)); }
    void key(FileSide side, Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) const
    {
        QTest::keyClick(pane(side), k, m);
    }
    [[nodiscard]] std::string side_text(FileSide side) const
    {
        std::string out;
        view().pair()->write_side(side, out);
        return out;
    }
    [[nodiscard]] QString status() const { return p.window().status().message(); }
    std::string old_name, new_name;
    Running p;
};

TEST(SideBySideEditing, TypingAndUndoInEachPaneAlignTheRowsAgain)
{
    Sandbox box;
    Editing e(box, "one\ntwo\nthree\n", "one\nTWO\nthree\n");
    ASSERT_NE(e.view().pair(), nullptr);
    EXPECT_EQ(e.view().pair()->changes(), 1u);
    // In the right pane, line 2 made the same as the left: no change left.
    e.pane(FileSide::new_file)->setFocus();
    e.view().set_caret(FileSide::new_file, {1, 0});
    for (int k = 0; k < 3; ++k)
        e.key(FileSide::new_file, Qt::Key_Delete);
    e.keys(FileSide::new_file, "two");
    EXPECT_EQ(e.side_text(FileSide::new_file), "one\ntwo\nthree\n");
    EXPECT_EQ(e.view().pair()->changes(), 0u);
    EXPECT_EQ(e.status(), QStringLiteral("No changes: the two sides are the same"));
    EXPECT_TRUE(e.p.window().windowTitle().contains(QStringLiteral("*new.txt"))) << e.p.window().windowTitle().toStdString();
    EXPECT_TRUE(e.p.enabled(CommandId::save));
    // Undo, a step at a time, back to the file as it was read.
    for (int k = 0; k < 6; ++k)
        e.key(FileSide::new_file, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(e.side_text(FileSide::new_file), "one\nTWO\nthree\n");
    EXPECT_EQ(e.view().pair()->changes(), 1u);
    EXPECT_FALSE(e.p.enabled(CommandId::save)) << "nothing left to save";
    e.key(FileSide::new_file, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(e.side_text(FileSide::new_file), "one\nWO\nthree\n") << "redo";
    // The left pane has a history of its own: a line added at its end.
    e.pane(FileSide::old_file)->setFocus();
    e.view().set_caret(FileSide::old_file, {3, 0});
    e.keys(FileSide::old_file, "four");
    e.key(FileSide::old_file, Qt::Key_Return);
    EXPECT_EQ(e.side_text(FileSide::old_file), "one\ntwo\nthree\nfour\n");
    EXPECT_EQ(e.view().pair()->deleted(), 2u) << "line 2 and the new line 4";
    e.key(FileSide::old_file, Qt::Key_Y, Qt::ControlModifier); // nothing to redo
    e.key(FileSide::old_file, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(e.side_text(FileSide::new_file), "one\nWO\nthree\n") << "the other pane's history is its own";
}

TEST(SideBySideEditing, TextSelectedWithShiftIsCopiedCutAndTypedOver)
{
    Sandbox box;
    Editing e(box, "alpha beta\ngamma\n", "alpha beta\ngamma\ndelta\n");
    ASSERT_NE(e.view().pair(), nullptr);
    e.pane(FileSide::old_file)->setFocus();
    e.view().set_caret(FileSide::old_file, {0, 6});
    for (int k = 0; k < 4; ++k)
        e.key(FileSide::old_file, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(e.view().selected_text(), "beta");
    e.key(FileSide::old_file, Qt::Key_End, Qt::ShiftModifier);
    e.key(FileSide::old_file, Qt::Key_Right, Qt::ShiftModifier);
    e.key(FileSide::old_file, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(e.view().selected_text(), "beta\ng") << "across the line end";
    // Typing takes the selection's place; Ctrl+X cuts it onto the clipboard.
    e.keys(FileSide::old_file, "B");
    e.key(FileSide::old_file, Qt::Key_Return);
    EXPECT_EQ(e.side_text(FileSide::old_file), "alpha B\namma\n");
    e.key(FileSide::old_file, Qt::Key_Home, Qt::ShiftModifier);
    EXPECT_FALSE(e.view().text_selection(FileSide::old_file)) << "the caret was at the line's start";
    e.key(FileSide::old_file, Qt::Key_End, Qt::ShiftModifier);
    e.key(FileSide::old_file, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("amma"));
    EXPECT_EQ(e.side_text(FileSide::old_file), "alpha B\n\n");
    // A move without Shift ends the selection: Delete takes one character.
    e.view().set_caret(FileSide::old_file, {0, 0});
    e.key(FileSide::old_file, Qt::Key_Delete);
    EXPECT_EQ(e.side_text(FileSide::old_file), "lpha B\n\n");
}

TEST(SideBySideEditing, PushingEveryChangeOneWayMakesTheSidesTheSame)
{
    Sandbox box;
    Editing e(box, "a\nb\nc\nd\ne\nf\n", "a\nB\nc\nd\nE\nf\ng\n");
    ASSERT_NE(e.view().pair(), nullptr);
    ASSERT_EQ(e.view().pair()->changes(), 3u);
    e.pane(FileSide::old_file)->setFocus();
    while (e.view().pair()->changes() > 0) {
        const std::uint64_t before = e.view().pair()->changes();
        e.view().select_rows(FileSide::old_file, e.view().pair()->change_row(0), e.view().pair()->change_row(0));
        e.key(FileSide::old_file, Qt::Key_Right, Qt::AltModifier);
        ASSERT_LT(e.view().pair()->changes(), before);
    }
    EXPECT_EQ(e.side_text(FileSide::new_file), "a\nb\nc\nd\ne\nf\n");
    EXPECT_FALSE(e.view().edited(FileSide::old_file)) << "the lines went into the right pane";
    EXPECT_EQ(e.status(), QStringLiteral("No changes: the two sides are the same"));
    // The arrows between the panes push too: the right pane's line back into the left.
    e.pane(FileSide::new_file)->setFocus();
    e.key(FileSide::new_file, Qt::Key_Z, Qt::ControlModifier); // the last push undone
    ASSERT_EQ(e.view().pair()->changes(), 1u);
    e.view().show_row(0);
    QWidget* strip = e.view().push_strip();
    const int y = static_cast<int>(e.view().pair()->change_row(0) - e.view().top_row()) * e.view().row_height() +
                  e.view().row_height() / 2;
    QTest::mouseClick(strip, Qt::LeftButton, Qt::NoModifier, QPoint(strip->width() - 3, y));
    EXPECT_EQ(e.view().pair()->changes(), 0u);
    EXPECT_EQ(e.side_text(FileSide::old_file), "a\nb\nc\nd\ne\nf\ng\n") << "the right pane's line went left";
    // A push is one step of undo of the side it went into.
    e.pane(FileSide::old_file)->setFocus();
    e.key(FileSide::old_file, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(e.side_text(FileSide::old_file), "a\nb\nc\nd\ne\nf\n");
    EXPECT_EQ(e.view().pair()->changes(), 1u);
}

TEST(SideBySideEditing, SaveReplacesTheFileWholeAndKeepsItsLineEnds)
{
    Sandbox box;
    Editing e(box, "one\r\ntwo\r\n", "one\r\nTWO\r\n");
    ASSERT_NE(e.view().pair(), nullptr);
    e.pane(FileSide::new_file)->setFocus();
    e.view().set_caret(FileSide::new_file, {1, 3});
    e.key(FileSide::new_file, Qt::Key_Return);
    e.keys(FileSide::new_file, "three");
    EXPECT_EQ(e.side_text(FileSide::new_file), "one\r\nTWO\r\nthree\r\n") << "a CR LF file stays CR LF";
    // A save that fails before its rename leaves the file whole and says why.
    app::message_box::clear_shown();
    engine::save_seam::fail_before_rename = EIO;
    ASSERT_TRUE(e.p.choose(CommandId::save));
    engine::save_seam::fail_before_rename = 0;
    EXPECT_EQ(read(e.new_name), "one\r\nTWO\r\n");
    ASSERT_FALSE(app::message_box::shown().empty());
    EXPECT_NE(app::message_box::shown().back().text.indexOf(QStringLiteral("Input/output error")), -1);
    EXPECT_TRUE(e.p.enabled(CommandId::save)) << "still to be saved";
    ASSERT_TRUE(e.p.choose(CommandId::save));
    EXPECT_EQ(read(e.new_name), "one\r\nTWO\r\nthree\r\n");
    EXPECT_FALSE(e.p.enabled(CommandId::save));
    EXPECT_FALSE(e.p.window().windowTitle().contains(QLatin1Char('*')));
    EXPECT_EQ(read(e.old_name), "one\r\ntwo\r\n") << "the side not edited is not written";
}

TEST(SideBySideEditing, EditsNotSavedAreAskedAboutBeforeTheyGo)
{
    Sandbox box;
    Editing e(box, "one\n", "two\n");
    ASSERT_NE(e.view().pair(), nullptr);
    e.pane(FileSide::old_file)->setFocus();
    e.keys(FileSide::old_file, "x");
    ASSERT_TRUE(e.view().edited(FileSide::old_file));
    // Kept, so that the pair a comparison makes next cannot take its place in memory.
    const std::shared_ptr<engine::AlignedPair> kept = e.view().pair();
    const auto* pair = kept.get();
    // Cancel: Compare, Refresh and Exit do nothing.
    app::message_box::set_next_answer(QMessageBox::Cancel);
    ASSERT_TRUE(e.p.choose(CommandId::compare));
    pump();
    EXPECT_EQ(e.view().pair().get(), pair) << "not compared again";
    ASSERT_TRUE(e.p.choose(CommandId::refresh));
    EXPECT_EQ(e.view().pair().get(), pair) << "not refreshed";
    EXPECT_FALSE(e.p.window().close()) << "the window stays";
    // Discard: the edits are undone and Compare goes on.
    app::message_box::set_next_answer(QMessageBox::Discard);
    ASSERT_TRUE(e.p.choose(CommandId::compare));
    ASSERT_TRUE(wait_until([&] { return e.p.idle() && e.view().pair() != nullptr && e.view().pair().get() != pair; }));
    app::message_box::set_next_answer(QMessageBox::NoButton);
    EXPECT_EQ(read(e.old_name), "one\n");
    EXPECT_FALSE(e.view().edited(FileSide::old_file));
    // Save: written, then it goes on.
    e.pane(FileSide::old_file)->setFocus();
    e.keys(FileSide::old_file, "y");
    app::message_box::set_next_answer(QMessageBox::Save);
    ASSERT_TRUE(e.p.choose(CommandId::refresh));
    app::message_box::set_next_answer(QMessageBox::NoButton);
    EXPECT_EQ(read(e.old_name), "yone\n");
    EXPECT_EQ(e.view().pair(), nullptr) << "refreshed";
}

// A point of a pane: row `row` in sight, at the left edge of column `column` of its text.
QPoint point_of(const SideBySideView& v, FileSide side, int row, double column)
{
    const auto* pane = static_cast<const app::SideBySidePane*>(v.pane(side));
    const double cw = QFontMetricsF(v.font()).horizontalAdvance(QLatin1Char('M'));
    return {pane->gutter_width() + app::side_by_side::text_margin + static_cast<int>(column * cw) + 1,
            row * v.row_height() + v.row_height() / 2};
}

void drag(QWidget* pane, QPoint from, QPoint to)
{
    QTest::mousePress(pane, Qt::LeftButton, Qt::NoModifier, from);
    QMouseEvent move(QEvent::MouseMove, QPointF(to), pane->mapToGlobal(QPointF(to)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(pane, &move);
    QTest::mouseRelease(pane, Qt::LeftButton, Qt::NoModifier, to);
}

TEST(SideBySideMouse, ADragSelectsTextAcrossLinesAndCopyTakesItsBytes)
{
    // A CR LF line, a word with an underscore, a line feed line.
    const std::string o = "alpha beta\r\ngamma_delta, eps\nzeta\n";
    const struct {
        int row_from;
        double column_from;
        int row_to;
        double column_to;
        bool shift_click; // else a drag
        const char* copied;
        const char* typed_over; // the text once "X" is typed
    } cases[] = {
        {0, 6, 1, 5, false, "beta\r\ngamma", "alpha X_delta, eps\nzeta\n"},
        {1, 5, 0, 6, false, "beta\r\ngamma", "alpha X_delta, eps\nzeta\n"}, // upwards
        {0, 0, 2, 2, true, "alpha beta\r\ngamma_delta, eps\nze", "Xta\n"},
        {2, 1, 2, 40, false, "eta", "alpha beta\r\ngamma_delta, eps\nzX\n"}, // past the line's end
        {1, 0, 5, 40, false, "gamma_delta, eps\nzeta", "alpha beta\r\nX\n"}, // below the last row
    };
    for (const auto& c : cases) {
        Sandbox box;
        Editing e(box, o, "alpha\n");
        SideBySideView& v = e.view();
        QWidget* pane = e.pane(FileSide::old_file);
        const QPoint from = point_of(v, FileSide::old_file, c.row_from, c.column_from);
        const QPoint to = point_of(v, FileSide::old_file, c.row_to, c.column_to);
        if (c.shift_click) {
            QTest::mouseClick(pane, Qt::LeftButton, Qt::NoModifier, from);
            QTest::mouseClick(pane, Qt::LeftButton, Qt::ShiftModifier, to);
        } else {
            drag(pane, from, to);
        }
        QTest::keyClick(pane, Qt::Key_C, Qt::ControlModifier);
        const QByteArray copied = QGuiApplication::clipboard()->text().toUtf8();
        EXPECT_EQ(std::string(copied.constData(), static_cast<std::size_t>(copied.size())), c.copied) << c.copied;
        // What is typed takes the place of the text selected.
        e.keys(FileSide::old_file, "X");
        EXPECT_EQ(e.side_text(FileSide::old_file), c.typed_over) << c.copied;
    }
}

TEST(SideBySideMouse, AClickOnAFillerMakesItsRowCurrentForAPush)
{
    Sandbox box;
    Editing e(box, "a\nb\nc\n", "a\nc\n");
    SideBySideView& v = e.view();
    QTest::mouseClick(e.pane(FileSide::new_file), Qt::LeftButton, Qt::NoModifier,
                      point_of(v, FileSide::new_file, 1, 0));
    EXPECT_EQ(v.current_row(), std::optional<std::uint64_t>(1)) << "the filler's row";
    EXPECT_EQ(v.caret(FileSide::new_file), (engine::TextPlace{1, 0})) << "before the side's next line";
    e.key(FileSide::new_file, Qt::Key_Right, Qt::AltModifier);
    EXPECT_EQ(e.side_text(FileSide::new_file), "a\nb\nc\n");
}

TEST(SideBySideMouse, ADoubleClickSelectsAWord)
{
    Sandbox box;
    Editing e(box, "alpha beta\ngamma_delta, eps\n", "x\n");
    SideBySideView& v = e.view();
    QWidget* pane = e.pane(FileSide::old_file);
    const struct {
        int row;
        double column;
        const char* word;
    } cases[] = {{0, 7.5, "beta"}, {1, 2.5, "gamma_delta"}, {1, 11.8, ","}, {1, 12.2, " "}, {1, 14, "eps"}};
    for (const auto& c : cases) {
        QTest::mouseDClick(pane, Qt::LeftButton, Qt::NoModifier, point_of(v, FileSide::old_file, c.row, c.column));
        EXPECT_EQ(v.selected_text(), c.word) << c.word;
    }
}

} // namespace
} // namespace verodyne::test
