// SPDX-License-Identifier: GPL-3.0-or-later
// The text options Ignore Blank Lines, Translate Tabs, Ignore Line Ends, Ignore Case,
// Ignore All Spaces, Ignore Space Changes, Nearest Match and Best Match
// in the window, through the real menu and dialog: each changes the next Compare, each
// comes back after a restart, and their check marks follow the menu's rules.

#include "open_dialog.hpp"
#include "program.hpp"

#include "app/dialogs/option_dialogs.hpp"
#include "app/settings/settings.hpp"

#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

namespace verodyne::test {
namespace {

using Lines = std::vector<std::string>;

// Sets the tab count as a user does: Translate Tabs..., the number typed, Okay.
bool set_tab_count(Running& p, int count)
{
    // A command that can't be chosen at the moment makes choose give false, and a dialog that did
    // not open gives false below. Either way the caller's ASSERT_TRUE fails before anything is
    // typed.
    if (!p.choose(CommandId::translate_tabs))
        return false;
    auto* d = open_dialog<app::ValueDialog>(p.window(), "translate_tabs_dialog");
    if (d == nullptr)
        return false;
    QLineEdit* edit = d->spin()->findChild<QLineEdit*>();
    // A spin box keeps its text in a child line edit. The old number must be selected there, so
    // that the typed digits replace it and are not added to it.
    edit->selectAll();
    QTest::keyClicks(edit, QString::number(count));
    d->okay()->click();
    pump();
    return true;
}

// One option: how a user turns it on, a pair of files, and the results before and after.
struct OptionCase {
    // Goes only into the failure messages, to tell which case broke.
    const char* name;
    // Gives false when the option could not be turned on, which ends the test there.
    std::function<bool(Running&)> turn_on;
    std::string old_bytes, new_bytes;
    // An empty list means that no result line is left: the pair counts as equal.
    Lines off, on;
};

const std::vector<OptionCase>& option_cases()
{
    static const std::vector<OptionCase> cases = {
        {"Ignore Blank Lines",
         [](Running& p) { return p.choose(CommandId::ignore_blank_lines); },
         "a\n\n\nb\n",
         "a\nb\n",
         {"Del(#0002)  "},
         {}},
        {"Translate Tabs",
         [](Running& p) { return set_tab_count(p, 4); },
         "\tx\n",
         "    x\n",
         {"Ins(#0000)     x ", "Del(#0000) \tx "},
         {}},
        {"Ignore Line Ends",
         [](Running& p) { return p.choose(CommandId::ignore_line_ends); },
         "a\r\nb\r\n",
         "a\nb\n",
         {"Ins(#0000) a ", "Ins(#0001) b ", "Del(#0000) a ", "Del(#0001) b "},
         {}},
        {"Ignore Case",
         [](Running& p) { return p.choose(CommandId::ignore_case); },
         "Alpha\ngamma\n",
         "alpha\nGAMMA\n",
         {"Ins(#0000) alpha ", "Ins(#0001) GAMMA ", "Del(#0000) Alpha ", "Del(#0001) gamma "},
         {}},
        {"Ignore All Spaces",
         [](Running& p) { return p.choose(CommandId::ignore_all_space); },
         "a b\nc\n",
         "ab\nc\n",
         {"Ins(#0000) ab ", "Del(#0000) a b "},
         {}},
        {"Ignore Space Changes",
         [](Running& p) { return p.choose(CommandId::ignore_space_change); },
         "a  b\nc \nab\n",
         "a b\nc\na b\n",
         {"Ins(#0000) a b ", "Ins(#0001) c ", "Ins(#0002) a b ", "Del(#0000) a  b ", "Del(#0001) c  ", "Del(#0002) ab "},
         {"Ins(#0002) a b ", "Del(#0002) ab "}},
        {"Nearest Match",
         [](Running& p) { return p.choose(CommandId::nearest_match); },
         "red\ngreen\nred\n",
         "blue\ngreen\nred\n",
         {"Ins(#0000) blue ", "Del(#0000) red "},
         {"Ins(#0000) blue ", "Ins(#0001) green ", "Del(#0001) green ", "Del(#0002) red "}},
        {"Best Match",
         [](Running& p) { return p.choose(CommandId::best_match); },
         "a\nb\na\nc\n",
         "b\na\nc\nd\n",
         {"Ins(#0000) b ", "Del(#0001) b ", "Del(#0002) a ", "Ins(#0003) d "},
         {"Del(#0000) a ", "Ins(#0003) d "}},
    };
    return cases;
}

Lines compare_fresh(Running& p)
{
    // A later comparison adds its rows behind the earlier ones. Without the refresh, the second
    // call in a window would give the lines of both comparisons.
    p.choose(CommandId::refresh);
    // The text returned here matches no case, so the caller's EXPECT_EQ fails and prints it as the
    // reason.
    if (!p.compare_and_wait())
        return {"(the comparison did not end)"};
    return p.lines();
}

TEST(TextOptions, EachChangesTheNextCompareAndComesBackAfterARestart)
{
    for (const OptionCase& c : option_cases()) {
        // The sandbox holds the profile the settings are kept in. A new one for each case keeps an
        // option turned on in one case out of the next.
        Sandbox box;
        const std::string o = box.file("old", c.old_bytes);
        const std::string n = box.file("new", c.new_bytes);
        {
            // The block ends this run before the next one starts, so the second window can know
            // the option only from the stored profile. Comparing with the option off first also
            // shows that the pair really depends on it.
            Running p({o, n});
            EXPECT_EQ(compare_fresh(p), c.off) << c.name;
            ASSERT_TRUE(c.turn_on(p)) << c.name;
            EXPECT_EQ(compare_fresh(p), c.on) << c.name;
        }
        Running p({o, n});
        // Nothing turns the option on in this run, so these lines can come only from the restored
        // setting.
        EXPECT_EQ(compare_fresh(p), c.on) << c.name << ", after a restart";
    }
}

TEST(TextOptions, TheNewTogglesFollowTheCheckMarkAndKeepKeysOfTheirOwn)
{
    const struct {
        CommandId id;
        const char* key;
        // A pointer to member, so that one loop can read each option's own field as own.*t.field.
        std::uint32_t app::LiveSettings::OwnKeys::*field;
    } toggles[] = {
        {CommandId::ignore_line_ends, "VERODYNE/IgnoreLineEnds", &app::LiveSettings::OwnKeys::ignore_line_ends},
        {CommandId::nearest_match, "VERODYNE/NearestMatch", &app::LiveSettings::OwnKeys::nearest_match},
        {CommandId::best_match, "VERODYNE/BestMatch", &app::LiveSettings::OwnKeys::best_match},
        {CommandId::ignore_case, "VERODYNE/IgnoreCase", &app::LiveSettings::OwnKeys::ignore_case},
        {CommandId::ignore_all_space, "VERODYNE/IgnoreAllSpace", &app::LiveSettings::OwnKeys::ignore_all_space},
        {CommandId::ignore_space_change, "VERODYNE/IgnoreSpaceChange",
         &app::LiveSettings::OwnKeys::ignore_space_change},
    };
    // The record of untouched settings. The stored record must still equal it while a toggle is
    // on, which shows that the toggle is kept only under its own key.
    const auto defaults = app::to_record(app::LiveSettings{});
    const std::vector<unsigned char> default_record(defaults.begin(), defaults.end());
    for (const auto& t : toggles) {
        Sandbox box;
        // Opens the profile anew at each call, to read what is stored at that time. A key that is
        // absent gives an empty text, which equals neither "true" nor "false".
        const auto stored = [&] {
            return QSettings(QString::fromStdString(box.profile()), QSettings::IniFormat).value(t.key).toString();
        };
        {
            // The stored values are read after this block, when the run has ended and has written
            // its settings.
            Running p;
            EXPECT_FALSE(p.checked(t.id)) << t.key;
            ASSERT_TRUE(p.choose(t.id));
            EXPECT_TRUE(p.checked(t.id));
            EXPECT_EQ(p.settings().own.*t.field, 1u);
        }
        EXPECT_EQ(stored(), QStringLiteral("true")) << t.key;
        EXPECT_EQ(box.stored_record(), default_record) << "never inside the record";
        {
            Running p;
            EXPECT_TRUE(p.checked(t.id)) << t.key << " restored";
            // The same command turns the option off again, this time starting from the restored
            // state.
            ASSERT_TRUE(p.choose(t.id));
            EXPECT_FALSE(p.checked(t.id));
            EXPECT_EQ(p.settings().own.*t.field, 0u);
        }
        EXPECT_EQ(stored(), QStringLiteral("false")) << t.key;
        // A third run shows that a stored "false" is read as off, and that the mere presence of
        // the key does not turn the option on.
        Running p;
        EXPECT_FALSE(p.checked(t.id)) << t.key << " restored off";
    }
}

TEST(TextOptions, TheOptionsCannotBeChangedWhileAComparisonRuns)
{
    Sandbox box;
    std::string a, b;
    // No line of one file equals a line of the other, and there are 40000 in each, so that the
    // comparison is still running when the checks below are made.
    for (int i = 0; i < 40000; ++i) {
        a += "old line " + std::to_string(i) + "\n";
        b += "new line " + std::to_string(i) + "\n";
    }
    Running p({box.file("old", a), box.file("new", b)});
    // Unlike compare_and_wait, this returns while the comparison is still at work.
    ASSERT_TRUE(p.choose(CommandId::compare));
    EXPECT_FALSE(p.choose(CommandId::ignore_line_ends));
    EXPECT_FALSE(p.choose(CommandId::nearest_match));
    EXPECT_FALSE(p.checked(CommandId::ignore_line_ends));
    p.choose(CommandId::stop);
    // The options can be chosen again only once the window is idle, so the stop has to take effect
    // before the next check.
    ASSERT_TRUE(wait_until([&] { return p.idle(); }));
    EXPECT_TRUE(p.choose(CommandId::nearest_match));
    EXPECT_TRUE(p.checked(CommandId::nearest_match));
}

TEST(TextOptions, StoredKeysOfOtherValuesAreIgnoredAndABadRecordLeavesThem)
{
    Sandbox box;
    box.store_value("00"); // a record of the wrong length: ignored
    {
        // The block destroys the QSettings, which writes its values to the file before the program
        // starts and reads them.
        QSettings ini(QString::fromStdString(box.profile()), QSettings::IniFormat);
        ini.setValue("VERODYNE/IgnoreLineEnds", "1");
        // The "1" above counts as on, like the "true" the program writes itself, while this word
        // leaves the option at its default, off. QVariant's own toBool would take any such word
        // for true.
        ini.setValue("VERODYNE/NearestMatch", "perhaps");
    }
    Running p;
    EXPECT_TRUE(p.checked(CommandId::ignore_line_ends));
    EXPECT_FALSE(p.checked(CommandId::nearest_match));
    EXPECT_EQ(p.settings().own.ignore_line_ends, 1u);
    EXPECT_EQ(p.settings().own.nearest_match, 0u);
}

} // namespace
} // namespace verodyne::test
