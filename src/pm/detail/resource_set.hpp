#pragma once
// The resources that the program registered: menus and icons by id.

#include <QIcon>

#include "pm/types.hpp"

namespace pm::detail {

struct MenuTemplate;

const MenuTemplate* find_menu(ULONG id);
QIcon find_icon(ULONG id);

}  // namespace pm::detail
