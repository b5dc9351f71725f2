#pragma once
// The texts of a list box, kept as bytes in large shared blocks: a million
// result lines cost their bytes and twelve bytes each, with no per-item
// allocation.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace pm::detail {

class ItemStore {
 public:
  std::size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  std::string_view at(std::size_t index) const;

  void append(std::string_view text) { insert(items_.size(), text); }
  // `index` at most size().
  void insert(std::size_t index, std::string_view text);
  void erase(std::size_t index);
  void clear();

  // Byte length of the longest item (0 when empty).
  std::size_t longest_length() const;
  // Index of an item of that length (0 when empty).
  std::size_t longest_index() const;

 private:
  struct Span {
    std::uint32_t block;
    std::uint32_t offset;
    std::uint32_t length;
  };
  struct Block {
    std::unique_ptr<char[]> bytes;
    std::size_t capacity;
    std::size_t used;
  };
  static constexpr std::size_t block_size = 1 << 20;

  Span store(std::string_view text);
  void find_longest() const;

  std::vector<Block> blocks_;
  std::vector<Span> items_;
  mutable std::size_t longest_ = 0;
  mutable bool longest_known_ = true;
};

}  // namespace pm::detail
