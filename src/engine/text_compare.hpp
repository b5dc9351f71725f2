// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The line-by-line comparison of the Old File and the New File.

#include "engine/file_buffer.hpp"
#include "engine/probe.hpp"
#include "engine/progress.hpp"
#include "engine/text_records.hpp"

#include <atomic>
#include <cstdint>
#include <string_view>

namespace verodyne::engine {

struct TextOptions {
    bool ignore_leading = false;  // spaces at the start of a line take no part
    bool ignore_trailing = false; // spaces at the end of a line (before its CR) take no part
    bool show_all = false;        // also report the lines that are the same in both files
    // Blank lines are taken out of both files: never reported, never the end of a
    // look-ahead; the line numbers stay the files' own.
    bool ignore_blank_lines = false;
    // 1..10: every tab expands to spaces up to the next multiple of this many columns (a
    // column is a byte), in the comparison and in the result lines; 0 leaves tabs as they
    // are. Larger counts are taken as 10.
    unsigned tab_count = 0;
    bool ignore_line_ends = false; // a line's closing carriage return takes no part
    // The tie-break between a deletion and an insertion compares how far each look-ahead
    // went rather than the line numbers it reached.
    bool nearest_match = false;
    // The smallest set of deleted and inserted lines (best_match.hpp) in place of the
    // look-ahead walk; the other options keep their meaning.
    bool best_match = false;
    // Tests: watches the work and may change how memory is seen (probe.hpp). Null in the
    // program.
    Probe* probe = nullptr;
};

namespace text {
struct Options;
}
// How lines are compared under the options.
[[nodiscard]] text::Options line_options_of(const TextOptions& options) noexcept;

// Receives the result lines in the order they are made: "Del(#0001) beta ",
// "Ins(#0002) omega ", "0002/0001 gamma ". Every line ends in the one space that
// stands for the line end. The view is valid only during the call.
class TextSink {
public:
    virtual ~TextSink() = default;
    virtual void put_line(std::string_view line) = 0;
};

// How the look-aheads are answered; all give the same result lines. With the line index
// at hand (indexed, always_index), and Show all data off, the lines both files begin with
// are first passed by comparing their bytes (one count of their line ends, no line table
// for them); the walk takes every line from the first.
enum class LookAhead {
    walk,         // line by line from the cursor
    indexed,      // walks while they stay short, then the line index of both files
    always_index, // the line index from the first look-ahead on (to hold it against the walk)
};

enum class TextEnd {
    completed, // every line was compared
    stopped,   // the stop request ended it; what was reported stands
    no_memory, // the line tables did not fit in memory (or a result line could not be
               // made); what was reported before stands
};

// Compares the two loaded files line by line and reports every result line to `sink`
// (made by append_result_line from its record).
// The buffers are consumed: they are released when the comparison ends, stopped or
// not. `stop` is looked at while the line tables and the line index are built, before
// each step of the main loop, every few thousand lines of a look-ahead walk and before
// each line of the tails; once it is raised nothing more is reported. `progress`, when
// given, counts the bytes of both files up to their current lines.
// With options.best_match the lines come from Best Match instead of the walk.
TextEnd compare_text(FileBuffer old_file, FileBuffer new_file, const TextOptions& options, TextSink& sink,
                     const std::atomic<bool>& stop, LookAhead look_ahead = LookAhead::walk,
                     Progress* progress = nullptr);
// The same, with the records of the result lines.
TextEnd compare_text(FileBuffer old_file, FileBuffer new_file, const TextOptions& options, RecordSink& sink,
                     const std::atomic<bool>& stop, LookAhead look_ahead = LookAhead::walk,
                     Progress* progress = nullptr);

} // namespace verodyne::engine
