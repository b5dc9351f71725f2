// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/results/printouts.hpp"

#include "app/results/hex_results.hpp"
#include "app/results/printer_stream.hpp"
#include "app/results/text_results.hpp"
#include "app/window/long_task.hpp"
#include "engine/aligned_pair.hpp"
#include "engine/hex_compare.hpp"
#include "engine/unified_diff.hpp"

#include <algorithm>
#include <new>
#include <optional>

namespace verodyne::app {

namespace {

// Stop is looked at once in so many lines.
constexpr std::size_t stop_every = 4096;

// The print functions ignore this result: an output that failed once keeps giving false, so the
// next write, or the closing of the device, reports it.
bool write_heading(PrintOutput& out, const std::string& old_name, const std::string& new_name)
{
    const std::string heading = printout_heading(old_name, new_name);
    return out.write(heading.data(), heading.size());
}

// The printer device, opened at the first byte, so that a printout that cannot be made
// leaves the printer file as it was and sends lp nothing.
class DeviceOutput final : public PrintOutput {
public:
    // Tries to open the device once. opened_ records the attempt and open_ its success, so after a
    // failed open further writes give false without trying again.
    bool write(const char* bytes, std::size_t count) override
    {
        if (!opened_) {
            opened_ = true;
            open_ = stream_.open(open_error_);
        }
        return open_ && stream_.write(bytes, count);
    }
    // False, with the reason, when the device could not be opened or a write failed.
    bool close(Phrase& error)
    {
        // A printout that wrote nothing still opens the device, as it always did.
        if (!opened_)
            write("", 0);
        // write can only give false, so the reason for a failed open waits in open_error_ until
        // here.
        if (!open_) {
            error = open_error_;
            return false;
        }
        return stream_.close(error);
    }
    void abandon()
    {
        // Without an open device there is nothing to undo: no file was truncated and no lp
        // started.
        if (open_)
            stream_.abandon();
    }

private:
    PrinterStream stream_;
    bool opened_ = false;
    bool open_ = false;
    Phrase open_error_;
};

} // namespace

std::string printout_heading(const std::string& old_name, const std::string& new_name)
{
    // As "%s" prints them: up to a zero byte.
    return "Old File: " + std::string(old_name.c_str()) + "\nNew File: " + std::string(new_name.c_str()) + "\n";
}

bool print_lb(const TextResultsModel& lines, const std::string& old_name, const std::string& new_name, PrintOutput& out,
              TaskControl& control)
{
    write_heading(out, old_name, new_name);
    std::string room;
    const std::size_t n = lines.count();
    for (std::size_t i = 0; i < n; ++i) {
        // Row 0 passes this test too, so a stop asked for beforehand ends the printout before its
        // first line.
        if (i % stop_every == 0 && control.stopped())
            return false;
        const std::string_view line = lines.line(i, room);
        // The guard matters: on an empty line size() - 1 would wrap round to a huge count. A
        // failure here is caught by the line end's write below.
        if (!line.empty())
            out.write(line.data(), line.size() - 1);
        if (!out.write("\n\r", 2))
            return false;
        control.progress(i + 1, n);
    }
    return true;
}

// Asks damaged() before, between and after the reads because a file can shrink at any moment. A
// shrink is reported as changed even where its zeros made the pair look binary, and a partly made
// diff is cleared.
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
                   PrintOutput& out, TaskControl& control, Phrase& error)
{
    // The whole diff is made in memory before the heading is written, so trouble in making it
    // leaves the output untouched.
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
    // make_unified takes no control, so a stop asked for while it ran is first noticed here, still
    // before any byte goes out.
    if (control.stopped())
        return false;
    write_heading(out, old_name, new_name);
    std::size_t lines = 0;
    for (std::size_t at = 0; at < diff.size(); ++lines) {
        if (lines % stop_every == 0 && control.stopped())
            return false;
        // Each piece leaves out its line feed, and one without a line feed runs to the end of the
        // diff. For "a\nb\n" (size 4) the pieces are 0 to 1 and 2 to 3; then at is 4 and the loop
        // ends without an extra empty line.
        const std::size_t end = std::min(diff.find('\n', at), diff.size());
        if (!out.write(diff.data() + at, end - at) || !out.write("\n\r", 2))
            return false;
        at = end + 1;
        control.progress(at, diff.size());
    }
    return true;
}

bool print_folders(const std::vector<std::string>& entries, const std::string& old_name, const std::string& new_name,
                   PrintOutput& out, TaskControl& control)
{
    write_heading(out, old_name, new_name);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i % stop_every == 0 && control.stopped())
            return false;
        // Entries are written whole, unlike the text results, whose last character is dropped.
        if (!out.write(entries[i].data(), entries[i].size()) || !out.write("\n\r", 2))
            return false;
        control.progress(i + 1, entries.size());
    }
    return true;
}

bool print_hex(HexResultsModel::Reader rows, const std::string& old_name, const std::string& new_name, PrintOutput& out,
               TaskControl& control)
{
    write_heading(out, old_name, new_name);
    std::string text;
    const std::size_t n = rows.count();
    for (std::size_t i = 0; i < n; ++i) {
        if (i % stop_every == 0 && control.stopped())
            return false;
        // append_hex_print_lines adds to the string, so without clearing it each row would print
        // the earlier ones again. Its text goes out as it is, with no line end added here.
        text.clear();
        engine::append_hex_print_lines(rows.row(i), text);
        if (!out.write(text.data(), text.size()))
            return false;
        control.progress(i + 1, n);
    }
    return true;
}

bool print_to_device(const PrintoutWriter& write, TaskControl& control, Phrase& error)
{
    DeviceOutput device;
    Phrase made_error;
    // A false result has three causes. With a reason given, or after a stop, the job is abandoned.
    // With neither, a write failed, and close below holds the reason: on a disk that fills up, the
    // writer gives false with an empty phrase and close names the target and the error. A stop
    // that comes after the writer has finished does not cancel the job.
    if (!write(device, control, made_error) && (*made_error.source != '\0' || control.stopped())) {
        device.abandon();
        // After a stop this phrase is normally empty, which lets a caller tell a stopped print
        // from a failed one.
        error = made_error;
        return false;
    }
    return device.close(error);
}

} // namespace verodyne::app
