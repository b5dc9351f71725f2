// SPDX-License-Identifier: GPL-3.0-or-later
// The window's state as one value: the page in sight and the commands that can be chosen
// follow from it.
#include "app/window/window_state.hpp"

#include <gtest/gtest.h>

namespace verodyne::app {
namespace {

// For mode 0, 1 or 2 exactly one of the three compare flags is set; a mode outside that range
// would clear them all. For example, settings_of(1, true) gives text 0, hex 1, checksum 0 and
// side_by_side 1. The remaining fields keep the defaults of LiveSettings.
LiveSettings settings_of(int mode, bool side_by_side)
{
    LiveSettings s;
    s.do_ascii_compare = mode == 0 ? 1 : 0;
    s.do_hex_compare = mode == 1 ? 1 : 0;
    s.do_checksum_compare = mode == 2 ? 1 : 0;
    s.own.side_by_side = side_by_side ? 1 : 0;
    return s;
}

// The rows fix an order of precedence: a folder result in sight wins over the mode, one kept aside
// does not, and the side-by-side flag counts in text mode but not in hex or checksum mode.
TEST(WindowState, ThePageInSightFollowsTheModeTheViewAndTheFolderResult)
{
    struct Case {
        int mode; // 0 text, 1 hex, 2 checksum
        bool side_by_side;
        FolderResult folders;
        PageKind shown;
    };
    const Case cases[] = {
        {0, false, FolderResult::none, PageKind::list},         {0, true, FolderResult::none, PageKind::side_by_side},
        {1, true, FolderResult::none, PageKind::hex},           {2, true, FolderResult::none, PageKind::checksum},
        {0, true, FolderResult::aside, PageKind::side_by_side}, {1, false, FolderResult::shown, PageKind::folders},
        {0, true, FolderResult::shown, PageKind::folders},
    };
    for (const Case& c : cases) {
        WindowState state;
        state.folders = c.folders;
        EXPECT_EQ(shown_page(settings_of(c.mode, c.side_by_side), state), c.shown)
            << "mode " << c.mode << ", side by side " << c.side_by_side;
    }
}

TEST(WindowState, CommandsFollowWhatRunsAndWhatIsKept)
{
    const MenuEntry* refresh = find_menu_entry(CommandId::refresh);
    const MenuEntry* stop = find_menu_entry(CommandId::stop);
    const MenuEntry* back = find_menu_entry(CommandId::back_to_folders);
    const MenuEntry* compare = find_menu_entry(CommandId::compare);
    // The entries are dereferenced in the loop below, so a command missing from the table has to
    // end the test here.
    ASSERT_TRUE(refresh && stop && back && compare);
    struct Case {
        WindowState state;
        bool refresh, stop, back, compare;
    };
    // The first two rows differ in the last member of the state alone, and that turns refresh on.
    // In each row with something running, stop is the one command of the four left enabled.
    const Case cases[] = {
        {{Activity::idle, FolderResult::none, false}, false, false, false, true},
        {{Activity::idle, FolderResult::none, true}, true, false, false, true},
        {{Activity::comparing, FolderResult::none, true}, false, true, false, false},
        {{Activity::aligning, FolderResult::aside, true}, false, true, false, false},
        // A folder result in sight is not one to go back to; one kept aside is.
        {{Activity::walking_folders, FolderResult::shown, false}, false, true, false, false},
        {{Activity::idle, FolderResult::shown, true}, true, false, false, true},
        {{Activity::idle, FolderResult::aside, true}, true, false, true, true},
    };
    const LiveSettings text = settings_of(0, false);
    for (const Case& c : cases) {
        // The trace number packs two enumerators: the tens give the activity, the last digit the
        // folder result. Values 2 and 1 would read 21.
        SCOPED_TRACE(static_cast<int>(c.state.activity) * 10 + static_cast<int>(c.state.folders));
        EXPECT_EQ(enabled(*refresh, c.state, text), c.refresh);
        EXPECT_EQ(enabled(*stop, c.state, text), c.stop);
        EXPECT_EQ(enabled(*back, c.state, text), c.back);
        EXPECT_EQ(enabled(*compare, c.state, text), c.compare);
    }
}

// The settings ask for the side-by-side view in each round, so the list command must stay enabled
// while the other view is the chosen one.
TEST(WindowState, TheViewsOfTextResultsOnlyInTextMode)
{
    const MenuEntry* list = find_menu_entry(CommandId::result_list);
    const MenuEntry* side_by_side = find_menu_entry(CommandId::side_by_side);
    ASSERT_TRUE(list && side_by_side);
    for (const int mode : {0, 1, 2})
        for (const MenuEntry* e : {list, side_by_side})
            EXPECT_EQ(enabled(*e, WindowState{}, settings_of(mode, true)), mode == 0) << "mode " << mode;
}

} // namespace
} // namespace verodyne::app
