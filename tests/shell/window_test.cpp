// The window program as a user meets it: start-up, the main window's layout and entry
// fields, the settings that survive a restart, and the end of a run.

#include "program.hpp"

#include "pm/testing.hpp"
#include "shell/settings.hpp"
#include "shell/state.hpp"

#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace verodyne::test {
namespace {

using shell::hwnd_container;
using shell::hwnd_lb;
using shell::hwnd_newef;
using shell::hwnd_newgb;
using shell::hwnd_oldef;
using shell::hwnd_oldgb;

// Text beyond 599 characters would be cut off. The entry fields stop at 260, so their text fits.
std::string text_of(HWND hwnd)
{
    char buffer[600];
    WinQueryWindowText(hwnd, sizeof buffer, buffer);
    return buffer;
}

// Start-up alone, without a compare: the arguments must reach the entry fields, and the windows
// must carry the ids that the rest of the program knows them by.
TEST(StartUp, TheWindowShowsTheNamesAndTheEmptyResults)
{
    Sandbox box;
    const int status = run_program({"old.txt", "new.txt"}, [] {
        EXPECT_EQ(text_of(hwnd_oldef), "old.txt");
        EXPECT_EQ(text_of(hwnd_newef), "new.txt");
        EXPECT_EQ(text_of(hwnd_oldgb), "Old File");
        EXPECT_EQ(text_of(hwnd_newgb), "New File");
        EXPECT_EQ(WinQueryWindowUShortId(hwnd_oldef), 103);
        EXPECT_EQ(WinQueryWindowUShortId(hwnd_newef), 104);
        EXPECT_EQ(WinQueryWindowUShortId(hwnd_lb), 107);
        EXPECT_EQ(WinQueryWindowUShortId(hwnd_container), 120);
        EXPECT_TRUE(WinIsWindowVisible(shell::hwndmain));
        EXPECT_TRUE(list_items().empty());
        // The results area belongs to the list box in text mode.
        const Rect lb = rect_of(hwnd_lb);
        EXPECT_EQ(lb.cx, shell::cxClient - 5);
        // The 90 is the height of the two file groups, 45 each. A client area lower than that
        // leaves the list a height of 0 and not a negative one.
        EXPECT_EQ(lb.cy, shell::cyClient > 90 ? shell::cyClient - 90 : 0);
        // The results area has one owner at a time; the container is parked at one unit in the
        // corner while the list box has it.
        EXPECT_EQ(rect_of(hwnd_container), (Rect{1, 1, 1, 1}));
        EXPECT_GT(shell::cxClient, 300) << "the window starts maximised";
    });
    EXPECT_EQ(status, 0);
}

// At 640 by 400 the old group sits at 400 - 45 = 355 and the new one at 355 - 45 = 310, each entry
// field 5 above its group's bottom. At height 60 the new group would land at -30 and its field at
// -25. Both are raised to 0 separately, which is why the field is expected at 0 and not at 5.
TEST(Layout, ChildrenGoWhereTheClientSizeSays)
{
    Sandbox box;
    run_program({}, [] {
        const struct {
            SHORT cx, cy;
            Rect old_group, old_entry, new_group, new_entry, results;
        } cases[] = {
            {640, 400, {1, 355, 639, 45}, {6, 360, 628, 22}, {1, 310, 639, 45}, {6, 315, 628, 22}, {1, 1, 635, 310}},
            {300, 60, {1, 15, 299, 45}, {6, 20, 288, 22}, {1, 0, 299, 45}, {6, 0, 288, 22}, {1, 1, 295, 0}},
        };
        for (const auto& c : cases) {
            // Sends the size message itself instead of resizing the window, so the layout is
            // tested with exact numbers. WinSendMsg returns once the message is handled, and the
            // positions can be read at once.
            WinSendMsg(shell::hwndCl, WM_SIZE, 0, MPFROM2SHORT(c.cx, c.cy));
            EXPECT_EQ(rect_of(hwnd_oldgb), c.old_group);
            EXPECT_EQ(rect_of(hwnd_oldef), c.old_entry);
            EXPECT_EQ(rect_of(hwnd_newgb), c.new_group);
            EXPECT_EQ(rect_of(hwnd_newef), c.new_entry);
            EXPECT_EQ(rect_of(hwnd_lb), c.results);
            EXPECT_EQ(rect_of(hwnd_container), (Rect{1, 1, 1, 1}));
        }
    });
}

TEST(EntryFields, ANameIsTakenWhenTheFieldLosesTheFocus)
{
    Sandbox box;
    run_program({"first"}, [] {
        QWidget* field = pm::testing::widget_of(hwnd_oldef);
        ASSERT_NE(field, nullptr);
        WinSetFocus(HWND_DESKTOP, hwnd_oldef);
        pump();
        // Puts the cursor behind the existing name, so that the typed text is appended to it.
        QTest::keyClick(field, Qt::Key_End);
        QTest::keyClicks(field, "-typed");
        pump();
        EXPECT_STREQ(shell::sz_OldFileName_EF, "first") << "still typing: the old name stays";
        WinSetFocus(HWND_DESKTOP, hwnd_newef);
        pump();
        EXPECT_STREQ(shell::sz_OldFileName_EF, "first-typed");

        // 260 characters fit in the field; the name buffer keeps 259.
        WinSetFocus(HWND_DESKTOP, hwnd_oldef);
        pump();
        // Selects the whole text, so that the first key typed replaces the earlier name.
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, QString(270, QLatin1Char('n')));
        // Of the 270 characters typed, the field refuses the last ten.
        EXPECT_EQ(text_of(hwnd_oldef).size(), 260u);
        WinSetFocus(HWND_DESKTOP, hwnd_newef);
        pump();
        EXPECT_EQ(std::string(shell::sz_OldFileName_EF), std::string(259, 'n'));
    });
}

// An empty script closes the window straight away, so the stored record comes from start-up and
// exit alone. It is compared byte for byte with the encoded defaults.
TEST(Settings, AFirstRunStoresTheDefaults)
{
    Sandbox box;
    EXPECT_EQ(run_program({}, [] {}), 0);
    const auto r = shell::to_record(shell::LiveSettings{});
    EXPECT_EQ(box.stored_record(), std::vector<unsigned char>(r.begin(), r.end()));
}

// The three runs share one Sandbox and with it one profile, so each starts from what the run
// before it stored. Speed and Type are exclusive choices: with 312 and 403 marked, 311 and 401
// must have lost their marks.
TEST(Settings, ChoicesFromTheMenuComeBackAfterARestart)
{
    Sandbox box;
    run_program({}, [] {
        choose(313); // Ascii Options > Show all data
        choose(312); // Speed > Slow
        choose(403); // Type > Hex
    });
    run_program({}, [] {
        EXPECT_EQ(shell::settings.asciishowalldata, 1u);
        EXPECT_EQ(shell::settings.ignore_blanklines, 0u);
        EXPECT_EQ(shell::settings.speed_ch, 1u);
        EXPECT_EQ(shell::settings.do_hex_compare, 1u);
        open_menu(); // the menu shows the marks from the settings once it is used
        EXPECT_TRUE(item_checked(313));
        EXPECT_FALSE(item_checked(414));
        EXPECT_TRUE(item_checked(312));
        EXPECT_FALSE(item_checked(311));
        EXPECT_TRUE(item_checked(403));
        EXPECT_FALSE(item_checked(401));
        // Turns one option off and another on, so the last run shows that a cleared flag is stored
        // as faithfully as a set one.
        choose(313); // Show all data off
        choose(414); // Ignore Blank Lines on
    });
    run_program({}, [] {
        EXPECT_EQ(shell::settings.asciishowalldata, 0u);
        EXPECT_EQ(shell::settings.ignore_blanklines, 1u);
    });
}

TEST(Settings, AModeLetterIsStoredAtExit)
{
    Sandbox box;
    // The third argument selects the checksum mode for this run. The next run gets no arguments,
    // so it can have the mode from the profile only.
    run_program({"a", "b", "c"}, [] { EXPECT_EQ(shell::settings.do_checksum_compare, 1u); });
    run_program({}, [] {
        EXPECT_EQ(shell::settings.do_checksum_compare, 1u);
        EXPECT_EQ(shell::settings.do_ascii_compare, 0u);
    });
}

// With all three mode flags at 0 the program must not pick a mode of its own. The record written
// at exit has to equal the planted one.
TEST(Settings, NoModeFlagStaysNoModeFlag)
{
    Sandbox box;
    shell::LiveSettings s;
    s.do_ascii_compare = 0;
    const auto r = shell::to_record(s);
    box.store_record({r.begin(), r.end()});
    run_program({}, [] {
        EXPECT_EQ(shell::settings.do_ascii_compare, 0u);
        EXPECT_EQ(shell::settings.do_hex_compare, 0u);
        EXPECT_EQ(shell::settings.do_checksum_compare, 0u);
        // The list box takes the results area; the container stays as it was made.
        EXPECT_EQ(rect_of(hwnd_lb).cx, shell::cxClient - 5);
        EXPECT_FALSE(WinIsWindowVisible(hwnd_container));
    });
    EXPECT_EQ(box.stored_record(), std::vector<unsigned char>(r.begin(), r.end()));
}

TEST(Settings, BadStoredValuesAreIgnoredOrCorrected)
{
    Sandbox box;
    // A record of the wrong length is dropped as a whole, and the run starts with the defaults.
    box.store_record(std::vector<unsigned char>(39, 1)); // not a record of ours
    run_program({}, [] { EXPECT_EQ(shell::settings, shell::LiveSettings{}); });

    shell::LiveSettings s;
    s.hexdisp_cnt = 0;
    s.tab_cnt = 99;
    s.asciishowalldata = 1;
    const auto r = shell::to_record(s);
    // Here the record has the right form and only two values are out of range. Those two fall back
    // to 10, while asciishowalldata keeps its stored 1.
    box.store_record({r.begin(), r.end()});
    run_program({}, [] {
        EXPECT_EQ(shell::settings.hexdisp_cnt, 10);
        EXPECT_EQ(shell::settings.tab_cnt, 10);
        EXPECT_EQ(shell::settings.asciishowalldata, 1u);
    });
}

// The failure and the answer to the box have to be set up before the run, because the association
// is made during start-up, before the message loop. The script therefore never runs. No profile
// may appear, although an ordinary run in a fresh sandbox stores one.
TEST(HelpManager, AFailedAssociationEndsTheProgramWritingNothing)
{
    Sandbox box;
    BoxWatch boxes;
    pm::testing::fail_next_help_association();
    pm::testing::answer_next_message_box(MBID_OK);
    bool loop_ran = false;
    const int status = run_program({"a", "b", "h"}, [&] { loop_ran = true; });
    EXPECT_EQ(status, 1);
    EXPECT_FALSE(loop_ran);
    ASSERT_EQ(boxes.count(), 1u);
    // The pair holds the text first and the title second, so "HELP LOAD ERROR" is the title of the
    // box.
    EXPECT_EQ(boxes.texts_and_titles()[0], (std::pair<std::string, std::string>{"Program Error", "HELP LOAD ERROR"}));
    EXPECT_EQ(boxes.styles()[0], MB_OK | MB_CRITICAL);
    EXPECT_FALSE(box.profile_exists());
}

} // namespace
} // namespace verodyne::test
