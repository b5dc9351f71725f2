// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/results/hex_runs.hpp"

#include <algorithm>

namespace verodyne::app {

namespace {

void put_code(std::vector<unsigned char>& codes, std::uint64_t v)
{
    while (v >= 0x80) {
        codes.push_back(static_cast<unsigned char>(v | 0x80));
        v >>= 7;
    }
    codes.push_back(static_cast<unsigned char>(v));
}

std::uint64_t take_code(const unsigned char* codes, std::uint64_t& at) noexcept
{
    std::uint64_t v = 0;
    for (unsigned shift = 0;; shift += 7) {
        const unsigned char c = codes[at++];
        v |= static_cast<std::uint64_t>(c & 0x7F) << shift;
        if ((c & 0x80) == 0)
            return v;
    }
}

} // namespace

void HexRunList::push_back(std::uint64_t row, std::size_t source)
{
    if (open_length_ != 0 && source == open_source_ && row == open_first_ + open_length_) {
        ++open_length_;
        ++count_;
        return;
    }
    if (open_length_ != 0)
        close_open_run();
    open_first_ = row;
    open_length_ = 1;
    open_start_ = count_;
    open_source_ = source;
    ++count_;
    ++runs_;
}

void HexRunList::close_open_run()
{
    // A run of other files, or rows that do not go on from the block's last, begins a
    // block of its own: within a block the gaps are never negative.
    const bool fresh = blocks_.empty() || blocks_.back().runs == runs_per_block ||
                       blocks_.back().source != open_source_ || open_first_ < block_end_;
    if (fresh) {
        blocks_.push_back({open_start_, open_first_, codes_.size(), static_cast<std::uint32_t>(open_source_), 0});
        block_end_ = open_first_;
    }
    // A run of one row is its gap alone; a longer run has its length after it.
    const std::uint64_t gap = open_first_ - block_end_;
    put_code(codes_, gap * 2 + (open_length_ > 1 ? 1 : 0));
    if (open_length_ > 1)
        put_code(codes_, open_length_ - 2);
    ++blocks_.back().runs;
    block_end_ = open_first_ + open_length_;
    open_length_ = 0;
}

void HexRunList::clear() noexcept
{
    blocks_ = {};
    codes_ = {};
    open_first_ = open_length_ = open_start_ = 0;
    open_source_ = 0;
    block_end_ = 0;
    count_ = 0;
    runs_ = 0;
    cursor_.valid = false;
}

std::size_t HexRunList::bytes() const noexcept
{
    return blocks_.capacity() * sizeof(Block) + codes_.capacity();
}

HexRunList::Place HexRunList::at(std::size_t i) const
{
    return at(i, cursor_);
}

HexRunList::Place HexRunList::at(std::size_t i, Cursor& cursor) const
{
    if (open_length_ != 0 && i >= open_start_)
        return {open_first_ + (i - open_start_), open_source_};
    // The last block that starts at or before i.
    const auto after = std::upper_bound(blocks_.begin(), blocks_.end(), static_cast<std::uint64_t>(i),
                                        [](std::uint64_t at, const Block& b) { return at < b.start; });
    return in_block(*(after - 1), i, cursor);
}

HexRunList::Place HexRunList::in_block(const Block& b, std::size_t i, Cursor& cursor) const
{
    const std::size_t index = static_cast<std::size_t>(&b - blocks_.data());
    std::uint64_t code = b.code;
    std::uint64_t start = b.start;
    std::uint64_t first = b.first;
    std::uint64_t length = 0;
    std::uint32_t run = 0;
    // Go on from the last look-up when it ended in this block at or before i.
    if (cursor.valid && cursor.block == index && cursor.start <= i) {
        code = cursor.code;
        start = cursor.start;
        first = cursor.first;
        length = cursor.length;
        run = cursor.run;
    }
    const unsigned char* codes = codes_.data();
    while (length == 0 || i >= start + length) {
        // The next run of the block: it starts where the one before ended, plus its gap.
        const std::uint64_t end = first + length;
        start += length;
        const std::uint64_t v = take_code(codes, code);
        first = (run == 0 ? b.first : end) + v / 2;
        length = (v & 1) != 0 ? take_code(codes, code) + 2 : 1;
        ++run;
    }
    cursor = {index, code, start, first, length, run, true};
    return {first + (i - start), b.source};
}

} // namespace verodyne::app
