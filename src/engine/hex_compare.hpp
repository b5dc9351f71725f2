// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The hex comparison: both files in rows of 16 bytes at equal offsets.

#include "engine/file_buffer.hpp"
#include "engine/file_window.hpp"
#include "engine/hex_row_store.hpp"
#include "engine/progress.hpp"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace verodyne::engine {

// The texts of one shown row, all zero-terminated:
//   offset     the row's first offset, at least six upper-case hex digits and a line feed
//   *_hex      16 high digits (a space past that file's end), a line feed, 16 low digits
//   *_chars    the row's bytes inside that file as characters (0x20..0x7E as they are,
//              every other byte as a space); shorter in the file's last row
// `row` is the row's number: its first offset is row * 16.
struct HexRowTexts {
    const char* offset = nullptr;
    const char* old_hex = nullptr;
    const char* old_chars = nullptr;
    const char* new_hex = nullptr;
    const char* new_chars = nullptr;
    std::uint64_t row = 0;
};

// One row's texts made in buffers of its own from the two files' bytes: the one
// formatter of the rows, for the comparisons and for whoever shows rows again later.
class HexRow {
public:
    // Room for an offset of up to 16 hex digits, its line feed and its terminator.
    static constexpr std::size_t offset_slot = 18;
    static constexpr std::size_t hex_text = 34;
    static constexpr std::size_t char_slot = 17; // up to 16 characters and the terminator

    // Row `row` of two files whose bytes in that row are `old_bytes` and `new_bytes`
    // (16 of each inside a file, fewer in its last row, none past its end).
    HexRow(std::uint64_t row, std::span<const unsigned char> old_bytes,
           std::span<const unsigned char> new_bytes) noexcept;
    // Row `row` of two files held whole from their first byte on.
    HexRow(std::uint64_t row, const unsigned char* old_file, std::uint64_t old_length, const unsigned char* new_file,
           std::uint64_t new_length) noexcept;

    // The texts, valid while this row is.
    [[nodiscard]] HexRowTexts texts() const noexcept
    {
        return {offset_, old_hex_, old_chars_, new_hex_, new_chars_, row_};
    }
    operator HexRowTexts() const noexcept { return texts(); } // NOLINT(google-explicit-constructor)

private:
    std::uint64_t row_;
    char offset_[offset_slot];
    char old_hex_[hex_text];
    char new_hex_[hex_text];
    char old_chars_[char_slot];
    char new_chars_[char_slot];
};

// The two files of a compare held whole (read or mapped), so that any of its rows can be
// made again after the compare: the window keeps them for as long as it shows the rows.
// Streams, whose bytes go by once, leave the buffers empty: their shown rows are kept in
// `store` instead, as the compare goes.
struct HexFiles {
    FileBuffer old_file;
    FileBuffer new_file;
    std::unique_ptr<HexRowStore> store;

    // Row `row` from the files' bytes, or from the store; blank (the offset alone) for a
    // row the store did not keep or cannot read back.
    [[nodiscard]] HexRow row(std::uint64_t row) const noexcept;
    // A mapped file that lost pages since it was mapped (it shrank): its bytes are not
    // to be shown any more.
    [[nodiscard]] bool damaged() const noexcept;
};

// How the hex worker gets its records: it asks for a batch, fills the batch's records
// one shown row at a time in order, and hands each full batch (and at the end a partly
// filled one) over for insertion. The texts given to fill() are valid during the call
// only; the files they are made from are handed over (keep_files) before the first
// batch, so that the rows can be made again from them.
class HexBatchProvider {
public:
    virtual ~HexBatchProvider() = default;
    // Asks for a batch of `count` records and waits for it. False when a stop ended
    // the wait without a batch.
    virtual bool request_batch(std::uint32_t count) = 0;
    // Fills the next record of the current batch.
    virtual void fill(const HexRowTexts& row) = 0;
    // Hands over the `filled` records of the current batch. With `wait` (a full batch)
    // it returns once they are inserted; false when a stop ended that wait.
    virtual bool hand_over(std::uint32_t filled, bool wait) = 0;
    // Takes the compare's files once its first batch has arrived: every row of every
    // batch can be made again from them (HexFiles::row).
    virtual void keep_files(std::shared_ptr<const HexFiles> files) = 0;
};

struct HexOptions {
    bool show_all = false;         // show every row, not only the differing ones
    std::uint32_t batch_size = 10; // records per batch, 1 to 1000
};

enum class HexEnd {
    completed,       // every row was looked at
    stopped,         // the stop request ended the row loop
    stopped_in_wait, // a stop ended a wait for the window's answer
    no_memory,       // memory ran out before any row was shown
    store_failed,    // the rows of streams could not be kept (error_number): they end there
    lost,            // a file could not be read on (it shrank, or a read failed): the rows
                     // end before the first that holds a byte of it not read
};

struct HexResult {
    HexEnd end = HexEnd::completed;
    bool identical = false; // same length and bytes (known when completed)
    std::uint64_t rows_shown = 0;
    int error_number = 0; // store_failed: the system's reason (errno)
};

// Compares the two loaded files row by row. The buffers are consumed: the provider
// keeps them (keep_files) for as long as it wants, else they go when the comparison ends. `stop` is looked at before
// each shown row and while equal rows are passed over. `progress`, when given, counts the offsets looked at, up to the
// larger file's length.
HexResult compare_hex(FileBuffer old_file, FileBuffer new_file, const HexOptions& options, HexBatchProvider& provider,
                      const std::atomic<bool>& stop, Progress* progress = nullptr);

// The same rows, in the same batches, from two open files of which one or both are
// streams (FileWindow::open_stream), read a window at a time: each shown row is kept in
// `store` (a new one of the temporary folder when null), which the files handed over
// (keep_files) own, and is published there before its batch is handed over. Memory stays
// the same however long the streams go on. A store that cannot be made or written ends
// the compare as store_failed; the rows handed over until then stay readable.
HexResult compare_hex(FileWindow& old_file, FileWindow& new_file, const HexOptions& options,
                      HexBatchProvider& provider, const std::atomic<bool>& stop,
                      std::unique_ptr<HexRowStore> store = nullptr);

// Receives the shown rows of a compare of files read in windows, one at a time; the
// texts are valid only during the call.
class HexRowSink {
public:
    virtual ~HexRowSink() = default;
    virtual void put_row(const HexRowTexts& row) = 0;
};

// The same rows from two open files read a window at a time, each row's texts made in a
// small buffer of its own: memory stays the same however many rows there are. `stop` is
// looked at as in the compare above. A file that shrinks meanwhile ends the rows before
// the first that holds a byte it no longer has (HexEnd::lost), and its window's shrank()
// says so. Streams (a pipe, a device)
// are read once from their start to their end, their rows shown as they come.
HexResult compare_hex(FileWindow& old_file, FileWindow& new_file, bool show_all, HexRowSink& sink,
                      const std::atomic<bool>& stop);

// Appends the two printed lines of one shown row: the offset, both files' high digits
// and their characters right-aligned in 16 columns; then the low digits under the high
// ones. An offset of more than six digits is printed whole, and the second line's first
// field is as wide as it.
void append_hex_print_lines(const HexRowTexts& row, std::string& out);

} // namespace verodyne::engine
