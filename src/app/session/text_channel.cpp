// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/session/text_channel.hpp"

#include <cstring>
#include <new>

namespace verodyne::app {

std::shared_ptr<TextChunk> TextChunk::make(std::size_t bytes, std::size_t records, unsigned tab_count)
{
    auto chunk = std::shared_ptr<TextChunk>(new (std::nothrow) TextChunk);
    if (!chunk)
        return nullptr;
    chunk->byte_capacity_ = bytes;
    chunk->record_capacity_ = records;
    chunk->tab_count_ = tab_count;
    // Left uninitialised: only what the worker writes is ever touched.
    chunk->bytes_.reset(new (std::nothrow) char[bytes]);
    chunk->records_.reset(new (std::nothrow) Packed[records]);
    if (!chunk->bytes_ || !chunk->records_)
        return nullptr;
    return chunk;
}

TextChannel::TextChannel(std::function<void()> wake, unsigned tab_count)
    : wake_(std::move(wake)), tab_count_(tab_count > 10 ? 10 : tab_count)
{
}

bool TextChannel::put(const engine::TextRecord& record)
{
    if (record.ignored)
        return true;
    deleted_ += record.kind == engine::RecordKind::deleted ? 1 : 0;
    inserted_ += record.kind == engine::RecordKind::inserted ? 1 : 0;
    const std::string_view text = record.text;
    if (record.old_line > TextChunk::number_mask || record.new_line > TextChunk::number_mask ||
        text.size() >= TextChunk::max_bytes) {
        lost_.store(true, std::memory_order_relaxed);
        return false;
    }
    TextChunk* c = current_.get();
    if (c == nullptr || c->byte_capacity_ - c->used_ < text.size() || c->count_ == c->record_capacity_) {
        // A line longer than a chunk gets a chunk of its own size.
        auto next = text.size() > chunk_bytes ? TextChunk::make(text.size(), 1, tab_count_)
                                              : TextChunk::make(chunk_bytes, chunk_records, tab_count_);
        if (!next) {
            lost_.store(true, std::memory_order_relaxed);
            return false;
        }
        {
            std::lock_guard lk(chunks_mutex_);
            chunks_.push_back(next);
        }
        current_ = std::move(next);
        c = current_.get();
    }
    if (!text.empty())
        std::memcpy(c->bytes_.get() + c->used_, text.data(), text.size());
    c->used_ += text.size();
    const std::uint64_t end = c->used_;
    TextChunk::Packed& p = c->records_[c->count_];
    p.a = record.old_line | (end & 0xFFFFF) << 44;
    p.b = record.new_line | (end >> 20) << 44 | static_cast<std::uint64_t>(record.kind) << 62;
    ++c->count_;
    // Sequentially consistent with the window's clearing of wake_pending_ before it
    // looks: either it sees this record, or this thread sees the flag clear and wakes it.
    c->published_.store(c->count_, std::memory_order_seq_cst);
    announce();
    return true;
}

void TextChannel::announce()
{
    if (!wake_pending_.load(std::memory_order_seq_cst) && !wake_pending_.exchange(true, std::memory_order_seq_cst))
        wake_();
}

std::vector<TextSpan> TextChannel::take()
{
    wake_pending_.store(false, std::memory_order_seq_cst);
    std::vector<TextSpan> spans;
    std::lock_guard lk(chunks_mutex_);
    std::size_t done = 0; // chunks taken whole that the worker has left behind
    for (std::size_t i = 0; i < chunks_.size(); ++i) {
        const std::shared_ptr<TextChunk>& chunk = chunks_[i];
        const std::size_t from = i == 0 ? taken_ : 0;
        const std::size_t upto = chunk->published_.load(std::memory_order_seq_cst);
        if (upto > from)
            spans.push_back({chunk, from, upto - from});
        // Only the last chunk can still grow: the worker moves on only when it is full.
        if (i + 1 < chunks_.size())
            ++done;
        else
            taken_ = upto;
    }
    if (done > 0) {
        chunks_.erase(chunks_.begin(), chunks_.begin() + static_cast<std::ptrdiff_t>(done));
    }
    return spans;
}

} // namespace verodyne::app
