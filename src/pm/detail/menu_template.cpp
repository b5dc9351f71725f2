/*
 * Turns a parsed MENU statement into a tree of item templates. read_menu checks the head,
 * read_items walks a block, and read_item reads one entry, calling read_items again for a
 * submenu's block. The first fault stops everything: false comes back through all levels with the
 * message in `error`, and the menu may then be partly filled, so it is to be used after true
 * alone.
 */
#include "pm/detail/menu_template.hpp"

#include <cctype>
#include <string_view>

#include "pm/detail/rc_script.hpp"
#include "pm/styles.hpp"

namespace pm::detail {
namespace {

using rc::Token;

std::string at_line(int line) { return "line " + std::to_string(line) + ": "; }

// Case is ignored on the token's side only, so `word` must be given in capitals. The cast is
// needed because toupper is undefined for negative char values.
bool is_word(const Token& t, std::string_view word) {
  if (t.kind != Token::Kind::Word || t.text.size() != word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(t.text[i])) != word[i]) return false;
  return true;
}

bool read_items(const std::vector<rc::Statement>& body, const rc::Script& script,
                std::vector<MenuItemTemplate>& items, std::string& error);

// MENUITEM "text", id [, style [, attributes]]
// MENUITEM SEPARATOR
// SUBMENU "text", id [, style [, attributes]] BEGIN ... END
bool read_item(const rc::Statement& st, const rc::Script& script, MenuItemTemplate& item, std::string& error) {
  const std::string keyword = st.keyword();
  const bool submenu = keyword == "SUBMENU";
  if (!submenu && st.head.size() == 2 && is_word(st.head[1], "SEPARATOR")) {
    item.style = MIS_SEPARATOR;
    return true;
  }
  const auto f = rc::fields(st, 1);
  // The text must be a single string token; the id may be an expression and is evaluated below.
  if (f.size() < 2 || f[0].size() != 1 || f[0][0].kind != Token::Kind::String) {
    error = at_line(st.line) + keyword + " needs a text and an id";
    return false;
  }
  item.text = f[0][0].text;
  long value = 0;
  if (!rc::evaluate(f[1], script, value, error)) return false;
  // The value is cut to 16 bits, so 65535 becomes -1. Lookups in the menu bar compare this same
  // type.
  item.id = static_cast<SHORT>(value);
  item.style = MIS_TEXT;
  // A field left out or left empty keeps its default, so attributes can be given after an empty
  // style.
  if (f.size() > 2 && !f[2].empty()) {
    if (!rc::evaluate(f[2], script, value, error)) return false;
    item.style = static_cast<USHORT>(value);
  }
  if (f.size() > 3 && !f[3].empty()) {
    if (!rc::evaluate(f[3], script, value, error)) return false;
    item.attr = static_cast<USHORT>(value);
  }
  if (submenu) {
    // Added after the style field is read, so that a style given in the script cannot drop the bit
    // that marks a submenu.
    item.style |= MIS_SUBMENU;
    if (!st.has_body) {
      error = at_line(st.line) + "SUBMENU without BEGIN ... END";
      return false;
    }
    return read_items(st.body, script, item.items, error);
  }
  if (st.has_body) {
    error = at_line(st.line) + "MENUITEM with a block";
    return false;
  }
  return true;
}

bool read_items(const std::vector<rc::Statement>& body, const rc::Script& script,
                std::vector<MenuItemTemplate>& items, std::string& error) {
  for (const rc::Statement& st : body) {
    const std::string keyword = st.keyword();
    if (keyword == "PRESPARAMS") continue;  // fonts and colours of the menu: not used
    if (keyword != "MENUITEM" && keyword != "SUBMENU") {
      error = at_line(st.line) + "MENUITEM or SUBMENU expected";
      return false;
    }
    // A fresh item for each statement keeps the style or attributes of one entry from reaching the
    // next.
    MenuItemTemplate item;
    if (!read_item(st, script, item, error)) return false;
    items.push_back(std::move(item));
  }
  return true;
}

}  // namespace

bool read_menu(const rc::Statement& st, const rc::Script& script, MenuTemplate& menu, std::string& error) {
  if (st.head.size() < 2) {
    error = at_line(st.line) + "MENU needs an id";
    return false;
  }
  long id = 0;
  if (!rc::evaluate({st.head[1]}, script, id, error)) return false;
  if (!st.has_body) {
    error = at_line(st.line) + "MENU without BEGIN ... END";
    return false;
  }
  menu.id = static_cast<ULONG>(id);
  // Drops items from an earlier use of `menu`, once the head and the block are known to be good.
  menu.items.clear();
  return read_items(st.body, script, menu.items, error);
}

}  // namespace pm::detail
