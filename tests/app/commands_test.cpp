// The command table the menu bar is built from.

#include "app/window/commands.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string_view>
#include <vector>

namespace verodyne::app {
namespace {

TEST(CommandTable, EveryCommandStandsOnceUnderASubmenu)
{
    std::set<CommandId> seen;
    int depth = -1;
    for (const MenuEntry& e : menu_table()) {
        EXPECT_LE(e.depth, depth + 1) << e.text << ": no level is skipped";
        depth = e.kind == MenuItemKind::submenu ? e.depth : e.depth - 1;
        if (e.kind == MenuItemKind::item) {
            EXPECT_GT(e.depth, 0) << e.text << ": items stand in a submenu";
        }
        if (e.id == CommandId::none)
            continue;
        EXPECT_TRUE(seen.insert(e.id).second) << static_cast<int>(e.id) << " twice";
        EXPECT_EQ(find_menu_entry(e.id), &e);
        if (e.kind == MenuItemKind::item) {
            EXPECT_FALSE(e.name.empty()) << e.text;
            EXPECT_NE(e.text.find('~'), std::string_view::npos) << e.text << " has a mnemonic";
        }
    }
    EXPECT_EQ(seen.size(), 29u);
    EXPECT_EQ(find_menu_entry(CommandId::none), nullptr);
}

TEST(CommandTable, AsciiOptionsHoldTheLineEndAndNearestMatchTogglesAfterIgnoreBlankLines)
{
    std::vector<std::string_view> texts;
    bool inside = false;
    for (const MenuEntry& e : menu_table()) {
        if (e.kind == MenuItemKind::submenu)
            inside = e.text == "~Ascii Options";
        else if (inside) {
            texts.push_back(e.text);
            EXPECT_EQ(e.checkable, e.id != CommandId::translate_tabs) << e.text;
        }
    }
    EXPECT_EQ(texts, (std::vector<std::string_view>{"~Show all data", "Ignore ~Leading Spaces",
                                                    "Ignore ~Trailing Spaces", "Ignore ~Blank Lines",
                                                    "Ignore Line ~Ends", "~Nearest Match", "T~ranslate Tabs..."}));
    EXPECT_EQ(find_menu_entry(CommandId::ignore_line_ends)->name, "ignore_line_ends");
    EXPECT_EQ(find_menu_entry(CommandId::nearest_match)->name, "nearest_match");
}

TEST(CommandTable, TheInitialStatesOfTheItems)
{
    const struct {
        CommandId id;
        bool checked, disabled;
    } cases[] = {
        {CommandId::stop, false, true},          {CommandId::refresh, false, true},
        {CommandId::print, false, true},         {CommandId::ascii_text, true, false},
        {CommandId::speed_regular, true, false}, {CommandId::compare, false, false},
        {CommandId::hex, false, false},
    };
    for (const auto& c : cases) {
        const MenuEntry* e = find_menu_entry(c.id);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->checked, c.checked) << e->text;
        EXPECT_EQ(e->disabled, c.disabled) << e->text;
    }
    EXPECT_EQ(find_menu_entry(CommandId::options_menu)->text, "~Options");
    EXPECT_EQ(find_menu_entry(CommandId::exit)->text, "E~xit");
}

} // namespace
} // namespace verodyne::app
