/*
 * Checks the way from the text of a resource script to a tree of statements and on to a menu
 * template. rc::parse nests the statements and collects the defines, or fails with a message that
 * names a line. read_menu then turns a MENU statement into items with ids, styles and attributes,
 * and can fail with a message of its own. Registered scripts stay available after the call, so
 * that find_statement can look up a statement by keyword and id.
 */
#include <gtest/gtest.h>

#include "pm/detail/menu_template.hpp"
#include "pm/detail/rc_script.hpp"
#include "pm/detail/resource_set.hpp"
#include "pm/resources.hpp"
#include "pm/styles.hpp"
#include "support.hpp"

namespace {

using namespace pm::detail;

// Runs both stages and expects each to succeed. The script goes to read_menu along with the
// statement, because ids may be names whose values are in its defines. A failed EXPECT does not
// stop the test, so the menu returned may then be incomplete.
MenuTemplate read(const std::string& text) {
  rc::ParseResult parsed = rc::parse(text);
  EXPECT_TRUE(parsed.ok()) << parsed.error;
  MenuTemplate menu;
  std::string error;
  for (const rc::Statement& st : parsed.script.statements)
    if (st.keyword() == "MENU") {
      EXPECT_TRUE(read_menu(st, parsed.script, menu, error)) << error;
    }
  return menu;
}

TEST(ResourceScript, MenuTreeKeepsIdsTextsStylesAndAttributes) {
  const MenuTemplate menu = read(R"(
#include "verodyne.h"
// ids may be given by name
#define IDM_FILE 301
MENU 300
BEGIN
    SUBMENU "~File", IDM_FILE, MIS_TEXT
    BEGIN
        MENUITEM "~Open\tF3", 302,
                 MIS_TEXT, MIA_CHECKED |
                 MIA_DISABLED
        MENUITEM SEPARATOR
        MENUITEM "", 351, MIS_SEPARATOR
        MENUITEM "Say ""hi""", 0x131
        SUBMENU "~More", -1
        {
            MENUITEM "Deep", 999, MIS_TEXT, MIA_CHECKED
        }
    END
    MENUITEM "E~xit", 306, MIS_TEXT
END
)");
  EXPECT_EQ(menu.id, 300u);
  ASSERT_EQ(menu.items.size(), 2u);
  const MenuItemTemplate& file = menu.items[0];
  EXPECT_EQ(file.text, "~File");
  EXPECT_EQ(file.id, 301);
  // The script gives only MIS_TEXT here; MIS_SUBMENU is added because the statement is a SUBMENU.
  EXPECT_EQ(file.style, MIS_TEXT | MIS_SUBMENU);
  ASSERT_EQ(file.items.size(), 5u);
  // The raw string holds a backslash and a t, and the reader has to make one tab of them.
  EXPECT_EQ(file.items[0].text, "~Open\tF3");
  // The item runs over three lines: a comma or a bar at the end of a line carries the statement
  // on.
  EXPECT_EQ(file.items[0].attr, MIA_CHECKED | MIA_DISABLED);
  // The SEPARATOR keyword and an item with the style MIS_SEPARATOR end up with the same style; the
  // second form also keeps its id.
  EXPECT_EQ(file.items[1].style, MIS_SEPARATOR);
  EXPECT_EQ(file.items[2].style, MIS_SEPARATOR);
  EXPECT_EQ(file.items[2].id, 351);
  // Two quotes in a row inside a string stand for one.
  EXPECT_EQ(file.items[3].text, "Say \"hi\"");
  EXPECT_EQ(file.items[3].id, 0x131);
  // The script names no style for this item, so it becomes a text item.
  EXPECT_EQ(file.items[3].style, MIS_TEXT);
  EXPECT_EQ(file.items[4].id, -1);
  // This block is written with braces, which must nest in the same way as BEGIN and END.
  ASSERT_EQ(file.items[4].items.size(), 1u);
  EXPECT_EQ(file.items[4].items[0].id, 999);
  EXPECT_EQ(menu.items[1].id, 306);
  EXPECT_TRUE(menu.items[1].items.empty());
}

TEST(ResourceScript, OtherStatementsAreKeptAsATree) {
  const rc::ParseResult parsed = rc::parse(R"(
DLGTEMPLATE 500 LOADONCALL MOVEABLE DISCARDABLE
BEGIN
    DIALOG "Translate Tabs To Spaces", 500, 12, 28, 148, 62, WS_VISIBLE,
            FCF_TITLEBAR
    BEGIN
        CONTROL "", 501, 111, 23, 26, 12, WC_SPINBUTTON, SPBS_MASTER | WS_VISIBLE
    END
END
HELPTABLE 800
BEGIN
    HELPITEM 300, 810, 322
END
)");
  ASSERT_TRUE(parsed.ok()) << parsed.error;
  ASSERT_EQ(parsed.script.statements.size(), 2u);
  const rc::Statement& dialog = parsed.script.statements[0].body.at(0);
  EXPECT_EQ(dialog.keyword(), "DIALOG");
  // Counted after the keyword: the title, the id, four numbers, WS_VISIBLE and, from the next
  // line, FCF_TITLEBAR.
  EXPECT_EQ(rc::fields(dialog, 1).size(), 8u);  // the continued line belongs to it
  EXPECT_EQ(dialog.body.at(0).keyword(), "CONTROL");
  EXPECT_EQ(parsed.script.statements[1].keyword(), "HELPTABLE");
}

TEST(ResourceScript, RegisteredStatementsCanBeFoundByKeywordAndId) {
  ASSERT_TRUE(pm::register_resources("#define DLG_TABS 500\nDLGTEMPLATE DLG_TABS\nBEGIN\nEND\n", "."));
  const rc::Script* script = nullptr;
  // The script names the id DLG_TABS, so finding it as 500 shows that the define was applied. The
  // last argument receives the script that holds the statement, whose defines are needed to read
  // its fields.
  const rc::Statement* st = find_statement("DLGTEMPLATE", 500, &script);
  ASSERT_NE(st, nullptr);
  ASSERT_NE(script, nullptr);
  EXPECT_EQ(script->defines.at("DLG_TABS"), 500);
  EXPECT_EQ(find_statement("DLGTEMPLATE", 501), nullptr);
  // A script that cannot be read registers nothing.
  EXPECT_FALSE(pm::register_resources("DLGTEMPLATE 502\nBEGIN\n", "."));
  EXPECT_EQ(find_statement("DLGTEMPLATE", 502), nullptr);
  EXPECT_NE(pm::resource_error().find("BEGIN without END"), std::string::npos);
}

struct Broken {
  const char* name;
  const char* script;
  const char* error_contains;
};

class BrokenScript : public ::testing::TestWithParam<Broken> {};

TEST_P(BrokenScript, IsRefusedWithItsLine) {
  const Broken b = GetParam();
  rc::ParseResult parsed = rc::parse(b.script);
  std::string error = parsed.error;
  // Some scripts already fail in the parser, others only in read_menu, so the second stage runs
  // when the first has accepted the text. A script that both accept leaves no matching message and
  // fails the check below.
  if (parsed.ok()) {
    MenuTemplate menu;
    for (const rc::Statement& st : parsed.script.statements)
      if (st.keyword() == "MENU" && !read_menu(st, parsed.script, menu, error)) break;
  }
  EXPECT_NE(error.find(b.error_contains), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenScript,
    ::testing::Values(Broken{"MissingEnd", "MENU 1\nBEGIN\n  MENUITEM \"x\", 2\n", "line 2: BEGIN without END"},
                      Broken{"ExtraEnd", "MENU 1\nBEGIN\nEND\nEND\n", "line 4: END without BEGIN"},
                      Broken{"OpenString", "MENU 1\nBEGIN\n  MENUITEM \"x, 2\nEND\n", "line 3: string not closed"},
                      Broken{"UnknownName", "MENU 1\nBEGIN\n  MENUITEM \"x\", NOSUCH\nEND\n", "line 3: unknown name 'NOSUCH'"},
                      Broken{"NoId", "MENU 1\nBEGIN\n  MENUITEM \"x\"\nEND\n", "line 3: MENUITEM needs a text and an id"},
                      Broken{"SubmenuWithoutItems", "MENU 1\nBEGIN\n  SUBMENU \"x\", 5\nEND\n", "line 3: SUBMENU without BEGIN"},
                      Broken{"ForeignStatement", "MENU 1\nBEGIN\n  DIALOG \"x\", 5\nEND\n", "line 3: MENUITEM or SUBMENU expected"},
                      Broken{"OpenComment", "MENU 1\n/* open\n", "line 2: comment not closed"},
                      Broken{"StrayCharacter", "MENU 1 @\n", "line 1: unexpected character '@'"},
                      Broken{"BadNumber", "MENU 1\nBEGIN\n  MENUITEM \"x\", 0x1G\nEND\n", "line 3: bad number"}),
    pmtest::ByName());

}  // namespace
