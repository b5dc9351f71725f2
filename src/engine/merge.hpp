// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The three-way merge: MINE and YOURS, two versions of OLDER (their common ancestor),
// made into one file as `git merge-file` makes it.
//
// OLDER is aligned with MINE and with YOURS by Best Match's search (edit_search.hpp), on
// lines compared byte for byte (a carriage return before the line feed is part of the
// line, and a last line without a line feed differs from the same text with one); equal
// change groups are slid as git slides them, so that the changes of each side are the
// ones git finds. The merge then walks OLDER and reports, in order, typed records that
// cover all three files from their first line to their last:
//
//   same      a stretch the same in all three files;
//   mine      a change made in MINE only (taken); YOURS' lines there are OLDER's;
//   yours     a change made in YOURS only (taken); MINE's lines there are OLDER's;
//   both      the same change made in MINE and in YOURS (taken once: their lines are
//             the same), or lines both sides agree on inside what they changed;
//   conflict  changes of the two sides that overlap or touch, and differ.
//
// Each record's lines on each side begin where the previous record's ended. A conflict
// whose sides begin or end with the same lines, or share lines inside, is split at those
// lines into smaller conflicts and `both` records between them (git's zealous merge);
// OLDER's lines of the whole then go with its first conflict, the others' OLDER lines
// are empty. Two conflicts apart by three lines or fewer, or by lines without a letter
// or digit, are joined into one, as git joins them. With `diff3` (OLDER's lines shown
// in the conflicts) conflicts are neither split nor joined.

#include "engine/file_buffer.hpp"
#include "engine/probe.hpp"

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

namespace verodyne::engine {

// The three files of a merge, in the order of `git merge-file` and `diff3`; records
// index their sides by these numbers.
enum class MergeSide : std::uint8_t { mine = 0, older = 1, yours = 2 };
inline constexpr int merge_sides = 3;

// A run of lines of one file: `count` lines from line `first` (counted from 0), which
// are the `bytes` bytes from `offset`, line feeds included.
struct MergeLines {
    std::uint64_t first = 0;
    std::uint64_t count = 0;
    std::uint64_t offset = 0;
    std::uint64_t bytes = 0;
};

struct MergeRecord {
    enum class Kind : std::uint8_t { same, mine, yours, both, conflict };
    Kind kind = Kind::same;
    MergeLines lines[merge_sides]; // indexed by MergeSide

    [[nodiscard]] const MergeLines& of(MergeSide side) const noexcept { return lines[static_cast<int>(side)]; }
};

// The bytes of the three files, valid while the records are reported.
class MergeFiles {
public:
    MergeFiles(std::string_view mine, std::string_view older, std::string_view yours) noexcept
        : bytes_{mine, older, yours}
    {
    }
    [[nodiscard]] std::string_view bytes(MergeSide side) const noexcept { return bytes_[static_cast<int>(side)]; }
    // The bytes of a run of lines of one side.
    [[nodiscard]] std::string_view text(MergeSide side, const MergeLines& lines) const noexcept
    {
        return bytes(side).substr(static_cast<std::size_t>(lines.offset), static_cast<std::size_t>(lines.bytes));
    }

private:
    std::string_view bytes_[merge_sides];
};

// Receives the records in order, on the merge's thread.
class MergeSink {
public:
    virtual ~MergeSink() = default;
    virtual void put_record(const MergeRecord& record, const MergeFiles& files) = 0;
};

struct MergeOptions {
    // OLDER's lines are shown in conflicts: a conflict is kept whole, as git's --diff3
    // keeps it.
    bool diff3 = false;
    // Conflicts whose resolution is certain are resolved (beyond git merge-file):
    // - both sides inserted lines at the same place (OLDER had none there), and one
    //   side's lines are the other's with more lines before or after them: the longer
    //   side is taken;
    // - with diff3, a conflict whose two sides are the same lines is the same change.
    bool resolve_certain = true;
    // A test's view of the system (the memory it is taken to have); null in the programs.
    Probe* probe = nullptr;
};

enum class MergeEnd : std::uint8_t {
    completed,
    stopped,   // the stop was raised; the records reported so far stand
    no_memory, // what the merge needs cannot be had; nothing was reported
    binary,    // a file holds a zero byte (binary_side tells which); nothing was reported
};

struct MergeOutcome {
    MergeEnd end = MergeEnd::completed;
    MergeSide binary_side = MergeSide::mine;
    std::uint64_t conflicts = 0; // conflict records reported
};

// Merges three loaded files (each buffer followed by its closing line feed), which stay
// the caller's. `stop` is looked at between lines and at every step of the searches.
[[nodiscard]] MergeOutcome merge_loaded(const FileBuffer& mine, const FileBuffer& older, const FileBuffer& yours,
                                        const MergeOptions& options, MergeSink& sink,
                                        const std::atomic<bool>& stop);

// The three files of a merge, loaded whole (large regular files mapped).
struct MergeLoad {
    bool ok = false;
    MergeSide failed = MergeSide::mine; // the first file that could not be loaded
    int error_number = 0;               // why (errno, or error_is_socket)
    bool out_of_memory = false;
    FileBuffer files[merge_sides];
};

// Loads MINE, OLDER and YOURS in that order; a name of "-" is standard input.
[[nodiscard]] MergeLoad load_merge_files(const char* mine, const char* older, const char* yours);

// ---- the merged text --------------------------------------------------------------

// How conflicts that are left are written, and how they may be resolved instead.
struct MergeMarkers {
    enum class Favor : std::uint8_t {
        none,   // written with markers
        ours,   // MINE's lines taken
        theirs, // YOURS' lines taken
        both,   // MINE's lines and then YOURS' lines (a line feed between when MINE's
                // last line has none)
    };
    std::string labels[merge_sides]; // after the markers (none when empty)
    unsigned marker_size = 7;
    bool diff3 = false; // "|||||||" and OLDER's lines between MINE's and the "======="
    Favor favor = Favor::none;
};

// Where the merged text goes.
class MergeOutput {
public:
    virtual ~MergeOutput() = default;
    virtual void write(std::string_view bytes) = 0;
};

// Writes the merged text of the records it is given, byte for byte as `git merge-file
// -p` writes it: the lines taken, and every conflict as
//
//   <<<<<<< MINE's label         (a carriage return before the line feed of every
//   MINE's lines                  marker when the lines around it end so, as git
//   ||||||| OLDER's label         chooses)
//   OLDER's lines                 (with diff3 only)
//   =======
//   YOURS' lines
//   >>>>>>> YOURS' label
//
// where a side's last line without a line feed is given one, so that every marker
// starts a line.
class MergeWriter final : public MergeSink {
public:
    MergeWriter(const MergeMarkers& markers, MergeOutput& out) : markers_(markers), out_(out) {}
    void put_record(const MergeRecord& record, const MergeFiles& files) override;
    // The conflicts written with markers.
    [[nodiscard]] std::uint64_t conflicts() const noexcept { return conflicts_; }

private:
    void marker(char c, const std::string* label, bool cr);
    void lines(std::string_view text, bool line_end, bool cr);

    const MergeMarkers& markers_;
    MergeOutput& out_;
    std::uint64_t conflicts_ = 0;
};

} // namespace verodyne::engine
