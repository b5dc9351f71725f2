#pragma once
// The list box control: a QListView over the list model, handling the LM_*
// messages.

#include <QListView>

#include "pm/detail/pm_widget.hpp"

namespace pm::detail {

class ListModel;

class ListBox final : public PmWidget<QListView> {
 public:
  ListBox(QWidget* parent, ULONG style);
  ListModel* list() const { return model_; }
  // Width of the widest row, for the horizontal scroll range.
  int row_width() const { return row_width_; }

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void update_row_width(bool font_changed);

  ListModel* model_;
  int row_width_ = 0;
  std::size_t measured_length_ = 0;
};

MRESULT list_box_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

}  // namespace pm::detail
