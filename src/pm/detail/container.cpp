// The container control in details view. It is created empty; the records
// and columns (CM_* messages) are handled in container_proc as they come.

#include <QHeaderView>
#include <QTreeView>

#include "pm/detail/controls.hpp"
#include "pm/detail/pm_widget.hpp"
#include "pm/styles.hpp"
#include "pm/windows.hpp"

namespace pm::detail {
namespace {

class Container final : public PmWidget<QTreeView> {
 public:
  Container(QWidget* parent, ULONG style) : PmWidget<QTreeView>(parent) {
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setItemsExpandable(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    if (style & CCS_READONLY) setEditTriggers(QAbstractItemView::NoEditTriggers);
  }
};

MRESULT container_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace

HWND create_container(const ChildParams& params, QWidget* parent) {
  return enroll(new Container(parent, params.style), Kind::Container, container_proc, WC_CONTAINER, params);
}

}  // namespace pm::detail
