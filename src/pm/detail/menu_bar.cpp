/*
 * Builds Qt menus from a template and translates both ways: Qt signals become messages to the
 * owner, and attribute messages become changes to the actions. A flat list of items is the shared
 * state; each item names its submenu by index, so the list also holds the tree. The stored
 * attributes are the truth, and show_attr copies them to the action after each change. build must
 * run before an item can be found or chosen.
 */
#include "pm/detail/menu_bar.hpp"

#include <QMainWindow>
#include <QMenu>

#include "pm/detail/controls.hpp"
#include "pm/detail/menu_template.hpp"
#include "pm/detail/text_codec.hpp"
#include "pm/messages.hpp"
#include "pm/mparam.hpp"
#include "pm/queue.hpp"
#include "pm/styles.hpp"
#include "pm/windows.hpp"

namespace pm::detail {
namespace {

// "~" marks the mnemonic; a literal "&" must not become one.
QString menu_text(const std::string& text) {
  // "~Open" becomes "&Open" and "R&D" becomes "R&&D". A "~" at the very end has no letter to mark
  // and is dropped.
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '~') {
      if (i + 1 < text.size()) out += '&';
    } else if (text[i] == '&') {
      out += "&&";
    } else {
      out += text[i];
    }
  }
  return decode_bytes(out);
}

}  // namespace

void MenuBar::build(const MenuTemplate& menu) {
  items_.clear();
  add_items(menu.items, nullptr, -1);
  for (const Item& item : items_) show_attr(item);
}

void MenuBar::add_items(const std::vector<MenuItemTemplate>& items, QMenu* menu, int parent) {
  for (const MenuItemTemplate& t : items) {
    // The item's place is fixed before it is pushed. The handlers below capture this index and not
    // a pointer, since items_ may move its elements as it grows.
    const int index = static_cast<int>(items_.size());
    Item item{t.id, t.style, t.attr, nullptr, nullptr, parent};
    if (t.style & MIS_SEPARATOR) {
      item.action = menu ? menu->addSeparator() : addSeparator();
      items_.push_back(item);
    } else if (t.style & MIS_SUBMENU) {
      auto* sub = new QMenu(menu_text(t.text), menu ? static_cast<QWidget*>(menu) : this);
      item.action = menu ? menu->addMenu(sub) : addMenu(sub);
      item.submenu = sub;
      items_.push_back(item);
      connect(sub, &QMenu::aboutToShow, this, [this, index] { opening(index); });
      connect(sub, &QMenu::hovered, this, [this](QAction* a) { highlighted(a); });
      // The submenu is already in the list, so its children get higher indexes: File 0, its Open 1
      // with parent 0, then Edit 2 with parent -1.
      add_items(t.items, sub, index);
    } else {
      item.action = menu ? menu->addAction(menu_text(t.text)) : addAction(menu_text(t.text));
      items_.push_back(item);
      connect(item.action, &QAction::triggered, this, [this, index] { chosen(index); });
    }
  }
}

// The first match in template order wins. Without `deep`, items inside submenus are passed over.
int MenuBar::find(SHORT id, bool deep) const {
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (items_[i].id == id && (deep || items_[i].parent == -1)) return static_cast<int>(i);
  return -1;
}

void MenuBar::show_attr(const Item& item) {
  if (!item.action) return;
  if (!item.submenu && !(item.style & MIS_SEPARATOR)) {
    // Only a checked item is checkable, so that unchecked items show no
    // empty check box.
    const bool checked = (item.attr & MIA_CHECKED) != 0;
    item.action->setCheckable(checked);
    item.action->setChecked(checked);
  }
  // Submenus and separators skip the check mark but do follow the disabled bit.
  item.action->setEnabled(!(item.attr & MIA_DISABLED));
}

USHORT MenuBar::query_attr(SHORT id, bool deep, USHORT mask) const {
  const int i = find(id, deep);
  return i < 0 ? 0 : static_cast<USHORT>(items_[static_cast<std::size_t>(i)].attr & mask);
}

bool MenuBar::set_attr(SHORT id, bool deep, USHORT mask, USHORT value) {
  const int i = find(id, deep);
  if (i < 0) return false;
  Item& item = items_[static_cast<std::size_t>(i)];
  // Bits outside the mask keep their state, and value bits outside it are ignored: disabling a
  // checked item leaves it checked.
  item.attr = static_cast<USHORT>((item.attr & ~mask) | (value & mask));
  show_attr(item);
  return true;
}

void MenuBar::send_to_owner(ULONG msg, MPARAM mp1, MPARAM mp2) {
  Window* self = find_window(hwnd());
  if (self && self->owner) WinSendMsg(self->owner, msg, mp1, mp2);
}

void MenuBar::opening(int index) {
  const SHORT id = items_[static_cast<std::size_t>(index)].id;
  // These are sent, not posted: the owner has handled them before the submenu shows, so it can
  // still set the attributes of its items.
  send_to_owner(WM_INITMENU, MPFROMSHORT(id), MPFROMHWND(hwnd()));
  send_to_owner(WM_MENUSELECT, MPFROM2SHORT(id, FALSE), MPFROMHWND(hwnd()));
}

void MenuBar::highlighted(QAction* action) {
  for (const Item& item : items_) {
    if (item.action == action) {
      if (!(item.style & MIS_SEPARATOR))
        send_to_owner(WM_MENUSELECT, MPFROM2SHORT(item.id, FALSE), MPFROMHWND(hwnd()));
      return;
    }
  }
}

void MenuBar::chosen(int index) {
  Item& item = items_[static_cast<std::size_t>(index)];
  // Qt toggles a checkable action by itself; the check mark is the
  // program's to set.
  show_attr(item);
  Window* self = find_window(hwnd());
  // Posted, so the command runs from the message loop and not inside Qt's signal handler. Without
  // an owner the choice has no effect.
  if (self && self->owner)
    WinPostMsg(self->owner, WM_COMMAND, MPFROM2SHORT(item.id, 0), MPFROM2SHORT(CMDSRC_MENU, FALSE));
}

bool MenuBar::choose(SHORT id) {
  const int index = find(id, true);
  if (index < 0) return false;
  const Item& item = items_[static_cast<std::size_t>(index)];
  if (item.submenu || (item.style & MIS_SEPARATOR)) return false;
  std::vector<int> path;
  // Following the parents gives the way from the bar down to the item, such as 0, 1 for Open in
  // File. The item itself is last.
  for (int p = index; p >= 0; p = items_[static_cast<std::size_t>(p)].parent) path.insert(path.begin(), p);
  // The whole way is checked before the first submenu opens, so a refused choice sends no
  // messages.
  for (int p : path)
    if (items_[static_cast<std::size_t>(p)].attr & MIA_DISABLED) return false;
  // Stops one short of the end, because the last entry is the item and not a submenu.
  for (std::size_t k = 0; k + 1 < path.size(); ++k) opening(path[k]);
  // hover() on an item in a submenu leads to highlighted(), and trigger() leads to chosen(), so
  // the selection is told before the command is posted.
  item.action->hover();
  item.action->trigger();
  return true;
}

QAction* MenuBar::action_of(SHORT id) const {
  const int i = find(id, true);
  return i < 0 ? nullptr : items_[static_cast<std::size_t>(i)].action;
}

HWND create_menu_bar(HWND frame, QMainWindow* window, const MenuTemplate& menu) {
  auto* bar = new MenuBar(window);
  // The frame is parent and owner at once, so the menu's messages go to the frame's procedure,
  // which hands them to the client.
  ChildParams params;
  params.parent = frame;
  params.owner = frame;
  params.id = FID_MENU;
  HWND hwnd = enroll(bar, Kind::Menu, menu_proc, WC_MENU, params);
  bar->build(menu);
  window->setMenuBar(bar);
  return hwnd;
}

MenuBar* menu_bar_of(HWND hwnd) {
  Window* window = find_window(hwnd);
  // A frame is swapped for its FID_MENU child. The kind is tested again below before the cast, as
  // that child may be absent.
  if (window && window->kind == Kind::Frame) window = find_window(WinWindowFromID(hwnd, FID_MENU));
  return window && window->kind == Kind::Menu ? static_cast<MenuBar*>(window->widget) : nullptr;
}

MRESULT menu_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  MenuBar* bar = menu_bar_of(hwnd);
  if (!bar) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  // mp1 packs the id and the flag for searching submenus; mp2 packs the mask and, when setting,
  // the new value.
  const auto id = static_cast<SHORT>(SHORT1FROMMP(mp1));
  const bool deep = SHORT2FROMMP(mp1) != 0;
  switch (msg) {
    case MM_QUERYITEMATTR:
      return bar->query_attr(id, deep, SHORT1FROMMP(mp2));
    case MM_SETITEMATTR:
      return bar->set_attr(id, deep, SHORT1FROMMP(mp2), SHORT2FROMMP(mp2)) ? TRUE : FALSE;
    default:
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

}  // namespace pm::detail
