// SPDX-License-Identifier: GPL-3.0-or-later
// The command table the menu bar is built from.

#include "app/commands/commands.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string_view>
#include <vector>

namespace verodyne::app {
namespace {

// Walks the entries of `menu_table()` and pins down the table's structure, the starting marks and
// disabled items, which commands a comparison blocks, and how choices change a `LiveSettings`. The
// tests reach entries either by going through the table in order or by id through
// `find_menu_entry`, which must give back the table's own entry. State is held in local settings
// objects that `marked` reads and `choose` or an entry's `flag` writes, so no test depends on
// another having run.
TEST(CommandTable, EveryCommandStandsOnceUnderASubmenu)
{
    std::set<CommandId> seen;
    // Starting at -1 lets the first entry stand only at depth 0. After a submenu at depth 0 the
    // next entry may go to 1; after an item at depth 1 this is set to 0, so the next may again be
    // at most 1.
    int depth = -1;
    for (const MenuEntry& e : menu_table()) {
        EXPECT_LE(e.depth, depth + 1) << e.text << ": no level is skipped";
        depth = e.kind == MenuItemKind::submenu ? e.depth : e.depth - 1;
        if (e.kind == MenuItemKind::item) {
            EXPECT_GT(e.depth, 0) << e.text << ": items stand in a submenu";
        }
        // Entries without an id may repeat, so neither uniqueness nor lookup applies to them.
        if (e.id == CommandId::none)
            continue;
        EXPECT_TRUE(seen.insert(e.id).second) << static_cast<int>(e.id) << " twice";
        // Compares addresses, so the lookup has to point into the same storage the loop walks; an
        // equal copy would fail.
        EXPECT_EQ(find_menu_entry(e.id), &e);
        if (e.kind == MenuItemKind::item) {
            EXPECT_FALSE(e.name.empty()) << e.text;
            EXPECT_NE(e.text.find('&'), std::string_view::npos) << e.text << " has a mnemonic";
        }
    }
    // Counts distinct ids, submenus with an id included, so adding or removing a command means
    // changing this number.
    EXPECT_EQ(seen.size(), 52u);
    EXPECT_EQ(find_menu_entry(CommandId::none), nullptr);
}

TEST(CommandTable, AsciiOptionsHoldTheLineEndAndNearestMatchTogglesAfterIgnoreBlankLines)
{
    std::vector<std::string_view> texts;
    bool inside = false;
    for (const MenuEntry& e : menu_table()) {
        // Every submenu resets the flag, so collecting ends at the next submenu, whatever its
        // depth.
        if (e.kind == MenuItemKind::submenu)
            inside = e.text == "&Ascii Options";
        else if (inside) {
            texts.push_back(e.text);
            EXPECT_EQ(e.checkable(), e.id != CommandId::translate_tabs) << e.text;
        }
    }
    EXPECT_EQ(texts, (std::vector<std::string_view>{
                         "&Show all data", "Ignore &Leading Spaces", "Ignore &Trailing Spaces", "Ignore &Blank Lines",
                         "Ignore Line &Ends", "Ignore &Case", "Ignore &All Spaces", "Ignore Space Chan&ges",
                         "&Nearest Match", "Best &Match", "T&ranslate Tabs..."}));
    EXPECT_EQ(find_menu_entry(CommandId::ignore_line_ends)->name, "ignore_line_ends");
    EXPECT_EQ(find_menu_entry(CommandId::nearest_match)->name, "nearest_match");
    EXPECT_EQ(find_menu_entry(CommandId::best_match)->name, "best_match");
}

// A flag left out of a case is still checked: `compare` and `hex` must start unchecked and
// enabled.
struct InitialState {
    CommandId id;
    bool checked = false, disabled = false;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// `InitialState`.
void PrintTo(const InitialState& c, std::ostream* os)
{
    *os << "command " << static_cast<int>(c.id) << (c.checked ? ", checked" : "") << (c.disabled ? ", disabled" : "");
}

TEST(CommandTable, TheInitialStatesOfTheItems)
{
    using C = CommandId;
    const InitialState cases[] = {
        {.id = C::stop, .disabled = true},
        {.id = C::refresh, .disabled = true},
        {.id = C::print, .disabled = true},
        {.id = C::ascii_text, .checked = true},
        {.id = C::speed_regular, .checked = true},
        {.id = C::compare},
        {.id = C::hex},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c));
        const MenuEntry* e = find_menu_entry(c.id);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(marked(*e, LiveSettings{}), c.checked) << e->text;
        EXPECT_EQ(e->disabled(), c.disabled) << e->text;
    }
    EXPECT_EQ(find_menu_entry(CommandId::options_menu)->text, "&Options");
    EXPECT_EQ(find_menu_entry(CommandId::exit)->text, "E&xit");
}

TEST(CommandTable, ARunningComparisonDisablesTheCommandsThatWouldDisturbIt)
{
    std::set<CommandId> off_while_comparing, on_while_comparing, waiting_for_results;
    for (const MenuEntry& e : menu_table()) {
        // The last argument is true here so that entries merely waiting for results are not
        // counted as blocked by the comparison.
        if (!available(e, true, true))
            off_while_comparing.insert(e.id);
        if (available(e, true, false) && !available(e, false, false))
            on_while_comparing.insert(e.id);
        // Only the last argument differs between the two calls, which isolates the entries that
        // need results while idle.
        if (!available(e, false, false) && available(e, false, true))
            waiting_for_results.insert(e.id);
    }
    using C = CommandId;
    EXPECT_EQ(off_while_comparing,
              (std::set<C>{C::options_menu, C::old_file, C::new_file, C::refresh, C::compare, C::print,
                           C::print_preview, C::save_as, C::back_to_folders, C::save}));
    EXPECT_EQ(on_while_comparing, std::set<C>{C::stop});
    EXPECT_EQ(waiting_for_results, (std::set<C>{C::refresh, C::print, C::print_preview, C::save_as}));
}

TEST(CommandTable, TogglesFlipTheirOwnSettingAndNoOther)
{
    for (const MenuEntry& e : menu_table()) {
        if (!e.toggle())
            continue;
        // Fresh settings for each entry keep one toggle's change from hiding or causing another's.
        LiveSettings s;
        const LiveSettings before = s;
        EXPECT_FALSE(marked(e, s)) << e.text;
        e.flag.set(s, 1);
        EXPECT_TRUE(marked(e, s)) << e.text;
        EXPECT_NE(s, before) << e.text;
        // Catches two toggles wired to the same setting, since setting one would then mark both.
        for (const MenuEntry& other : menu_table())
            if (other.toggle() && other.id != e.id) {
                EXPECT_FALSE(marked(other, s)) << e.text << " moves " << other.text;
            }
    }
}

TEST(CommandTable, ChoicesOfTheModeAndTheSpeed)
{
    using C = CommandId;
    // Ids come out in table order, so the expected vectors below also fix the order of the groups.
    const auto marks = [](const LiveSettings& s) {
        std::vector<C> r;
        for (const MenuEntry& e : menu_table())
            if (e.group != RadioGroup::none && marked(e, s))
                r.push_back(e.id);
        return r;
    };
    LiveSettings s;
    EXPECT_EQ(marks(s), (std::vector<C>{C::ascii_text, C::result_list, C::speed_regular}));
    EXPECT_TRUE(choose(*find_menu_entry(C::hex), s));
    EXPECT_EQ(s.do_ascii_compare, 0u);
    EXPECT_EQ(s.do_hex_compare, 1u);
    EXPECT_EQ(s.do_checksum_compare, 0u);
    EXPECT_FALSE(choose(*find_menu_entry(C::hex), s)) << "the mode that holds stays";
    EXPECT_TRUE(choose(*find_menu_entry(C::speed_slow), s));
    EXPECT_EQ(s.speed_ch, slow_speed_ch);
    EXPECT_EQ(marks(s), (std::vector<C>{C::hex, C::result_list, C::speed_slow}));
    s.speed_ch = 7; // any speed but Slow shows Regular
    EXPECT_EQ(marks(s), (std::vector<C>{C::hex, C::result_list, C::speed_regular}));
    // Regular is already marked for 7, yet the choice reports a change because the stored value
    // differs; compare the repeated Hex choice above, which returns false.
    EXPECT_TRUE(choose(*find_menu_entry(C::speed_regular), s));
    EXPECT_EQ(s.speed_ch, regular_speed_ch) << "choosing Regular stores its value";
}

} // namespace
} // namespace verodyne::app
