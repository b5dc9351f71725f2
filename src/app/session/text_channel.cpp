// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/session/text_channel.hpp"

#include <cstring>
#include <new>

namespace verodyne::app {

std::shared_ptr<TextChunk> TextChunk::make(std::size_t bytes)
{
    auto chunk = std::shared_ptr<TextChunk>(new (std::nothrow) TextChunk);
    if (!chunk)
        return nullptr;
    chunk->byte_capacity_ = bytes;
    chunk->line_capacity_ = bytes / min_line + 1;
    chunk->bytes_.reset(new (std::nothrow) char[bytes]);
    chunk->ends_.reset(new (std::nothrow) std::uint64_t[chunk->line_capacity_]);
    if (!chunk->bytes_ || !chunk->ends_)
        return nullptr;
    return chunk;
}

TextChannel::TextChannel(std::function<void()> wake) : wake_(std::move(wake))
{
}

bool TextChannel::put(std::string_view line)
{
    TextChunk* c = current_.get();
    if (c == nullptr || c->byte_capacity_ - c->used_ < line.size() || c->lines_ == c->line_capacity_) {
        // A line longer than a chunk gets a chunk of its own size.
        auto next = TextChunk::make(line.size() > chunk_bytes ? line.size() : chunk_bytes);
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
    if (!line.empty())
        std::memcpy(c->bytes_.get() + c->used_, line.data(), line.size());
    c->used_ += line.size();
    c->ends_[c->lines_] = c->used_;
    ++c->lines_;
    // Sequentially consistent with the window's clearing of wake_pending_ before it
    // looks: either it sees this line, or this thread sees the flag clear and wakes it.
    c->published_.store(c->lines_, std::memory_order_seq_cst);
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
