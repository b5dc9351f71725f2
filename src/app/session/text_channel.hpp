// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The hand-over of text result lines from the compare worker to the window thread.
//
// The worker appends each line to a chunk of its own: the bytes, the line's end, then
// one atomic store of the chunk's line count. The window thread, woken at most once per
// pass of its event loop, takes every line that has arrived since its last look in one
// go. No line costs an allocation, a lock or an event; a chunk costs one of each.
// Chunks are never written below their published count, so the window thread reads
// what it was given while the worker goes on writing behind it.

#include "engine/text_compare.hpp"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

namespace verodyne::app {

class TextChunk {
public:
    // Room for `bytes` bytes of text; at most one line per `min_line` bytes.
    static std::shared_ptr<TextChunk> make(std::size_t bytes);

    // Line `i` of the published ones.
    [[nodiscard]] std::string_view line(std::size_t i) const noexcept
    {
        const std::size_t begin = i == 0 ? 0 : ends_[i - 1];
        return {bytes_.get() + begin, ends_[i] - begin};
    }

private:
    friend class TextChannel;
    static constexpr std::size_t min_line = 8;

    std::unique_ptr<char[]> bytes_;
    std::unique_ptr<std::uint64_t[]> ends_;
    std::size_t byte_capacity_ = 0;
    std::size_t line_capacity_ = 0;
    // Worker only.
    std::size_t used_ = 0;
    std::size_t lines_ = 0;
    std::atomic<std::size_t> published_{0};
};

// A run of lines of one chunk, as the window thread keeps them.
struct TextSpan {
    std::shared_ptr<const TextChunk> chunk;
    std::size_t first = 0; // the span's first line within the chunk
    std::size_t count = 0;
};

class TextChannel final : public engine::TextSink {
public:
    static constexpr std::size_t chunk_bytes = std::size_t{1} << 20;

    // `wake` is called on the worker's thread when lines arrive while the window thread
    // is not already due to look; it must only arrange for `take` to be called soon.
    explicit TextChannel(std::function<void()> wake);
    TextChannel(const TextChannel&) = delete;
    TextChannel& operator=(const TextChannel&) = delete;

    // Worker: appends one line. False when there is no memory for it; the line is lost
    // and `lost()` says so.
    bool put(std::string_view line);
    void put_line(std::string_view line) override { put(line); }

    // Window thread: the lines that have arrived since the last call, in order, as
    // spans of the chunks that hold them.
    [[nodiscard]] std::vector<TextSpan> take();

    [[nodiscard]] bool lost() const noexcept { return lost_.load(std::memory_order_relaxed); }

private:
    void announce();

    std::function<void()> wake_;
    std::atomic<bool> wake_pending_{false};
    std::atomic<bool> lost_{false};

    // Worker only.
    std::shared_ptr<TextChunk> current_;

    // Chunks the window has not taken whole yet; added by the worker, guarded.
    std::mutex chunks_mutex_;
    std::vector<std::shared_ptr<TextChunk>> chunks_;
    // Window thread only: how far the first chunk of `chunks_` has been taken.
    std::size_t taken_ = 0;
};

} // namespace verodyne::app
