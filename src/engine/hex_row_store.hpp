// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The shown rows of a hex compare of streams (pipes, FIFOs, devices), kept so that they
// can be drawn again after their bytes have gone by: each row's bytes of both files go to
// an unlinked temporary file, written by the compare and read back when a row is drawn.
// Memory stays the same however many rows are kept: the file holds the bytes, memory the
// runs of consecutive row numbers and the last rows, not yet written out.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

namespace verodyne::engine {

// One kept row: the bytes both files have in it (16, fewer in a file's last row, none
// past its end).
struct StoredRow {
    unsigned char old_bytes[16];
    unsigned char new_bytes[16];
    std::uint8_t old_count;
    std::uint8_t new_count;

    [[nodiscard]] std::span<const unsigned char> old_span() const noexcept { return {old_bytes, old_count}; }
    [[nodiscard]] std::span<const unsigned char> new_span() const noexcept { return {new_bytes, new_count}; }
};
static_assert(sizeof(StoredRow) == 34);

class HexRowStore {
public:
    // Rows held in memory before they are written out together.
    static constexpr std::size_t tail_rows = 8192;

    // A store in a new file of the system's temporary folder ($TMPDIR, else /tmp) that
    // has no name (it goes with the store) and only its owner may read. Null, with the
    // system's reason (errno) in `error`, when no such file can be made.
    [[nodiscard]] static std::unique_ptr<HexRowStore> create(int& error) noexcept;
    // A store that writes its rows to the open file `fd`, which it takes over (null with
    // ENOMEM in `error` when its memory cannot be had; `fd` is then closed).
    [[nodiscard]] static std::unique_ptr<HexRowStore> adopt(int fd, int& error) noexcept;
    ~HexRowStore();
    HexRowStore(const HexRowStore&) = delete;
    HexRowStore& operator=(const HexRowStore&) = delete;

    // The compare's side, from one thread. Keeps row `row` (rows come in rising order)
    // with the files' bytes in it. False once the store cannot take more (error() says
    // why): neither this row nor any later one is kept.
    bool add(std::uint64_t row, std::span<const unsigned char> old_bytes,
             std::span<const unsigned char> new_bytes) noexcept;
    // Makes the rows added so far readable from any thread (get). False when memory for
    // their runs could not be had (error()).
    bool publish() noexcept;
    // The system's reason (errno) why the store failed; 0 while it works.
    [[nodiscard]] int error() const noexcept { return error_; }

    // Any thread: the bytes of row `row`, if it was kept and published. False for a row
    // that was not, or that cannot be read back.
    bool get(std::uint64_t row, StoredRow& out) const noexcept;
    // The rows published.
    [[nodiscard]] std::uint64_t size() const noexcept;

private:
    HexRowStore(int fd, std::unique_ptr<StoredRow[]> tail) noexcept;
    bool write_out() noexcept;

    // A run of consecutive row numbers from `first_row` on, kept from `first_record` on.
    struct Run {
        std::uint64_t first_row;
        std::uint64_t first_record;
    };

    int fd_;
    // Under m_: what other threads may read.
    mutable std::mutex m_;
    std::vector<Run> runs_;
    std::uint64_t published_ = 0;
    std::uint64_t tail_first_ = 0; // records before it are in the file, the rest in tail_
    std::unique_ptr<StoredRow[]> tail_;
    // The rows read back last, so that rows drawn in order cost few reads.
    static constexpr std::size_t cached_rows = 128;
    mutable std::unique_ptr<StoredRow[]> cache_;
    mutable std::uint64_t cache_first_ = 0;
    mutable std::uint64_t cache_count_ = 0;

    // The compare's own.
    std::vector<Run> pending_; // runs begun since the last publish
    std::uint64_t added_ = 0;
    std::size_t tail_used_ = 0;
    std::uint64_t next_row_ = 0; // the row that would lengthen the last run
    int error_ = 0;
};

} // namespace verodyne::engine
