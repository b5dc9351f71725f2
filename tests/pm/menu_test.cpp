/*
 * Checks menus built from resource scripts, both through the MM_ messages and through the QMenuBar
 * behind them. The fixture registers its script once for the suite and makes a new frame with that
 * menu for each test, so attribute changes do not carry over. Opening a submenu or highlighting an
 * item reaches the client at once, as WM_INITMENU and WM_MENUSELECT, while a choice is posted as
 * WM_COMMAND and needs the loop to be pumped. The last test compares the program's own resource
 * file with a table.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include "pm/testing.hpp"
#include "support.hpp"

namespace {

using pm::testing::menu_action;
using pmtest::received;

// Has to equal the number on the script's MENU line, because the frame finds its menu by this id.
constexpr USHORT kMenuId = 7000;

// Holds a nested submenu, a separator, a literal "&", a disabled and a checked item, and an item
// directly on the bar. The tests rely on these ids and on their order.
const char* const kScript = R"(
MENU 7000
BEGIN
    SUBMENU "~File", 301, MIS_TEXT
    BEGIN
        MENUITEM "~Old...", 302, MIS_TEXT
        MENUITEM "", 351, MIS_SEPARATOR
        MENUITEM "~Stop", 310, MIS_TEXT, MIA_DISABLED
        MENUITEM "Salt & ~Pepper", 330, MIS_TEXT
    END
    SUBMENU "~Options", 410, MIS_TEXT
    BEGIN
        SUBMENU "~Speed", -1, MIS_TEXT
        BEGIN
            MENUITEM "~Regular", 311, MIS_TEXT, MIA_CHECKED
            MENUITEM "~Slow", 312, MIS_TEXT
        END
    END
    MENUITEM "~Now", 500, MIS_TEXT
END
)";

class Menu : public ::testing::Test {
 protected:
  // Runs before the first fixture object is built. That matters because the member f creates its
  // frame, menu included, during construction and would fail without the script.
  static void SetUpTestSuite() { ASSERT_TRUE(pm::register_resources(kScript, ".")) << pm::resource_error(); }
  void SetUp() override {
    // The frame was made before SetUp began, so a failed creation is caught here.
    ASSERT_NE(f.frame, NULLHANDLE);
    menu = WinWindowFromID(f.frame, FID_MENU);
    ASSERT_NE(menu, NULLHANDLE);
    bar = qobject_cast<QMenuBar*>(pm::testing::widget_of(menu));
    ASSERT_NE(bar, nullptr);
  }
  // TRUE extends the search into submenus, and the answer holds only the bits named in mask. An
  // unknown id gives 0, the same as an item with none of those bits set.
  USHORT attr(SHORT id, USHORT mask = 0xFFFF) {
    return SHORT1FROMMR(WinSendMsg(menu, MM_QUERYITEMATTR, MPFROM2SHORT(id, TRUE), MPFROMSHORT(mask)));
  }
  // Only the bits in mask change, each to its state in value: MIA_CHECKED with 0 takes a check
  // mark off. The result is false when the id is not found.
  BOOL set(SHORT id, USHORT mask, USHORT value) {
    return static_cast<BOOL>(WinSendMsg(menu, MM_SETITEMATTR, MPFROM2SHORT(id, TRUE), MPFROM2SHORT(mask, value)));
  }
  // The id must exist, as the action is used without a check. In this script -1 belongs to the
  // Speed submenu alone.
  QMenu* submenu(SHORT id) { return menu_action(f.frame, id)->menu(); }

  pmtest::RecorderFrame f{FCF_TITLEBAR | FCF_MENU, kMenuId};
  HWND menu = NULLHANDLE;
  QMenuBar* bar = nullptr;
};

TEST_F(Menu, IsBuiltWithTextsMnemonicsSeparatorsAndInitialAttributes) {
  const QList<QAction*> top = bar->actions();
  ASSERT_EQ(top.size(), 3);
  // The script marks the mnemonic letter with "~", which turns into Qt's "&".
  EXPECT_EQ(top[0]->text(), QStringLiteral("&File"));
  EXPECT_EQ(top[1]->text(), QStringLiteral("&Options"));
  EXPECT_EQ(top[2]->text(), QStringLiteral("&Now"));
  const QList<QAction*> file = top[0]->menu()->actions();
  ASSERT_EQ(file.size(), 4);
  EXPECT_EQ(file[0]->text(), QStringLiteral("&Old..."));
  EXPECT_TRUE(file[1]->isSeparator());
  // A separator has an id too, so it can be found like an item.
  EXPECT_EQ(menu_action(f.frame, 351), file[1]);
  EXPECT_FALSE(file[2]->isEnabled());
  EXPECT_EQ(file[3]->text(), QStringLiteral("Salt && &Pepper"));  // a literal "&" stays literal
  EXPECT_TRUE(menu_action(f.frame, 311)->isChecked());
  EXPECT_FALSE(menu_action(f.frame, 312)->isChecked());
  EXPECT_FALSE(menu_action(f.frame, 312)->isCheckable());  // no empty check box on unchecked items
  EXPECT_EQ(attr(310), MIA_DISABLED);
  EXPECT_EQ(attr(311, MIA_CHECKED), MIA_CHECKED);
  EXPECT_EQ(attr(311, MIA_DISABLED), 0);
}

TEST_F(Menu, AttributesChangeThroughSubmenusAndShowInQt) {
  EXPECT_TRUE(set(312, MIA_CHECKED, MIA_CHECKED));
  EXPECT_TRUE(set(311, MIA_CHECKED, 0));
  EXPECT_EQ(attr(312, MIA_CHECKED), MIA_CHECKED);
  EXPECT_EQ(attr(311, MIA_CHECKED), 0);
  EXPECT_TRUE(menu_action(f.frame, 312)->isChecked());
  EXPECT_FALSE(menu_action(f.frame, 311)->isChecked());

  EXPECT_TRUE(set(410, MIA_DISABLED, MIA_DISABLED));  // the whole Options submenu
  EXPECT_FALSE(bar->actions()[1]->isEnabled());
  // Item 312 is itself enabled. The choice fails because Options, two levels above it, is
  // disabled.
  EXPECT_FALSE(pm::testing::choose_menu_item(f.frame, 312));
  EXPECT_TRUE(set(410, MIA_DISABLED, 0));
  EXPECT_TRUE(bar->actions()[1]->isEnabled());
  EXPECT_TRUE(set(310, MIA_DISABLED, 0));
  EXPECT_TRUE(menu_action(f.frame, 310)->isEnabled());

  // Without the search flag only the bar's own items are found.
  EXPECT_EQ(WinSendMsg(menu, MM_SETITEMATTR, MPFROM2SHORT(312, FALSE), MPFROM2SHORT(MIA_CHECKED, 0)), FALSE);
  // 410 is on the bar and so is found; the 0 comes from its having been enabled again above.
  EXPECT_EQ(WinSendMsg(menu, MM_QUERYITEMATTR, MPFROM2SHORT(410, FALSE), MPFROMSHORT(MIA_DISABLED)), 0u);
  EXPECT_FALSE(set(9999, MIA_CHECKED, MIA_CHECKED));
  EXPECT_EQ(attr(9999), 0);
}

TEST_F(Menu, OpeningASubmenuReportsBeforeItShows) {
  QMenu* file = submenu(301);
  // Both start as true, so the checks below also fail if the hook never runs.
  bool visible_at_init = true;
  bool visible_at_select = true;
  pmtest::set_hook([&](HWND, ULONG msg, MPARAM, MPARAM, MRESULT&) {
    if (msg == WM_INITMENU) visible_at_init = file->isVisible();
    if (msg == WM_MENUSELECT) visible_at_select = file->isVisible();
    return false;
  });
  pm::testing::widget_of(f.frame)->show();
  // popup() shows the menu and returns without a loop of its own, so both messages must have been
  // sent within this call.
  file->popup(QPoint(10, 10));
  ASSERT_TRUE(file->isVisible());
  ASSERT_EQ(received(WM_INITMENU).size(), 1u);
  ASSERT_EQ(received(WM_MENUSELECT).size(), 1u);
  EXPECT_FALSE(visible_at_init);
  EXPECT_FALSE(visible_at_select);
  const pmtest::Message init = received(WM_INITMENU)[0];
  const pmtest::Message select = received(WM_MENUSELECT)[0];
  EXPECT_EQ(init.hwnd, f.client);
  EXPECT_EQ(SHORT1FROMMP(init.mp1), 301);
  // The handle is that of the whole menu, even though the id names a submenu. A handler can use it
  // directly for attribute messages.
  EXPECT_EQ(HWNDFROMMP(init.mp2), menu);
  EXPECT_EQ(SHORT1FROMMP(select.mp1), 301);
  // The high half tells whether the selection posts a command, and opening a submenu does not.
  EXPECT_EQ(SHORT2FROMMP(select.mp1), FALSE);
  EXPECT_EQ(HWNDFROMMP(select.mp2), menu);
  // hover() stands in for the mouse and highlights "Old...", which must report id 302 without any
  // pumping.
  file->actions()[0]->hover();
  ASSERT_EQ(received(WM_MENUSELECT).size(), 2u);
  EXPECT_EQ(SHORT1FROMMP(received(WM_MENUSELECT)[1].mp1), 302);
  file->hide();
}

TEST_F(Menu, ChangesMadeWhileOpeningShowInTheOpeningMenu) {
  QMenu* speed = submenu(-1);
  // Acts as a program would that updates check marks just before a menu appears, using the handle
  // it gets in mp2.
  pmtest::set_hook([&](HWND, ULONG msg, MPARAM, MPARAM mp2, MRESULT&) {
    if (msg == WM_MENUSELECT)
      WinSendMsg(HWNDFROMMP(mp2), MM_SETITEMATTR, MPFROM2SHORT(312, TRUE), MPFROM2SHORT(MIA_CHECKED, MIA_CHECKED));
    return false;
  });
  pm::testing::widget_of(f.frame)->show();
  speed->popup(QPoint(10, 10));
  // The script leaves 312 unchecked and no loop has run since, so the mark can only have been set
  // inside popup().
  EXPECT_TRUE(menu_action(f.frame, 312)->isChecked());
  speed->hide();
}

TEST_F(Menu, ChoosingAnItemPostsItsCommandAndLeavesTheCheckMarkAlone) {
  ASSERT_TRUE(pm::testing::choose_menu_item(f.frame, 311));  // checked before
  EXPECT_TRUE(received(WM_COMMAND).empty());                  // posted, not sent
  ASSERT_TRUE(pmtest::pump_until([] { return !pmtest::received(WM_COMMAND).empty(); }));
  const pmtest::Message command = received(WM_COMMAND)[0];
  EXPECT_EQ(command.hwnd, f.client);
  // The whole parameter is compared: the id in the low half and zero in the high half.
  EXPECT_EQ(command.mp1, MPFROM2SHORT(311, 0));
  EXPECT_EQ(SHORT1FROMMP(command.mp2), CMDSRC_MENU);
  EXPECT_EQ(attr(311, MIA_CHECKED), MIA_CHECKED);
  // Qt flips a checkable action when it is triggered, so the mark must be kept as the program set
  // it.
  EXPECT_TRUE(menu_action(f.frame, 311)->isChecked());

  // The way there reported every submenu opening and the highlight, first.
  std::vector<USHORT> selected;
  for (const pmtest::Message& m : received(WM_MENUSELECT)) selected.push_back(SHORT1FROMMP(m.mp1));
  // 410 is Options, 0xFFFF is the -1 of Speed read as an unsigned short, and 311 is the item
  // itself.
  EXPECT_EQ(selected, (std::vector<USHORT>{410, 0xFFFF, 311}));

  EXPECT_FALSE(pm::testing::choose_menu_item(f.frame, 310));  // disabled
  EXPECT_FALSE(pm::testing::choose_menu_item(f.frame, 301));  // a submenu
  ASSERT_TRUE(pm::testing::choose_menu_item(f.frame, 500));   // an item on the bar itself
  // The two refused choices post nothing, so the second command on record is the one from the bar.
  ASSERT_TRUE(pmtest::pump_until([] { return pmtest::received(WM_COMMAND).size() == 2; }));
  EXPECT_EQ(SHORT1FROMMP(received(WM_COMMAND)[1].mp1), 500);
}

TEST_F(Menu, OpeningTheMenuTakesANameTypedIntoAnEntryFieldOverFirst) {
  HWND field = WinCreateWindow(f.client, WC_ENTRYFIELD, "", WS_VISIBLE, 6, 20, 200, 22, f.client, HWND_TOP, 103,
                               nullptr, nullptr);
  QWidget* frame = pm::testing::widget_of(f.frame);
  frame->resize(300, 200);
  frame->show();
  frame->activateWindow();
  // Qt gives keyboard focus only within an active window, so the field could not lose focus later
  // without this wait.
  ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
  WinSetFocus(HWND_DESKTOP, field);
  QTest::keyClicks(pm::testing::widget_of(field), "new.txt");
  // Drops what the typing and the focus change produced, so the record begins with the opening of
  // the menu.
  received().clear();
  QMenu* file = submenu(301);
  file->popup(QPoint(10, 10));
  ASSERT_TRUE(pm::testing::choose_menu_item(f.frame, 302));
  file->hide();
  ASSERT_TRUE(pmtest::pump_until([] { return !pmtest::received(WM_COMMAND).empty(); }));
  int kill_focus = -1;
  int command = -1;
  for (std::size_t i = 0; i < received().size(); ++i) {
    const pmtest::Message& m = received()[i];
    // Keeps the first loss of focus, in case there are several.
    if (m.msg == WM_CONTROL && m.mp1 == MPFROM2SHORT(103, EN_KILLFOCUS) && kill_focus < 0) kill_focus = int(i);
    if (m.msg == WM_COMMAND) command = int(i);
  }
  // Needed before the comparison: a kill_focus still at -1 would be smaller than any command index
  // and pass.
  ASSERT_GE(kill_focus, 0);
  EXPECT_LT(kill_focus, command);
}

TEST(ShippedMenu, MatchesTheProgramsMenuTable) {
  ASSERT_TRUE(pm::register_resource_file(":/res/verodyne.rc")) << pm::resource_error();
  pmtest::RecorderFrame f(FCF_TITLEBAR | FCF_MENU | FCF_ICON, 300);
  ASSERT_NE(f.frame, NULLHANDLE);
  struct Row {
    SHORT id;
    const char* text;  // null for a separator
    bool submenu;
    USHORT attr;
  };
  // Ids are the key here, as texts repeat: 313 and 308 both read "Show all data".
  const Row rows[] = {
      {301, "&File", true, 0},          {302, "&Old...", false, 0},       {303, "&New...", false, 0},
      {351, nullptr, false, 0},         {307, "&Compare", false, 0},      {310, "&Stop", false, MIA_DISABLED},
      {352, nullptr, false, 0},         {304, "&Refresh", false, MIA_DISABLED},
      {305, "&Print", false, MIA_DISABLED},                                {353, nullptr, false, 0},
      {306, "E&xit", false, 0},         {400, "&Type", true, 0},          {401, "&Ascii Text", false, MIA_CHECKED},
      {403, "&Hex", false, 0},          {404, "&Checksum", false, 0},     {410, "&Options", true, 0},
      {313, "&Show all data", false, 0}, {411, "Ignore &Leading Spaces", false, 0},
      {412, "Ignore &Trailing Spaces", false, 0},                          {414, "Ignore &Blank Lines", false, 0},
      {413, "T&ranslate Tabs...", false, 0},                               {308, "&Show all data", false, 0},
      {415, "Hex &Refresh Rate", false, 0},                                {309, "&Fonts...", false, 0},
      {311, "&Regular", false, MIA_CHECKED},                               {312, "&Slow", false, 0},
      {320, "&Help", true, 0},          {321, "&Help for help...", false, 0},
      {324, "Help &index...", false, 0}, {354, nullptr, false, 0},        {325, "&About...", false, 0},
  };
  HWND menu = WinWindowFromID(f.frame, FID_MENU);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.id);
    QAction* action = menu_action(f.frame, row.id);
    // Ends the test on a missing id, because the lines below use the pointer.
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->isSeparator(), row.text == nullptr);
    if (row.text) {
      EXPECT_EQ(action->text(), QString::fromUtf8(row.text));
    }
    EXPECT_EQ(action->menu() != nullptr, row.submenu);
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(menu, MM_QUERYITEMATTR, MPFROM2SHORT(row.id, TRUE),
                                      MPFROMSHORT(MIA_CHECKED | MIA_DISABLED))),
              row.attr);
  }
  // The three submenus of Options carry -1 and stand in this order.
  const QList<QAction*> options = menu_action(f.frame, 410)->menu()->actions();
  ASSERT_EQ(options.size(), 4);
  EXPECT_EQ(options[0]->text(), QStringLiteral("&Ascii Options"));
  EXPECT_EQ(options[1]->text(), QStringLiteral("&Hex Options"));
  // The only entry here with an id of its own, so it can be compared as the very same action.
  EXPECT_EQ(options[2], menu_action(f.frame, 309));
  EXPECT_EQ(options[3]->text(), QStringLiteral("&Speed"));
  // An action's parent is the menu that made it, which places "Regular" inside Speed and not just
  // anywhere in Options.
  EXPECT_EQ(menu_action(f.frame, 311)->parent(), options[3]->menu());
  const QList<QAction*> bar = qobject_cast<QMenuBar*>(pm::testing::widget_of(menu))->actions();
  // One for each table row marked as a submenu: File, Type, Options and Help.
  ASSERT_EQ(bar.size(), 4);
}

}  // namespace
