// The menu's commands and the compare worker, worked through the real menu.

#include "program.hpp"

#include "pm/testing.hpp"
#include "shell/state.hpp"

#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <cstdlib>

namespace verodyne::test {
namespace {

using Lines = std::vector<std::string>;

// Only the old file has beta and the blank line, only the new one has omega and epsilon. The blank
// line has the number 3 counted from 0, and the results expected for this pair do not mention it.
const std::string example_old = "alpha\r\nbeta\r\ngamma\r\n\r\ndelta\r\n";
const std::string example_new = "alpha\r\ngamma\r\nomega\r\ndelta\r\nepsilon\r\n";

// Starts a comparison through the menu and returns once it is over. The last pump handles events
// that are still waiting, so that the list can be read afterwards.
void compare_and_wait()
{
    choose(307);
    ASSERT_TRUE(wait_until(idle));
    pump();
}

TEST(Compare, TheResultLinesArriveInOrder)
{
    Sandbox box;
    const std::string o = box.file("old", example_old);
    const std::string n = box.file("new", example_new);
    run_program({o, n}, [] {
        compare_and_wait();
        // Line numbers count from 0 within the line's own file: beta is the second line of the old
        // file and omega the third of the new one.
        EXPECT_EQ(list_items(), (Lines{"Del(#0001) beta ", "Ins(#0002) omega ", "Ins(#0004) epsilon "}));
        choose(313); // Show all data
        compare_and_wait();
        const Lines all{"0000/0000 alpha ", "Del(#0001) beta ",   "0002/0001 gamma ",
                        "Ins(#0002) omega ", "0004/0003 delta ", "Ins(#0004) epsilon "};
        Lines expected{"Del(#0001) beta ", "Ins(#0002) omega ", "Ins(#0004) epsilon "};
        expected.insert(expected.end(), all.begin(), all.end());
        EXPECT_EQ(list_items(), expected) << "a second run appends behind the first";
        choose(304); // Refresh
        EXPECT_TRUE(list_items().empty());
    });
}

TEST(Compare, FilesThatCannotBeOpenedAreReported)
{
    Sandbox box;
    const std::string present = box.file("present", "x\n");
    const struct {
        std::string old_name, new_name;
        std::vector<std::pair<std::string, std::string>> boxes;
    } cases[] = {
        {box.path("gone"), box.path("gone too"), {{"Unable to open Old File", "Old File Error"}}},
        {present, box.path("gone"), {{"Unable to open New File", "New File Error"}}},
        {present, box.path(""), {{"Unable to open New File", "New File Error"}}},
    };
    for (const auto& c : cases) {
        // A new watch for each case, so that it counts only the boxes of its own run.
        BoxWatch boxes;
        run_program({c.old_name, c.new_name}, [&] {
            choose(307);
            // The program is idle before the command too, so being idle proves something only once
            // the box has appeared. In the first case both files are missing and just the old one
            // is reported: the first failure ends the attempt.
            EXPECT_TRUE(wait_until([&] { return boxes.count() > 0; }));
            pump();
            EXPECT_TRUE(idle()) << "no worker was started";
            EXPECT_TRUE(item_disabled(304)) << "the menu is unchanged";
        });
        EXPECT_EQ(boxes.texts_and_titles(), c.boxes);
        for (ULONG style : boxes.styles())
            EXPECT_EQ(style, 0x0026u) << "Cancel button and exclamation icon";
    }
}

// Two files of many differing lines without blank lines: a long comparison.
std::pair<std::string, std::string> long_files(const Sandbox& box, int lines)
{
    // No line of one file occurs in the other, so each gives a result of its own: n lines a side
    // make n deletions and n insertions. The counts expected in the tests below rest on this.
    std::string a, b;
    for (int i = 0; i < lines; ++i) {
        a += "old line " + std::to_string(i) + "\n";
        b += "new line " + std::to_string(i) + "\n";
    }
    return {box.file("long-old", a), box.file("long-new", b)};
}

TEST(Compare, TheMenuFollowsTheComparingAndIdleStates)
{
    Sandbox box;
    // Long enough that the states can be read while it runs, on any machine.
    const auto [o, n] = long_files(box, 1000000);
    run_program({o, n}, [] {
        open_menu();
        // Before the first run there is nothing to stop, and Refresh and Print stay disabled until
        // a comparison has ended.
        EXPECT_TRUE(item_disabled(310));
        EXPECT_TRUE(item_disabled(304));
        EXPECT_TRUE(item_disabled(305));
        choose(307);
        EXPECT_FALSE(item_disabled(310)) << "Stop";
        // Among the items disabled during a run are 307, which would start a second one, and
        // Refresh and Print, which work on the list that is being filled.
        for (SHORT id : {410, 302, 303, 304, 307, 305})
            EXPECT_TRUE(item_disabled(id)) << id;
        for (SHORT id : {400, 401, 403, 404, 306, 320, 325})
            EXPECT_FALSE(item_disabled(id)) << id;
        // The two file name fields are locked as well, and both come back with the menu items when
        // the run ends.
        EXPECT_FALSE(WinIsWindowEnabled(shell::hwnd_oldef));
        EXPECT_FALSE(WinIsWindowEnabled(shell::hwnd_newef));
        ASSERT_TRUE(wait_until(idle, 120000));
        for (SHORT id : {410, 302, 303, 304, 307, 305})
            EXPECT_FALSE(item_disabled(id)) << id;
        EXPECT_TRUE(item_disabled(310));
        EXPECT_TRUE(WinIsWindowEnabled(shell::hwnd_newef));
        // A million deletions and a million insertions: no result was lost between the worker and
        // the list.
        EXPECT_EQ(list_count(), 2000000u);
    });
}

TEST(Compare, StopEndsALongRunKeepingWhatWasFound)
{
    Sandbox box;
    const auto [o, n] = long_files(box, 300000);
    run_program({o, n}, [] {
        choose(307);
        // Waits for the first hundred results, so that Stop falls into the middle of a run and not
        // before its start.
        ASSERT_TRUE(wait_until([] { return list_count() > 100; }));
        choose(310); // Stop
        ASSERT_TRUE(wait_until(idle));
        const std::size_t kept = list_count();
        // A full run over 300000 lines a side would give 600000 results, so a smaller count shows
        // that it was cut short.
        EXPECT_LT(kept, 600000u);
        EXPECT_GT(kept, 100u);
        // qWait goes on handling events, which a plain sleep would not do, so results still on
        // their way would reach the list during this time and change the count.
        QTest::qWait(200);
        EXPECT_EQ(list_count(), kept) << "nothing arrives after the end message";
        // 0 means that there is no worker.
        EXPECT_EQ(shell::ThreadID.load(), 0u);
        choose(307); // a new run after a stop starts afresh
        // A new run adds to the list without clearing it, so only a count above the old one shows
        // that the second worker delivers.
        ASSERT_TRUE(wait_until([kept] { return list_count() > kept; }));
        choose(310);
        ASSERT_TRUE(wait_until(idle));
    });
}

TEST(Compare, ExitDuringAComparisonEndsCleanly)
{
    Sandbox box;
    const auto [o, n] = long_files(box, 300000);
    // 306 leaves through the menu. 0 is not a command: it marks the pass in which the steps simply
    // end while the worker is still busy, and the window is then closed from outside.
    for (SHORT how : {SHORT{306}, SHORT{0}}) {
        const int status = run_program({o, n}, [how] {
            choose(312); // Slow: the idle-time class
            choose(307);
            ASSERT_TRUE(wait_until([] { return list_count() > 0; }));
            if (how != 0)
                choose(how); // File > Exit
            // otherwise the window is closed with its close control
        });
        EXPECT_EQ(status, 0);
        std::vector<unsigned char> record = box.stored_record();
        ASSERT_EQ(record.size(), 40u) << "the settings were written";
        // The speed choice is at offset 36 of the record, and 1 is the value that the menu test
        // finds in settings.speed_ch after 312. It was chosen in this run, so the record was
        // written on the way out and not taken from an earlier one.
        EXPECT_EQ(record[36], 1) << "Slow";
        EXPECT_EQ(shell::ThreadID.load(), 0u);
    }
}

TEST(Menu, TogglesFollowTheCheckMark)
{
    Sandbox box;
    run_program({}, [] {
        open_menu();
        // Pairs each menu id with the setting it switches, so that the flag and the check mark can
        // be compared after each command.
        const struct {
            SHORT id;
            BOOL* flag;
        } toggles[] = {
            {308, &shell::settings.hexshowalldata},  {313, &shell::settings.asciishowalldata},
            {411, &shell::settings.ignore_leading},  {412, &shell::settings.ignore_trailing},
            {414, &shell::settings.ignore_blanklines},
        };
        for (const auto& t : toggles) {
            choose(t.id);
            EXPECT_EQ(*t.flag, 1u) << t.id;
            EXPECT_TRUE(item_checked(t.id));
            choose(t.id);
            EXPECT_EQ(*t.flag, 0u);
            EXPECT_FALSE(item_checked(t.id));
            // A check mark out of step with the flag: the new value follows the mark.
            WinSendMsg(menu(), MM_SETITEMATTR, MPFROM2SHORT(t.id, TRUE), MPFROM2SHORT(MIA_CHECKED, MIA_CHECKED));
            // The flag is 0 and the mark is on. Turning the flag over would give 1; taking the
            // opposite of the mark gives 0 and removes the mark, and that is what is expected.
            choose(t.id);
            EXPECT_EQ(*t.flag, 0u) << t.id;
            EXPECT_FALSE(item_checked(t.id));
        }
        // 312 and 311 exclude each other: choosing one takes the mark from the other, and speed_ch
        // becomes 1 or 2, not 0 or 1 as with the toggles above.
        choose(312);
        EXPECT_EQ(shell::settings.speed_ch, 1u);
        EXPECT_TRUE(item_checked(312));
        EXPECT_FALSE(item_checked(311));
        choose(311);
        EXPECT_EQ(shell::settings.speed_ch, 2u);
        EXPECT_TRUE(item_checked(311));
        EXPECT_FALSE(item_checked(312));
    });
}

TEST(Menu, ModesMoveTheMarksAndTheResultsView)
{
    Sandbox box;
    run_program({}, [] {
        // The place of the view in use, worked out from the client size at each call. A client of
        // 640 by 400 gives 635 by 310 at 1, 1; one that is 90 high or less gives a height of 0, as
        // the comparison keeps the subtraction from going below zero.
        const auto area = [] {
            return Rect{1, 1, shell::cxClient - 5, shell::cyClient > 90 ? shell::cyClient - 90 : 0};
        };
        // A view that is not in use is expected as a single pixel in the lower left corner.
        const Rect shrunk{1, 1, 1, 1};
        choose(403);
        EXPECT_TRUE(item_checked(403));
        EXPECT_FALSE(item_checked(401));
        EXPECT_FALSE(item_checked(404));
        EXPECT_EQ(shell::settings.do_hex_compare, 1u);
        EXPECT_EQ(rect_of(shell::hwnd_container), area());
        EXPECT_EQ(rect_of(shell::hwnd_lb), shrunk);
        choose(404);
        EXPECT_TRUE(item_checked(404));
        EXPECT_FALSE(item_checked(403));
        EXPECT_EQ(rect_of(shell::hwnd_container), shrunk);
        EXPECT_EQ(rect_of(shell::hwnd_lb), shrunk) << "checksum mode leaves the area empty";
        // The size sent is the one the client already has, so it is the message alone that brings
        // the layout about. It gives the text list its area back although checksum mode is still
        // on.
        WinSendMsg(shell::hwndCl, WM_SIZE, 0, MPFROM2SHORT(shell::cxClient, shell::cyClient));
        EXPECT_EQ(rect_of(shell::hwnd_lb), area()) << "until the next resize";
        choose(401);
        EXPECT_TRUE(item_checked(401));
        EXPECT_FALSE(item_checked(404));
        EXPECT_EQ(rect_of(shell::hwnd_lb), area());
        EXPECT_EQ(rect_of(shell::hwnd_container), shrunk);
        // Choosing the current mode changes nothing.
        WinSetWindowPos(shell::hwnd_lb, HWND_TOP, 1, 1, 7, 7, SWP_MOVE | SWP_SIZE);
        // The 7 by 7 rectangle is one that no layout would produce, so finding it unchanged shows
        // that choosing the same mode again moved nothing.
        choose(401);
        EXPECT_EQ(rect_of(shell::hwnd_lb), (Rect{1, 1, 7, 7}));
    });
}

TEST(Menu, RefreshAndPrintInChecksumMode)
{
    Sandbox box;
    const std::string o = box.file("old", example_old);
    const std::string n = box.file("new", example_new);
    run_program({o, n}, [&] {
        compare_and_wait();
        // The list must hold something first, or finding it empty after Refresh would prove
        // nothing.
        ASSERT_EQ(list_items().size(), 3u);
        choose(404);
        choose(305); // Print: nothing in checksum mode
        // The output file must not even be created, so the heading is not written either.
        EXPECT_FALSE(std::filesystem::exists(box.printer_file()));
        choose(304); // Refresh clears the text list
        EXPECT_TRUE(list_items().empty());
    });
}

TEST(Print, WritesTheHeadingAndEveryItemLessItsLastCharacter)
{
    Sandbox box;
    const std::string o = box.file("old.txt", example_old);
    const std::string n = box.file("new.txt", "alpha\r\ngamma\r\n");
    std::string upper_o = o, upper_n = n;
    // The heading is expected to show the names in capitals. Only the letters a to z are moved, by
    // 32: 'a' is 97 and becomes 65, while digits, slashes and dots stay as they are.
    for (char& c : upper_o)
        c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    for (char& c : upper_n)
        c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    run_program({o, n}, [&] {
        compare_and_wait(); // Refresh and Print are enabled once a run has ended
        // Clears the results but leaves Print enabled, which makes it possible to print an empty
        // list.
        choose(304);
        choose(305);
        EXPECT_EQ(box.printed(), "Old File: " + upper_o + "\nNew File: " + upper_n + "\n")
            << "an empty list prints the heading";
        compare_and_wait();
        choose(305);
        // Items end in a blank, and printing drops that one character: "Del(#0001) beta " loses
        // its blank. The item for the empty line ends in two blanks and keeps one. Items are
        // followed by a line feed and then a carriage return, whereas the heading lines end in a
        // line feed alone.
        const std::string one_run = "Del(#0001) beta\n\rDel(#0003) \n\rDel(#0004) delta\n\r";
        // This is the second print, yet the heading is expected once: the output is that of one
        // print and not of all prints so far.
        EXPECT_EQ(box.printed(), "Old File: " + upper_o + "\nNew File: " + upper_n + "\n" + one_run);
        compare_and_wait();
        choose(305);
        // The second comparison was added to the list behind the first, so its results are printed
        // twice under one heading.
        EXPECT_EQ(box.printed(), "Old File: " + upper_o + "\nNew File: " + upper_n + "\n" + one_run + one_run);
    });
}

TEST(Print, ALineLongerThan65535BytesIsPrintedWhole)
{
    Sandbox box;
    // 70000 is more than 16 bits can hold: a length cut to 16 bits would be 4464, and most of the
    // line would be missing.
    const std::string long_line(70000, 'x');
    const std::string o = box.file("long", long_line + "\n");
    const std::string n = box.file("empty", "");
    run_program({o, n}, [&] {
        compare_and_wait();
        ASSERT_EQ(list_items(), Lines{"Del(#0000) " + long_line + " "});
        choose(305);
    });
    const std::string printed = box.printed();
    const std::string item = "Del(#0000) " + long_line + "\n\r";
    // Guards the subtraction in the next check, whose unsigned result would wrap if the output
    // were shorter than the item.
    ASSERT_GE(printed.size(), item.size());
    // Only the end of the output is compared, so the heading with its file names does not matter
    // here.
    EXPECT_EQ(printed.substr(printed.size() - item.size()), item);
}

TEST(Print, ADeviceThatCannotBeOpenedIsReported)
{
    Sandbox box;
    const std::string o = box.file("old", example_old);
    ::setenv("VERODYNE_PRN", box.path("no such folder/out").c_str(), 1);
    BoxWatch boxes;
    // The same file on both sides is enough, because the results do not matter: the comparison
    // only has to end so that Print becomes enabled.
    run_program({o, o}, [] {
        compare_and_wait();
        choose(305);
    });
    // One box in all, so the comparison itself raised none and the print error was reported only
    // once.
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.texts_and_titles()[0].second, "Print Error");
    EXPECT_NE(boxes.texts_and_titles()[0].first.find("cannot be opened"), std::string::npos);
}

TEST(Compare, AWorkerThatCannotBeStartedLeavesTheWindowIdle)
{
    Sandbox box;
    const std::string o = box.file("old", example_old);
    BoxWatch boxes;
    run_program({o, o}, [] {
        // Set right before the command, so that the creation that fails is that of the compare
        // worker.
        pm::testing::fail_next_thread_creation(ERROR_MAX_THRDS_REACHED);
        choose(307);
        // Without a worker there would be nothing to end the comparing state, so the window must
        // not stay in it after the failure.
        EXPECT_TRUE(idle());
        EXPECT_EQ(shell::ThreadID.load(), 0u);
    });
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.texts_and_titles()[0].second, "Compare Error");
}

} // namespace
} // namespace verodyne::test
