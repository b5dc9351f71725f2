// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The hand-over of text results from the compare worker to the window thread.
//
// The worker appends each record to a chunk of its own: the line's bytes, the record
// (its kind, its line numbers and where its bytes end, in 16 bytes), then one atomic
// store of the chunk's record count. The window thread, woken at most once per pass of
// its event loop, takes every record that has arrived since its last look in one go.
// No record costs an allocation, a lock or an event; a chunk costs one of each. Chunks
// are never written below their published count, so the window thread reads what it
// was given while the worker goes on writing behind it. The result lines are made from
// the records when they are shown, copied, saved or printed.

#include "engine/text_compare.hpp"
#include "engine/text_records.hpp"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <type_traits>
#include <vector>

namespace verodyne::app {

class TextChunk {
public:
    // Room for `bytes` bytes of the lines' text and `records` records.
    static std::shared_ptr<TextChunk> make(std::size_t bytes, std::size_t records, unsigned tab_count);

    // Record `i` of the published ones: its kind, line numbers and text (a view into
    // the chunk); what ends the line and the New File's text of a same line are not kept.
    [[nodiscard]] engine::TextRecord record(std::size_t i) const noexcept
    {
        const Packed& p = records_[i];
        const std::uint64_t begin = i == 0 ? 0 : records_[i - 1].end();
        engine::TextRecord r;
        r.kind = p.kind();
        r.old_line = p.a & number_mask;
        r.new_line = p.b & number_mask;
        r.text = {bytes_.get() + begin, static_cast<std::size_t>(p.end() - begin)};
        return r;
    }
    // The tabs of the lines expand to this many columns in their result lines (0: none).
    [[nodiscard]] unsigned tab_count() const noexcept { return tab_count_; }

    // The largest line number a record can hold; a chunk holds fewer bytes than max_bytes.
    static constexpr std::uint64_t number_mask = (std::uint64_t{1} << 44) - 1;
    static constexpr std::uint64_t max_bytes = std::uint64_t{1} << 38;

private:
    friend class TextChannel;

    // a: the Old File's line number (44 bits), the low 20 bits of the end of the text;
    // b: the New File's line number (44 bits), the high 18 bits of the end, the kind.
    // Trivial, so that a chunk's records are not written before they are put.
    struct Packed {
        std::uint64_t a;
        std::uint64_t b;
        [[nodiscard]] std::uint64_t end() const noexcept { return (a >> 44) | (((b >> 44) & 0x3FFFF) << 20); }
        [[nodiscard]] engine::RecordKind kind() const noexcept { return static_cast<engine::RecordKind>(b >> 62); }
    };
    static_assert(sizeof(Packed) == 16 && std::is_trivially_default_constructible_v<Packed>);

    std::unique_ptr<char[]> bytes_;
    std::unique_ptr<Packed[]> records_;
    std::size_t byte_capacity_ = 0;
    std::size_t record_capacity_ = 0;
    unsigned tab_count_ = 0;
    // Worker only.
    std::size_t used_ = 0;
    std::size_t count_ = 0;
    std::atomic<std::size_t> published_{0};
};

// A run of records of one chunk, as the window thread keeps them.
struct TextSpan {
    std::shared_ptr<const TextChunk> chunk;
    std::size_t first = 0; // the span's first record within the chunk
    std::size_t count = 0;
};

class TextChannel final : public engine::RecordSink {
public:
    static constexpr std::size_t chunk_bytes = std::size_t{1} << 20;
    static constexpr std::size_t chunk_records = std::size_t{1} << 16;

    // `wake` is called on the worker's thread when records arrive while the window thread
    // is not already due to look; it must only arrange for `take` to be called soon. The
    // records' result lines expand tabs to `tab_count` columns (0: none; more than 10 is
    // taken as 10).
    explicit TextChannel(std::function<void()> wake, unsigned tab_count = 0);
    TextChannel(const TextChannel&) = delete;
    TextChannel& operator=(const TextChannel&) = delete;

    // Worker: appends one record (a blank line that Ignore Blank Lines took out makes
    // none). False when there is no memory for it; the record is lost and `lost()` says
    // so. It is counted either way.
    bool put(const engine::TextRecord& record);
    void put_record(const engine::TextRecord& record) override { put(record); }

    // Window thread: the records that have arrived since the last call, in order, as
    // spans of the chunks that hold them.
    [[nodiscard]] std::vector<TextSpan> take();

    [[nodiscard]] bool lost() const noexcept { return lost_.load(std::memory_order_relaxed); }
    // The deleted and inserted lines put so far (read once the worker has ended).
    [[nodiscard]] std::uint64_t deleted() const noexcept { return deleted_; }
    [[nodiscard]] std::uint64_t inserted() const noexcept { return inserted_; }

private:
    void announce();

    std::function<void()> wake_;
    unsigned tab_count_;
    std::atomic<bool> wake_pending_{false};
    std::atomic<bool> lost_{false};

    // Worker only.
    std::shared_ptr<TextChunk> current_;
    std::uint64_t deleted_ = 0;
    std::uint64_t inserted_ = 0;

    // Chunks the window has not taken whole yet; added by the worker, guarded.
    std::mutex chunks_mutex_;
    std::vector<std::shared_ptr<TextChunk>> chunks_;
    // Window thread only: how far the first chunk of `chunks_` has been taken.
    std::size_t taken_ = 0;
};

} // namespace verodyne::app
