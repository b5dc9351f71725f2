// The container control in details view and its CM_* messages.

#include "pm/detail/container.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

#include "pm/detail/controls.hpp"
#include "pm/detail/text_codec.hpp"
#include "pm/mparam.hpp"
#include "pm/styles.hpp"
#include "pm/windows.hpp"

namespace pm::detail {
namespace {

// Every record is preceded by a small header of the layer's: the block it
// was allocated in and whether it is in the container now.
struct RecordHeader {
  // Block that alloc_records carved this record from; release uses it to find the count to lower.
  void* block;
  // Non-zero while the record is in the model. insert_records refuses a record that has it set,
  // and remove_records clears it, so a record can be taken out and inserted again.
  std::size_t inserted;
};
constexpr std::size_t header_size = 16;
// The header sits in the 16 bytes right before the record, so it must not outgrow them or it would
// overlap the record itself.
static_assert(sizeof(RecordHeader) <= header_size);

// Steps back from the record to its header, which works only for pointers that alloc_records
// handed out.
RecordHeader& header_of(PRECORDCORE record) {
  return *reinterpret_cast<RecordHeader*>(reinterpret_cast<char*>(record) - header_size);
}

// Rounds up to a multiple of 16, so that every slot in a block starts on the same alignment: 16
// stays 16, 17 becomes 32.
constexpr std::size_t round_up(std::size_t n) { return (n + 15) / 16 * 16; }

// The kind is checked before the cast, so a handle of another sort of window gives null and
// container_proc falls back to the default procedure.
Container* container(HWND hwnd) {
  Window* window = find_window(hwnd);
  return window && window->kind == Kind::Container ? static_cast<Container*>(window->widget) : nullptr;
}

// A newline at the very end opens no further line: "a\nb\n" counts as 2, and an empty text as 1.
int count_lines(const char* text) {
  int lines = 1;
  for (const char* p = text; *p != '\0'; ++p)
    if (*p == '\n' && p[1] != '\0') ++lines;
  return lines;
}

// Cells are aligned to the top because all rows share one height; a one-line text then lines up
// with the first line of a taller neighbour.
Qt::Alignment alignment(ULONG fl) {
  const Qt::Alignment horizontal = (fl & CFA_CENTER) ? Qt::AlignHCenter : Qt::AlignLeft;
  return horizontal | Qt::AlignTop;
}

MRESULT container_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  Container* c = container(hwnd);
  if (!c) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  switch (msg) {
    case CM_ALLOCRECORD:
      return c->alloc_records(LONGFROMMP(mp1), SHORT1FROMMP(mp2));
    case CM_INSERTRECORD:
      return c->insert_records(static_cast<PRECORDCORE>(PVOIDFROMMP(mp1)),
                               static_cast<const RECORDINSERT*>(PVOIDFROMMP(mp2)));
    case CM_REMOVERECORD:
      return c->remove_records(static_cast<PRECORDCORE*>(PVOIDFROMMP(mp1)), SHORT1FROMMP(mp2), SHORT2FROMMP(mp2));
    case CM_SETCNRINFO:
      return c->set_info(static_cast<const CNRINFO*>(PVOIDFROMMP(mp1)), LONGFROMMP(mp2));
    case CM_ALLOCDETAILFIELDINFO:
      return c->alloc_fields(SHORT1FROMMP(mp1));
    case CM_INSERTDETAILFIELDINFO:
      return c->insert_fields(static_cast<PFIELDINFO>(PVOIDFROMMP(mp1)),
                              static_cast<const FIELDINFOINSERT*>(PVOIDFROMMP(mp2)));
    default:
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

}  // namespace

// --- the model ----------------------------------------------------------

int RecordModel::rowCount(const QModelIndex& parent) const {
  // A table has no rows below a cell, hence 0 for a valid parent.
  return parent.isValid() ? 0 : static_cast<int>(std::min<std::size_t>(records_.size(), std::numeric_limits<int>::max()));
}

int RecordModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

// offStruct is a byte offset into the record at which a pointer to the text is stored, not the
// text itself. The pointer is copied out with memcpy, so the offset need not be aligned. Columns
// without CFA_STRING give null and show as empty.
const char* RecordModel::text_at(std::size_t row, std::size_t column) const {
  const Column& c = columns_[column];
  if (!(c.flData & CFA_STRING)) return nullptr;
  const char* base = reinterpret_cast<const char*>(records_[row]);
  const char* text = nullptr;
  std::memcpy(&text, base + c.offStruct, sizeof text);
  return text;
}

QVariant RecordModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || static_cast<std::size_t>(index.row()) >= records_.size() ||
      static_cast<std::size_t>(index.column()) >= columns_.size())
    return {};
  const auto row = static_cast<std::size_t>(index.row());
  const auto column = static_cast<std::size_t>(index.column());
  if (role == Qt::DisplayRole) {
    // The text is read from the record each time the view asks, so the strings must stay valid for
    // as long as the record is inserted.
    const char* text = text_at(row, column);
    return text ? decode_bytes(text) : QString();
  }
  if (role == Qt::TextAlignmentRole) return QVariant::fromValue(alignment(columns_[column].flData));
  return {};
}

QVariant RecordModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || static_cast<std::size_t>(section) >= columns_.size()) return {};
  if (role == Qt::DisplayRole) return columns_[static_cast<std::size_t>(section)].title;
  if (role == Qt::TextAlignmentRole) {
    const ULONG fl = columns_[static_cast<std::size_t>(section)].flTitle;
    return QVariant::fromValue(((fl & CFA_CENTER) ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter);
  }
  return {};
}

void RecordModel::append_columns(std::vector<Column> columns) {
  // An empty insertion would announce a range whose last column lies before its first.
  if (columns.empty()) return;
  const int first = static_cast<int>(columns_.size());
  // Qt wants the inclusive range of the new columns before the change: with 2 columns present and
  // 3 added it is 2 to 4.
  beginInsertColumns(QModelIndex(), first, first + static_cast<int>(columns.size()) - 1);
  columns_.insert(columns_.end(), columns.begin(), columns.end());
  endInsertColumns();
}

void RecordModel::append_records(const std::vector<PRECORDCORE>& records) {
  if (records.empty()) return;
  const int first = static_cast<int>(records_.size());
  beginInsertRows(QModelIndex(), first, first + static_cast<int>(records.size()) - 1);
  records_.insert(records_.end(), records.begin(), records.end());
  endInsertRows();
}

// Empties the model in one reset instead of a notification per row, and hands the pointers to the
// caller, who still has to clear their headers.
std::vector<PRECORDCORE> RecordModel::take_all() {
  beginResetModel();
  std::vector<PRECORDCORE> all;
  all.swap(records_);
  endResetModel();
  return all;
}

bool RecordModel::remove(PRECORDCORE record) {
  // Searches from the end, so the last match is the one removed.
  const auto it = std::find(records_.rbegin(), records_.rend(), record);
  if (it == records_.rend()) return false;
  // Turns the reverse iterator into a row number: for B in {A, B, C}, rend() - it is 2, so the row
  // is 1.
  const int row = static_cast<int>(records_.rend() - it - 1);
  beginRemoveRows(QModelIndex(), row, row);
  records_.erase(records_.begin() + row);
  endRemoveRows();
  return true;
}

// --- the control --------------------------------------------------------

struct Container::Block {
  std::size_t alive; // records of the block not yet released
};

Container::Container(QWidget* parent, ULONG style)
    : PmWidget<QFrame>(parent),
      title_(new QLabel(this)),
      view_(new QTableView(this)),
      model_(new RecordModel(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(title_);
  layout->addWidget(view_);
  title_->hide();
  title_->setMargin(2);
  view_->setModel(model_);
  view_->verticalHeader()->hide();
  view_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // Lowers the header's floor for section sizes, so that the row height set in
  // fit_rows_and_columns is not held up by the style's minimum.
  view_->verticalHeader()->setMinimumSectionSize(1);
  view_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  view_->horizontalHeader()->setHighlightSections(false);
  view_->setShowGrid(false);
  view_->setWordWrap(false);
  view_->setTextElideMode(Qt::ElideNone);
  view_->setSelectionBehavior(QAbstractItemView::SelectRows);
  view_->setSelectionMode(QAbstractItemView::SingleSelection);
  view_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  if (style & CCS_READONLY) view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  fit_rows_and_columns();
}

// Frees the blocks whole, whether or not their records were released, so no record pointer may be
// used once the control is gone.
Container::~Container() {
  for (Block* b : blocks_) std::free(b);
}

void Container::changeEvent(QEvent* event) {
  QFrame::changeEvent(event);
  // Row height and content-sized columns both depend on the font. The base class handles the event
  // first.
  if (event->type() == QEvent::FontChange) fit_rows_and_columns();
}

void Container::fit_rows_and_columns() {
  // One height serves all rows: with 3 lines per row and a line spacing of 15 it is 3 * 15 + 4 =
  // 49 pixels.
  view_->verticalHeader()->setDefaultSectionSize(lines_per_row_ * view_->fontMetrics().lineSpacing() + 4);
  // The columns are sized from their titles and the rows in sight; the texts
  // of a column have the same form in every row.
  const auto& columns = model_->columns();
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (columns[i].cxWidth != 0)
      view_->setColumnWidth(static_cast<int>(i), static_cast<int>(columns[i].cxWidth));
    else
      view_->resizeColumnToContents(static_cast<int>(i));
  }
}

// A block is one allocation: the Block, then a slot per record made of header and record. With a
// 16-byte head and 70 bytes per record, the record part rounds to 80 and the stride is 96, so the
// records start at 32, 128 and 224.
MRESULT Container::alloc_records(ULONG extra, ULONG count) {
  if (count == 0) return 0;
  const std::size_t stride = header_size + round_up(sizeof(MINIRECORDCORE) + extra);
  const std::size_t head = round_up(sizeof(Block));
  if (extra > (1u << 24)) return 0;
  // The zero fill matters: it ends the chain after the last record, marks each record as not
  // inserted and leaves text pointers the program never sets null.
  void* memory = std::calloc(1, head + stride * count);
  if (!memory) return 0;
  auto* block = static_cast<Block*>(memory);
  block->alive = count;
  blocks_.insert(block);
  char* first_slot = static_cast<char*>(memory) + head;
  PRECORDCORE first = nullptr;
  PRECORDCORE previous = nullptr;
  for (ULONG i = 0; i < count; ++i) {
    auto* record = reinterpret_cast<PRECORDCORE>(first_slot + i * stride + header_size);
    header_of(record).block = block;
    if (previous)
      previous->preccNextRecord = record;
    else
      first = record;
    previous = record;
  }
  return MRFROMP(first);
}

// Inserts at the top level and at the end only; other requests return 0. The chain is followed for
// at most cRecordsInsert records, so a chain of 5 with a count of 3 adds the first 3.
MRESULT Container::insert_records(PRECORDCORE first, const RECORDINSERT* how) {
  if (!first || !how || how->pRecordParent != nullptr || how->pRecordOrder != record_order(CMA_END)) return 0;
  std::vector<PRECORDCORE> records;
  records.reserve(how->cRecordsInsert);
  for (PRECORDCORE r = first; r && records.size() < how->cRecordsInsert; r = r->preccNextRecord) {
    RecordHeader& h = header_of(r);
    // The whole chain is checked before anything is marked, so a refused call leaves the container
    // as it was.
    if (!blocks_.contains(static_cast<Block*>(h.block)) || h.inserted) return 0;
    records.push_back(r);
  }
  if (records.empty()) return 0;
  const bool first_rows = model_->count() == 0;
  // Starts from the present value, so rows grow but never shrink. Only columns already inserted
  // are measured, and a text of 11 lines counts as 8.
  int lines = lines_per_row_;
  for (PRECORDCORE r : records) {
    header_of(r).inserted = 1;
    const char* base = reinterpret_cast<const char*>(r);
    for (const RecordModel::Column& c : model_->columns()) {
      if (!(c.flData & CFA_STRING)) continue;
      const char* text = nullptr;
      std::memcpy(&text, base + c.offStruct, sizeof text);
      if (text) lines = std::max(lines, std::min(count_lines(text), 8));
    }
  }
  model_->append_records(records);
  // Refits after the append, so the new rows are there to be measured. Later batches that need no
  // taller rows skip this, which keeps widths the user has dragged.
  if (first_rows || lines != lines_per_row_) {
    lines_per_row_ = lines;
    fit_rows_and_columns();
  }
  return MRFROMLONG(model_->count());
}

// Call once per record: the count starts at the number allocated, and the release that brings it
// to 0 frees the memory of all the block's records, headers included.
void Container::release(PRECORDCORE record) {
  auto* block = static_cast<Block*>(header_of(record).block);
  if (--block->alive == 0) {
    blocks_.erase(block);
    std::free(block);
  }
}

// A count of 0 removes everything and ignores the array. Otherwise null entries and records not in
// the container are passed over. Returns how many records remain, or -1 when the array is missing.
MRESULT Container::remove_records(PRECORDCORE* array, USHORT count, USHORT flags) {
  std::vector<PRECORDCORE> removed;
  if (count == 0) {
    removed = model_->take_all();
  } else {
    if (!array) return MRFROMLONG(-1);
    for (USHORT i = 0; i < count; ++i)
      if (array[i] && model_->remove(array[i])) removed.push_back(array[i]);
  }
  for (PRECORDCORE r : removed) {
    // The flag is cleared first because release may free the memory it lives in. Without CMA_FREE
    // the record keeps its place in the block.
    header_of(r).inserted = 0;
    if (flags & CMA_FREE) release(r);
  }
  return MRFROMLONG(model_->count());
}

// Only the parts named in `which` are read and applied; the rest of the control stays as it is.
MRESULT Container::set_info(const CNRINFO* info, ULONG which) {
  if (!info) return FALSE;
  if (which & CMA_CNRTITLE) title_->setText(info->pszCnrTitle ? decode_bytes(info->pszCnrTitle) : QString());
  if (which & CMA_FLWINDOWATTR) {
    // Only the details view is offered; the other views' attributes are kept
    // to themselves.
    title_->setVisible((info->flWindowAttr & CA_CONTAINERTITLE) != 0);
    title_->setAlignment(((info->flWindowAttr & CA_TITLELEFT) ? Qt::AlignLeft : Qt::AlignHCenter) | Qt::AlignVCenter);
    view_->horizontalHeader()->setVisible((info->flWindowAttr & CA_DETAILSVIEWTITLES) != 0);
  }
  // The split bar and the left pane's last column are accepted: the details
  // view here is one pane that scrolls as a whole.
  return TRUE;
}

MRESULT Container::alloc_fields(ULONG count) {
  if (count == 0) return 0;
  auto fields = std::make_unique<FIELDINFO[]>(count);
  // Written as i + 1 < count so that the last element is left out; its link stays null from
  // make_unique's value initialisation and ends the chain.
  for (ULONG i = 0; i + 1 < count; ++i) fields[i].pNextFieldInfo = &fields[i + 1];
  FIELDINFO* first = fields.get();
  // The container owns the array until it is destroyed. Moving the unique_ptr does not move the
  // array, so `first` remains valid.
  field_infos_.push_back(std::move(fields));
  return MRFROMP(first);
}

MRESULT Container::insert_fields(PFIELDINFO first, const FIELDINFOINSERT* how) {
  if (!first || !how || how->pFieldInfoOrder != field_order(CMA_END)) return 0;
  std::vector<RecordModel::Column> columns;
  // Each description is copied and its title decoded here, so changing a FIELDINFO afterwards does
  // not alter the column.
  for (PFIELDINFO f = first; f && columns.size() < how->cFieldInfoInsert; f = f->pNextFieldInfo) {
    RecordModel::Column c;
    c.title = f->pTitleData ? decode_bytes(static_cast<const char*>(f->pTitleData)) : QString();
    c.flData = f->flData;
    c.flTitle = f->flTitle;
    c.offStruct = f->offStruct;
    c.cxWidth = f->cxWidth;
    columns.push_back(c);
  }
  model_->append_columns(std::move(columns));
  fit_rows_and_columns();
  return MRFROMLONG(model_->columnCount());
}

HWND create_container(const ChildParams& params, QWidget* parent) {
  return enroll(new Container(parent, params.style), Kind::Container, container_proc, WC_CONTAINER, params);
}

}  // namespace pm::detail
