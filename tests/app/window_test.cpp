// SPDX-License-Identifier: GPL-3.0-or-later
// The window program as a user meets it: start-up, the main window's layout, menu and
// entry fields, the settings that survive a restart, and the end of a run.

#include "program.hpp"

#include "app/results/hex_results.hpp"
#include "app/window/main_window.hpp"
#include "app/window/menu_bar.hpp"
#include "app/dialogs/message_box.hpp"
#include "app/settings/settings.hpp"
#include "app/results/text_results.hpp"
#include "engine/file_save.hpp"

#include <QAction>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sys/mount.h>
#include <sys/wait.h>
#include <chrono>
#include <csignal>
#include <thread>
#include <unistd.h>
#include <sys/stat.h>

namespace verodyne::test {
namespace {

// toStdString gives UTF-8, so the result compares directly with the plain string literals in the
// checks.
std::string text_of(const QLineEdit* e)
{
    return e->text().toStdString();
}

// The two names are given on the command line but no such files are made here. The entry fields
// and the title must show them as typed, and the result list stays empty because no comparison has
// been chosen.
TEST(StartUp, TheWindowShowsTheNamesAndTheEmptyResults)
{
    Sandbox box;
    Running p({"old.txt", "new.txt"});
    app::MainWindow& w = p.window();
    EXPECT_EQ(w.windowTitle(), QString::fromUtf8("old.txt \u2013 new.txt \u2014 Verodyne"));
    EXPECT_FALSE(w.windowIcon().isNull());
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.isMaximized());
    EXPECT_EQ(text_of(w.old_entry()), "old.txt");
    EXPECT_EQ(text_of(w.new_entry()), "new.txt");
    EXPECT_EQ(w.old_group()->title(), QStringLiteral("Old File"));
    EXPECT_EQ(w.new_group()->title(), QStringLiteral("New File"));
    EXPECT_EQ(p.line_count(), 0u);
    // The results area belongs to the text list in text mode.
    const int cx = w.client()->width();
    const int cy = w.client()->height();
    EXPECT_GT(cx, 300);
    // The list starts at y 89 and is cy - 90 high, so it ends at cy - 1 and leaves one pixel free
    // below.
    EXPECT_EQ(rect_of(w.text_view()), (Rect{1, 89, cx - 5, cy - 90}));
    // A results view that is not in use is shrunk to a single pixel near the lower left corner,
    // here at y cy - 2.
    EXPECT_EQ(rect_of(w.hex_view()), (Rect{1, cy - 2, 1, 1}));
    EXPECT_EQ(p.finish(), 0);
}

TEST(Layout, ChildrenGoWhereTheClientSizeSays)
{
    Sandbox box;
    Running p;
    app::MainWindow& w = p.window();
    // Top-left coordinates of the widgets; the group boxes span the client less a
    // pixel, the entry fields sit 6 pixels in, the results fill the rest but a pixel.
    const struct {
        int cx, cy;
        // The second row is a client too low for the full layout, where each child is pulled up
        // until it fits. At height 60 the new group sits at 60 - 45 = 15 instead of 45, its entry
        // at 60 - 22 = 38 instead of 63, and the results at 59 with height 0, not the negative 60
        // - 90.
        Rect old_group, old_entry, new_group, new_entry, results;
    } cases[] = {
        {640, 400, {1, 0, 639, 45}, {6, 18, 628, 22}, {1, 45, 639, 45}, {6, 63, 628, 22}, {1, 89, 635, 310}},
        {300, 60, {1, 0, 299, 45}, {6, 18, 288, 22}, {1, 15, 299, 45}, {6, 38, 288, 22}, {1, 59, 295, 0}},
    };
    for (const auto& c : cases) {
        // Qt delivers the resize event of a visible widget inside resize() itself, so the
        // rectangles can be read at once without running the event loop.
        w.client()->resize(c.cx, c.cy);
        EXPECT_EQ(rect_of(w.old_group()), c.old_group) << c.cx;
        EXPECT_EQ(rect_of(w.old_entry()), c.old_entry) << c.cx;
        EXPECT_EQ(rect_of(w.new_group()), c.new_group) << c.cx;
        EXPECT_EQ(rect_of(w.new_entry()), c.new_entry) << c.cx;
        EXPECT_EQ(rect_of(w.text_view()), c.results) << c.cx;
    }
}

TEST(Menu, TheBarIsBuiltFromTheCommandTable)
{
    Sandbox box;
    Running p;
    QList<QAction*> bar = p.window().menuBar()->actions();
    QStringList titles;
    for (QAction* a : bar)
        titles << a->text();
    // The ampersand marks the mnemonic letter and is part of the action's text, so a mnemonic that
    // moves fails this check as surely as a changed word.
    EXPECT_EQ(titles, (QStringList{"&File", "&Type", "&View", "&Options", "&Help"}));
    QStringList file;
    for (QAction* a : bar[0]->menu()->actions())
        file << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(file,
              (QStringList{"&Old...", "&New...", "-", "&Compare", "&Stop", "-", "&Refresh", "&Print",
                           "Print Pre&view...", "&Save",
                           "Save &Differences As...",
                           "&Back to Folders", "-", "&Merge...", "-",
                           "E&xit"}));
    // Every command has its action, found by id and by name.
    for (const app::MenuEntry& e : app::menu_table()) {
        // Entries with the id none carry no command, so there is no action to look up for them.
        if (e.id == CommandId::none)
            continue;
        QAction* a = p.window().action(e.id);
        ASSERT_NE(a, nullptr) << static_cast<int>(e.id);
        // Entries of other kinds must have an action for their id too, but the lookup by object
        // name is checked for plain items. The name is passed with its size, so nothing depends on
        // a terminating null.
        if (e.kind == app::MenuItemKind::item) {
            EXPECT_EQ(p.window().findChild<QAction*>(QString::fromLatin1(e.name.data(), e.name.size())), a);
        }
    }
    // Nothing runs that could be stopped, and no comparison has produced a result to refresh or
    // print.
    for (CommandId id : {CommandId::stop, CommandId::refresh, CommandId::print})
        EXPECT_FALSE(p.enabled(id)) << static_cast<int>(id);
    EXPECT_TRUE(p.checked(CommandId::ascii_text));
    EXPECT_TRUE(p.checked(CommandId::speed_regular));
    // The mnemonics as the table marks them, the same keys as ever.
    const QAction* tabs = p.window().findChild<QAction*>(QStringLiteral("translate_tabs"));
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->text(), QStringLiteral("T&ranslate Tabs..."));
    EXPECT_EQ(p.window().findChild<QAction*>(QStringLiteral("exit"))->text(), QStringLiteral("E&xit"));
}

// Each toggle takes two runs in the same sandbox: the first switches it on and stores it, the
// second must find it on and switches it off again. Every flag therefore ends at 0, and the rows
// do not influence one another.
TEST(Menu, TogglesFollowTheCheckMark)
{
    Sandbox box;
    const struct {
        CommandId id;
        std::size_t offset; // of its flag in the stored record
    } toggles[] = {
        {CommandId::ascii_show_all, 12}, {CommandId::hex_show_all, 16},      {CommandId::ignore_leading, 0},
        {CommandId::ignore_trailing, 4}, {CommandId::ignore_blank_lines, 8},
    };
    for (const auto& t : toggles) {
        {
            // The scope matters: the settings are written as the run ends, so the Running object
            // has to be gone before the stored record is read.
            Running p;
            ASSERT_TRUE(p.choose(t.id));
            EXPECT_TRUE(p.checked(t.id));
        }
        // The offset addresses the first byte of the flag. Reading 1 there means the low byte is
        // stored first.
        EXPECT_EQ(box.stored_record().at(t.offset), 1) << static_cast<int>(t.id);
        {
            Running p;
            EXPECT_TRUE(p.checked(t.id)) << "restored from the settings";
            ASSERT_TRUE(p.choose(t.id));
            EXPECT_FALSE(p.checked(t.id));
        }
        EXPECT_EQ(box.stored_record().at(t.offset), 0) << static_cast<int>(t.id);
    }
}

TEST(Menu, ModesMoveTheMarksAndTheResultsView)
{
    Sandbox box;
    Running p;
    app::MainWindow& w = p.window();
    w.client()->resize(640, 400);
    // With the client at 640 by 400 the results area is 640 - 5 = 635 wide and 400 - 90 = 310
    // high. The shrunk view lies at y 400 - 2 = 398.
    const Rect area{1, 89, 635, 310};
    const Rect shrunk{1, 398, 1, 1};

    ASSERT_TRUE(p.choose(CommandId::hex));
    EXPECT_TRUE(p.checked(CommandId::hex));
    EXPECT_FALSE(p.checked(CommandId::ascii_text));
    EXPECT_EQ(rect_of(w.hex_view()), area);
    EXPECT_EQ(rect_of(w.text_view()), shrunk);
    EXPECT_TRUE(w.hex_view()->isVisible());

    ASSERT_TRUE(p.choose(CommandId::hex)); // already the mode: nothing changes
    EXPECT_TRUE(p.checked(CommandId::hex));
    EXPECT_EQ(rect_of(w.hex_view()), area);

    // Checksum mode has no view among these two, so the hex view gives up the area and the list
    // does not take it over yet.
    ASSERT_TRUE(p.choose(CommandId::checksum));
    EXPECT_TRUE(p.checked(CommandId::checksum));
    EXPECT_FALSE(p.checked(CommandId::hex));
    EXPECT_EQ(rect_of(w.hex_view()), shrunk) << "checksum mode leaves the results area empty";
    EXPECT_EQ(rect_of(w.text_view()), shrunk);
    // The size has to change for Qt to send a resize event, which makes the layout run again. The
    // new height gives the list 410 - 90 = 320 pixels although the mode is still checksum.
    w.client()->resize(640, 400 + 10);
    EXPECT_EQ(rect_of(w.text_view()), (Rect{1, 89, 635, 320})) << "until the next resize gives it to the list";

    ASSERT_TRUE(p.choose(CommandId::ascii_text));
    EXPECT_TRUE(p.checked(CommandId::ascii_text));
    EXPECT_FALSE(p.checked(CommandId::checksum));
}

TEST(EntryFields, ANameIsTakenWhenTheFieldIsLeft)
{
    Sandbox box;
    Running p({"first"});
    app::MainWindow& w = p.window();
    // Focus takes effect in an active window; without this the setFocus calls would not bring the
    // focus changes the test relies on.
    w.activateWindow();
    w.old_entry()->setFocus();
    pump();
    // End drops any selection and puts the cursor behind "first", so the typed letters are
    // appended.
    QTest::keyClick(w.old_entry(), Qt::Key_End);
    QTest::keyClicks(w.old_entry(), "-typed");
    pump();
    EXPECT_EQ(w.old_name().typed, "first") << "still typing: the old name stays";
    // Moving the focus to the other field is what makes the window take over the typed name. The
    // pump lets pending events run before the name is read.
    w.new_entry()->setFocus();
    pump();
    EXPECT_EQ(w.old_name().typed, "first-typed");

    // A name longer than the old 259-byte buffers is kept whole.
    w.old_entry()->setFocus();
    pump();
    // Selecting everything first makes the 300 letters replace "first-typed". Both the field and
    // the stored name must hold them without cutting.
    QTest::keyClick(w.old_entry(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(w.old_entry(), QString(300, QLatin1Char('n')));
    w.new_entry()->setFocus();
    pump();
    EXPECT_EQ(w.old_name().typed, std::string(300, 'n'));
}

// No command is chosen, so the record left behind must equal, byte for byte, the one made from
// default-constructed settings.
TEST(Settings, AFirstRunStoresTheDefaults)
{
    Sandbox box;
    Running p;
    EXPECT_EQ(p.finish(), 0);
    const auto r = app::to_record(app::LiveSettings{});
    EXPECT_EQ(box.stored_record(), std::vector<unsigned char>(r.begin(), r.end()));
}

// The second run checks what the first one left and then changes two flags, so the final record
// shows that restored and newly made choices are written together: hex and slow come from the
// first run, the two text options from the second.
TEST(Settings, ChoicesFromTheMenuComeBackAfterARestart)
{
    Sandbox box;
    {
        Running p;
        p.choose(CommandId::ascii_show_all);
        p.choose(CommandId::speed_slow);
        p.choose(CommandId::hex);
    }
    {
        Running p;
        EXPECT_TRUE(p.checked(CommandId::ascii_show_all));
        EXPECT_FALSE(p.checked(CommandId::ignore_blank_lines));
        EXPECT_TRUE(p.checked(CommandId::speed_slow));
        EXPECT_FALSE(p.checked(CommandId::speed_regular));
        EXPECT_TRUE(p.checked(CommandId::hex));
        EXPECT_FALSE(p.checked(CommandId::ascii_text));
        // The full width, client less 5, tells that the restored mode also laid out the window. A
        // check mark alone would not show that the hex view has left its one-pixel place.
        EXPECT_EQ(rect_of(p.window().hex_view()).width, p.window().client()->width() - 5);
        p.choose(CommandId::ascii_show_all);
        p.choose(CommandId::ignore_blank_lines);
    }
    const std::vector<unsigned char> r = box.stored_record();
    // The bytes are indexed up to 36 below, so a record of the wrong size has to end the test
    // first.
    ASSERT_EQ(r.size(), 40u);
    EXPECT_EQ(r[12], 0) << "Show all data off";
    EXPECT_EQ(r[8], 1) << "Ignore Blank Lines on";
    EXPECT_EQ(r[24], 1) << "hex mode";
    EXPECT_EQ(r[36], 1) << "Slow";
}

// The letter c on the command line selects checksum mode. The second run gets no arguments, so it
// can know the mode from the stored settings alone.
TEST(Settings, AModeLetterIsStoredAtExit)
{
    Sandbox box;
    {
        Running p({"a", "b", "c"});
    }
    Running p;
    EXPECT_TRUE(p.checked(CommandId::checksum));
    EXPECT_FALSE(p.checked(CommandId::ascii_text));
}

TEST(Settings, NoModeFlagStaysNoModeFlag)
{
    Sandbox box;
    app::LiveSettings s;
    // Text is the one mode set by default, so clearing its flag gives a record with no mode at
    // all.
    s.do_ascii_compare = 0;
    const auto r = app::to_record(s);
    box.store_record({r.begin(), r.end()});
    {
        Running p;
        for (CommandId id : {CommandId::ascii_text, CommandId::hex, CommandId::checksum})
            EXPECT_FALSE(p.checked(id));
        // The list takes the results area; the container stays as it was made.
        EXPECT_EQ(rect_of(p.window().text_view()).width, p.window().client()->width() - 5);
        EXPECT_FALSE(p.window().hex_view()->isVisible());
    }
    // The run must write the record back unchanged: a missing mode is kept as it is and not
    // replaced by text.
    EXPECT_EQ(box.stored_record(), std::vector<unsigned char>(r.begin(), r.end()));
}

TEST(Settings, BadStoredValuesAreIgnoredOrCorrected)
{
    Sandbox box;
    // A record is 40 bytes, written as 80 hex digits. The first value has 78 digits, one byte
    // short; the second holds characters that are not hex digits; the third has an odd number of
    // digits. Each must leave the defaults in force.
    for (const std::string& value : {std::string(78, '1'), std::string("not hex digits"), std::string("123")}) {
        box.store_value(value); // not a record of ours
        Running p;
        EXPECT_TRUE(p.checked(CommandId::ascii_text)) << value;
        EXPECT_FALSE(p.checked(CommandId::ascii_show_all)) << value;
    }
    // This record is well formed, so it is accepted and just its two out-of-range counts are
    // corrected. The show-all flag is set to prove that the other values are kept and not reset
    // along with them.
    app::LiveSettings s;
    s.hexdisp_cnt = 0;
    s.tab_cnt = 99;
    s.asciishowalldata = 1;
    const auto r = app::to_record(s);
    box.store_record({r.begin(), r.end()});
    {
        // Starting and ending is enough: the counts are corrected on reading and the corrected
        // ones are written at the end.
        Running p;
    }
    const std::vector<unsigned char> stored = box.stored_record();
    ASSERT_EQ(stored.size(), 40u);
    EXPECT_EQ(stored[34], 10) << "a batch size of 0 is read as 10";
    EXPECT_EQ(stored[32], 10) << "a tab count above 10 is read as 10";
    EXPECT_EQ(stored[12], 1);
}

TEST(Settings, AProfileThatCannotBeWrittenIsReported)
{
    Sandbox box;
    // Everything below blocks this folder or the profile in it in a different way, so it is
    // removed and made anew for each case.
    const std::filesystem::path config = std::filesystem::path(box.profile()).parent_path();
    const struct {
        const char* what;
        std::function<void()> make;
        const char* reason;
    } cases[] = {
        {"the profile is a folder", [&] { std::filesystem::create_directories(box.profile()); }, "is a folder"},
        {"the profile's folder is a file",
         [&] {
             std::filesystem::create_directories(config.parent_path());
             box.file("config/verodyne", "x");
         },
         "is not a folder"},
    };
    for (const auto& c : cases) {
        // The overload with an error code is used because it reports a failure without throwing.
        std::error_code ec;
        std::filesystem::remove_all(config, ec);
        c.make();
        // The watch is set up before the program starts and is read after it has ended, so a box
        // shown at any point of the run is counted.
        BoxWatch boxes;
        Running p;
        // Failing to store the settings is reported in a box but does not change the exit status.
        EXPECT_EQ(p.finish(), 0) << c.what;
        ASSERT_EQ(boxes.count(), 1u) << c.what;
        const auto [text, title] = boxes.texts_and_titles()[0];
        EXPECT_EQ(title, "Settings Error");
        EXPECT_NE(text.find(c.reason), std::string::npos) << text;
        EXPECT_NE(text.find("verodyne"), std::string::npos) << "names the path: " << text;
        std::filesystem::remove_all(config, ec);
    }
    // Permission bits do not hold root back, so the case makes sense for an ordinary user only.
    // Mode 0500 lets the owner list and enter the folder but not create a file in it.
    if (::geteuid() != 0) {
        // A folder the user may not write: the system's reason is given.
        std::filesystem::create_directories(config);
        ::chmod(config.c_str(), 0500);
        BoxWatch boxes;
        {
            Running p;
        }
        ASSERT_EQ(boxes.count(), 1u);
        EXPECT_NE(boxes.texts_and_titles()[0].first.find("Permission denied"), std::string::npos);
    }
}

// The signals that ask a program to end (logout, kill, a closed terminal) end the
// window program as Exit does: status 0, the settings written; also while the box of
// its start (a name too long to open) is shown. The program runs in a process of its
// own, sent the signal once it has taken it over.
TEST(Settings, ASignalToEndIsAnExitThatKeepsTheSettings)
{
    // The SigCgt line of the process status is a hex mask of the signals that have a handler, with
    // signal n at bit n - 1. For SIGTERM, 15, the mask 4000 shifted right by 14 gives 1. If the
    // file or the line cannot be read the answer is false.
    const auto caught = [](pid_t pid, int number) {
        std::ifstream status("/proc/" + std::to_string(pid) + "/status");
        std::string line;
        while (std::getline(status, line))
            if (line.rfind("SigCgt:", 0) == 0)
                return (std::stoull(line.substr(7), nullptr, 16) >> (number - 1) & 1) != 0;
        return false;
    };
    for (const bool start_box : {false, true})
    for (const int number : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(start_box ? "a box at the start" : "the window shown");
        Sandbox box;
        // One byte more than max_name_bytes makes a name too long to open, which brings up the box
        // at the start. The other rounds use a real file.
        const std::string old_name = start_box ? box.path(std::string(app::max_name_bytes + 1, 'n')) : box.file("old", "a\n");
        const std::string new_name = box.file("new", "b\n");
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        // The child becomes the window program, without a display and in checksum mode through the
        // argument c. If exec fails, _exit ends the child at once, so it cannot run on through the
        // test's own code.
        if (pid == 0) {
            ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
            ::execl(VERODYNE_WINDOW_PROGRAM, "verodyne", old_name.c_str(), new_name.c_str(), "c",
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // The wait is bounded at 1000 polls of 10 ms, about ten seconds. A program still running
        // then is killed and reaped, so no process outlives the round, and false is returned.
        const auto waited = [&](int& status) {
            for (int i = 0; i < 1000; ++i) {
                if (::waitpid(pid, &status, WNOHANG) == pid)
                    return true;
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return false;
        };
        // A signal sent before its handler is installed would end the process by the default
        // action, and the exit check below would fail for the wrong reason.
        for (int i = 0; i < 1000 && !caught(pid, number); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!caught(pid, number)) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            FAIL() << strsignal(number) << ": not taken over";
        }
        if (start_box) // most likely shown by now; the signal is kept for it if not
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ASSERT_EQ(::kill(pid, number), 0);
        int status = 0;
        ASSERT_TRUE(waited(status)) << strsignal(number) << ": the program ends";
        // WIFEXITED tells a program that returned by itself from one that the signal killed; only
        // the first can have status 0 here.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << strsignal(number) << ": status " << status;
        const std::vector<unsigned char> stored = box.stored_record();
        ASSERT_EQ(stored.size(), 40u) << strsignal(number) << ": the settings are written";
        const auto settings = app::from_record(stored);
        ASSERT_TRUE(settings.has_value());
        // Checksum is not the default mode and was given on this command line alone, so the flag
        // proves that this run wrote its settings.
        EXPECT_EQ(settings->do_checksum_compare, 1u) << "the mode of this run";
    }
}

// The profile is written whole through a file beside it: a step that fails (here just
// before the rename) tells the system's reason and leaves the profile as it was, and
// what is written is what QSettings writes of the same keys, other keys kept.
TEST(Settings, AFailedReplaceTellsTheReasonAndTheProfileIsAsQSettingsWritesIt)
{
    Sandbox box;
    {
        // A first run creates a complete profile for the later steps to compare with.
        Running p;
    }
    {
        // QSettings writes its changes at the latest when it is destroyed, so the scope must close
        // before the file's bytes are read. The value with a comma needs quoting in an INI list,
        // which makes it a good test of the writing.
        QSettings other(QString::fromStdString(box.profile()), QSettings::IniFormat);
        other.setValue(QStringLiteral("Other/Names"), QStringList{QStringLiteral("a b"), QStringLiteral("c,d")});
    }
    const auto bytes_of = [](const std::string& name) {
        std::ifstream in(name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string before = bytes_of(box.profile());
    ASSERT_FALSE(before.empty());
    {
        BoxWatch boxes;
        // The seam is a variable shared by the whole process. It must stay set until the run
        // inside the scope has ended, since the profile is written then, and be cleared before the
        // next run, which has to succeed.
        engine::save_seam::fail_before_rename = EIO;
        {
            Running p;
        }
        engine::save_seam::fail_before_rename = 0;
        ASSERT_EQ(boxes.count(), 1u);
        const auto [text, title] = boxes.texts_and_titles()[0];
        EXPECT_EQ(title, "Settings Error");
        // Cutting off what stands before the phrase keeps the check independent of the sandbox's
        // path, while the rest must match to the last character.
        EXPECT_EQ(text.substr(text.find(" cannot be written: ")), " cannot be written: Input/output error.") << text;
        EXPECT_EQ(bytes_of(box.profile()), before);
    }
    {
        // With the seam cleared the same run must store the profile without a box, so the
        // comparison below looks at a file the program has just written.
        BoxWatch boxes;
        {
            Running p;
        }
        EXPECT_EQ(boxes.count(), 0u);
    }
    // The same keys and values written by QSettings into a file of their own.
    const std::string again = box.path("again.ini");
    {
        // Both objects end with this scope, which puts the copy on disk before the two files are
        // compared.
        const QSettings written(QString::fromStdString(box.profile()), QSettings::IniFormat);
        QSettings copy(QString::fromStdString(again), QSettings::IniFormat);
        for (const QString& key : written.allKeys())
            copy.setValue(key, written.value(key));
    }
    // Comparing bytes rather than values also covers quoting, the order of the keys and the line
    // ends.
    EXPECT_EQ(bytes_of(box.profile()), bytes_of(again));
    EXPECT_NE(bytes_of(box.profile()).find("c,d"), std::string::npos) << "the other keys kept";
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(box.profile()).parent_path()))
        EXPECT_EQ(entry.path().filename(), "verodyne.ini") << "nothing left beside the profile";
}

// A garbage profile is written over without a word; a profile that cannot be written
// is reported with the system's reason: a full disk, a read-only file system. The
// folder is a small file system of its own, where one can be mounted.
TEST(Settings, TheSystemsReasonIsGivenAndAGarbageProfileIsWrittenOver)
{
    Sandbox box;
    const std::filesystem::path folder = std::filesystem::path(box.profile()).parent_path();
    std::filesystem::create_directories(folder);
    {
        // The stream is a temporary, closed at the end of the statement, so the bytes are in the
        // file before the program starts.
        std::ofstream(box.profile(), std::ios::binary) << "\xff\xfe[VERODYNE\nOPTIONS\n=\n\x01[[\n";
        BoxWatch boxes;
        {
            Running p;
        }
        EXPECT_EQ(boxes.count(), 0u) << "no false alarm";
        EXPECT_EQ(box.stored_record().size(), 40u);
    }
    // Mounting needs privileges a test run may lack, in which case the rest is skipped; the
    // garbage profile has been checked by then. The mounted file system hides the profile written
    // above.
    if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "no file system can be mounted here: " << std::strerror(errno);
    // The destructor unmounts on every way out, a failed assertion included. It is declared after
    // the sandbox and so runs before it, and MNT_DETACH lets the unmount succeed even if something
    // still has the folder in use.
    struct Unmount {
        std::string at;
        ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
    } unmount{folder.string()};
    const struct {
        const char* what;
        std::function<void()> make;
        const char* reason;
    } cases[] = {
        {"a full disk",
         [&] {
             // The filler is 64 * 1024 = 65536 bytes, the full size of the file system, so no room
             // is left for the file the program writes.
             std::ofstream(folder / "filler", std::ios::binary) << std::string(64 * 1024, 'f');
         },
         "No space left on device"},
        {"a read-only file system",
         [&] {
             // The order counts: the filler of the first case has to go before the profile can be
             // stored, and the profile must be stored before the remount forbids writing.
             std::filesystem::remove(folder / "filler");
             box.store_value(std::string(80, '0'));
             ASSERT_EQ(::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, "size=64k"), 0)
                 << std::strerror(errno);
         },
         "Read-only file system"},
    };
    for (const auto& c : cases) {
        // The conditions are prepared here, one after the other, because the second case starts
        // from the state the first one leaves.
        c.make();
        BoxWatch boxes;
        {
            Running p;
        }
        ASSERT_EQ(boxes.count(), 1u) << c.what;
        const auto [text, title] = boxes.texts_and_titles()[0];
        EXPECT_EQ(title, "Settings Error");
        EXPECT_NE(text.find(c.reason), std::string::npos) << c.what << ": " << text;
    }
}

} // namespace
} // namespace verodyne::test
