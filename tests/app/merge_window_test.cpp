// SPDX-License-Identifier: GPL-3.0-or-later
// The merge window through its real actions: the conflicts counted and visited, each one
// taken from Mine, from Yours or from both, undone, the result typed into, OLDER shown in
// place of the result, and the result saved as verodyne-cli --merge writes it, with the
// exit status git mergetool reads.

#include "app/merge/merge_window.hpp"
#include "app/dialogs/merge_dialog.hpp"
#include "app/dialogs/message_box.hpp"
#include "program.hpp"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <QLineEdit>
#include <QPushButton>
#include <QLabel>
#include <QTableView>

#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <sys/wait.h>

namespace verodyne::test {
namespace {

using app::MergeWindow;
using app::Resolution;

// Reads the bytes untranslated, so carriage returns and a missing last line feed survive the
// comparison. A file that cannot be opened gives an empty string.
std::string read(const std::string& name)
{
    // Binary mode and the stream buffer iterators keep white space and line ends, which formatted
    // reading would skip.
    std::ifstream f(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// What verodyne-cli --merge writes for the three files with `options` (none, --ours, ...).
std::string cli_merge(const std::array<std::string, 3>& names, const std::string& option)
{
    // The line is run by a shell: the program and the names are in single quotes, so spaces in a
    // path are kept. The option stands unquoted, so an empty one adds no argument.
    std::string command = std::string("'") + VERODYNE_CLI_PROGRAM + "' --merge " + option;
    for (const std::string& n : names)
        command += " '" + n + "'";
    std::string out;
    // Only the standard output is piped back. The exit status that pclose gives is not looked at:
    // the callers compare the bytes alone, also for a merge that leaves conflicts.
    FILE* p = ::popen(command.c_str(), "r");
    if (p == nullptr)
        return out;
    char buffer[4096];
    // Each round appends exactly the count read, so a block that is not full adds no stale bytes;
    // a count of 0 ends the loop.
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;)
        out.append(buffer, n);
    ::pclose(p);
    return out;
}

// Two conflicts (line 2, and the last line, which has no line feed in MINE), a change of
// MINE's only and one of YOURS' only between them.
const std::string older_text = "one\ntwo\nthree\nfour\nfive\nsix\nseven\n";
const std::string mine_text = "one\nTWO mine\nthree\nFOUR\nfive\nsix\nSEVEN mine";
const std::string yours_text = "one\ntwo yours\nthree\nfour\nfive\nSIX\nSEVEN yours\n";

// Writes the three inputs into the sandbox, opens a merge window on them and waits until it has
// loaded. Declare it after its Sandbox, so that the window goes before the sandbox does. The
// helpers act on the window's own table and actions, so the tests go the way a user's keys and
// clicks do.
struct Merging {
    explicit Merging(const Sandbox& box, std::string out = "")
        : names{box.file("mine", mine_text), box.file("older", older_text), box.file("yours", yours_text)},
          output(out.empty() ? box.path("merged") : std::move(out)), window(names, output)
    {
        window.show();
        window.start();
        // Loading ends in one of two ways: a document, or exit status 2 for trouble. Waiting for
        // both keeps a failed load from running into the time limit. GoogleTest's ASSERT macros
        // cannot be used in a constructor, so each test asserts the document itself before it uses
        // it.
        EXPECT_TRUE(wait_until([&] { return window.document() != nullptr || window.exit_status() == 2; }));
    }
    void trigger(const char* name) const { window.action(QString::fromLatin1(name))->trigger(); }
    // A click in the result's text of `row`, `x` pixels into its cell.
    void click_result(int row, int x = 2, Qt::KeyboardModifiers keys = {}) const
    {
        // Column 3 holds the result. visualRect gives viewport coordinates, so the click has to go
        // to the viewport and not to the table. The default of 2 pixels puts the caret before the
        // first character of the line.
        QTableView* t = window.table();
        const QRect cell = t->visualRect(t->model()->index(row, 3));
        QTest::mouseClick(t->viewport(), Qt::LeftButton, keys, QPoint(cell.left() + x, cell.center().y()));
    }
    // One key event is sent for each character, and each is an undo step of its own: "two" takes
    // three undos.
    void keys(const QString& typed) const { QTest::keyClicks(window.table(), typed); }
    void key(Qt::Key k, Qt::KeyboardModifiers mods = {}) const { QTest::keyClick(window.table(), k, mods); }
    [[nodiscard]] std::string result() const
    {
        // The labels are the file names in the order mine, older, yours, as the command line
        // writes them after its markers, so that a result with open conflicts can be compared too.
        engine::MergeMarkers markers;
        for (int s = 0; s < 3; ++s)
            markers.labels[s] = names[static_cast<std::size_t>(s)];
        return window.document()->result_text(markers);
    }
    [[nodiscard]] QString status() const { return window.status_label()->text(); }
    // Members are initialised in the order they are declared, and the window is built from names
    // and output, so both must stay above it.
    std::array<std::string, 3> names;
    std::string output;
    MergeWindow window;
};

TEST(MergeWindow, ConflictsAreCountedAndVisitedFromTheFirst)
{
    Sandbox box;
    Merging m(box);
    ASSERT_NE(m.window.document(), nullptr);
    EXPECT_EQ(m.window.document()->conflicts(), 2u);
    EXPECT_EQ(m.status(), QStringLiteral("2 conflicts left"));
    const app::MergeDocument& d = *m.window.document();
    // Gives the first table row of the current record, or the largest 64-bit value when there is
    // no current record or it is not a conflict. No row has that number, so a comparison with an
    // expected row then fails.
    const auto conflict_at = [&] {
        const std::optional<std::size_t> r = m.window.current_record();
        return r && d.record(*r).kind == engine::MergeRecord::Kind::conflict ? d.first_row(*r) : ~0ULL;
    };
    const std::uint64_t first = conflict_at();
    EXPECT_EQ(first, 1u) << "the first conflict is the current one";
    m.trigger("next_conflict");
    // With rows 0 to 4 for "one", the first conflict, "three", "FOUR" and "five", the second
    // conflict begins at row 5.
    const std::uint64_t second = conflict_at();
    EXPECT_GT(second, first);
    m.trigger("next_conflict");
    EXPECT_EQ(conflict_at(), first) << "round from the last to the first";
    // Going back from the first conflict wraps round to the last, so the conflict taken next is
    // the second one.
    m.trigger("previous_conflict");
    EXPECT_EQ(conflict_at(), second);
    // A conflict taken is passed over.
    m.trigger("take_yours");
    EXPECT_EQ(m.status(), QStringLiteral("1 conflict left"));
    m.trigger("next_conflict");
    EXPECT_EQ(conflict_at(), first);
    m.trigger("next_conflict");
    EXPECT_EQ(conflict_at(), first) << "the only one open";
    // Undo opens it again, Redo takes it again.
    m.trigger("undo");
    EXPECT_EQ(m.window.document()->conflicts_left(), 2u);
    m.trigger("redo");
    EXPECT_EQ(m.window.document()->conflicts_left(), 1u);
}

TEST(MergeWindow, TakingEachConflictGivesWhatTheCommandLineGives)
{
    // Each action is paired with the command line option that settles every conflict the same way.
    const struct {
        const char* action;
        const char* option;
    } cases[] = {{"take_mine", "--ours"}, {"take_yours", "--theirs"}, {"take_both", "--union"}};
    for (const auto& c : cases) {
        Sandbox box;
        Merging m(box);
        ASSERT_NE(m.window.document(), nullptr);
        // The first conflict is current from the start, so each round takes one and moves on.
        // After the second take no conflict is open for next_conflict to go to.
        for (int k = 0; k < 2; ++k) {
            m.trigger(c.action);
            m.trigger("next_conflict");
        }
        EXPECT_EQ(m.status(), QStringLiteral("No conflicts left")) << c.action;
        // The exit status stays 1 until a result without conflicts has been saved. Settling them
        // in the window is not enough, since git must not take an unsaved merge as done.
        EXPECT_EQ(m.window.exit_status(), 1) << "not saved yet";
        m.trigger("save");
        EXPECT_EQ(read(m.output), cli_merge(m.names, c.option)) << c.action;
        EXPECT_EQ(m.window.exit_status(), 0) << "saved with no conflict left";
    }
}

TEST(MergeWindow, SavingWithConflictsLeftWritesTheirMarkersAfterAQuestion)
{
    Sandbox box;
    Merging m(box);
    ASSERT_NE(m.window.document(), nullptr);
    // Only the first conflict is settled; the second stays open, and that makes Save ask.
    m.trigger("take_mine");
    app::message_box::set_next_answer(QMessageBox::No);
    m.trigger("save");
    // The sandbox is new and nothing has written the output before, so a file that opens here
    // could only come from the refused save.
    EXPECT_FALSE(std::ifstream(m.output).good()) << "No: nothing is written";
    app::message_box::set_next_answer(QMessageBox::Yes);
    m.trigger("save");
    // Back to the answer that main sets for the whole test process, as the setting is shared by
    // the tests and a Yes should not reach a later one's question.
    app::message_box::set_next_answer(QMessageBox::NoButton);
    // What the command line writes, with the first conflict's markers and lines in place
    // of MINE's lines: the other conflict keeps its markers.
    std::string expected = cli_merge(m.names, "");
    const std::string first_conflict =
        "<<<<<<< " + m.names[0] + "\nTWO mine\n=======\ntwo yours\n>>>>>>> " + m.names[2] + "\n";
    // The search must succeed before the replacement: std::string::replace throws when its
    // position is npos.
    ASSERT_NE(expected.find(first_conflict), std::string::npos) << expected;
    expected.replace(expected.find(first_conflict), first_conflict.size(), "TWO mine\n");
    EXPECT_EQ(read(m.output), expected);
    // Saving alone does not give 0: the second conflict is still in the file with its markers.
    EXPECT_EQ(m.window.exit_status(), 1) << "saved with a conflict left";
}

TEST(MergeWindow, ShowOlderShowsOlderInPlaceOfTheResult)
{
    Sandbox box;
    Merging m(box);
    ASSERT_NE(m.window.document(), nullptr);
    QAbstractItemModel* model = m.window.table()->model();
    // Reads column 3, whose cells and heading both change with show_older. An open conflict has no
    // result lines yet and shows a placeholder there.
    const auto middle = [&](int row) { return model->index(row, 3).data().toString(); };
    EXPECT_EQ(middle(1), QStringLiteral("<conflict>"));
    EXPECT_EQ(model->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Result"));
    m.trigger("show_older");
    EXPECT_EQ(middle(1), QStringLiteral("two"));
    EXPECT_EQ(model->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Older"));
    // The action is a toggle: this second trigger brings the result back, so that the rows read
    // below are those of the take.
    m.trigger("show_older");
    m.trigger("take_both");
    EXPECT_EQ(middle(1), QStringLiteral("TWO mine"));
    // Both sides' lines are stacked, so the conflict now needs two rows, and row 2 is no longer
    // "three".
    EXPECT_EQ(middle(2), QStringLiteral("two yours"));
}

TEST(MergeWindow, AFileThatCannotBeReadIsTroubleWithItsReason)
{
    Sandbox box;
    // The window is built directly because Merging would create all three files. Here the first
    // name is never written.
    MergeWindow w({box.path("missing"), box.file("older", older_text), box.file("yours", yours_text)},
                  box.path("merged"));
    // Boxes are recorded across the whole process, so the list is emptied first and the last entry
    // is then one shown by this load.
    app::message_box::clear_shown();
    w.start();
    ASSERT_TRUE(wait_until([&] { return w.exit_status() == 2; }));
    EXPECT_EQ(w.document(), nullptr);
    ASSERT_FALSE(app::message_box::shown().empty());
    EXPECT_NE(app::message_box::shown().back().text.indexOf(QStringLiteral("No such file")), -1);
}

TEST(MergeWindow, FileMergeAsksForTheFilesAndOpensTheWindow)
{
    Sandbox box;
    Running p;
    ASSERT_TRUE(p.choose(CommandId::merge));
    auto* dialog = p.window().findChild<app::MergeDialog*>(QStringLiteral("merge_dialog"));
    ASSERT_NE(dialog, nullptr);
    // The button is off while a name is missing; the loop below fills all three fields and the
    // button is looked at again.
    EXPECT_FALSE(dialog->merge_button()->isEnabled()) << "three names first";
    const std::string texts[] = {mine_text, older_text, yours_text};
    const char* names[] = {"mine", "older", "yours"};
    // Field 0 is mine, 1 older and 2 yours. box.file creates the file and gives its path, so each
    // name set belongs to a file that exists.
    for (int k = 0; k < 3; ++k)
        dialog->field(k)->setText(QString::fromStdString(box.file(names[k], texts[k])));
    ASSERT_TRUE(dialog->merge_button()->isEnabled());
    dialog->merge_button()->click();
    MergeWindow* w = nullptr;
    // The merge window is looked for among the application's top-level widgets. It counts only
    // once its document is there, because loading goes on after the window has been made.
    ASSERT_TRUE(wait_until([&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* m = qobject_cast<MergeWindow*>(top); m != nullptr && m->document() != nullptr)
                w = m;
        return w != nullptr;
    }));
    EXPECT_EQ(w->document()->conflicts_left(), 2u);
    EXPECT_TRUE(w->output().empty()) << "Save asks for the name";
    w->close(); // the box that asks about the result is answered Discard
    // The window leaves the list of top-level widgets only when it is destroyed, which may come
    // after close() returns, so the event loop has to turn until then.
    ASSERT_TRUE(wait_until([&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (qobject_cast<MergeWindow*>(top) != nullptr)
                return false;
        return true;
    })) << "the window goes when it is closed";
}

// The result as --ours makes it, with `from` (once) replaced by `to`.
std::string ours_with(const Merging& m, const std::string& from, const std::string& to)
{
    std::string text = cli_merge(m.names, "--ours");
    // The first match is the one replaced, so `from` should hold enough text to name one place. A
    // miss is reported and the text comes back unchanged: ASSERT macros cannot be used in a
    // function that returns a value.
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

TEST(MergeWindowEditing, TypingIntoAConflictResolvesItAndIsUndoneWithTheTakes)
{
    Sandbox box;
    Merging m(box);
    ASSERT_NE(m.window.document(), nullptr);
    m.window.activateWindow();
    m.window.table()->setFocus();
    // The first conflict is the current one: typed text becomes its lines in the result.
    m.keys(QStringLiteral("two"));
    // No click or take is needed: the first character typed settles the conflict.
    EXPECT_EQ(m.status(), QStringLiteral("1 conflict left")) << "a conflict edited counts as resolved";
    QAbstractItemModel* model = m.window.table()->model();
    EXPECT_EQ(model->index(1, 3).data().toString(), QStringLiteral("two"));
    // The conflict covers one line on each side, and one typed line fills that same row, so
    // "three" stays at row 2.
    EXPECT_EQ(model->index(2, 3).data().toString(), QStringLiteral("three")) << "the lines after stay level";
    // Return ends the line; Backspace takes it away again.
    m.key(Qt::Key_Return);
    m.keys(QStringLiteral("2"));
    // With a second line typed, the conflict needs two rows, and "three" is pushed down to row 3.
    EXPECT_EQ(model->index(2, 3).data().toString(), QStringLiteral("2"));
    m.key(Qt::Key_Backspace);
    m.key(Qt::Key_Backspace);
    // The first Backspace removes the "2", the next joins the empty line to "two". The five lines
    // are one, two, three, FOUR and five; the open second conflict adds none.
    EXPECT_EQ(m.window.document()->result_lines(), 5u);
    // One history: the typing and a conflict taken are undone in turn.
    m.trigger("next_conflict");
    m.trigger("take_yours");
    EXPECT_EQ(m.status(), QStringLiteral("No conflicts left"));
    m.trigger("undo");
    EXPECT_EQ(m.status(), QStringLiteral("1 conflict left"));
    // The three letters of "two", Return, "2" and two Backspaces make seven steps. The take was
    // undone just before.
    for (int k = 0; k < 7; ++k) // seven keys
        m.trigger("undo");
    EXPECT_EQ(m.status(), QStringLiteral("2 conflicts left")) << "back to the conflict before it was typed into";
    EXPECT_EQ(model->index(1, 3).data().toString(), QStringLiteral("<conflict>"));
    EXPECT_FALSE(m.window.action(QStringLiteral("undo"))->isEnabled());
    // Eight steps come back: the seven keys and then the take of the second conflict.
    for (int k = 0; k < 8; ++k)
        m.trigger("redo");
    EXPECT_EQ(m.status(), QStringLiteral("No conflicts left"));
    m.trigger("save");
    EXPECT_EQ(m.window.exit_status(), 0) << "saved with every conflict resolved";
    const std::string yours = cli_merge(m.names, "--theirs");
    std::string expected = yours;
    // The second conflict was taken from Yours, so only the first differs from --theirs. "two
    // yours" and its line feed are 10 bytes. The typed "two" gets a line feed although no Return
    // was left after it.
    expected.replace(expected.find("two yours\n"), 10, "two\n");
    EXPECT_EQ(read(m.output), expected);
}

TEST(MergeWindowEditing, DownFromAnOpenConflictTypesIntoTheLineAfterIt)
{
    Sandbox box;
    Merging m(box);
    ASSERT_NE(m.window.document(), nullptr);
    m.window.table()->setFocus();
    // The first conflict (row 1) has no lines in the result; the row after it is "three".
    m.key(Qt::Key_Down);
    // The caret lands before the first character of row 2, so the "3" goes in front of "three".
    m.keys(QStringLiteral("3"));
    EXPECT_EQ(m.window.table()->model()->index(2, 3).data().toString(), QStringLiteral("3three"));
    EXPECT_EQ(m.status(), QStringLiteral("2 conflicts left")) << "the conflict was not touched";
    // Up goes back into the conflict that was stepped over, and typing there now settles it, which
    // leaves one.
    m.key(Qt::Key_Up);
    m.keys(QStringLiteral("2"));
    EXPECT_EQ(m.window.table()->model()->index(1, 3).data().toString(), QStringLiteral("2"));
    EXPECT_EQ(m.status(), QStringLiteral("1 conflict left"));
}

TEST(MergeWindowEditing, KeysEditTheResultWhereTheCaretIs)
{
    // Both conflicts taken from Mine, then keys at a click on row `row`.
    const struct {
        // The keys are pressed after the click and before `typed` is entered. For row 2, two
        // Shift+Right select "th" and "T" replaces them, so "three" becomes "Tree". For row 4,
        // Backspace at the line's start joins "five" to "FOUR".
        int row;
        const char* typed;
        std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>> keys;
        const char* from; // in --ours' text
        const char* to;
    } cases[] = {
        {4, "X", {}, "five\n", "Xfive\n"},
        {4, "", {{Qt::Key_Backspace, {}}}, "FOUR\nfive\n", "FOURfive\n"},
        {4, "", {{Qt::Key_End, {}}, {Qt::Key_Delete, {}}}, "five\nsix\n", "fivesix\n"},
        {2, "", {{Qt::Key_Right, {}}, {Qt::Key_Return, {}}}, "three\n", "t\nhree\n"},
        {2, "T", {{Qt::Key_Right, Qt::ShiftModifier}, {Qt::Key_Right, Qt::ShiftModifier}}, "three\n", "Tree\n"},
        {6, "!", {{Qt::Key_End, {}}}, "SEVEN mine", "SEVEN mine!"},
        {6, "", {{Qt::Key_End, {}}, {Qt::Key_Return, {}}}, "SEVEN mine", "SEVEN mine\n"},
    };
    for (const auto& c : cases) {
        Sandbox box;
        Merging m(box);
        ASSERT_NE(m.window.document(), nullptr);
        // With both conflicts taken from Mine the result equals the text of --ours, so each case
        // can be stated as one replacement in it. The rows are then the seven lines, 0 to 6.
        m.trigger("take_mine");
        m.trigger("next_conflict");
        m.trigger("take_mine");
        // The click comes after the takes, which would otherwise leave the caret in the conflict,
        // and puts it at the start of the row's line.
        m.click_result(c.row);
        for (const auto& [k, mods] : c.keys)
            m.key(k, mods);
        m.keys(QString::fromLatin1(c.typed));
        EXPECT_EQ(m.result(), ours_with(m, c.from, c.to)) << c.row << " " << c.to;
        m.trigger("save");
        // The result in memory was checked above; this checks that the file on disk holds the same
        // bytes.
        EXPECT_EQ(read(m.output), m.result()) << "Save writes the result as edited";
    }
}

TEST(MergeWindowEditing, AnEditInARunOfSameLinesKeepsTheRestOfTheRunAsItWas)
{
    Sandbox box;
    const std::string same = "l1\nl2\nl3\nl4\nl5\n";
    std::array<std::string, 3> names{box.file("mine", same + "mine\n"), box.file("older", same + "older\n"),
                                     box.file("yours", same + "yours\n")};
    MergeWindow w(names, box.path("merged"));
    w.show();
    w.start();
    ASSERT_TRUE(wait_until([&] { return w.document() != nullptr; }));
    // Counted before the edit, as the run of five equal lines is one record until a line inside it
    // is changed.
    const std::size_t records = w.document()->records();
    QTableView* t = w.table();
    const QRect cell = t->visualRect(t->model()->index(2, 3));
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, QPoint(cell.left() + 2, cell.center().y()));
    QTest::keyClicks(t, QStringLiteral("X"));
    // One record becomes three: l1 and l2, the edited line, then l4 and l5. That is two more than
    // before.
    EXPECT_EQ(w.document()->records(), records + 2) << "the run is cut round the line edited";
    for (int row = 0; row < 5; ++row) {
        const QString line = QStringLiteral("l%1").arg(row + 1);
        EXPECT_EQ(t->model()->index(row, 1).data().toString(), line) << "Mine stays level";
        EXPECT_EQ(t->model()->index(row, 3).data().toString(), row == 2 ? QStringLiteral("Xl3") : line);
    }
    EXPECT_EQ(w.status_label()->text(), QStringLiteral("1 conflict left")) << "the conflict was not touched";
    // The click moved the current place into the run, so the conflict has to be visited before it
    // can be taken.
    w.action(QStringLiteral("next_conflict"))->trigger();
    w.action(QStringLiteral("take_mine"))->trigger();
    w.action(QStringLiteral("save"))->trigger();
    EXPECT_EQ(read(box.path("merged")), "l1\nl2\nXl3\nl4\nl5\nmine\n");
    // The first undo takes back the take, the second the typed "X". Saving is not a step in the
    // history, and the pieces of the run are one record again afterwards.
    w.action(QStringLiteral("undo"))->trigger();
    w.action(QStringLiteral("undo"))->trigger();
    EXPECT_EQ(w.document()->records(), records);
    EXPECT_EQ(t->model()->index(2, 3).data().toString(), QStringLiteral("l3"));
}

TEST(MergeWindowEditing, CutCopyAndPasteTakeTheBytesSelected)
{
    Sandbox box;
    Merging m(box);
    ASSERT_NE(m.window.document(), nullptr);
    m.trigger("take_mine");
    m.trigger("next_conflict");
    m.trigger("take_mine");
    // "hree" and the line end after it, and the "F" of FOUR, selected by a drag.
    QTableView* t = m.window.table();
    const QRect three = t->visualRect(t->model()->index(2, 3));
    const QRect four = t->visualRect(t->model()->index(3, 3));
    // One character's width serves for every letter, which relies on the table's font having a
    // fixed width.
    const int char_width = t->fontMetrics().horizontalAdvance(QLatin1Char('M'));
    // The text starts inside the cell, after the style's focus margin and one pixel more. Adding
    // one character's width puts the pointer between "t" and "hree" on the upper line and between
    // "F" and "OUR" on the lower.
    const int left = three.left() + t->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, t) + 1;
    QTest::mousePress(t->viewport(), Qt::LeftButton, {}, QPoint(left + char_width, three.center().y()));
    // A move event has no button of its own; the left button is given as held, which makes the
    // move part of the drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(left + char_width, four.center().y()), t->viewport()->mapToGlobal(QPointF(left + char_width, four.center().y())),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(t->viewport(), &move);
    QTest::mouseRelease(t->viewport(), Qt::LeftButton, {}, QPoint(left + char_width, four.center().y()));
    m.key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("hree\nF"));
    // Copy leaves the selection as it was, so Cut takes the same six bytes. What is left of the
    // two lines, "t" and "OUR", joins into one.
    m.key(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(m.result(), ours_with(m, "three\nFOUR\n", "tOUR\n"));
    // End moves the caret behind "tOUR", so the pasted line end splits that line and "F" begins
    // the next.
    m.key(Qt::Key_End);
    m.key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(m.result(), ours_with(m, "three\nFOUR\n", "tOURhree\nF\n"));
    // Cut and paste are one step each and Copy is none, so two undos stop just short of the takes
    // and the result is that of --ours again.
    m.trigger("undo");
    m.trigger("undo");
    EXPECT_EQ(m.result(), cli_merge(m.names, "--ours"));
}

TEST(MergeWindowEditing, LinesTypedTakeTheLineEndsOfTheFiles)
{
    Sandbox box;
    // Puts a carriage return before each line feed. Mine's last line has no line feed and so gets
    // none.
    const auto crlf = [](std::string text) {
        std::string out;
        for (const char c : text) {
            if (c == '\n')
                out.push_back('\r');
            out.push_back(c);
        }
        return out;
    };
    std::array<std::string, 3> names{box.file("mine", crlf(mine_text)), box.file("older", crlf(older_text)),
                                     box.file("yours", crlf(yours_text))};
    MergeWindow w(names, box.path("merged"));
    w.show();
    w.start();
    ASSERT_TRUE(wait_until([&] { return w.document() != nullptr; }));
    // The first conflict is current after loading, so the typing goes into it without a click and
    // settles it.
    QTest::keyClicks(w.table(), QStringLiteral("a"));
    QTest::keyClick(w.table(), Qt::Key_Return);
    QTest::keyClicks(w.table(), QStringLiteral("b"));
    w.action(QStringLiteral("next_conflict"))->trigger();
    w.action(QStringLiteral("take_yours"))->trigger();
    w.action(QStringLiteral("save"))->trigger();
    EXPECT_EQ(w.exit_status(), 0);
    std::string expected = cli_merge(names, "--theirs");
    // "two yours" with its two-byte line end is 11 bytes. Return and the end of the last typed
    // line both give a carriage return and a line feed, as the three files have.
    expected.replace(expected.find("two yours\r\n"), 11, "a\r\nb\r\n");
    EXPECT_EQ(read(box.path("merged")), expected);
}

} // namespace
} // namespace verodyne::test
