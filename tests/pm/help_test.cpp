/*
 * Checks the life of a help instance: it is created from a HELPINIT, tied to a frame, found from
 * that frame and its client, and after its destruction no longer found or accepted.
 */
#include <gtest/gtest.h>

#include "pm/testing.hpp"
#include "support.hpp"

namespace {

HELPINIT program_helpinit() {
  // Static, because the returned structure holds only pointers to these texts.
  static char title[] = "Verodyne";
  static char library[] = "VERODYNE.HLP";
  HELPINIT init{};
  init.cb = sizeof(HELPINIT);
  // A nonzero start, so the 0 expected later must have been written by WinCreateHelpInstance.
  init.ulReturnCode = 99;
  init.phtHelpTable = pm::help_table_resource(800);
  init.pszHelpWindowTitle = title;
  init.pszHelpLibraryName = library;
  return init;
}

TEST(Help, InstanceIsAssociatedWithTheFrameAndFoundFromItsChildren) {
  HELPINIT init = program_helpinit();
  HWND help = WinCreateHelpInstance(pmtest::hab(), &init);
  ASSERT_NE(help, NULLHANDLE);
  EXPECT_EQ(init.ulReturnCode, 0u);
  // The table id sits in the low half below 0xFFFF: 800 is 0x0320, which gives 0xFFFF0320.
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(init.phtHelpTable), 0xFFFF0320u);
  pmtest::RecorderFrame f;
  EXPECT_EQ(WinQueryHelpInstance(f.frame), NULLHANDLE);
  ASSERT_TRUE(WinAssociateHelpInstance(help, f.frame));
  EXPECT_EQ(WinQueryHelpInstance(f.frame), help);
  EXPECT_EQ(WinQueryHelpInstance(f.client), help);
  EXPECT_EQ(WinSendMsg(help, HM_SET_ACTIVE_WINDOW, 0, 0), 0u);
  EXPECT_TRUE(WinDestroyHelpInstance(help));
  EXPECT_EQ(WinQueryHelpInstance(f.frame), NULLHANDLE);
  EXPECT_FALSE(WinAssociateHelpInstance(help, f.frame));
}

TEST(Help, SeamMakesTheNextAssociationFailOnce) {
  HELPINIT init = program_helpinit();
  HWND help = WinCreateHelpInstance(pmtest::hab(), &init);
  pmtest::RecorderFrame f;
  pm::testing::fail_next_help_association();
  EXPECT_FALSE(WinAssociateHelpInstance(help, f.frame));
  EXPECT_TRUE(WinAssociateHelpInstance(help, f.frame));
  WinDestroyHelpInstance(help);
}

}  // namespace
