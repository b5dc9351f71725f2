/*
 * Packs the texts end to end into byte blocks and keeps a span of block, offset and length per
 * item, so inserting or erasing moves spans and not text. The index of the longest item is cached:
 * insert and erase shift it along, and erasing that item leaves it to be searched for at the next
 * query.
 */
#include "pm/detail/item_store.hpp"

#include <cstring>

namespace pm::detail {

std::string_view ItemStore::at(std::size_t index) const {
  const Span& s = items_[index];
  return {blocks_[s.block].bytes.get() + s.offset, s.length};
}

ItemStore::Span ItemStore::store(std::string_view text) {
  // Just the last block is tried. With 576 bytes left, a text of 1000 opens a new block and the
  // 576 stay unused.
  if (blocks_.empty() || blocks_.back().capacity - blocks_.back().used < text.size()) {
    // A text longer than a block gets a block of its own.
    const std::size_t capacity = text.size() > block_size ? text.size() : block_size;
    blocks_.push_back({std::make_unique_for_overwrite<char[]>(capacity), capacity, 0});
  }
  Block& block = blocks_.back();
  // An empty view may have a null data pointer, which memcpy must not be given.
  if (!text.empty()) std::memcpy(block.bytes.get() + block.used, text.data(), text.size());
  const Span span{static_cast<std::uint32_t>(blocks_.size() - 1), static_cast<std::uint32_t>(block.used),
                  static_cast<std::uint32_t>(text.size())};
  block.used += text.size();
  return span;
}

void ItemStore::insert(std::size_t index, std::string_view text) {
  const std::size_t pos = index < items_.size() ? index : items_.size();
  const bool was_empty = items_.empty();
  // Asking for the length also settles an unknown longest_, which the shift below relies on. With
  // lengths 3, 9, 4, inserting 5 at index 0 moves longest_ from 1 to 2.
  const std::size_t before = was_empty ? 0 : longest_length();
  items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(pos), store(text));
  if (was_empty || text.size() > before)
    longest_ = pos;
  else if (pos <= longest_)
    ++longest_;
}

void ItemStore::erase(std::size_t index) {
  items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
  // The bytes stay in their block until the store is cleared.
  if (items_.empty()) {
    clear();
  } else if (longest_known_) {
    if (index == longest_)
      longest_known_ = false;
    else if (index < longest_)
      --longest_;
  }
}

void ItemStore::clear() {
  // Gives the memory back; a cleared list may have held a million lines.
  std::vector<Span>().swap(items_);
  std::vector<Block>().swap(blocks_);
  longest_ = 0;
  longest_known_ = true;
}

void ItemStore::find_longest() const {
  longest_ = 0;
  for (std::size_t i = 1; i < items_.size(); ++i)
    if (items_[i].length > items_[longest_].length) longest_ = i;
  longest_known_ = true;
}

std::size_t ItemStore::longest_length() const {
  if (items_.empty()) return 0;
  if (!longest_known_) find_longest();
  return items_[longest_].length;
}

std::size_t ItemStore::longest_index() const {
  if (items_.empty()) return 0;
  if (!longest_known_) find_longest();
  return longest_;
}

}  // namespace pm::detail
