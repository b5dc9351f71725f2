#pragma once
// The list box's model over its item store.
//
// Appends are announced to the view in batches: everything appended since
// the last announcement becomes one row insertion, made from a queued call
// once control is back in the event loop. So a flood of appended lines costs
// one model notification per event-loop pass, not one per line. Counting and
// reading items always sees every item at once, announced or not.

#include <functional>
#include <string_view>

#include <QAbstractListModel>

#include "pm/detail/item_store.hpp"

namespace pm::detail {

class ListModel final : public QAbstractListModel {
 public:
  explicit ListModel(QObject* parent);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;

  std::size_t count() const { return store_.size(); }
  std::string_view text(std::size_t index) const { return store_.at(index); }
  const ItemStore& store() const { return store_; }

  // Each returns the new item's index.
  std::size_t append(std::string_view text);
  std::size_t insert(std::size_t index, std::string_view text);
  void erase(std::size_t index);
  void clear();

  // Announces the appends that are still pending.
  void flush();
  // Called after every announcement of new rows.
  std::function<void()> on_rows_announced;

 private:
  ItemStore store_;
  std::size_t announced_ = 0;
  bool flush_queued_ = false;
};

}  // namespace pm::detail
