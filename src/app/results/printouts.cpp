// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/results/printouts.hpp"

#include "app/results/folder_results.hpp"

#include "app/results/hex_results.hpp"
#include "app/results/printer_stream.hpp"
#include "app/results/text_results.hpp"
#include "engine/aligned_pair.hpp"
#include "engine/hex_compare.hpp"
#include "engine/unified_diff.hpp"

#include <algorithm>
#include <new>

namespace verodyne::app {

namespace {

// Turns a finished comparison into lines on a PrinterStream. Each printout opens the stream,
// writes the heading and then its lines, stops at the first refused write and returns what close
// says. The heading's own result is ignored on purpose: the stream remembers a failure, refuses
// what follows and reports it from close. The unified diff is the exception in that it is first
// made whole in memory, by make_unified, and then cut into lines for the printer.
bool print_heading(PrinterStream& p, const std::string& old_name, const std::string& new_name)
{
    return p.printf("Old File: %s\n", old_name.c_str()) && p.printf("New File: %s\n", new_name.c_str());
}

} // namespace

bool print_lb(const TextResultsModel& lines, const std::string& old_name, const std::string& new_name, Phrase& error)
{
    PrinterStream p;
    if (!p.open(error))
        return false;
    print_heading(p, old_name, new_name);
    std::string room;
    for (std::size_t i = 0; i < lines.count(); ++i) {
        const std::string_view line = lines.line(i, room);
        // An empty view has no last character to drop: size() - 1 would wrap round to a huge
        // count.
        if (!line.empty())
            p.write(line.data(), line.size() - 1);
        if (!p.write("\n\r", 2))
            break;
    }
    return p.close(error);
}

UnifiedTrouble make_unified(const engine::AlignedPair& pair, const std::string& old_name, const std::string& new_name,
                            std::string& diff)
{
    diff.clear();
    if (pair.damaged())
        return UnifiedTrouble::changed;
    // A file that shrinks while it is looked through reads as zeros where it lost pages.
    if (pair.binary())
        return pair.damaged() ? UnifiedTrouble::changed : UnifiedTrouble::zero_byte;
    try {
        pair.write_unified(diff, engine::unified_label(old_name.c_str()), engine::unified_label(new_name.c_str()));
    } catch (const std::bad_alloc&) {
        // What was written before the memory ran out is dropped, so the caller gets a whole diff
        // or an empty one.
        diff.clear();
        return UnifiedTrouble::no_memory;
    }
    // A file that shrank under the diff was read as zeros there.
    if (pair.damaged()) {
        diff.clear();
        return UnifiedTrouble::changed;
    }
    return UnifiedTrouble::none;
}

bool print_unified(const engine::AlignedPair& pair, const std::string& old_name, const std::string& new_name,
                   Phrase& error)
{
    // The diff is made before the printer is opened, so a diff that cannot be made starts no print
    // job and leaves a target file untouched.
    std::string diff;
    switch (make_unified(pair, old_name, new_name, diff)) {
    case UnifiedTrouble::none:
        break;
    case UnifiedTrouble::changed:
        error = VERODYNE_WINDOW_TEXT("A compared file changed after the comparison; compare again.");
        return false;
    case UnifiedTrouble::zero_byte:
        error = VERODYNE_WINDOW_TEXT("A compared file holds a zero byte, which a unified diff cannot hold.");
        return false;
    case UnifiedTrouble::no_memory:
        error = VERODYNE_WINDOW_TEXT("Not enough memory to make the differences.");
        return false;
    }
    PrinterStream p;
    if (!p.open(error))
        return false;
    print_heading(p, old_name, new_name);
    for (std::size_t at = 0; at < diff.size();) {
        // A last line without a line feed makes find return npos, which min turns into the end of
        // the text. For "a\nb" the loop writes bytes [0, 1), then [2, 3), and stops with at = 4.
        const std::size_t end = std::min(diff.find('\n', at), diff.size());
        if (!p.write(diff.data() + at, end - at) || !p.write("\n\r", 2))
            break;
        at = end + 1;
    }
    return p.close(error);
}

bool print_folders(const FolderResultsModel& entries, const std::string& old_name, const std::string& new_name,
                   Phrase& error)
{
    PrinterStream p;
    if (!p.open(error))
        return false;
    print_heading(p, old_name, new_name);
    for (const std::string& line : entries.lines())
        if (!p.write(line.data(), line.size()) || !p.write("\n\r", 2))
            break;
    return p.close(error);
}

bool print_hex(const HexResultsModel& rows, const std::string& old_name, const std::string& new_name, Phrase& error)
{
    PrinterStream p;
    if (!p.open(error))
        return false;
    print_heading(p, old_name, new_name);
    std::string text;
    for (std::size_t i = 0; i < rows.count(); ++i) {
        text.clear();
        // No line ends are added here, unlike in the other printouts: the text goes out just as it
        // was appended.
        engine::append_hex_print_lines(rows.row(i), text);
        if (!p.write(text.data(), text.size()))
            break;
    }
    return p.close(error);
}

} // namespace verodyne::app
