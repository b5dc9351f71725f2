// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The rows the hex results hold, as runs of consecutive row numbers (a row of a compare's
// files and how many follow it), kept compactly: runs are coded in blocks of a few dozen,
// each run as the gap from the end of the one before and its length, in bytes of seven
// bits. Rows that differ here and there cost a byte or two a run; every row of the files
// (Show all data) is one run however long. Any row is found by its place through the
// blocks' starts and at most one block's runs.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace verodyne::app {

class HexRunList {
public:
    // Row `row` of the files of `source` behind those held; it lengthens the last run
    // when it follows that run's last row in the same files.
    void push_back(std::uint64_t row, std::size_t source);
    void clear() noexcept;

    [[nodiscard]] std::size_t size() const noexcept { return count_; }
    [[nodiscard]] bool empty() const noexcept { return count_ == 0; }
    // Row i's number in its files and which files (the source given with it).
    struct Place {
        std::uint64_t row;
        std::size_t source;
    };
    [[nodiscard]] Place at(std::size_t i) const;
    // Where a look-up ended, so that rows read in turn decode each run once. A reader on
    // another thread (a long task) keeps a cursor of its own and calls at(i, cursor).
    struct Cursor {
        std::size_t block = 0;
        std::uint64_t code = 0;
        std::uint64_t start = 0;
        std::uint64_t first = 0;
        std::uint64_t length = 0;
        std::uint32_t run = 0;
        bool valid = false;
    };
    [[nodiscard]] Place at(std::size_t i, Cursor& cursor) const;
    [[nodiscard]] std::size_t run_count() const noexcept { return runs_; }
    // The memory the runs take, for the program's benchmarks.
    [[nodiscard]] std::size_t bytes() const noexcept;

private:
    // A block's runs all come from one source; its first run starts at `first`, the
    // model's row `start`, and its codes at `code`.
    struct Block {
        std::uint64_t start;
        std::uint64_t first;
        std::uint64_t code;
        std::uint32_t source;
        std::uint32_t runs;
    };
    static constexpr std::uint32_t runs_per_block = 64;

    void close_open_run();
    [[nodiscard]] Place in_block(const Block& b, std::size_t i, Cursor& cursor) const;

    std::vector<Block> blocks_;
    std::vector<unsigned char> codes_;
    // The last run is kept open, as it may grow; it is coded when the next one starts.
    std::uint64_t open_first_ = 0;
    std::uint64_t open_length_ = 0;
    std::uint64_t open_start_ = 0;
    std::size_t open_source_ = 0;
    std::uint64_t block_end_ = 0; // the row after the last coded run of the last block
    std::size_t count_ = 0;
    std::size_t runs_ = 0;
    // Where the window thread's last look-up ended (drawing, copying, printing).
    mutable Cursor cursor_;
};

} // namespace verodyne::app
