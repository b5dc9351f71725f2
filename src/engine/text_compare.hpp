// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The line-by-line comparison of the Old File and the New File.

#include "engine/file_buffer.hpp"
#include "engine/progress.hpp"
#include "engine/text_options.hpp"
#include "engine/text_records.hpp"

#include <atomic>
#include <cstdint>
#include <string_view>

namespace verodyne::engine {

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
// for them), and so is every stretch of lines that both files go on with byte for byte
// behind a run of steps that found the same lines; once the rest of both files is the same byte
// for byte, and as long, nothing more is compared (with Show all data its lines are
// reported as the same, as the walk reports them). Without Show all data and Ignore
// Blank Lines the lines both files end with get no line table either: a look-ahead that
// walks into them reads them from their bytes, and they are tabled only for the line
// index. Where lines are compared as their bytes (with no option but Ignore Line Ends,
// Nearest Match and Show all data) and blank lines end a look-ahead, a look-ahead that
// goes on past its first few hundred lines passes stretches of short lines by searching
// their bytes for a blank line or one that may equal the line it looks for
// (line_search.hpp), counting what its steps would have cost. The walk takes every line
// from the first, all of them tabled.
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
