// SPDX-License-Identifier: GPL-3.0-or-later
// Two folders in the window: the tree of the result, a pair of files opened from it and
// the way back, Show all data, the filters, the status bar and the printout.

#include "app/results/folder_results.hpp"
#include "app/results/text_results.hpp"
#include "app/window/status_panel.hpp"
#include "program.hpp"

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSettings>
#include <QTimer>

#include <filesystem>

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
    EXPECT_EQ(w.status().message(), QStringLiteral("1 differ, 1 only in Old, 1 only in New"));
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
    QModelIndex sub;
    for (int row = 0; row < m->rowCount(); ++row)
        if (m->index(row, 0).data().toString() == QStringLiteral("sub"))
            sub = m->index(row, 0);
    ASSERT_TRUE(sub.isValid());
    QModelIndex notes;
    for (int row = 0; row < m->rowCount(sub); ++row)
        if (m->index(row, 0, sub).data().toString() == QStringLiteral("notes.txt"))
            notes = m->index(row, 0, sub);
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
        EXPECT_EQ(p.window().status().message(), QStringLiteral("1 differ, 1 only in Old, 0 only in New"));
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

} // namespace
} // namespace verodyne::test
