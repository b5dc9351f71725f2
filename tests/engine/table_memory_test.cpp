// SPDX-License-Identifier: GPL-3.0-or-later
// The tables of the text comparison: zero-filled from the heap or from the system, at
// sizes below a page, across pages and across huge pages.

#include "engine/table_memory.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <utility>

namespace verodyne::test {
namespace {

TEST(TableMemory, TablesStartAtZeroAndKeepWhatIsWritten)
{
    // From the heap, mapped but smaller than half a huge page, mapped as one huge page,
    // over a huge page with a short tail of the usual pages, and over several huge pages
    // with a tail made a whole one.
    for (const std::size_t count : {std::size_t{5}, std::size_t{50'001}, std::size_t{300'001}, std::size_t{700'001},
                                    std::size_t{1'500'003}}) {
        engine::Table<std::uint32_t> table(count);
        ASSERT_EQ(table.size(), count);
        std::size_t nonzero = 0;
        for (const std::uint32_t v : table)
            nonzero += v != 0 ? 1 : 0;
        EXPECT_EQ(nonzero, 0u) << count;
        for (std::size_t i = 0; i < count; ++i)
            table[i] = static_cast<std::uint32_t>(i * 7 + 1);
        engine::Table<std::uint32_t> moved(std::move(table));
        EXPECT_TRUE(table.empty());
        EXPECT_EQ(moved[0], 1u);
        EXPECT_EQ(moved[count - 1], static_cast<std::uint32_t>((count - 1) * 7 + 1));
        // Allotted again: zeros, whatever was there before.
        moved.allot(count);
        EXPECT_EQ(moved[count - 1], 0u) << count;
    }
}

} // namespace
} // namespace verodyne::test
