// SPDX-License-Identifier: GPL-3.0-or-later
// The hex results' runs of rows, coded compactly: every row is found again as it was
// given, whatever the order it is asked for in.

#include "app/results/hex_runs.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace verodyne::app {
namespace {

struct Given {
    std::uint64_t row;
    std::size_t source;
};

// Rows with gaps drawn from [0, most_gap] (0: the next row), `count` in all.
std::vector<Given> gapped(std::size_t count, std::uint64_t most_gap, unsigned seed, std::size_t source = 0,
                          std::uint64_t from = 0)
{
    std::mt19937_64 random(seed);
    std::uniform_int_distribution<std::uint64_t> gap(0, most_gap);
    std::vector<Given> rows;
    std::uint64_t row = from;
    for (std::size_t k = 0; k < count; ++k) {
        rows.push_back({row, source});
        row += 1 + gap(random);
    }
    return rows;
}

std::vector<Given> operator+(std::vector<Given> a, const std::vector<Given>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The runs as the results count them: a row starts one unless it follows the row
// before in the same files.
std::size_t runs_of(const std::vector<Given>& rows)
{
    std::size_t runs = 0;
    for (std::size_t k = 0; k < rows.size(); ++k)
        if (k == 0 || rows[k].source != rows[k - 1].source || rows[k].row != rows[k - 1].row + 1)
            ++runs;
    return runs;
}

TEST(HexRuns, EveryRowIsFoundAsItWasGiven)
{
    const std::uint64_t far = std::uint64_t{1} << 59; // rows of a file of 2^63 bytes
    const struct {
        const char* name;
        std::vector<Given> rows;
    } cases[] = {
        {"one row", {{7, 0}}},
        {"every row: one run", gapped(100000, 0, 1)},
        {"scattered, as random bytes changed", gapped(50000, 12, 2)},
        {"runs of every length over many blocks",
         gapped(3000, 0, 3) + gapped(2000, 1, 4, 0, 10000) + gapped(5000, 300, 5, 0, 20000)},
        {"gaps that take several bytes", gapped(500, std::uint64_t{1} << 40, 6) + gapped(3, 0, 7, 0, far)},
        {"compares one after another, each from row 0",
         gapped(700, 3, 8, 1) + gapped(1, 0, 9, 2) + gapped(900, 0, 10, 3) + gapped(300, 5, 11, 4)},
        {"rows that start again in the same files", gapped(200, 2, 12) + gapped(200, 2, 13) + gapped(5, 0, 14)},
        {"the last run still open and long", gapped(130, 4, 15) + gapped(10000, 0, 16, 0, 100000)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HexRunList list;
        for (const Given& g : c.rows)
            list.push_back(g.row, g.source);
        ASSERT_EQ(list.size(), c.rows.size());
        EXPECT_EQ(list.run_count(), runs_of(c.rows));
        // In turn, as drawing and printing read them.
        for (std::size_t i = 0; i < c.rows.size(); ++i) {
            const HexRunList::Place p = list.at(i);
            ASSERT_EQ(p.row, c.rows[i].row) << "row " << i;
            ASSERT_EQ(p.source, c.rows[i].source) << "row " << i;
        }
        // Backwards and at random, as scrolling and Find jump about.
        for (std::size_t i = c.rows.size(); i-- > 0;)
            ASSERT_EQ(list.at(i).row, c.rows[i].row) << "row " << i;
        std::mt19937 random(17);
        std::uniform_int_distribution<std::size_t> any(0, c.rows.size() - 1);
        for (int k = 0; k < 2000; ++k) {
            const std::size_t i = any(random);
            ASSERT_EQ(list.at(i).row, c.rows[i].row) << "row " << i;
        }
    }
}

TEST(HexRuns, RowsGivenWhileOthersAreReadAndAfterAClear)
{
    const std::vector<Given> rows = gapped(5000, 6, 21);
    HexRunList list;
    for (std::size_t k = 0; k < rows.size(); ++k) {
        list.push_back(rows[k].row, rows[k].source);
        // Reading between the pushes (as the view does between batches) changes nothing.
        if (k % 97 == 0) {
            ASSERT_EQ(list.at(k / 2).row, rows[k / 2].row);
        }
        ASSERT_EQ(list.at(k).row, rows[k].row);
    }
    for (std::size_t i = 0; i < rows.size(); ++i)
        ASSERT_EQ(list.at(i).row, rows[i].row);
    list.clear();
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(list.run_count(), 0u);
    list.push_back(3, 1);
    list.push_back(4, 1);
    EXPECT_EQ(list.size(), 2u);
    EXPECT_EQ(list.run_count(), 1u);
    EXPECT_EQ(list.at(1).row, 4u);
    EXPECT_EQ(list.at(1).source, 1u);
}

} // namespace
} // namespace verodyne::app
