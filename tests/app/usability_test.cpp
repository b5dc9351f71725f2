// SPDX-License-Identifier: GPL-3.0-or-later
// The window as a user reads and works it: fonts and colours of the results, the status
// bar, the keys, names by drop, completion and history, and the error boxes' reasons.

#include "program.hpp"

#include "app/dialogs/file_dialog.hpp"
#include "app/results/hex_results.hpp"
#include "app/results/hex_table.hpp"
#include "app/dialogs/message_box.hpp"
#include "app/window/name_fields.hpp"
#include "app/window/status_panel.hpp"
#include "app/results/text_results.hpp"
#include "engine/verdict.hpp"

#include <QAction>
#include <QApplication>
#include <QCompleter>
#include <QCoreApplication>
#include <QDir>
#include <QDropEvent>
#include <QFileSystemModel>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPalette>
#include <QProgressBar>
#include <QSettings>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>
#include <unistd.h>

namespace verodyne::test {
namespace {

// The relative luminance and contrast ratio of the web's accessibility rules.
double luminance(const QColor& c)
{
    const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double contrast(const QColor& a, const QColor& b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A translucent tint as it shows over the view's base colour.
QColor over(const QColor& tint, const QColor& base)
{
    if (!tint.isValid())
        return base;
    const double a = tint.alphaF();
    return QColor::fromRgbF(static_cast<float>(tint.redF() * a + base.redF() * (1 - a)),
                            static_cast<float>(tint.greenF() * a + base.greenF() * (1 - a)),
                            static_cast<float>(tint.blueF() * a + base.blueF() * (1 - a)));
}

QPalette dark_palette()
{
    QPalette p;
    p.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
    p.setColor(QPalette::Window, QColor(0x2d, 0x2d, 0x2d));
    p.setColor(QPalette::Text, QColor(0xe0, 0xe0, 0xe0));
    p.setColor(QPalette::WindowText, QColor(0xe0, 0xe0, 0xe0));
    return p;
}

class PaletteScope {
public:
    explicit PaletteScope(const QPalette& p) : saved_(QApplication::palette()) { QApplication::setPalette(p); }
    ~PaletteScope() { QApplication::setPalette(saved_); }

private:
    QPalette saved_;
};

TEST(Readable, BothResultsViewsStartInAFixedWidthFont)
{
    Sandbox box;
    Running p;
    // Every character the results show takes the same width, so columns line up. (Asked
    // of the glyphs, not of the font's flag: a monospaced font with a few wide glyphs
    // beyond Latin, such as Noto Sans Mono, is not flagged fixed-pitch.)
    for (const QWidget* view :
         {static_cast<QWidget*>(p.window().text_view()), static_cast<QWidget*>(p.window().hex_view()->table())}) {
        const QFontMetrics m(view->font());
        const int width = m.horizontalAdvance(QLatin1Char('M'));
        for (const char c : std::string_view(" il.0W#|"))
            EXPECT_EQ(m.horizontalAdvance(QLatin1Char(c)), width)
                << "'" << c << "' in " << view->font().family().toStdString();
    }
}

TEST(Readable, DeletedInsertedAndSameLinesHaveColoursOfTheirOwnInLightAndDarkPalettes)
{
    Sandbox box;
    const std::string o = box.file("old.txt", "alpha\nbeta\ngamma\n");
    const std::string n = box.file("new.txt", "alpha\ngamma\nomega\n");
    Running p({o, n});
    ASSERT_TRUE(p.choose(CommandId::ascii_show_all));
    ASSERT_TRUE(p.compare_and_wait());
    ASSERT_EQ(p.lines(), (std::vector<std::string>{"0000/0000 alpha ", "Del(#0001) beta ", "0002/0001 gamma ",
                                                   "Ins(#0002) omega "}));
    const QAbstractItemModel& m = p.window().text_results();
    const auto role = [&m](int row, int r) { return m.data(m.index(row, 0), r); };
    for (const QPalette& palette : {QPalette(QColor(0xf0, 0xf0, 0xf0)), dark_palette()}) {
        PaletteScope scope(palette);
        const QColor base = QApplication::palette().color(QPalette::Base);
        // Same lines keep the view's own colours.
        EXPECT_FALSE(role(0, Qt::ForegroundRole).isValid());
        EXPECT_FALSE(role(0, Qt::BackgroundRole).isValid());
        const QColor del_fg = role(1, Qt::ForegroundRole).value<QColor>();
        const QColor del_bg = role(1, Qt::BackgroundRole).value<QColor>();
        const QColor ins_fg = role(3, Qt::ForegroundRole).value<QColor>();
        const QColor ins_bg = role(3, Qt::BackgroundRole).value<QColor>();
        ASSERT_TRUE(del_fg.isValid() && del_bg.isValid() && ins_fg.isValid() && ins_bg.isValid());
        EXPECT_NE(del_fg, ins_fg);
        EXPECT_NE(del_bg, ins_bg);
        EXPECT_GT(del_fg.red(), del_fg.green()) << "deleted lines are red";
        EXPECT_GT(ins_fg.green(), ins_fg.red()) << "inserted lines are green";
        // Readable: at least the contrast that body text needs, on its tint over the base.
        EXPECT_GE(contrast(del_fg, over(del_bg, base)), 4.5) << base.name().toStdString();
        EXPECT_GE(contrast(ins_fg, over(ins_bg, base)), 4.5) << base.name().toStdString();
        // The texts stay as they are.
        EXPECT_EQ(role(1, Qt::DisplayRole).toString(), QStringLiteral("Del(#0001) beta "));
    }
}

TEST(Readable, HexRowsGiveTheirDifferingBytesAndMarkTheirOffset)
{
    Sandbox box;
    // Row 0 is the same, row 1 differs in bytes 2 and 5, row 2 is only in the Old File:
    // its byte is marked there, and the New File's blank columns have nothing to mark.
    const std::string same(16, 'x');
    const std::string o = box.file("old.bin", same + "abcdefghijklmnop" + "Q");
    const std::string n = box.file("new.bin", same + "abXdeYghijklmnop");
    Running p({o, n, "h"});
    ASSERT_TRUE(p.choose(CommandId::hex_show_all));
    ASSERT_TRUE(p.compare_and_wait());
    const QAbstractItemModel* m = p.window().hex_view()->table()->model();
    ASSERT_EQ(m->rowCount(), 3);
    const auto bytes = [m](int row, app::HexColumn c) {
        return m->data(m->index(row, static_cast<int>(c)), app::differing_bytes_role);
    };
    for (const app::HexColumn c :
         {app::HexColumn::old_hex, app::HexColumn::old_chars, app::HexColumn::new_hex, app::HexColumn::new_chars}) {
        EXPECT_EQ(bytes(0, c).toUInt(), 0u);
        EXPECT_EQ(bytes(1, c).toUInt(), (1u << 2) | (1u << 5));
        const bool old_side = c == app::HexColumn::old_hex || c == app::HexColumn::old_chars;
        EXPECT_EQ(bytes(2, c).toUInt(), old_side ? 1u : 0u);
    }
    EXPECT_FALSE(bytes(1, app::HexColumn::offset).isValid());
    const auto offset_mark = [m](int row) { return m->data(m->index(row, 0), Qt::BackgroundRole); };
    EXPECT_FALSE(offset_mark(0).isValid()) << "a same row is not marked";
    EXPECT_TRUE(offset_mark(1).value<QColor>().isValid());
    EXPECT_TRUE(offset_mark(2).value<QColor>().isValid());
    // The texts stay as they are.
    EXPECT_EQ(m->data(m->index(1, static_cast<int>(app::HexColumn::new_chars))).toString(),
              QStringLiteral("abXdeYghijklmnop"));
}

// The window, active, so that its keys reach it as a user's would.
app::MainWindow& active_window(Running& p)
{
    app::MainWindow& w = p.window();
    w.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
    return w;
}

TEST(Keys, TheMenuItemsShowTheirKeys)
{
    Sandbox box;
    Running p;
    const struct {
        CommandId id;
        const char* key;
    } cases[] = {
        {CommandId::old_file, "Ctrl+O"}, {CommandId::new_file, "Ctrl+Shift+O"}, {CommandId::compare, "F5"},
        {CommandId::stop, "Esc"},        {CommandId::print, "Ctrl+P"},          {CommandId::exit, "Ctrl+Q"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(p.window().action(c.id)->shortcut(), QKeySequence(QString::fromLatin1(c.key))) << c.key;
}

TEST(Keys, F5ComparesEscapeStopsCtrlPPrints)
{
    // In hex mode the worker waits once it is a lead of batches ahead of the window, so
    // the comparison is still running when Escape comes, however fast the machine.
    Sandbox box;
    const auto [o, n] = box.long_files(300000);
    Running p({o, n, "h"});
    app::MainWindow& w = active_window(p);
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_TRUE(p.idle()) << "Escape while idle does nothing";
    QTest::keyClick(&w, Qt::Key_F5);
    EXPECT_TRUE(w.comparing());
    EXPECT_EQ(w.status().message(), QStringLiteral("Comparing hex"));
    EXPECT_TRUE(w.status().progress_bar()->isVisible());
    const app::HexResultsModel& rows = p.window().hex_results();
    ASSERT_TRUE(wait_until([&] { return rows.count() > 100; }));
    QTest::keyClick(&w, Qt::Key_F5);
    QTest::keyClick(&w, Qt::Key_Escape);
    ASSERT_TRUE(wait_until([&] { return p.idle(); }));
    // 300,000 lines of about 16 bytes: some 300,000 rows of 16 bytes, nearly all differing.
    EXPECT_LT(rows.count(), 200000u) << "stopped early, and F5 while comparing started nothing";
    EXPECT_EQ(p.window().status().message().toStdString(),
              "Stopped after " + engine::grouped(rows.count()) + " rows");
    QTest::keyClick(&w, Qt::Key_P, Qt::ControlModifier);
    // So many rows print beside the window.
    ASSERT_TRUE(wait_until([&] { return p.idle(); }));
    EXPECT_EQ(box.printed().substr(0, 10), "Old File: ");
}

TEST(Keys, CtrlOAndCtrlShiftOChooseTheFileItemsAndCtrlQEnds)
{
    Sandbox box;
    Running p;
    app::MainWindow& w = active_window(p);
    QSignalSpy old_item(w.action(CommandId::old_file), &QAction::triggered);
    QSignalSpy new_item(w.action(CommandId::new_file), &QAction::triggered);
    // The file dialogs are answered with Cancel at once, so the window keeps the keys.
    app::file_dialog::set_next_file_name(QString());
    QTest::keyClick(&w, Qt::Key_O, Qt::ControlModifier);
    // A file dialog may open on the key: whatever comes up is closed again.
    pump();
    while (QWidget* modal = QApplication::activeModalWidget())
        modal->close();
    app::file_dialog::set_next_file_name(QString());
    QTest::keyClick(&w, Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
    pump();
    while (QWidget* modal = QApplication::activeModalWidget())
        modal->close();
    EXPECT_EQ(old_item.count(), 1);
    EXPECT_EQ(new_item.count(), 1);
    active_window(p);
    QTest::keyClick(&w, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(w.isVisible()) << "the window is closed";
}

TEST(Keys, ReturnInTheOldFieldGoesOnAndInTheNewFieldCompares)
{
    Sandbox box;
    const std::string o = box.file("old.txt", "alpha\nbeta\n");
    const std::string n = box.file("new.txt", "alpha\n");
    Running p;
    app::MainWindow& w = active_window(p);
    w.old_entry()->setFocus();
    QTest::keyClicks(w.old_entry(), QString::fromStdString(o));
    QTest::keyClick(w.old_entry(), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), w.new_entry());
    EXPECT_EQ(w.old_name().typed, o);
    EXPECT_TRUE(p.idle()) << "Return in the Old File field does not compare";
    QTest::keyClicks(w.new_entry(), QString::fromStdString(n));
    QTest::keyClick(w.new_entry(), Qt::Key_Return);
    EXPECT_EQ(w.new_name().typed, n);
    ASSERT_TRUE(wait_until([&] { return p.idle(); }));
    EXPECT_EQ(p.lines(), std::vector<std::string>{"Del(#0001) beta "});
}

TEST(Status, TheEndOfEachModeIsTold)
{
    Sandbox box;
    const struct {
        const char* mode;
        std::string old_bytes, new_bytes;
        const char* text;
    } cases[] = {
        {"a", "alpha\nbeta\ngamma\n", "alpha\nbeta\ngamma\n", "The files are identical"},
        {"a", "alpha\nbeta\ngamma\n", "alpha\ngamma\nomega\nepsilon\n", "1 deleted, 2 inserted"},
        {"a", "", "", "The files are identical"},
        {"a", "alpha\nbeta\n", "alpha\r\nbeta\r\n",
         "The files differ only in their line ends: LF and CR LF (Options > Ascii Options > Ignore Line Ends passes "
         "over them)"},
        {"a", "alpha\nbeta\n", "alpha\r\nBETA\r\n", "2 deleted, 2 inserted"},
        {"h", "0123456789abcdef", "0123456789abcdef", "The files are identical"},
        {"h", std::string(16, 'a') + std::string(16, 'b') + "c", std::string(16, 'a') + std::string(16, 'B'),
         "2 rows differ"},
        {"h", "ab", "ac", "1 row differs"},
        {"c", "same\n", "same\n", "The sums are equal"},
        {"c", "abc", "", "The sums differ"},
    };
    for (const auto& c : cases) {
        Running p({box.file("old", c.old_bytes), box.file("new", c.new_bytes), c.mode});
        ASSERT_TRUE(p.compare_and_wait());
        const app::StatusPanel& status = p.window().status();
        EXPECT_EQ(status.message().toStdString(), c.text) << c.mode << " " << c.old_bytes;
        EXPECT_FALSE(status.progress_bar()->isVisible());
        EXPECT_TRUE(status.elapsed().endsWith(QStringLiteral(" s")));
    }
}

TEST(Status, ShowAllDataStillCountsOnlyTheDifferences)
{
    Sandbox box;
    Running p({box.file("old", std::string(64, 'x') + "abc\n"), box.file("new", std::string(64, 'x') + "abd\n"), "h"});
    ASSERT_TRUE(p.choose(CommandId::hex_show_all));
    ASSERT_TRUE(p.compare_and_wait());
    EXPECT_EQ(p.window().hex_results().count(), 5u) << "four same rows and the differing one";
    EXPECT_EQ(p.window().status().message(), QStringLiteral("1 row differs"));
}

TEST(Status, ALongComparisonShowsItsProgressAndAStopHowFarItGot)
{
    // The hex worker waits once it is a lead of batches ahead of a window that does not
    // answer, so it is caught in the middle whatever the machine. (How the text and hex
    // comparisons move the position is held against their results in the engine's tests.)
    Sandbox box;
    const auto [o, n] = box.long_files(300000);
    Running p({o, n, "h"});
    ASSERT_TRUE(p.choose(CommandId::compare));
    const app::StatusPanel& status = p.window().status();
    EXPECT_EQ(status.message(), QStringLiteral("Comparing hex"));
    EXPECT_TRUE(status.progress_bar()->isVisible());
    // The window is busy past each tick of the status bar and then handles what has come:
    // the tick among it shows how far the worker has got meanwhile.
    for (int i = 0; i < 40 && status.progress_bar()->value() == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(210));
        QCoreApplication::processEvents();
    }
    EXPECT_GT(status.progress_bar()->value(), 0);
    EXPECT_LT(status.progress_bar()->value(), status.progress_bar()->maximum());
    EXPECT_NE(status.elapsed(), QStringLiteral("0.0 s"));
    ASSERT_TRUE(p.window().comparing());
    ASSERT_TRUE(p.choose(CommandId::stop));
    ASSERT_TRUE(wait_until([&] { return p.idle(); }));
    EXPECT_EQ(status.message().toStdString(),
              "Stopped after " + engine::grouped(p.window().hex_results().count()) + " rows");
    EXPECT_FALSE(status.progress_bar()->isVisible());
}

TEST(ErrorBoxes, NameTheFileAndTheSystemsReason)
{
    Sandbox box;
    const std::string present = box.file("present", "x\n");
    const std::string locked = box.file("locked", "x\n");
    std::filesystem::permissions(locked, std::filesystem::perms::none);
    std::filesystem::create_directory(box.path("folder"));
    const struct {
        std::string old_name, new_name;
        const char *title, *text;
        std::string details;
    } cases[] = {
        {box.path("gone"), present, "Old File Error", "Unable to open Old File",
         box.path("gone") + ": No such file or directory"},
        {present, box.path("folder"), "New File Error", "Unable to open New File",
         box.path("folder") + ": Is a directory"},
        {present, "", "New File Error", "Unable to open New File", "No name given"},
        {"", present, "Old File Error", "Unable to open Old File", "No name given"},
        {locked, present, "Old File Error", "Unable to open Old File", locked + ": Permission denied"},
    };
    for (const auto& c : cases) {
        if (c.old_name == locked && ::geteuid() == 0)
            continue; // the superuser reads any file
        app::message_box::clear_shown();
        Running p({c.old_name, c.new_name});
        ASSERT_TRUE(p.choose(CommandId::compare));
        ASSERT_TRUE(wait_until([&] { return !app::message_box::shown().empty(); })) << c.details;
        const app::message_box::Shown& b = app::message_box::shown().front();
        EXPECT_EQ(b.title.toStdString(), c.title);
        EXPECT_EQ(b.text.toStdString(), c.text) << "the box's own text stays";
        EXPECT_EQ(b.details.toStdString(), c.details);
        EXPECT_EQ(p.window().status().message(), QStringLiteral("Not compared"));
    }
}

// Drops `files` on `target` as a file manager does: a drag enters, then the drop.
bool drop_files(QWidget* target, const QStringList& files)
{
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& f : files)
        urls << QUrl::fromLocalFile(f);
    data.setUrls(urls);
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

QString title_of(const std::string& old_file, const std::string& new_file)
{
    return QString::fromStdString(old_file + " \u2013 " + new_file + " \u2014 Verodyne");
}

TEST(Names, OneFileDroppedOnAFieldSetsItAndTwoOnTheWindowSetBoth)
{
    Sandbox box;
    const std::string o = box.file("old.txt", "alpha\nbeta\n");
    const std::string n = box.file("new.txt", "alpha\n");
    Running p;
    app::MainWindow& w = p.window();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Verodyne"));
    ASSERT_TRUE(drop_files(w.new_entry(), {QString::fromStdString(n)}));
    EXPECT_EQ(w.new_entry()->text().toStdString(), n);
    EXPECT_EQ(w.new_name().typed, n) << "taken at once";
    EXPECT_TRUE(w.old_entry()->text().isEmpty());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Verodyne")) << "until both names are there";
    ASSERT_TRUE(drop_files(w.old_entry(), {QString::fromStdString(o)}));
    EXPECT_EQ(w.old_name().typed, o);
    EXPECT_EQ(w.windowTitle(), title_of("old.txt", "new.txt"));
    // Two files on the window (here on its results list): the first is the Old File.
    ASSERT_TRUE(drop_files(w.text_view()->viewport(), {QString::fromStdString(n), QString::fromStdString(o)}));
    EXPECT_EQ(w.old_name().typed, n);
    EXPECT_EQ(w.new_name().typed, o);
    EXPECT_EQ(w.old_entry()->text().toStdString(), n);
    EXPECT_EQ(w.windowTitle(), title_of("new.txt", "old.txt"));
    // ... and compares them at once.
    ASSERT_TRUE(wait_until([&] { return p.idle() && p.line_count() == 1; }));
    EXPECT_EQ(p.lines(), std::vector<std::string>{"Ins(#0001) beta "});
    // Two files on a field set both as well (and compare); while comparing nothing is taken.
    const auto [lo, ln] = box.long_files(300000);
    ASSERT_TRUE(drop_files(w.old_entry(), {QString::fromStdString(lo), QString::fromStdString(ln)}));
    EXPECT_TRUE(p.window().comparing());
    EXPECT_FALSE(drop_files(w.client(), {QString::fromStdString(o), QString::fromStdString(n)}));
    EXPECT_EQ(w.old_name().typed, lo);
    ASSERT_TRUE(p.choose(CommandId::stop));
    ASSERT_TRUE(wait_until([&] { return p.idle(); }));
}

// A temporary folder of its own while it lives, so that a sandbox's files are not in it.
struct OtherTemporaryFolder {
    explicit OtherTemporaryFolder(const Sandbox& box) : before(qgetenv("TMPDIR"))
    {
        std::filesystem::create_directories(box.path("tmp"));
        qputenv("TMPDIR", QByteArray::fromStdString(box.path("tmp")));
    }
    ~OtherTemporaryFolder()
    {
        if (before.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", before);
    }
    QByteArray before;
};

TEST(Names, TheNamesUsedAreOfferedAndKeptAcrossARestartOutsideTheRecord)
{
    Sandbox box;
    const OtherTemporaryFolder elsewhere(box);
    std::vector<std::string> files;
    for (int i = 0; i < 7; ++i)
        files.push_back(box.file("f" + std::to_string(i), "x\n"));
    {
        Running p({files[0], files[1]});
        ASSERT_TRUE(p.compare_and_wait());
        for (int i = 2; i < 7; ++i) {
            p.window().old_entry()->setText(QString::fromStdString(files[static_cast<std::size_t>(i)]));
            p.window().old_entry()->editingFinished();
            ASSERT_TRUE(p.compare_and_wait());
        }
        ASSERT_TRUE(p.compare_and_wait()); // names used again do not come twice
        EXPECT_EQ(p.finish(), 0);
    }
    // Each field's own, most recent first, at most ten, each once.
    const auto names_of = [&](std::initializer_list<int> which) {
        QStringList r;
        for (int i : which)
            r << QString::fromStdString(files[static_cast<std::size_t>(i)]);
        return r;
    };
    const QStringList old_expected = names_of({6, 5, 4, 3, 2, 0});
    const QStringList new_expected = names_of({1});
    const std::vector<unsigned char> record = box.stored_record();
    EXPECT_EQ(record.size(), 40u) << "the record keeps its size";
    const std::string bytes(record.begin(), record.end());
    EXPECT_EQ(bytes.find("f0"), std::string::npos);
    QSettings ini(QString::fromStdString(box.profile()), QSettings::IniFormat);
    EXPECT_EQ(ini.value(QStringLiteral("VERODYNE/OLD_HISTORY")).toStringList(), old_expected) << "keys of their own";
    EXPECT_EQ(ini.value(QStringLiteral("VERODYNE/NEW_HISTORY")).toStringList(), new_expected);

    Running p;
    app::MainWindow& w = p.window();
    EXPECT_EQ(w.names().history(true), old_expected);
    EXPECT_EQ(w.names().history(false), new_expected);
    // The field offers its own (Down, or the field's button); choosing one takes it.
    active_window(p);
    for (const bool old_file : {true, false}) {
        QLineEdit* e = old_file ? w.old_entry() : w.new_entry();
        e->setFocus();
        QTest::keyClick(e, Qt::Key_Down);
        QMenu* menu = w.names().open_history();
        ASSERT_NE(menu, nullptr);
        QStringList offered;
        for (const QAction* a : menu->actions())
            offered << a->text();
        EXPECT_EQ(offered, old_file ? old_expected : new_expected);
        menu->actions()[old_file ? 2 : 0]->trigger();
        EXPECT_EQ((old_file ? w.old_name() : w.new_name()).typed, files[old_file ? 4 : 1]);
        EXPECT_EQ(e->text().toStdString(), files[old_file ? 4 : 1]);
    }
    // Eleven names: the oldest goes.
    for (int i = 0; i < 5; ++i)
        w.names().remember(QStringLiteral("/x/a%1").arg(i), QStringLiteral("/x/b%1").arg(i));
    EXPECT_EQ(w.names().history(true).size(), app::history_size);
    EXPECT_EQ(w.names().history(true).front(), QStringLiteral("/x/a4"));
    EXPECT_EQ(w.names().history(true).back(), QString::fromStdString(files[2]));
    EXPECT_EQ(app::read_history(true), w.names().history(true));
    EXPECT_EQ(app::read_history(false), w.names().history(false));
}

TEST(Names, NamesInTheTemporaryFolderAreNotKept)
{
    Sandbox box;
    const OtherTemporaryFolder elsewhere(box);
    const std::string kept = box.file("kept.txt", "a\n");
    std::filesystem::create_directories(box.path("tmp/git-blob-a1b2c3"));
    const std::string copy = box.file("tmp/git-blob-a1b2c3/README.md", "b\n");
    Running p({kept, copy});
    ASSERT_TRUE(p.compare_and_wait());
    EXPECT_EQ(p.window().names().history(true), QStringList{QString::fromStdString(kept)});
    EXPECT_TRUE(p.window().names().history(false).isEmpty()) << "git's copy in the temporary folder";
}

// Two programs on one profile: each Compare adds its names to the lists the other
// stored meanwhile, never writes its own lists over them.
TEST(Names, TwoProgramsOnOneProfileKeepEachOthersNames)
{
    Sandbox box;
    Running p;
    app::NameFields& names = p.window().names();
    names.remember(QStringLiteral("/mine/old1"), QStringLiteral("/mine/new1"));
    {
        // The other program, meanwhile.
        QSettings other(QString::fromStdString(box.profile()), QSettings::IniFormat);
        other.setValue(QStringLiteral("VERODYNE/OLD_HISTORY"),
                       QStringList{QStringLiteral("/other/old"), QStringLiteral("/mine/old1")});
        other.setValue(QStringLiteral("VERODYNE/NEW_HISTORY"),
                       QStringList{QStringLiteral("/other/new"), QStringLiteral("/mine/new1")});
    }
    names.remember(QStringLiteral("/mine/old2"), QStringLiteral("/mine/new1"));
    const QStringList old_expected = {QStringLiteral("/mine/old2"), QStringLiteral("/other/old"),
                                      QStringLiteral("/mine/old1")};
    const QStringList new_expected = {QStringLiteral("/mine/new1"), QStringLiteral("/other/new")};
    EXPECT_EQ(app::read_history(true), old_expected);
    EXPECT_EQ(app::read_history(false), new_expected);
    EXPECT_EQ(names.history(true), old_expected) << "the fields offer the merged lists";
    EXPECT_EQ(names.history(false), new_expected);
}

// A profile from before each field kept its own list: both fields start from the one
// list's absolute names; its relative names meant some other folder and are left.
TEST(Names, TheOneListOfAnEarlierProfileSeedsBothFields)
{
    Sandbox box;
    {
        QSettings earlier(QString::fromStdString(box.profile()), QSettings::IniFormat);
        earlier.setValue(QStringLiteral("VERODYNE/HISTORY"),
                         QStringList{QStringLiteral("/a/old"), QStringLiteral("rel.txt"), QStringLiteral("/b/new")});
    }
    const QStringList expected = {QStringLiteral("/a/old"), QStringLiteral("/b/new")};
    EXPECT_EQ(app::read_history(true), expected);
    EXPECT_EQ(app::read_history(false), expected);
    {
        QSettings later(QString::fromStdString(box.profile()), QSettings::IniFormat);
        later.setValue(QStringLiteral("VERODYNE/NEW_HISTORY"), QStringList{QStringLiteral("/c/new")});
    }
    EXPECT_EQ(app::read_history(false), QStringList{QStringLiteral("/c/new")}) << "a field's own list comes first";
}

TEST(Names, EachFieldCompletesFileNames)
{
    Sandbox box;
    box.file("completion-one.txt", "");
    box.file("completion-two.txt", "");
    Running p;
    app::MainWindow& w = active_window(p);
    for (QLineEdit* e : {w.old_entry(), w.new_entry()}) {
        QCompleter* c = e->completer();
        ASSERT_NE(c, nullptr);
        EXPECT_NE(qobject_cast<QFileSystemModel*>(c->model()), nullptr);
        e->setFocus();
        // The folder is read in the background: typing on offers what it holds.
        const QString folder = QString::fromStdString(box.path(""));
        QTest::keyClicks(e, folder + QStringLiteral("completion"));
        ASSERT_TRUE(wait_until(
            [&] {
                QTest::keyClicks(e, QStringLiteral("-"));
                const bool listed = c->popup()->isVisible() && c->completionCount() == 2;
                QTest::keyClick(e, Qt::Key_Backspace);
                return listed;
            },
            5000))
            << e->text().toStdString() << " " << c->completionCount() << " " << c->popup()->isVisible();
        EXPECT_EQ(c->currentCompletion().toStdString(), box.path("completion-one.txt"));
        c->popup()->hide();
    }
}

// Runs in another working folder until the end of the scope.
class WorkingFolder {
public:
    explicit WorkingFolder(const std::string& folder) : saved_(QDir::currentPath())
    {
        QDir::setCurrent(QString::fromStdString(folder));
    }
    ~WorkingFolder() { QDir::setCurrent(saved_); }
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

private:
    QString saved_;
};

TEST(Names, RelativeNamesAreCompletedInTheWorkingFolderAndKeptAbsolute)
{
    Sandbox box;
    const OtherTemporaryFolder elsewhere(box);
    box.file("rel-one.txt", "a\n");
    box.file("rel-two.txt", "b\n");
    std::filesystem::create_directory(box.path("sub"));
    box.file("sub/rel-three.txt", "c\n");
    const WorkingFolder here(box.path(""));
    Running p;
    app::MainWindow& w = active_window(p);
    const struct {
        const char* typed;
        QStringList completions;
    } cases[] = {
        {"rel", {"rel-one.txt", "rel-two.txt"}},
        {"./rel", {"./rel-one.txt", "./rel-two.txt"}},
        {"sub/rel", {"sub/rel-three.txt"}},
    };
    for (const auto& c : cases) {
        QLineEdit* e = w.old_entry();
        e->setFocus();
        e->clear();
        QCompleter* completer = e->completer();
        QTest::keyClicks(e, QString::fromLatin1(c.typed));
        ASSERT_TRUE(wait_until(
            [&] {
                QTest::keyClicks(e, QStringLiteral("-"));
                QTest::keyClick(e, Qt::Key_Backspace);
                return completer->popup()->isVisible() && completer->completionCount() == c.completions.size();
            },
            // The folder is read on a thread of the completer's model: slow on a loaded machine.
            30000))
            << c.typed << " " << completer->completionCount();
        // In the order the folder was read.
        QStringList offered;
        for (int i = 0; i < completer->completionCount(); ++i) {
            completer->setCurrentRow(i);
            offered << completer->currentCompletion();
        }
        offered.sort();
        EXPECT_EQ(offered, c.completions) << c.typed;
        completer->popup()->hide();
    }
    // Names compared go to their own field's list, absolute: they mean the same file
    // from any other folder.
    w.old_entry()->setText(QStringLiteral("./rel-one.txt"));
    w.new_entry()->setText(QStringLiteral("sub/rel-three.txt"));
    ASSERT_TRUE(p.compare_and_wait());
    EXPECT_EQ(w.names().history(true), QStringList{QString::fromStdString(box.path("rel-one.txt"))});
    EXPECT_EQ(w.names().history(false), QStringList{QString::fromStdString(box.path("sub/rel-three.txt"))});
    EXPECT_EQ(app::absolute_name(QStringLiteral("/a/./b//c")), QStringLiteral("/a/./b//c")) << "absolute as given";
    EXPECT_EQ(app::absolute_name(QStringLiteral("x/../y")),
              QDir::currentPath() + QStringLiteral("/x/../y")) << "\"..\" may pass through a link";
}

} // namespace
} // namespace verodyne::test
