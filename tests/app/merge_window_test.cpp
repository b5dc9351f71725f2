// SPDX-License-Identifier: GPL-3.0-or-later
// The merge window through its real actions: the conflicts counted and visited, each one
// taken from Mine, from Yours or from both, undone, OLDER shown in place of the result,
// and the result saved as verodyne-cli --merge writes it, with the exit status git
// mergetool reads.

#include "app/merge/merge_window.hpp"
#include "app/dialogs/merge_dialog.hpp"
#include "app/dialogs/message_box.hpp"
#include "program.hpp"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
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

std::string read(const std::string& name)
{
    std::ifstream f(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// What verodyne-cli --merge writes for the three files with `options` (none, --ours, ...).
std::string cli_merge(const std::array<std::string, 3>& names, const std::string& option)
{
    std::string command = std::string("'") + VERODYNE_CLI_PROGRAM + "' --merge " + option;
    for (const std::string& n : names)
        command += " '" + n + "'";
    std::string out;
    FILE* p = ::popen(command.c_str(), "r");
    if (p == nullptr)
        return out;
    char buffer[4096];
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

struct Merging {
    explicit Merging(const Sandbox& box, std::string out = "")
        : names{box.file("mine", mine_text), box.file("older", older_text), box.file("yours", yours_text)},
          output(out.empty() ? box.path("merged") : std::move(out)), window(names, output)
    {
        window.show();
        window.start();
        EXPECT_TRUE(wait_until([&] { return window.document() != nullptr || window.exit_status() == 2; }));
    }
    void trigger(const char* name) const { window.action(QString::fromLatin1(name))->trigger(); }
    [[nodiscard]] QString status() const { return window.status_label()->text(); }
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
    const auto conflict_at = [&] {
        const std::optional<std::size_t> r = m.window.current_record();
        return r && d.record(*r).kind == engine::MergeRecord::Kind::conflict ? d.first_row(*r) : ~0ULL;
    };
    const std::uint64_t first = conflict_at();
    EXPECT_EQ(first, 1u) << "the first conflict is the current one";
    m.trigger("next_conflict");
    const std::uint64_t second = conflict_at();
    EXPECT_GT(second, first);
    m.trigger("next_conflict");
    EXPECT_EQ(conflict_at(), first) << "round from the last to the first";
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
    const struct {
        const char* action;
        const char* option;
    } cases[] = {{"take_mine", "--ours"}, {"take_yours", "--theirs"}, {"take_both", "--union"}};
    for (const auto& c : cases) {
        Sandbox box;
        Merging m(box);
        ASSERT_NE(m.window.document(), nullptr);
        for (int k = 0; k < 2; ++k) {
            m.trigger(c.action);
            m.trigger("next_conflict");
        }
        EXPECT_EQ(m.status(), QStringLiteral("No conflicts left")) << c.action;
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
    m.trigger("take_mine");
    app::message_box::set_next_answer(QMessageBox::No);
    m.trigger("save");
    EXPECT_FALSE(std::ifstream(m.output).good()) << "No: nothing is written";
    app::message_box::set_next_answer(QMessageBox::Yes);
    m.trigger("save");
    app::message_box::set_next_answer(QMessageBox::NoButton);
    // What the command line writes, with the first conflict's markers and lines in place
    // of MINE's lines: the other conflict keeps its markers.
    std::string expected = cli_merge(m.names, "");
    const std::string first_conflict =
        "<<<<<<< " + m.names[0] + "\nTWO mine\n=======\ntwo yours\n>>>>>>> " + m.names[2] + "\n";
    ASSERT_NE(expected.find(first_conflict), std::string::npos) << expected;
    expected.replace(expected.find(first_conflict), first_conflict.size(), "TWO mine\n");
    EXPECT_EQ(read(m.output), expected);
    EXPECT_EQ(m.window.exit_status(), 1) << "saved with a conflict left";
}

TEST(MergeWindow, ShowOlderShowsOlderInPlaceOfTheResult)
{
    Sandbox box;
    Merging m(box);
    ASSERT_NE(m.window.document(), nullptr);
    QAbstractItemModel* model = m.window.table()->model();
    const auto middle = [&](int row) { return model->index(row, 3).data().toString(); };
    EXPECT_EQ(middle(1), QStringLiteral("<conflict>"));
    EXPECT_EQ(model->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Result"));
    m.trigger("show_older");
    EXPECT_EQ(middle(1), QStringLiteral("two"));
    EXPECT_EQ(model->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Older"));
    m.trigger("show_older");
    m.trigger("take_both");
    EXPECT_EQ(middle(1), QStringLiteral("TWO mine"));
    EXPECT_EQ(middle(2), QStringLiteral("two yours"));
}

TEST(MergeWindow, AFileThatCannotBeReadIsTroubleWithItsReason)
{
    Sandbox box;
    MergeWindow w({box.path("missing"), box.file("older", older_text), box.file("yours", yours_text)},
                  box.path("merged"));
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
    EXPECT_FALSE(dialog->merge_button()->isEnabled()) << "three names first";
    const std::string texts[] = {mine_text, older_text, yours_text};
    const char* names[] = {"mine", "older", "yours"};
    for (int k = 0; k < 3; ++k)
        dialog->field(k)->setText(QString::fromStdString(box.file(names[k], texts[k])));
    ASSERT_TRUE(dialog->merge_button()->isEnabled());
    dialog->merge_button()->click();
    MergeWindow* w = nullptr;
    ASSERT_TRUE(wait_until([&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* m = qobject_cast<MergeWindow*>(top); m != nullptr && m->document() != nullptr)
                w = m;
        return w != nullptr;
    }));
    EXPECT_EQ(w->document()->conflicts_left(), 2u);
    EXPECT_TRUE(w->output().empty()) << "Save asks for the name";
    w->close(); // the box that asks about the result is answered Discard
    ASSERT_TRUE(wait_until([&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (qobject_cast<MergeWindow*>(top) != nullptr)
                return false;
        return true;
    })) << "the window goes when it is closed";
}

} // namespace
} // namespace verodyne::test
