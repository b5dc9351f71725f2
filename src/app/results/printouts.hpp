// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The printouts of the results: a heading that names both files, then the results. Each
// is made into a PrintOutput (the printer device, or pages for the system's printer and
// the preview), on a long task's worker for large results.

#include "app/results/hex_results.hpp"
#include "app/results/printer_stream.hpp"
#include "app/session/phrase.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace verodyne::engine {
class AlignedPair;
}

namespace verodyne::app {

class TaskControl;
class TextResultsModel;

// Writes a printout's bytes into `out`: false when it cannot be made (the reason in
// `error`, nothing written), when a write failed (`error` left empty: the output tells),
// or when `control` was stopped.
using PrintoutWriter = std::function<bool(PrintOutput& out, TaskControl& control, Phrase& error)>;

// A page's printout: its writer and its size in lines or rows, for the progress.
struct Printout {
    std::uint64_t units = 0;
    PrintoutWriter write;
};

// "Old File: %s\n", "New File: %s\n".
[[nodiscard]] std::string printout_heading(const std::string& old_name, const std::string& new_name);

// The text results: the heading, then every line less its last character (the space
// that stands for its line end), followed by a line feed and a carriage return.
bool print_lb(const TextResultsModel& lines, const std::string& old_name, const std::string& new_name,
              PrintOutput& out, TaskControl& control);

// The hex results: the same heading, then two lines per shown row: the offset, both
// files' high digits and their characters right-aligned in 16 columns; then the low
// digits under the high ones.
bool print_hex(HexResultsModel::Reader rows, const std::string& old_name, const std::string& new_name,
               PrintOutput& out, TaskControl& control);

// Why Side by Side's unified diff could not be made.
enum class UnifiedTrouble {
    none,
    changed,   // a compared file shrank after the comparison (its lost bytes read as zeros)
    zero_byte, // a compared file holds a zero byte, which the diff would write as a line feed
    no_memory,
};

// Makes the pair's unified diff into `diff` (empty when the files are the same), labelled
// as verodyne-cli -u labels the files of those names, as Save As writes it and Print
// prints it; anything but none when it cannot be made, `diff` then left empty.
[[nodiscard]] UnifiedTrouble make_unified(const engine::AlignedPair& pair, const std::string& old_name,
                                          const std::string& new_name, std::string& diff);

// Side by Side: the same heading, then the lines of the pair's unified diff (as Save As
// writes it), each followed by a line feed and a carriage return; false, with the reason,
// also when the diff cannot be made (as make_unified tells).
bool print_unified(const engine::AlignedPair& pair, const std::string& old_name, const std::string& new_name,
                   PrintOutput& out, TaskControl& control, Phrase& error);

// A folder result: the same heading (the two folders), then one line an entry, in path
// order: its status word and its path below both folders.
bool print_folders(const std::vector<std::string>& entries, const std::string& old_name,
                   const std::string& new_name, PrintOutput& out, TaskControl& control);

// Prints through the printer device: the file named by VERODYNE_PRN, else lp. False, with
// the reason, when the printout cannot be made, the device cannot be reached or printing
// fails; a print that was stopped hands nothing to the print queue.
bool print_to_device(const PrintoutWriter& write, TaskControl& control, Phrase& error);

} // namespace verodyne::app
