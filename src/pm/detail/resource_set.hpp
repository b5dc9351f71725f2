#pragma once
// The resources that the program registered: menus and icons by id, and
// every other statement of the scripts as read (dialog templates, help
// tables), for the parts of the layer that build those.

#include <string>

#include <QIcon>

#include "pm/types.hpp"

namespace pm::detail {

struct MenuTemplate;
namespace rc {
struct Script;
struct Statement;
}  // namespace rc

const MenuTemplate* find_menu(ULONG id);
QIcon find_icon(ULONG id);

// The statement `KEYWORD id ...` registered last, with the script it came
// from (for its #defines); null when there is none.
const rc::Statement* find_statement(const std::string& keyword, ULONG id, const rc::Script** script = nullptr);

}  // namespace pm::detail
