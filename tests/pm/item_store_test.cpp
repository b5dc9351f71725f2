/*
 * Checks ItemStore, an indexed list of byte strings that also knows its longest item, by reading
 * it back after inserts, erases and a clear.
 */
#include <gtest/gtest.h>

#include <string>

#include "pm/detail/item_store.hpp"

namespace {

using pm::detail::ItemStore;

std::vector<std::string> contents(const ItemStore& s) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < s.size(); ++i) out.emplace_back(s.at(i));
  return out;
}

TEST(ItemStore, InsertsAnywhereAndKeepsBytes) {
  ItemStore s;
  s.append("b");
  s.insert(0, "a");
  // The length 4 has to be given, as a string made from the literal alone would end at the zero
  // byte.
  s.append(std::string("c\xff\x00z", 4));  // any bytes, a zero among them
  s.insert(2, "");
  EXPECT_EQ(contents(s), (std::vector<std::string>{"a", "b", "", std::string("c\xff\x00z", 4)}));
  s.erase(1);
  EXPECT_EQ(contents(s), (std::vector<std::string>{"a", "", std::string("c\xff\x00z", 4)}));
  s.clear();
  EXPECT_TRUE(s.empty());
}

TEST(ItemStore, TextsLargerThanABlockAndManyItemsStayIntact) {
  ItemStore s;
  const std::string big(3 << 20, 'q');
  for (int i = 0; i < 200000; ++i) s.append("line " + std::to_string(i));
  s.append(big);
  s.append("after");
  ASSERT_EQ(s.size(), 200002u);
  EXPECT_EQ(s.at(0), "line 0");
  EXPECT_EQ(s.at(123456), "line 123456");
  EXPECT_EQ(s.at(200000), big);
  EXPECT_EQ(s.at(200001), "after");
}

TEST(ItemStore, KnowsItsLongestItemThroughChanges) {
  ItemStore s;
  EXPECT_EQ(s.longest_length(), 0u);
  s.append("abc");
  s.append("abcdef");
  s.append("ab");
  EXPECT_EQ(s.longest_length(), 6u);
  EXPECT_EQ(s.longest_index(), 1u);
  s.insert(0, "x");  // the longest moves down one place
  EXPECT_EQ(s.longest_index(), 2u);
  s.insert(1, "0123456789");
  EXPECT_EQ(s.longest_index(), 1u);
  // With the 10-byte item gone, the 6-byte "abcdef" must be known as the longest again.
  s.erase(1);
  EXPECT_EQ(s.longest_length(), 6u);
  EXPECT_EQ(s.at(s.longest_index()), "abcdef");
}

}  // namespace
