// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/compare_files.hpp"

#include "engine/aligned_pair.hpp"
#include "engine/checksum.hpp"
#include "engine/file_window.hpp"
#include "engine/identical.hpp"
#include "engine/load.hpp"
#include "engine/map_guard.hpp"
#include "engine/unified_diff.hpp"
#include "engine/verdict.hpp"

#include <cerrno>
#include <cstring>
#include <system_error>
#include <thread>
#include <utility>

namespace verodyne::engine {

namespace {

// Stands between a comparison and the caller's receivers: counts the deleted and
// inserted lines and the hex rows that hold a differing byte, and hands everything on.
class Counter final : public TextSink, public HexBatchProvider, public HexRowSink {
public:
    explicit Counter(const CompareReceivers& to) : to_(to) {}

    void put_line(std::string_view line) override
    {
        const LineKind kind = line_kind(line);
        deleted += kind == LineKind::deleted ? 1 : 0;
        inserted += kind == LineKind::inserted ? 1 : 0;
        to_.text->put_line(line);
    }

    bool request_batch(std::uint32_t count) override { return to_.hex->request_batch(count); }
    void fill(const HexRowTexts& row) override
    {
        count_row(row);
        to_.hex->fill(row);
    }
    bool hand_over(std::uint32_t filled, bool wait) override { return to_.hex->hand_over(filled, wait); }
    void keep_files(std::shared_ptr<const HexFiles> files) override { to_.hex->keep_files(std::move(files)); }

    void put_row(const HexRowTexts& row) override
    {
        count_row(row);
        to_.hex_rows->put_row(row);
    }

    std::uint64_t deleted = 0;
    std::uint64_t inserted = 0;
    std::uint64_t rows_differing = 0;

private:
    void count_row(const HexRowTexts& row) noexcept { rows_differing += differing_bytes(row) != 0 ? 1 : 0; }

    const CompareReceivers& to_;
};

void loaded(const CompareControl& control) noexcept
{
    if (control.loading != nullptr)
        control.loading->store(false);
}

CompareOutcome failed(CompareOutcome outcome, WhichFile file, int error, bool no_memory)
{
    outcome.end = no_memory ? CompareEnd::no_memory : CompareEnd::open_failed;
    outcome.file = file;
    outcome.error_number = error;
    return outcome;
}

// Step 3 for files read in windows: a read that failed (the Old File's first), and
// which file shrank.
void check_windows(CompareOutcome& outcome, const FileWindow& old_file, const FileWindow& new_file)
{
    outcome.old_file_changed = old_file.shrank();
    outcome.new_file_changed = new_file.shrank();
    for (const auto& [file, which] :
         {std::pair{&old_file, WhichFile::old_file}, std::pair{&new_file, WhichFile::new_file}}) {
        if (file->read_error() != 0) {
            outcome.end = CompareEnd::read_failed;
            outcome.file = which;
            outcome.error_number = file->read_error();
            return;
        }
    }
}

// Hex rows and checksums go through the files once from the start: two regular files
// are read a window at a time, and so are pipes, FIFOs and devices (`streams`), on to
// their end; memory stays the same whatever their size.
CompareOutcome compare_windowed(const CompareRequest& request, const CompareReceivers& receivers,
                                const CompareControl& control, CompareOutcome outcome, StreamedPair streams)
{
    FileWindow old_file;
    FileWindow new_file;
    int error = 0;
    const bool streaming = streams != StreamedPair::no;
    const auto open = [&](FileWindow& file, const char* name) {
        return streaming ? file.open_stream(name, error, &control.stop) : file.open(name, error);
    };
    const bool old_open = open(old_file, request.old_name);
    const bool new_open = old_open && open(new_file, request.new_name);
    // A device's reads may wait in the system, where no stop reaches them: until the
    // comparison ends it counts as loading.
    if (streams != StreamedPair::devices || !new_open)
        loaded(control);
    if (!new_open)
        return failed(outcome, old_open ? WhichFile::new_file : WhichFile::old_file, error, error == ENOMEM);

    if (request.mode == Mode::hex) {
        Counter counter(receivers);
        // Rows one at a time; else in batches, each row kept for the batches' taker.
        const HexResult r = receivers.hex_rows != nullptr
                                ? compare_hex(old_file, new_file, request.hex.show_all, counter, control.stop)
                                : compare_hex(old_file, new_file, request.hex, counter, control.stop);
        outcome.end = r.end == HexEnd::completed ? CompareEnd::completed : CompareEnd::stopped;
        if (r.end == HexEnd::store_failed)
            outcome.store_error = r.error_number;
        outcome.identical = r.identical;
        outcome.rows_differing = counter.rows_differing;
    } else {
        if (control.progress != nullptr)
            control.progress->start(streaming ? 0 : old_file.length() + new_file.length());
        const Sums sums = checksums(old_file, new_file, control.stop, control.progress);
        if (control.stop.load()) {
            loaded(control);
            outcome.end = CompareEnd::stopped;
            return outcome;
        }
        outcome.old_sum = sums.old_sum;
        outcome.new_sum = sums.new_sum;
    }
    loaded(control);
    check_windows(outcome, old_file, new_file);
    return outcome;
}

// Both loaded files' sums; they are independent, so the Old File's is made on a thread of
// its own beside the New File's. In pieces, so that a stop during the sums of a large pair
// ends them soon. False when the stop ended them.
bool loaded_sums(const FileBuffer& old_file, const FileBuffer& new_file, const std::atomic<bool>& stop,
                 CompareOutcome& outcome)
{
    bool old_done = false;
    bool new_done = false;
    const auto sum_old = [&] { old_done = checksum(old_file.data(), old_file.length(), stop, outcome.old_sum); };
    try {
        const std::jthread beside(sum_old);
        new_done = checksum(new_file.data(), new_file.length(), stop, outcome.new_sum);
    } catch (const std::system_error&) {
        sum_old();
        new_done = checksum(new_file.data(), new_file.length(), stop, outcome.new_sum);
    }
    return old_done && new_done;
}

// Text mode side by side: the files aligned by Best Match, kept with the alignment.
void align_pair(LoadResult files, const CompareRequest& request, const CompareReceivers& receivers,
                const CompareControl& control, CompareOutcome& outcome)
{
    AlignedPairBuilder builder(request.text);
    // The lines both files begin and end with are counted, not tabled.
    AlignOptions align = request.align;
    align.untabled_ends = true;
    const TextEnd end = align_best_match(std::move(files.old_file), std::move(files.new_file), request.text, builder,
                                         control.stop, control.progress, align);
    outcome.end = end == TextEnd::no_memory ? CompareEnd::no_memory
                  : control.stop.load()     ? CompareEnd::stopped
                                            : CompareEnd::completed;
    if (outcome.end != CompareEnd::completed)
        return;
    std::shared_ptr<AlignedPair> pair = builder.take();
    outcome.deleted = pair->deleted();
    outcome.inserted = pair->inserted();
    *receivers.pair = std::move(pair);
}

// Anything else is loaded whole (text mode, small files, and the window's hex rows of
// regular files);
// large regular files are mapped rather than read, and a
// mapping is watched so that a file that shrinks meanwhile reads as zeros, not a crash.
CompareOutcome compare_loaded(const CompareRequest& request, const CompareReceivers& receivers,
                              const CompareControl& control, CompareOutcome outcome, Sameness sameness)
{
    LoadResult files = load_files(request.old_name, request.new_name, LoadMethod::map_large, &control.stop);
    loaded(control);
    if (files.failure == LoadFailure::stopped || (files.ok() && control.stop.load())) {
        outcome.end = CompareEnd::stopped;
        return outcome;
    }
    if (!files.ok())
        return failed(outcome, files.failure == LoadFailure::old_file ? WhichFile::old_file : WhichFile::new_file,
                      files.error_number, files.out_of_memory);

    const map_guard::Watch old_guard = files.old_file.guard();
    const map_guard::Watch new_guard = files.new_file.guard();
    if (control.stop_at_fault != nullptr)
        for (const map_guard::Watch g : {old_guard, new_guard})
            map_guard::raise_on_damage(g, control.stop_at_fault);
    Counter counter(receivers);
    switch (request.mode) {
    case Mode::text: {
        // Pipes and other files of no known size are told apart in memory.
        if (sameness == Sameness::unknown)
            sameness = same_bytes(files.old_file.data(), files.old_file.length(), files.new_file.data(),
                                  files.new_file.length())
                           ? Sameness::same
                           : Sameness::different;
        outcome.identical = sameness == Sameness::same;
        if (!outcome.identical && !request.text.ignore_line_ends)
            outcome.line_ends_only = line_ends_only(files.old_file.data(), files.old_file.length(),
                                                    files.new_file.data(), files.new_file.length());
        if (receivers.pair != nullptr) {
            align_pair(std::move(files), request, receivers, control, outcome);
            break;
        }
        if (outcome.identical && !request.text.show_all) {
            outcome.end = CompareEnd::completed;
            break;
        }
        if (receivers.blocks != nullptr && request.text_files_only &&
            (files.old_file.holds_zero_byte() || files.new_file.holds_zero_byte())) {
            outcome.binary = true;
            outcome.end = CompareEnd::completed;
            break;
        }
        const TextEnd end =
            receivers.blocks != nullptr
                ? align_best_match(std::move(files.old_file), std::move(files.new_file), request.text,
                                   *receivers.blocks, control.stop, control.progress, request.align)
            : receivers.records != nullptr
                ? compare_text(std::move(files.old_file), std::move(files.new_file), request.text, *receivers.records,
                               control.stop, LookAhead::indexed, control.progress)
                : compare_text(std::move(files.old_file), std::move(files.new_file), request.text,
                               static_cast<TextSink&>(counter), control.stop, LookAhead::indexed, control.progress);
        outcome.end = end == TextEnd::no_memory ? CompareEnd::no_memory
                      : control.stop.load()     ? CompareEnd::stopped
                                                : CompareEnd::completed;
        outcome.deleted = counter.deleted;
        outcome.inserted = counter.inserted;
        break;
    }
    case Mode::hex: {
        const HexResult r = compare_hex(std::move(files.old_file), std::move(files.new_file), request.hex, counter,
                                        control.stop, control.progress);
        outcome.end = r.end == HexEnd::completed   ? CompareEnd::completed
                      : r.end == HexEnd::no_memory ? CompareEnd::no_memory
                                                   : CompareEnd::stopped;
        outcome.identical = r.identical;
        outcome.rows_differing = counter.rows_differing;
        break;
    }
    case Mode::checksum:
        outcome.end = loaded_sums(files.old_file, files.new_file, control.stop, outcome) ? CompareEnd::completed
                                                                                         : CompareEnd::stopped;
        break;
    }
    outcome.old_file_changed = old_guard != 0 && map_guard::damaged(old_guard);
    outcome.new_file_changed = new_guard != 0 && map_guard::damaged(new_guard);
    if (control.stop_at_fault != nullptr)
        for (const map_guard::Watch g : {old_guard, new_guard})
            map_guard::raise_on_damage(g, nullptr);
    return outcome;
}

} // namespace

CompareOutcome compare_files(const CompareRequest& request, const CompareReceivers& receivers,
                             const CompareControl& control)
{
    CompareOutcome outcome;
    outcome.mode = request.mode;
    // Byte-identical files have no text result line without Show all data: the sizes and
    // one pass over the bytes answer at once. Only they are identical: text mode passes
    // over blank lines and, with its options, spaces and line ends. (Hex mode shows the
    // row at the end of the files also then, and tells identical files itself.)
    const Sameness sameness =
        request.mode == Mode::text ? same_files(request.old_name, request.new_name, &control.stop) : Sameness::unknown;
    if (sameness == Sameness::same && !request.text.show_all && receivers.pair == nullptr) {
        loaded(control);
        outcome.identical = true;
        return outcome;
    }
    const bool windowed =
        request.mode == Mode::checksum || (request.mode == Mode::hex && receivers.hex_rows != nullptr);
    if (windowed && read_in_windows(request.old_name, request.new_name))
        return compare_windowed(request, receivers, control, outcome, StreamedPair::no);
    // Pipes and devices are streamed for checksums and hex rows, whatever their length:
    // the rows one at a time, or in batches (the window's), whose rows are kept in a
    // store of their own, as their bytes go by once. (Regular files in batches are
    // loaded or mapped: their rows are made again from the files.)
    if (request.mode == Mode::checksum || request.mode == Mode::hex) {
        StreamedPair streams = read_as_streams(request.old_name, request.new_name);
        // One device named twice is loaded on each side, where an endless one fills the
        // memory bound first; the window's hex rows stream it twice instead, as cmp does.
        if (streams == StreamedPair::no && request.mode == Mode::hex && receivers.hex_rows == nullptr &&
            same_device_twice(request.old_name, request.new_name))
            streams = StreamedPair::devices;
        if (streams != StreamedPair::no)
            return compare_windowed(request, receivers, control, outcome, streams);
    }
    return compare_loaded(request, receivers, control, outcome, sameness);
}

bool compares_as_text(const TextOptions& t) noexcept
{
    return t.ignore_case || t.ignore_all_space || t.ignore_space_change || t.ignore_lines != nullptr ||
           t.text_filters != nullptr;
}

namespace {

// Whether a comparison's blocks hold a change that ignore_lines does not pass over.
class Changes final : public BlockSink {
public:
    explicit Changes(const LineFilter* filter) : filter_(filter) {}
    void put_block(const Block& b, const AlignedFiles& files) override
    {
        if (b.kind == Block::Kind::changed && (filter_ == nullptr || !matches_throughout(b, files, *filter_)))
            found = true;
    }
    bool found = false;

private:
    const LineFilter* filter_;
};

} // namespace

bool differ_as_text(const char* old_name, const char* new_name, const TextOptions& text,
                    const std::atomic<bool>& stop)
{
    CompareRequest request;
    request.mode = Mode::text;
    request.old_name = old_name;
    request.new_name = new_name;
    request.text = text;
    request.text.show_all = false;
    request.text.best_match = true;
    request.align.line_ends_count = true;
    request.text_files_only = true;
    Changes changes(text.ignore_lines);
    CompareReceivers receivers;
    receivers.blocks = &changes;
    const CompareOutcome c = compare_files(request, receivers, {.stop = stop});
    return c.end != CompareEnd::completed || c.binary || c.changed() || changes.found;
}

} // namespace verodyne::engine
