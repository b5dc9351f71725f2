#pragma once
// A menu as a resource script describes it.

#include <string>
#include <vector>

#include "pm/types.hpp"

namespace pm::detail {

namespace rc {
struct Script;
struct Statement;
}  // namespace rc

struct MenuItemTemplate {
  std::string text;  // as written, "~" marking the mnemonic
  SHORT id = -1;
  USHORT style = 0;  // MIS_* (MIS_SUBMENU for a submenu)
  USHORT attr = 0;   // MIA_* initial attributes
  std::vector<MenuItemTemplate> items;  // a submenu's items
};

struct MenuTemplate {
  ULONG id = 0;
  std::vector<MenuItemTemplate> items;
};

// Reads a MENU statement; false with `error` set when it is malformed.
bool read_menu(const rc::Statement& statement, const rc::Script& script, MenuTemplate& menu, std::string& error);

}  // namespace pm::detail
