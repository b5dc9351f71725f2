// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The printouts of the results: a heading that names both files, then the results.

#include "app/session/phrase.hpp"

#include <string>

namespace verodyne::engine {
class AlignedPair;
}

namespace verodyne::app {

class TextResultsModel;
class HexResultsModel;
class FolderResultsModel;

// The text results: "Old File: %s\n", "New File: %s\n", then every line less its last
// character (the space that stands for its line end), followed by a line feed and a
// carriage return. False, with the reason in `error`, when the printer cannot be reached
// or the printing fails.
bool print_lb(const TextResultsModel& lines, const std::string& old_name, const std::string& new_name, Phrase& error);

// The hex results: the same heading, then two lines per shown row: the offset, both
// files' high digits and their characters right-aligned in 16 columns; then the low
// digits under the high ones.
bool print_hex(const HexResultsModel& rows, const std::string& old_name, const std::string& new_name, Phrase& error);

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
// writes it), each followed by a line feed and a carriage return. False, with the reason,
// also when the diff cannot be made (as make_unified tells).
bool print_unified(const engine::AlignedPair& pair, const std::string& old_name, const std::string& new_name,
                   Phrase& error);

// A folder result: the same heading (the two folders), then one line an entry, in path
// order: its status word and its path below both folders.
bool print_folders(const FolderResultsModel& entries, const std::string& old_name, const std::string& new_name,
                   Phrase& error);

} // namespace verodyne::app
