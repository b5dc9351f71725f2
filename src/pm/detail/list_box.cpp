#include "pm/detail/list_box.hpp"

#include <algorithm>

#include <QEvent>
#include <QHeaderView>

#include "pm/detail/controls.hpp"
#include "pm/detail/list_model.hpp"
#include "pm/detail/text_codec.hpp"
#include "pm/listbox.hpp"
#include "pm/messages.hpp"
#include "pm/mparam.hpp"
#include "pm/styles.hpp"
#include "pm/windows.hpp"

namespace pm::detail {
namespace {

ListBox* list_box(HWND hwnd) {
  Window* window = find_window(hwnd);
  return window && window->kind == Kind::ListBox ? static_cast<ListBox*>(window->widget) : nullptr;
}

constexpr MRESULT list_error = MRFROMLONG(LIT_ERROR);

// LIT_END arrives as the 16-bit value 0xFFFF; a 32-bit -1 means the same.
bool is_end(ULONG index) { return index == 0xFFFF || index == 0xFFFFFFFF; }

}  // namespace

ListBox::ListBox(QWidget* parent, ULONG style) : PmWidget<QTableView>(parent), model_(new ListModel(this)) {
  setModel(model_);
  horizontalHeader()->hide();
  verticalHeader()->hide();
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  setShowGrid(false);
  setWordWrap(false);
  setTextElideMode(Qt::ElideNone);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setTabKeyNavigation(false);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  setHorizontalScrollBarPolicy((style & LS_HORZSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  update_row_height();
  model_->on_rows_announced = [this] { update_row_width(false); };
}

void ListBox::changeEvent(QEvent* event) {
  QTableView::changeEvent(event);
  if (event->type() == QEvent::FontChange) {
    update_row_height();
    update_row_width(true);
  }
}

void ListBox::resizeEvent(QResizeEvent* event) {
  QTableView::resizeEvent(event);
  apply_column_width();
}

void ListBox::update_row_height() {
  // Every row is one line of the view's font.
  verticalHeader()->setMinimumSectionSize(1);
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 2);
}

void ListBox::update_row_width(bool font_changed) {
  // Only the longest item by bytes is measured, once per announcement: the
  // cost stays independent of the number of items.
  const ItemStore& store = model_->store();
  const std::size_t length = store.longest_length();
  if (!font_changed && length <= measured_length_) return;
  measured_length_ = length;
  const QString text = store.empty() ? QString() : decode_bytes(store.at(store.longest_index()));
  const int margin = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1);
  row_width_ = fontMetrics().horizontalAdvance(text) + margin;
  apply_column_width();
}

void ListBox::clear_width() {
  measured_length_ = 0;
  row_width_ = 0;
  apply_column_width();
}

void ListBox::apply_column_width() {
  // The one column is as wide as the widest line, and never narrower than
  // the view, so that the selection spans the whole row.
  const int width = std::max(row_width_, viewport()->width());
  if (columnWidth(0) != width) setColumnWidth(0, width);
}

HWND create_list_box(const ChildParams& params, QWidget* parent) {
  return enroll(new ListBox(parent, params.style), Kind::ListBox, list_box_proc, WC_LISTBOX, params);
}

MRESULT list_box_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  ListBox* box = list_box(hwnd);
  if (!box) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  ListModel& list = *box->list();
  switch (msg) {
    case LM_INSERTITEM: {
      // The list keeps its own copy of the text.
      const char* text = static_cast<const char*>(PVOIDFROMMP(mp2));
      const std::string_view bytes = text ? text : "";
      const ULONG index = LONGFROMMP(mp1);
      if (is_end(index)) return MRFROMLONG(list.append(bytes));
      if (index >= 0xFFFD && index <= 0xFFFE) return list_error;  // sorted insertion is not offered
      return MRFROMLONG(list.insert(index, bytes));
    }
    case LM_DELETEITEM: {
      const ULONG index = LONGFROMMP(mp1);
      if (index >= list.count()) return list_error;
      list.erase(index);
      return MRFROMLONG(list.count());
    }
    case LM_DELETEALL:
      list.clear();
      box->clear_width();
      return TRUE;
    case LM_QUERYITEMCOUNT:
      // The original count is a 16-bit value; here it is the full count, so
      // that a list of a million lines reports them all.
      return MRFROMLONG(list.count());
    case LM_QUERYITEMTEXTLENGTH: {
      const ULONG index = LONGFROMMP(mp1);
      if (index >= list.count()) return list_error;
      return MRFROMLONG(list.text(index).size());
    }
    case LM_QUERYITEMTEXT: {
      const std::size_t index = pm::listbox_text_index(mp1);
      const std::size_t max = pm::listbox_text_max(mp1);
      char* buffer = static_cast<char*>(PVOIDFROMMP(mp2));
      if (index >= list.count()) {
        copy_text({}, buffer, static_cast<LONG>(max));
        return 0;
      }
      return MRFROMLONG(copy_text(list.text(index), buffer, static_cast<LONG>(max)));
    }
    default:
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

}  // namespace pm::detail
