/*
 * Keeps two counts apart: the items in the store and the rows the view has been told of,
 * announced_. The view is answered from the second, so it never sees a row before its insertion is
 * announced. An append just stores and queues a flush, while insert and erase flush first to make
 * both counts agree.
 */
#include "pm/detail/list_model.hpp"

#include "pm/detail/text_codec.hpp"

namespace pm::detail {

ListModel::ListModel(QObject* parent) : QAbstractListModel(parent) {}

int ListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(announced_);
}

QVariant ListModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid() || static_cast<std::size_t>(index.row()) >= announced_)
    return {};
  return decode_bytes(store_.at(static_cast<std::size_t>(index.row())));
}

std::size_t ListModel::append(std::string_view text) {
  store_.append(text);
  // One queued call covers every append made until it runs.
  if (!flush_queued_) {
    flush_queued_ = true;
    QMetaObject::invokeMethod(this, &ListModel::flush, Qt::QueuedConnection);
  }
  return store_.size() - 1;
}

std::size_t ListModel::insert(std::size_t index, std::string_view text) {
  if (index >= store_.size()) return append(text);
  flush();
  const int row = static_cast<int>(index);
  beginInsertRows(QModelIndex(), row, row);
  store_.insert(index, text);
  ++announced_;
  endInsertRows();
  return index;
}

void ListModel::erase(std::size_t index) {
  flush();
  const int row = static_cast<int>(index);
  beginRemoveRows(QModelIndex(), row, row);
  store_.erase(index);
  --announced_;
  endRemoveRows();
}

void ListModel::clear() {
  beginResetModel();
  store_.clear();
  // A flush still queued does no harm: it announces what was appended since, or nothing.
  announced_ = 0;
  endResetModel();
}

void ListModel::flush() {
  flush_queued_ = false;
  if (store_.size() <= announced_) return;
  // The last row is inclusive: with 10 announced and 13 stored, rows 10 to 12 are added.
  beginInsertRows(QModelIndex(), static_cast<int>(announced_), static_cast<int>(store_.size() - 1));
  announced_ = store_.size();
  endInsertRows();
  if (on_rows_announced) on_rows_announced();
}

}  // namespace pm::detail
