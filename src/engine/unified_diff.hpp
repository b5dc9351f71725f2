// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The unified format of diff, made from the blocks of Best Match: the two header lines,
// then hunks "@@ -a,b +c,d @@" of changed lines with `context` unchanged lines around
// them, line numbers from 1. Every line is written as it stands in its file, so that
// patch, given the output and the Old File, makes the New File byte for byte (the
// alignment must then count line ends: AlignOptions::line_ends_count). A line without a
// line end (the last of its file) is followed by "\ No newline at end of file". Hunks
// whose only changes are blank lines taken out by Ignore Blank Lines are left out, as
// diff leaves them out.

#include "engine/best_match.hpp"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace verodyne::engine {

// A file's name as diff writes it in a patch's headings (the "---" and "+++" lines and
// "diff -ruN OLD NEW"), and patch reads it: as it is, or in double quotes with C's
// escapes (\" \\ \a \b \t \n \v \f \r, and three octal digits for any other byte
// below a space or from 0x80 on) where it holds a space, a quote, a backslash or a byte
// that is not printable ASCII.
[[nodiscard]] std::string diff_name(std::string_view name);

// A time as diff writes it in those headings: "2026-12-21 17:47:52.518852137 +0000", in
// local time ("" when the system cannot tell it).
[[nodiscard]] std::string diff_time(std::int64_t seconds, std::uint32_t nanoseconds);

// A unified diff's label of a file: its name as diff_name writes it, a tab and its time
// of last change, as diff writes it (the name alone when the file cannot be looked at).
[[nodiscard]] std::string unified_label(const char* name);
// The same for a file whose time of last change is known; the time of the epoch for a
// file that is not there (which tells patch to make or remove it).
[[nodiscard]] std::string unified_label(std::string_view name, std::int64_t seconds, std::uint32_t nanoseconds);

class LineFilter;

// Whether every line that a block which is not the same deletes or inserts matches the
// filter (or is a blank line out of the comparison): a change that diff's -I passes over.
[[nodiscard]] bool matches_throughout(const Block& block, const AlignedFiles& files, const LineFilter& filter);

class UnifiedDiff final : public BlockSink {
public:
    // `old_header` and `new_header` follow "--- " and "+++ " (a name, a tab and a time,
    // as the caller makes them). The output is appended to `out`; `written` is called
    // after every line. With `colour`, the headers are bold, the hunk lines cyan,
    // deleted lines red and inserted lines green (ANSI sequences, as diff --color).
    UnifiedDiff(std::string old_header, std::string new_header, std::uint64_t context, bool colour, std::string& out,
                std::function<void()> written);

    // As diff's -I: changes whose lines all match `filter` (which outlives the diff) make
    // no hunk of their own; one joins the hunk before it only within its context.
    void ignore_matching(const LineFilter* filter) noexcept { filter_ = filter; }
    // As diff's -p and -F: each hunk's header ends with the nearest line before the hunk
    // in the Old File that matches `lines` (leading white space and what lies past 40
    // bytes left out), or with the one found for a hunk before.
    void show_function(const LineFilter* lines) noexcept { function_lines_ = lines; }

    void put_block(const Block& block, const AlignedFiles& files) override;
    void finish(const AlignedFiles& files) override;

    // Whether any hunk was written.
    [[nodiscard]] bool differ() const noexcept { return headers_written_; }
    // The deleted and inserted lines, blank lines taken out of the comparison not counted.
    [[nodiscard]] std::uint64_t deleted() const noexcept { return deleted_; }
    [[nodiscard]] std::uint64_t inserted() const noexcept { return inserted_; }

private:
    void open_hunk();
    // Ends the hunk with the first `trailing` lines of the held block.
    void close_hunk(std::uint64_t trailing);
    void write_hunk(const AlignedFiles& files);
    void append_function(std::uint64_t first, const AlignedFiles& files);

    std::string old_header_;
    std::string new_header_;
    std::uint64_t context_;
    bool colour_;
    std::string& out_;
    std::function<void()> written_;
    const LineFilter* filter_ = nullptr;
    const LineFilter* function_lines_ = nullptr;
    std::uint64_t searched_from_ = 0;          // the Old File's lines before this were looked at
    std::uint64_t function_line_ = ~std::uint64_t{0}; // the last line found
    bool headers_written_ = false;
    std::uint64_t deleted_ = 0;
    std::uint64_t inserted_ = 0;

    bool open_ = false;       // a hunk is being gathered
    bool has_change_ = false; // it holds a change that is not only ignored blank lines
    std::vector<Block> hunk_; // its blocks, the unchanged ones cut to the context shown
    bool has_before_ = false; // the unchanged block before the next hunk
    Block before_;
    bool has_held_ = false; // an unchanged block after the hunk's last change, short
    Block held_;            // enough to join the hunk if another change follows
};

} // namespace verodyne::engine
