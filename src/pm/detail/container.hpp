#pragma once
// The container control in details view: a title line above a table of the
// inserted records, one column per inserted FIELDINFO.

#include <cstddef>
#include <memory>
#include <unordered_set>
#include <vector>

#include <QAbstractTableModel>
#include <QFrame>

#include "pm/container.hpp"
#include "pm/detail/pm_widget.hpp"

class QLabel;
class QTableView;

namespace pm::detail {

// The inserted records and the columns, as the view reads them. A cell is the
// PSZ at the column's offStruct in the record; the record memory is the
// program's to fill before insertion and is only read here.
class RecordModel final : public QAbstractTableModel {
 public:
  explicit RecordModel(QObject* parent) : QAbstractTableModel(parent) {}

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  struct Column {
    QString title;
    ULONG flData = 0;
    ULONG flTitle = 0;
    ULONG offStruct = 0;
    ULONG cxWidth = 0; // 0: sized from the contents
  };
  void append_columns(std::vector<Column> columns);
  // Appends the records with one notification.
  void append_records(const std::vector<PRECORDCORE>& records);
  std::vector<PRECORDCORE> take_all();
  // Removes one record; false when it is not in the container.
  bool remove(PRECORDCORE record);
  std::size_t count() const { return records_.size(); }
  const std::vector<Column>& columns() const { return columns_; }

 private:
  const char* text_at(std::size_t row, std::size_t column) const;

  std::vector<PRECORDCORE> records_;
  std::vector<Column> columns_;
};

class Container final : public PmWidget<QFrame> {
 public:
  Container(QWidget* parent, ULONG style);
  ~Container() override;

  MRESULT alloc_records(ULONG extra, ULONG count);
  MRESULT insert_records(PRECORDCORE first, const RECORDINSERT* how);
  MRESULT remove_records(PRECORDCORE* array, USHORT count, USHORT flags);
  MRESULT set_info(const CNRINFO* info, ULONG which);
  MRESULT alloc_fields(ULONG count);
  MRESULT insert_fields(PFIELDINFO first, const FIELDINFOINSERT* how);

  QTableView* view() const { return view_; }

 protected:
  void changeEvent(QEvent* event) override;

 private:
  struct Block;
  void release(PRECORDCORE record);
  void fit_rows_and_columns();

  QLabel* title_ = nullptr;
  QTableView* view_ = nullptr;
  RecordModel* model_ = nullptr;
  std::unordered_set<Block*> blocks_;
  std::vector<std::unique_ptr<FIELDINFO[]>> field_infos_;
  int lines_per_row_ = 1;
};

}  // namespace pm::detail
