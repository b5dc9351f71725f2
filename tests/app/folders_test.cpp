// SPDX-License-Identifier: GPL-3.0-or-later
// Two folders in the window: the tree of the result, a pair of files opened from it and
// the way back, Show all data, the filters, the status bar and the printout.

#include "app/dialogs/message_box.hpp"
#include "app/results/folder_results.hpp"
#include "app/results/text_results.hpp"
#include "app/window/file_watch.hpp"
#include "app/window/status_panel.hpp"
#include "program.hpp"

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSettings>
#include <QSignalSpy>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

namespace verodyne::test {
namespace {

namespace fs = std::filesystem;

// The rows in sight, depth first: "name|status", children indented by two spaces.
void shown_rows(const app::FolderResultsView& view, const QModelIndex& parent, const std::string& indent,
                std::vector<std::string>& out)
{
    const QAbstractItemModel* m = view.model();
    for (int row = 0; row < m->rowCount(parent); ++row) {
        if (view.isRowHidden(row, parent))
            continue;
        const QModelIndex name = m->index(row, 0, parent);
        out.push_back(indent + name.data().toString().toStdString() + "|" +
                      m->index(row, 1, parent).data().toString().toStdString());
        shown_rows(view, name, indent + "  ", out);
    }
}

std::vector<std::string> shown(const app::MainWindow& w)
{
    std::vector<std::string> out;
    shown_rows(*w.folder_view(), QModelIndex(), "", out);
    return out;
}

// The entry of that name among the rows under `parent`; invalid when there is none.
QModelIndex child_named(const QAbstractItemModel& m, const QModelIndex& parent, const char* name)
{
    for (int row = 0; row < m.rowCount(parent); ++row)
        if (m.index(row, 0, parent).data().toString() == QLatin1String(name))
            return m.index(row, 0, parent);
    return {};
}

class WindowFolders : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const auto& [name, bytes] : std::vector<std::pair<std::string, std::string>>{
                 {"old/same.txt", "same\n"},
                 {"new/same.txt", "same\n"},
                 {"old/sub/notes.txt", "alpha\nbeta\n"},
                 {"new/sub/notes.txt", "alpha\ngamma\n"},
                 {"old/sub/keep.txt", "k\n"},
                 {"new/sub/keep.txt", "k\n"},
                 {"old/gone.txt", "g\n"},
                 {"new/added.o", "a\n"},
                 {"old/quiet/q.txt", "q\n"},
                 {"new/quiet/q.txt", "q\n"},
             }) {
            fs::create_directories(fs::path(box_.path(name)).parent_path());
            box_.file(name, bytes);
        }
    }
    std::string old_dir() const { return box_.path("old"); }
    std::string new_dir() const { return box_.path("new"); }
    Sandbox box_;
};

TEST_F(WindowFolders, TheVerdictAndExitStatusAsVerodyneCliGivesThem)
{
    // A folder against itself: identical, status 0.
    {
        Running p({old_dir(), old_dir()});
        ASSERT_TRUE(p.compare_and_wait());
        EXPECT_EQ(p.window().status().message(), QStringLiteral("The folders are identical"));
        EXPECT_EQ(p.window().exit_status(), 0);
    }
    // Folders that differ: status 1; a pair opened from the tree then gives its own.
    {
        Running p({old_dir(), new_dir()});
        ASSERT_TRUE(p.compare_and_wait());
        EXPECT_EQ(p.window().exit_status(), 1);
    }
}

TEST_F(WindowFolders, EntriesCopiedAcrossOrMovedToTheTrashShowWhatTheyAreAtOnce)
{
    // The desktop's trash of the sandbox, not the user's.
    const QByteArray data_home = qgetenv("XDG_DATA_HOME");
    fs::create_directories(box_.path("data"));
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(box_.path("data")));
    Running p({old_dir(), new_dir()});
    app::MainWindow& w = p.window();
    ASSERT_TRUE(p.compare_and_wait());
    QAbstractItemModel* m = w.folder_view()->model();
    const auto status_of = [&](const QModelIndex& name) { return name.siblingAtColumn(1).data().toString(); };
    const auto act = [&](const QModelIndex& name, const char* action, QMessageBox::StandardButton answer) {
        QMenu* menu = w.folder_view()->entry_menu(name);
        ASSERT_NE(menu, nullptr);
        QAction* a = menu->findChild<QAction*>(QString::fromLatin1(action));
        ASSERT_NE(a, nullptr);
        ASSERT_TRUE(a->isEnabled()) << action;
        app::message_box::set_next_answer(answer);
        a->trigger();
        app::message_box::set_next_answer(QMessageBox::NoButton);
    };
    const auto read_file = [](const std::string& name) {
        std::ifstream f(name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    };
    // No: nothing is done.
    const QModelIndex sub = child_named(*m, QModelIndex(), "sub");
    act(child_named(*m, sub, "notes.txt"), "copy_to_new", QMessageBox::No);
    EXPECT_EQ(read_file(box_.path("new/sub/notes.txt")), "alpha\ngamma\n");
    // Copy to New: the pair is the same, and says so.
    act(child_named(*m, sub, "notes.txt"), "copy_to_new", QMessageBox::Yes);
    EXPECT_EQ(read_file(box_.path("new/sub/notes.txt")), "alpha\nbeta\n");
    EXPECT_EQ(status_of(child_named(*m, sub, "notes.txt")), QStringLiteral("identical"));
    // Copy to Old of an entry only in New.
    act(child_named(*m, QModelIndex(), "added.o"), "copy_to_old", QMessageBox::Yes);
    EXPECT_EQ(read_file(box_.path("old/added.o")), "a\n");
    EXPECT_EQ(status_of(child_named(*m, QModelIndex(), "added.o")), QStringLiteral("identical"));
    // The only side of an entry to the trash: the entry goes.
    act(child_named(*m, QModelIndex(), "gone.txt"), "trash_old", QMessageBox::Yes);
    EXPECT_FALSE(fs::exists(box_.path("old/gone.txt")));
    EXPECT_TRUE(fs::exists(box_.path("data/Trash/files/gone.txt"))) << "in the trash, not lost";
    EXPECT_FALSE(child_named(*m, QModelIndex(), "gone.txt").isValid());
    // One side of a pair to the trash: the other side's alone.
    act(child_named(*m, QModelIndex(), "same.txt"), "trash_new", QMessageBox::Yes);
    EXPECT_EQ(status_of(child_named(*m, QModelIndex(), "same.txt")), QStringLiteral("only in Old"));
    EXPECT_EQ(std::count(w.folder_results().lines().begin(), w.folder_results().lines().end(),
                         std::string("only-old same.txt")),
              1)
        << "the printout says the same";
    if (data_home.isEmpty())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", data_home);
}

// As git difftool -d hands them over: a folder whose files are links to the real ones.
// The links are followed, as diff follows them; a link back to its own folder is a loop.
TEST_F(WindowFolders, LinksAreFollowedAndALoopIsTrouble)
{
    const fs::path linked = box_.path("linked");
    fs::create_directories(linked);
    for (const auto& e : fs::recursive_directory_iterator(new_dir())) {
        const fs::path inside = linked / fs::relative(e.path(), new_dir());
        if (e.is_directory())
            fs::create_directories(inside);
        else
            fs::create_symlink(e.path(), inside);
    }
    fs::create_symlink(".", fs::path(old_dir()) / "loop");
    fs::create_symlink(".", linked / "loop");
    Running p({old_dir(), linked.string()});
    ASSERT_TRUE(p.compare_and_wait());
    EXPECT_EQ(shown(p.window()),
              (std::vector<std::string>{"added.o|only in New", "gone.txt|only in Old",
                                        "loop|trouble in Old: recursive directory loop", "sub|holds differences",
                                        "  notes.txt|differ"}));
}

TEST_F(WindowFolders, TheTreeOpeningAPairAndGoingBack)
{
    Running p({old_dir(), new_dir()});
    app::MainWindow& w = p.window();
    EXPECT_FALSE(p.enabled(CommandId::back_to_folders));
    ASSERT_TRUE(p.compare_and_wait());
    ASSERT_TRUE(w.folders_shown());
    EXPECT_TRUE(w.folder_view()->isVisible());
    // Identical entries are left out; the folder that holds a difference is marked.
    EXPECT_EQ(shown(w), (std::vector<std::string>{"added.o|only in New", "gone.txt|only in Old",
                                                  "sub|holds differences", "  notes.txt|differ"}));
    EXPECT_EQ(w.status().message(), QStringLiteral("1 differs, 1 only in Old, 1 only in New"));
    EXPECT_EQ(w.folder_results().count(), 8u);

    // Show all data shows every entry.
    ASSERT_TRUE(p.choose(CommandId::ascii_show_all));
    EXPECT_EQ(shown(w), (std::vector<std::string>{"added.o|only in New", "gone.txt|only in Old", "quiet|identical",
                                                  "  q.txt|identical", "same.txt|identical", "sub|holds differences",
                                                  "  keep.txt|identical", "  notes.txt|differ"}));
    ASSERT_TRUE(p.choose(CommandId::ascii_show_all));

    // Print: one line an entry.
    ASSERT_TRUE(p.choose(CommandId::print));
    const std::string printed = p.window().folder_results().lines().empty() ? "" : box_.printed();
    for (const char* line : {"only-new added.o", "only-old gone.txt", "identical quiet/q.txt", "differ sub/notes.txt"})
        EXPECT_NE(printed.find(line), std::string::npos) << line;

    // Return on the pair of files compares them in the current mode; the fields show it.
    const QAbstractItemModel* m = w.folder_view()->model();
    const QModelIndex sub = child_named(*m, QModelIndex(), "sub");
    ASSERT_TRUE(sub.isValid());
    const QModelIndex notes = child_named(*m, sub, "notes.txt");
    ASSERT_TRUE(notes.isValid());
    w.folder_view()->setCurrentIndex(notes);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(w.folder_view(), &enter);
    ASSERT_TRUE(wait_until([&] { return p.idle(); }));
    EXPECT_FALSE(w.folders_shown());
    EXPECT_EQ(w.old_entry()->text().toStdString(), old_dir() + "/sub/notes.txt");
    EXPECT_EQ(w.new_entry()->text().toStdString(), new_dir() + "/sub/notes.txt");
    EXPECT_EQ(p.lines(), (std::vector<std::string>{"Ins(#0001) gamma ", "Del(#0001) beta "}));

    // Back to Folders: the kept result and the folders' names.
    ASSERT_TRUE(p.enabled(CommandId::back_to_folders));
    ASSERT_TRUE(p.choose(CommandId::back_to_folders));
    EXPECT_TRUE(w.folders_shown());
    EXPECT_EQ(w.old_entry()->text().toStdString(), old_dir());
    EXPECT_EQ(w.new_entry()->text().toStdString(), new_dir());
    EXPECT_EQ(shown(w).size(), 4u);
    EXPECT_FALSE(p.enabled(CommandId::back_to_folders));
}

TEST_F(WindowFolders, FiltersLeaveNamesOutAndAFolderWithAFileComparesTheFileOfThatName)
{
    {
        Running p({old_dir(), new_dir()});
        // The dialog takes a pattern a line and keeps them in the profile.
        QTimer::singleShot(0, [] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<QInputDialog*>(top); d != nullptr && d->isVisible()) {
                    d->setTextValue(QStringLiteral("*.o\n\nquiet\n"));
                    d->accept();
                }
        });
        ASSERT_TRUE(p.choose(CommandId::folder_filters));
        ASSERT_TRUE(p.compare_and_wait());
        ASSERT_TRUE(p.choose(CommandId::ascii_show_all));
        EXPECT_EQ(shown(p.window()),
                  (std::vector<std::string>{"gone.txt|only in Old", "same.txt|identical", "sub|holds differences",
                                            "  keep.txt|identical", "  notes.txt|differ"}));
        // added.o in New, the folder quiet in both: two entries.
        EXPECT_EQ(p.window().status().message(),
                  QStringLiteral("1 differs, 1 only in Old, 0 only in New; 2 entries left out by the filters"));
        p.finish();
    }
    QSettings store(QString::fromStdString(box_.profile()), QSettings::IniFormat);
    EXPECT_EQ(store.value(QStringLiteral("VERODYNE/FOLDER_FILTERS")).toStringList(),
              (QStringList{QStringLiteral("*.o"), QStringLiteral("quiet")}));

    // A folder and a file: the file of that name in the folder, as diff pairs them.
    const std::string file = box_.file("same.txt", "other\n");
    Running p({old_dir(), file});
    ASSERT_TRUE(p.compare_and_wait());
    EXPECT_FALSE(p.window().folders_shown());
    EXPECT_EQ(p.lines(), (std::vector<std::string>{"Ins(#0000) other ", "Del(#0000) same "}));
}

QString changed_text(const std::string& folder)
{
    return QString::fromStdString(folder +
                                  " changed on disk: the results may be out of date. Press F5 to compare again.");
}

void append_to(const std::string& file, const std::string& bytes)
{
    std::ofstream(file, std::ios::app | std::ios::binary) << bytes;
}

// A change under either folder, at any depth the walk went to, is told in the status
// bar, naming the folder it happened in; a new compare watches afresh.
TEST_F(WindowFolders, AChangeUnderEitherFolderIsToldInTheStatusBar)
{
    struct Case {
        const char* what;
        std::string folder; // where the change happens, below the sandbox
        std::function<void(const Sandbox&)> change;
    };
    const Case cases[] = {
        {"a file written", "old/sub", [](const Sandbox& b) { append_to(b.path("old/sub/keep.txt"), "more\n"); }},
        {"a file added", "new/quiet", [](const Sandbox& b) { b.file("new/quiet/added.txt", "x\n"); }},
        {"a file removed", "old", [](const Sandbox& b) { fs::remove(b.path("old/gone.txt")); }},
        {"a file renamed", "new/sub",
         [](const Sandbox& b) { fs::rename(b.path("new/sub/keep.txt"), b.path("new/sub/kept.txt")); }},
        {"a folder added", "new/sub", [](const Sandbox& b) { fs::create_directory(b.path("new/sub/deeper")); }},
        {"a folder removed", "old/quiet", [](const Sandbox& b) { fs::remove_all(b.path("old/quiet")); }},
    };
    Running p({old_dir(), new_dir()});
    app::MainWindow& w = p.window();
    for (const Case& t : cases) {
        SCOPED_TRACE(t.what);
        ASSERT_TRUE(p.compare_and_wait());
        ASSERT_TRUE(w.folders_shown());
        EXPECT_TRUE(w.file_watch().folders_complete());
        EXPECT_TRUE(w.file_watch().folders().contains(QString::fromStdString(box_.path("new/sub"))));
        ASSERT_FALSE(w.status().message().contains(QStringLiteral("changed on disk")));
        t.change(box_);
        const QString expected = changed_text(box_.path(t.folder));
        ASSERT_TRUE(wait_until([&] { return w.status().message() == expected; }))
            << w.status().message().toStdString();
    }
}

// Names left out by the filters change nothing; the pair opened from the folders is
// watched as files are, and a change under the folders meanwhile is told once they are
// shown again.
TEST_F(WindowFolders, FilteredNamesAreNotToldAndAChangeWaitsForTheFoldersToBeShown)
{
    QSettings(QString::fromStdString(box_.profile()), QSettings::IniFormat)
        .setValue(QStringLiteral("VERODYNE/FOLDER_FILTERS"), QStringList{QStringLiteral("*.o")});
    Running p({old_dir(), new_dir()});
    app::MainWindow& w = p.window();
    ASSERT_TRUE(p.compare_and_wait());
    QSignalSpy told(&w.file_watch(), &app::FileWatch::folder_changed);
    // Events come in the order they happen: the filtered one first, which is not told.
    box_.file("old/build.o", "o\n");
    append_to(box_.path("new/sub/keep.txt"), "more\n");
    ASSERT_TRUE(told.wait(10000));
    pump();
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(told.at(0).at(0).toString().toStdString(), box_.path("new/sub"));
    EXPECT_EQ(w.status().message(), changed_text(box_.path("new/sub")));

    // Open a pair: both files watched; a change in the folders is kept for later.
    ASSERT_TRUE(p.compare_and_wait());
    ASSERT_FALSE(w.status().message().contains(QStringLiteral("changed on disk")));
    const QAbstractItemModel* m = w.folder_view()->model();
    const QModelIndex notes = child_named(*m, child_named(*m, QModelIndex(), "sub"), "notes.txt");
    ASSERT_TRUE(notes.isValid());
    w.folder_view()->setCurrentIndex(notes);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(w.folder_view(), &enter);
    ASSERT_TRUE(wait_until([&] { return p.idle() && !w.folders_shown(); }));
    EXPECT_TRUE(w.file_watch().files().contains(QString::fromStdString(box_.path("old/sub/notes.txt"))));
    EXPECT_TRUE(w.file_watch().files().contains(QString::fromStdString(box_.path("new/sub/notes.txt"))));
    const QString pair_status = w.status().message();
    told.clear();
    box_.file("old/later.txt", "l\n");
    ASSERT_TRUE(told.wait(10000));
    pump();
    EXPECT_EQ(w.status().message(), pair_status);
    ASSERT_TRUE(p.choose(CommandId::back_to_folders));
    EXPECT_EQ(w.status().message(), changed_text(old_dir()));
}

// Beyond the cap the folders themselves and their first level are watched, nothing
// deeper is claimed; a folder that vanishes ends nothing.
TEST_F(WindowFolders, BeyondTheCapTheFirstLevelIsWatchedAndAVanishedFolderEndsNothing)
{
    for (const char* side : {"old", "new"})
        for (const char* folder : {"a/a1", "a/a2", "b/b1", "b/b2", "c/c1"})
            fs::create_directories(box_.path(std::string(side) + "/" + folder));
    Running p({old_dir(), new_dir()});
    app::MainWindow& w = p.window();
    w.file_watch().set_folder_cap(2);
    ASSERT_TRUE(p.compare_and_wait());
    EXPECT_FALSE(w.file_watch().folders_complete());
    QStringList expected;
    // The two folders, their first level on both sides (a, b, c, quiet, sub), and the
    // first deeper one in path order (a/a1), on both sides.
    for (const std::string& f : {old_dir(), new_dir()})
        for (const char* below : {"", "/a", "/b", "/c", "/quiet", "/sub", "/a/a1"})
            expected.push_back(QString::fromStdString(f + below));
    expected.sort();
    EXPECT_EQ(w.file_watch().folders(), expected);

    QSignalSpy told(&w.file_watch(), &app::FileWatch::folder_changed);
    box_.file("old/c/c1/unwatched.txt", "u\n"); // below the cap: not seen
    box_.file("old/b/seen.txt", "s\n");
    ASSERT_TRUE(told.wait(10000));
    pump();
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(told.at(0).at(0).toString().toStdString(), box_.path("old/b"));

    fs::remove_all(old_dir());
    ASSERT_TRUE(wait_until([&] { return w.status().message().contains(QStringLiteral("changed on disk")); }));
    // The watches of the folders that went are gone, and the window compares again.
    ASSERT_TRUE(wait_until([&] { return w.file_watch().folders().size() == expected.size() / 2; }));
    EXPECT_FALSE(w.file_watch().folders().contains(QString::fromStdString(old_dir())));
    EXPECT_TRUE(p.compare_and_wait());
}

} // namespace
} // namespace verodyne::test
