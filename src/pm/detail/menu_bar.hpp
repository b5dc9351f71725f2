#pragma once
// The frame's menu bar, built from a menu template: QMenuBar, a QMenu per
// submenu and a QAction per item. The layer keeps each item's attributes
// (MIA_*) and shows them through the Qt objects.
//
// Messages to the owner (the client): when a submenu is about to open,
// WM_INITMENU and WM_MENUSELECT, before it shows; WM_MENUSELECT again for
// each highlighted item; WM_COMMAND (posted) for a chosen item. The menu's
// handle in those messages is the menu bar's, so attribute messages sent to
// it reach every item.

#include <vector>

#include <QMenuBar>

#include "pm/detail/pm_widget.hpp"

class QMainWindow;

namespace pm::detail {

struct MenuItemTemplate;
struct MenuTemplate;

class MenuBar final : public PmWidget<QMenuBar> {
 public:
  explicit MenuBar(QWidget* parent) : PmWidget<QMenuBar>(parent) {}

  void build(const MenuTemplate& menu);
  // Attribute bits of the item under `mask`; 0 when there is no such item.
  USHORT query_attr(SHORT id, bool deep, USHORT mask) const;
  bool set_attr(SHORT id, bool deep, USHORT mask, USHORT value);

  // Chooses the item through its QAction as a user would: the submenus on
  // its way open (with their messages), it is highlighted, then triggered.
  // False when the item is missing, a separator or a submenu, or it or a
  // submenu on its way is disabled.
  bool choose(SHORT id);
  QAction* action_of(SHORT id) const;

 private:
  struct Item {
    SHORT id;
    USHORT style;
    USHORT attr;
    QAction* action;
    QMenu* submenu;  // for a submenu item
    int parent;      // index of the submenu it is in; -1 on the bar
  };

  void add_items(const std::vector<MenuItemTemplate>& items, QMenu* menu, int parent);
  int find(SHORT id, bool deep) const;
  void show_attr(const Item& item);
  void opening(int index);
  void highlighted(QAction* action);
  void chosen(int index);
  void send_to_owner(ULONG msg, MPARAM mp1, MPARAM mp2);

  std::vector<Item> items_;
};

HWND create_menu_bar(HWND frame, QMainWindow* window, const MenuTemplate& menu);
MRESULT menu_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// The menu bar of a frame, or the menu bar itself; null otherwise.
MenuBar* menu_bar_of(HWND hwnd);

}  // namespace pm::detail
