// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Answers the text comparison's look-aheads without walking line by line: "the first
// line at or after line N of this file that equals line J of the other file, or is
// blank". Built over both files when walking gets costly. Every line gets a key (a hash
// of the bytes that take part under the options); lines of either file with the same key
// form a group, and each file keeps the ascending list of its lines in every group. The
// comparison's cursors only move forward, so each list and the list of blank lines is
// read through once. Lines that share a key but differ are told apart by the caller's
// comparison.

#include "engine/table_memory.hpp"
#include "engine/text_lines.hpp"

#include <atomic>
#include <cstdint>
#include <vector>

namespace verodyne::engine {

// A line's key: lines that are equal under the options get the same key (a hash of the
// bytes that take part, and of the line end unless it is ignored). Lines with the same
// key may still differ. A probe may keep only some bits of it.
[[nodiscard]] std::uint64_t line_key(const text::LineFile& file, const text::Line& line, const TextOptions& options,
                                     text::LineText& text, const Probe* probe = nullptr);

class LineIndex {
public:
    // Builds the index once; false (and nothing built) when a file has more lines than
    // the index can number, when it would not fit in the memory that the system has
    // available, or when `stop` is raised meanwhile; the look-aheads then walk. A probe
    // counts the lines keyed and the indexes built, and may weaken the keys or set the
    // memory available.
    bool build(const text::LineTable& old_lines, const text::LineTable& new_lines, const TextOptions& options,
               const std::atomic<bool>* stop = nullptr, Probe* probe = nullptr);
    [[nodiscard]] bool built() const noexcept { return built_; }

    // In file `side` (0 the Old File, 1 the New File): the first line numbered `from` or
    // later that is blank, or that is in the group of line `other_line` of the other file
    // and for which `equal(line_number)` holds. `from` must not go down between calls for
    // the same side. False when there is none before the end of the file.
    template <class Equal>
    bool find_from(int side, std::uint64_t from, std::uint64_t other_line, Equal&& equal, std::uint64_t& found)
    {
        File& f = files_[side];
        while (f.blank_next < f.blanks.size() && f.blanks[f.blank_next] < from)
            ++f.blank_next;
        const std::uint64_t next_blank = f.blank_next < f.blanks.size() ? f.blanks[f.blank_next] : no_line;
        const std::uint32_t g = files_[1 - side].group_of[other_line];
        std::uint32_t& c = f.cursor[g];
        const std::uint32_t end = f.begin[g + 1];
        while (c < end && f.order[c] < from)
            ++c;
        for (std::uint32_t j = c; j < end && f.order[j] < next_blank; ++j)
            if (equal(f.order[j])) {
                found = f.order[j];
                return true;
            }
        if (next_blank == no_line)
            return false;
        found = next_blank;
        return true;
    }

private:
    static constexpr std::uint64_t no_line = ~std::uint64_t{0};
    static constexpr std::uint32_t no_group = ~std::uint32_t{0};

    // The files' columns lie in two tables of the index, one for the columns of lines and
    // one for those of groups.
    struct File {
        std::vector<std::uint32_t> blanks; // numbers of the blank lines, ascending
        std::size_t blank_next = 0;
        std::uint32_t* group_of = nullptr; // each line's group
        std::uint32_t* begin = nullptr;    // group g's lines are order[begin[g] .. begin[g+1])
        std::uint32_t* cursor = nullptr;   // first entry of group g not yet passed
        std::uint32_t* order = nullptr;    // line numbers grouped, ascending in a group
    };

    bool build_files(const text::LineTable& old_lines, const text::LineTable& new_lines, const TextOptions& options,
                     const std::atomic<bool>* stop, Probe* probe);

    bool tried_ = false;
    bool built_ = false;
    File files_[2];
    Table<std::uint32_t> line_columns_;
    Table<std::uint32_t> group_columns_;
};

} // namespace verodyne::engine
