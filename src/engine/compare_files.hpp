// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One comparison of two named files, from their names to what it found: the files are
// opened (read in windows, loaded or mapped, as fits the mode and the files), a mapping
// is guarded against a file that shrinks, the mode's comparison runs and its results are
// counted on their way to the caller. The command line and the window's worker both run
// their comparisons through compare_files().
//
// The steps, in order, each a function of its own in compare_files.cpp:
//   1. open: two regular files whose hex rows or sums are made in one pass are read a
//      window at a time, and so are pipes, FIFOs and devices in hex and checksum mode
//      (streamed on to their end); anything else is loaded (large regular files are
//      mapped);
//   2. compare by mode: text, hex or checksum, each counted as it goes;
//   3. check the files: a read that failed or a file that shrank meanwhile.
// Before step 1 text mode asks whether the files are byte for byte the same (two regular
// files by their sizes and bytes; others once loaded): without Show all data such files
// need no comparison. A new mode is a value of Mode and a case in step 2; another look at
// both files before the comparison goes beside that one.

#include "engine/best_match.hpp"
#include "engine/hex_compare.hpp"
#include "engine/line_ends.hpp"
#include "engine/mode.hpp"
#include "engine/progress.hpp"
#include "engine/text_compare.hpp"

#include <atomic>
#include <cstdint>
#include <memory>

namespace verodyne::engine {

class AlignedPair;

// Where the results go, by mode. Each comparison counts what passes through (the deleted
// and inserted lines, the hex rows that hold a differing byte) before handing it on.
struct CompareReceivers {
    TextSink* text = nullptr; // text mode: the result lines
    // Text mode, in place of `text`: the records (lines are compared as the options say,
    // Best Match included), or the blocks of Best Match's alignment (request.align).
    // Nothing counts them.
    RecordSink* records = nullptr;
    BlockSink* blocks = nullptr;
    // Hex mode, in batches: regular files are loaded (or mapped) and their rows made
    // again from them; pipes and devices are read a window at a time, their shown rows
    // kept in a store of the temporary folder (HexFiles::store).
    HexBatchProvider* hex = nullptr;
    // Hex mode: when given, two regular files (and pipes and devices) are read a window at
    // a time and their rows come here one at a time, valid only during the call (memory
    // stays the same however large the files are); else the rows go to `hex`.
    HexRowSink* hex_rows = nullptr;
    // Text mode, in place of the others: Best Match's alignment under the text options,
    // kept with both files for the two panes side by side; set once the comparison has
    // completed (also for files that are the same), else left null. The outcome counts
    // its deleted and inserted lines.
    std::shared_ptr<AlignedPair>* pair = nullptr;
};

struct CompareRequest {
    Mode mode = Mode::text;
    const char* old_name = ""; // opened as given
    const char* new_name = "";
    TextOptions text;
    HexOptions hex;
    AlignOptions align; // for receivers.blocks
    // For receivers.blocks: a file with a zero byte is not aligned (outcome.binary), as a
    // unified diff is not made of one.
    bool text_files_only = false;
};

// What a running comparison lets its caller see and steer.
struct CompareControl {
    // Looked at while the files load and as each comparison says; once it is raised the
    // comparison ends as stopped, and nothing more reaches the receivers.
    const std::atomic<bool>& stop;
    // How far it has got (text and hex, and the sums of files read in windows).
    Progress* progress = nullptr;
    // When given, set to false once both files are open or loaded (or one of them
    // failed): until then the comparison may wait on an open or a read that never
    // returns (a FIFO without a writer).
    std::atomic<bool>* loading = nullptr;
    // When given, raised at a mapped file's first fault (it has shrunk): the comparison
    // then ends there instead of going on through zeros. Usually the stop request itself.
    // Without it the comparison goes on, and the outcome tells that the file changed.
    std::atomic<bool>* stop_at_fault = nullptr;
};

enum class CompareEnd {
    completed,   // everything was compared
    stopped,     // the stop request ended it; what was reported stands
    no_memory,   // memory ran out: for `file`'s load, or (file none) for the comparison
    open_failed, // `file` could not be opened, or could not be read whole before the comparison
    read_failed, // `file` could not be read to its end while it was compared (read in
                 // windows); what was reported is not to be trusted
};

enum class WhichFile { none, old_file, new_file };

struct CompareOutcome {
    Mode mode = Mode::text;
    CompareEnd end = CompareEnd::completed;
    WhichFile file = WhichFile::none; // the file that failed
    int error_number = 0;             // and the system's reason (errno)
    // A file that became shorter while it was compared: the results are not to be
    // trusted (looked at when completed or stopped, and beside a read that failed).
    bool old_file_changed = false;
    bool new_file_changed = false;
    std::uint64_t deleted = 0; // text: the deleted and inserted lines reported
    std::uint64_t inserted = 0;
    std::uint64_t rows_differing = 0; // hex: the rows shown that hold a differing byte
    // Hex in batches from streams: the system's reason (errno) why their rows could not be
    // kept; the comparison ended there (as stopped), the rows handed over stand.
    int store_error = 0;
    bool identical = false;           // text and hex: byte for byte the same (when completed)
    bool binary = false;              // text_files_only: a file holds a zero byte; nothing was aligned
    // Text, files that are not the same, line ends not passed over: whether they differ in
    // their line ends only (LF in one, CR LF in the other).
    LineEndsOnly line_ends_only = LineEndsOnly::no;
    std::uint32_t old_sum = 0;        // checksum (when completed)
    std::uint32_t new_sum = 0;

    [[nodiscard]] bool changed() const noexcept { return old_file_changed || new_file_changed; }
};

// Runs one comparison of the two named files on the caller's thread. Text lines are
// compared with the look-ahead of the line index. Throws only std::bad_alloc, from
// memory the comparison cannot do without.
[[nodiscard]] CompareOutcome compare_files(const CompareRequest& request, const CompareReceivers& receivers,
                                           const CompareControl& control);

// Whether the text options can make files whose bytes differ compare the same: the case
// of letters, white space, text filters, changes passed over (ignore_lines).
[[nodiscard]] bool compares_as_text(const TextOptions& text) noexcept;

// Whether two files whose bytes differ still differ when their lines are compared under
// `text` (by Best Match, line ends counted; changes that ignore_lines passes over do not
// count). A file that cannot be read to its end, or that holds a zero byte, differs.
[[nodiscard]] bool differ_as_text(const char* old_name, const char* new_name, const TextOptions& text,
                                  const std::atomic<bool>& stop);

} // namespace verodyne::engine
