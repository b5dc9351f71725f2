#pragma once
// The list box control: a one-column item view over the list model,
// handling the LM_* messages.
//
// The view is a QTableView with its headers hidden rather than a QListView:
// QListView lays all rows out again, one by one, after every insertion,
// which with a million rows costs a tenth of a second per batch of new
// lines; the table view keeps row positions in its (hidden) header, where a
// batch of appended rows costs only the new rows.

#include <QTableView>

#include "pm/detail/pm_widget.hpp"

namespace pm::detail {

class ListModel;

class ListBox final : public PmWidget<QTableView> {
 public:
  ListBox(QWidget* parent, ULONG style);
  ListModel* list() const { return model_; }
  // After the list was emptied: the scroll range starts afresh.
  void clear_width();

 protected:
  void changeEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void update_row_height();
  void update_row_width(bool font_changed);
  void apply_column_width();

  ListModel* model_;
  int row_width_ = 0;
  std::size_t measured_length_ = 0;
};

MRESULT list_box_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

}  // namespace pm::detail
