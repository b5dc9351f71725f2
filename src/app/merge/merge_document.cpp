// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/merge/merge_document.hpp"

#include <algorithm>
#include <cstring>
#include <new>
#include <tuple>

namespace verodyne::app {

using engine::MergeLines;
using engine::MergeRecord;
using engine::MergeSide;
using Kind = MergeRecord::Kind;

namespace {

// Holds a three-way merge as a list of records that can be shown, resolved, edited, undone and
// saved. make loads and merges the files; after that put is the one place that changes the
// records, reached through resolve, replace, undo and redo. records_, resolutions_ and edits_ run
// in parallel, one entry per record, and row_starts_ and result_starts_ hold running totals that
// lay_out renews after each change. An edit overrides a resolution, and a resolution decides a
// conflict. Rows, text, line ends and the saved result are worked out from these on demand.
constexpr int index(MergeSide side) noexcept
{
    return static_cast<int>(side);
}

// Keeps every record the merge reports.
class Records final : public engine::MergeSink {
public:
    // Keeps a reference, so the vector must outlive the sink; make passes the new document's own
    // records_.
    explicit Records(std::vector<MergeRecord>& records) : records_(records) {}
    void put_record(const MergeRecord& record, const engine::MergeFiles&) override { records_.push_back(record); }

private:
    std::vector<MergeRecord>& records_;
};

class ToString final : public engine::MergeOutput {
public:
    explicit ToString(std::string& out) : out_(out) {}
    void write(std::string_view bytes) override { out_.append(bytes); }

private:
    std::string& out_;
};

} // namespace

// Returns null on failure, with the reason in problem, and a document once everything in it is
// laid out. An allocation that fails inside the try block ends in the handler below, and the
// unique_ptr frees the half-built document.
std::unique_ptr<MergeDocument> MergeDocument::make(const std::array<std::string, 3>& names,
                                                   const std::atomic<bool>& stop, MergeProblem& problem)
{
    problem = {};
    try {
        engine::MergeLoad load = engine::load_merge_files(names[0].c_str(), names[1].c_str(), names[2].c_str());
        if (!load.ok) {
            problem.kind = load.out_of_memory ? MergeProblem::Kind::no_memory : MergeProblem::Kind::unreadable;
            problem.side = load.failed;
            problem.error_number = load.error_number;
            return nullptr;
        }
        std::unique_ptr<MergeDocument> d(new MergeDocument);
        Records sink(d->records_);
        const engine::MergeOptions options;
        const engine::MergeOutcome outcome =
            engine::merge_loaded(load.files[0], load.files[1], load.files[2], options, sink, stop);
        switch (outcome.end) {
        case engine::MergeEnd::completed:
            break;
        case engine::MergeEnd::binary:
            problem.kind = MergeProblem::Kind::binary;
            problem.side = outcome.binary_side;
            return nullptr;
        case engine::MergeEnd::stopped:
            problem.kind = MergeProblem::Kind::stopped;
            return nullptr;
        case engine::MergeEnd::no_memory:
            problem.kind = MergeProblem::Kind::no_memory;
            return nullptr;
        }
        for (int s = 0; s < engine::merge_sides; ++s) {
            // Moved after the merge, which still reads load.files. The records refer to lines by
            // number and offset, so they hold for the moved files.
            d->files_[s] = std::move(load.files[s]);
            // Where each line begins, and where the last one ends.
            const auto* bytes = reinterpret_cast<const char*>(d->files_[s].data());
            const std::uint64_t length = d->files_[s].length();
            std::vector<std::uint64_t>& starts = d->line_starts_[s];
            // A file has one line fewer than it has entries: "a", line feed, "bc" is four bytes
            // long and gives 0, 2, 4, so two lines; an empty file gives 0 alone and no line.
            // line_text and split rely on the closing entry to find where the last line ends.
            starts.push_back(0);
            for (std::uint64_t at = 0; at < length;) {
                const void* lf = std::memchr(bytes + at, '\n', static_cast<std::size_t>(length - at));
                if (lf == nullptr)
                    break;
                at = static_cast<std::uint64_t>(static_cast<const char*>(lf) - bytes) + 1;
                starts.push_back(at);
            }
            if (starts.back() != length)
                starts.push_back(length); // a last line without a line feed
        }
        // Records that are no conflict stay at open as well; taken looks at the kind first, so it
        // has no effect there.
        d->resolutions_.assign(d->records_.size(), Resolution::open);
        d->edits_.assign(d->records_.size(), nullptr);
        // Lines typed into the result end as MINE's first line ends.
        if (d->line_starts_[0].size() > 1) {
            const std::uint64_t end = d->line_starts_[0][1];
            const auto* bytes = reinterpret_cast<const char*>(d->files_[0].data());
            // end is where the second line starts: for "x", carriage return, line feed it is 3,
            // and bytes 2 and 1 are looked at. The test for 2 keeps the second index from going
            // below zero.
            d->crlf_ = end >= 2 && bytes[end - 1] == '\n' && bytes[end - 2] == '\r';
        }
        // Ascending record numbers, which the binary searches in next_open_conflict need.
        for (std::size_t i = 0; i < d->records_.size(); ++i)
            if (d->records_[i].kind == Kind::conflict)
                d->conflicts_.push_back(i);
        // Comes last since it reads the resolutions and edits set up above.
        d->lay_out(0);
        return d;
    } catch (const std::bad_alloc&) {
        problem.kind = MergeProblem::Kind::no_memory;
        return nullptr;
    }
}

// The lines an unedited record gives to the result, as up to two stretches in order. The kind
// decides, except for a conflict, where the resolution does. none has a count of zero, so callers
// can add the two counts without testing for it.
std::array<MergeDocument::Taken, 2> MergeDocument::taken(std::size_t i) const noexcept
{
    const MergeRecord& r = records_[i];
    const Taken none{MergeSide::mine, MergeLines{r.of(MergeSide::mine).first, 0, r.of(MergeSide::mine).offset, 0}};
    const Taken mine{MergeSide::mine, r.of(MergeSide::mine)};
    const Taken yours{MergeSide::yours, r.of(MergeSide::yours)};
    switch (r.kind) {
    case Kind::same:
    case Kind::mine:
    case Kind::both:
        return {mine, none};
    case Kind::yours:
        return {yours, none};
    case Kind::conflict:
        break;
    }
    switch (resolutions_[i]) {
    case Resolution::open:
        return {none, none};
    case Resolution::mine:
        return {mine, none};
    case Resolution::yours:
        return {yours, none};
    case Resolution::both:
        return {mine, yours};
    // The text of an edited conflict is in edits_, which the callers look at before they come
    // here.
    case Resolution::edited:
        break;
    }
    return {none, none};
}

// An edit counts even when it has no lines: an empty one gives 0, while a null pointer falls back
// on the record's own lines.
std::uint64_t MergeDocument::taken_lines(std::size_t i) const noexcept
{
    if (edits_[i])
        return edits_[i]->starts.size();
    const std::array<Taken, 2> t = taken(i);
    return t[0].lines.count + t[1].lines.count;
}

// Renews both running totals from record from onward. The entries up to and including from must
// already be right, which holds when no record before it changed. With 2 lines in MINE, 1 in
// OLDER, 3 in YOURS and 2 taken, a record takes 3 rows and 2 result lines.
void MergeDocument::lay_out(std::size_t from)
{
    // One entry more than there are records: the first stays 0 and the last holds the total.
    row_starts_.resize(records_.size() + 1, 0);
    result_starts_.resize(records_.size() + 1, 0);
    for (std::size_t i = from; i < records_.size(); ++i) {
        const MergeRecord& r = records_[i];
        // Room for each file's lines (OLDER's too, for Show Older) and the result's; an
        // open conflict has a row at least, where the result shows it.
        const std::uint64_t taken = taken_lines(i);
        std::uint64_t n = std::max({r.of(MergeSide::mine).count, r.of(MergeSide::older).count,
                                    r.of(MergeSide::yours).count, taken});
        // Asks for the kind and not the resolution, so a conflict keeps its row after it is
        // resolved.
        if (r.kind == Kind::conflict)
            n = std::max<std::uint64_t>(n, 1);
        row_starts_[i + 1] = row_starts_[i] + n;
        result_starts_[i + 1] = result_starts_[i] + taken;
    }
}

// Finds the last record that starts at or before the row. With starts 0, 3, 3, 5, row 3 gives
// record 2, passing over record 1, which has no rows. A row at or past the total gives the number
// of records, so row() needs a row that exists.
std::size_t MergeDocument::record_at(std::uint64_t row) const noexcept
{
    const auto it = std::upper_bound(row_starts_.begin(), row_starts_.end(), row);
    return static_cast<std::size_t>(std::max<std::ptrdiff_t>(it - row_starts_.begin() - 1, 0));
}

// The line without its line feed and the carriage return before it. The view points into files_,
// nothing is copied. line must be below the file's line count, since the entry after it is read.
std::string_view MergeDocument::line_text(MergeSide side, std::uint64_t line) const noexcept
{
    const std::vector<std::uint64_t>& starts = line_starts_[index(side)];
    const std::uint64_t begin = starts[line];
    std::uint64_t end = starts[line + 1];
    const auto* bytes = reinterpret_cast<const char*>(files_[index(side)].data());
    if (end > begin && bytes[end - 1] == '\n')
        --end;
    if (end > begin && bytes[end - 1] == '\r')
        --end;
    return {bytes + begin, static_cast<std::size_t>(end - begin)};
}

// Works out one row of the three columns. A cell is filled where its side still has a line at this
// depth and otherwise keeps its default, which pads the shorter sides. With older set, the middle
// column shows OLDER in place of the result.
MergeDocument::Row MergeDocument::row(std::uint64_t r, bool older) const
{
    Row row;
    row.record = record_at(r);
    const std::size_t i = row.record;
    const MergeRecord& rec = records_[i];
    const std::uint64_t k = r - row_starts_[i];
    const auto file_cell = [&](MergeSide side) {
        Cell c;
        const MergeLines& lines = rec.of(side);
        if (k < lines.count) {
            c.kind = Cell::Kind::line;
            c.number = lines.first + k;
            c.text = line_text(side, c.number);
        }
        return c;
    };
    row.cells[static_cast<int>(MergeColumn::mine)] = file_cell(MergeSide::mine);
    row.cells[static_cast<int>(MergeColumn::yours)] = file_cell(MergeSide::yours);
    Cell& middle = row.cells[static_cast<int>(MergeColumn::result)];
    if (older) {
        middle = file_cell(MergeSide::older);
        return row;
    }
    // Checked before the resolution, since an edit replaces whatever the record would give. A
    // record edited down to nothing leaves the cell at its default.
    if (edits_[i]) {
        const EditedLines& e = *edits_[i];
        if (k < e.starts.size()) {
            middle.kind = Cell::Kind::line;
            middle.number = result_starts_[i] + k;
            middle.text = text(middle.number);
        }
        return row;
    }
    if (rec.kind == Kind::conflict && resolutions_[i] == Resolution::open) {
        // The marker stands in the first row alone, while the sides may run on below it.
        if (k == 0)
            middle.kind = Cell::Kind::open_conflict;
        return row;
    }
    const std::array<Taken, 2> t = taken(i);
    const std::uint64_t in_first = t[0].lines.count;
    const Taken& from = k < in_first ? t[0] : t[1];
    const std::uint64_t at = k < in_first ? k : k - in_first;
    if (at < from.lines.count) {
        middle.kind = Cell::Kind::line;
        middle.number = result_starts_[i] + k;
        middle.text = line_text(from.side, from.lines.first + at);
    }
    return row;
}

std::size_t MergeDocument::record_of_line(std::uint64_t line) const noexcept
{
    // The last record that starts at or before the line holds it: a record without lines
    // starts where the next one does.
    const auto it = std::upper_bound(result_starts_.begin(), result_starts_.end(), line);
    return static_cast<std::size_t>(std::max<std::ptrdiff_t>(it - result_starts_.begin() - 1, 0));
}

// The view points into a file or into an edit's bytes, so use it before the document is changed
// again. A line past the end gives an empty view, the same as a blank line.
std::string_view MergeDocument::text(std::uint64_t line) const noexcept
{
    if (line >= result_lines())
        return {};
    const std::size_t i = record_of_line(line);
    const std::uint64_t k = line - result_starts_[i];
    if (const EditedLines* e = edits_[i].get()) {
        const std::size_t begin = e->starts[k];
        // An edit's starts have no closing entry, so its last line ends where the bytes do.
        std::size_t end = k + 1 < e->starts.size() ? e->starts[k + 1] : e->bytes.size();
        if (end > begin && e->bytes[end - 1] == '\n')
            --end;
        if (end > begin && e->bytes[end - 1] == '\r')
            --end;
        return std::string_view(e->bytes).substr(begin, end - begin);
    }
    const std::array<Taken, 2> t = taken(i);
    const Taken& from = k < t[0].lines.count ? t[0] : t[1];
    const std::uint64_t at = k < t[0].lines.count ? k : k - t[0].lines.count;
    return line_text(from.side, from.lines.first + at);
}

// Tells whether a result line is ended, not how: a carriage return and line feed count as
// line_feed too. A line past the end gives none.
engine::LineEnd MergeDocument::end(std::uint64_t line) const noexcept
{
    if (line >= result_lines())
        return engine::LineEnd::none;
    const std::size_t i = record_of_line(line);
    const std::uint64_t k = line - result_starts_[i];
    if (const EditedLines* e = edits_[i].get()) {
        const std::size_t end = k + 1 < e->starts.size() ? e->starts[k + 1] : e->bytes.size();
        return end > 0 && e->bytes[end - 1] == '\n' ? engine::LineEnd::line_feed : engine::LineEnd::none;
    }
    const std::array<Taken, 2> t = taken(i);
    const bool first = k < t[0].lines.count;
    const Taken& from = first ? t[0] : t[1];
    // A line number in the file, not in the record, as the last-line test and line_starts_ need
    // it.
    const std::uint64_t at = (first ? k : k - t[0].lines.count) + from.lines.first;
    // Take Both gives MINE's last line a line feed before YOURS' lines.
    if (first && at + 1 == from.lines.first + from.lines.count && t[1].lines.count > 0)
        return engine::LineEnd::line_feed;
    const std::vector<std::uint64_t>& starts = line_starts_[index(from.side)];
    const std::uint64_t stop = starts[at + 1];
    const auto* bytes = reinterpret_cast<const char*>(files_[index(from.side)].data());
    return stop > starts[at] && bytes[stop - 1] == '\n' ? engine::LineEnd::line_feed : engine::LineEnd::none;
}

// A conflict settled by editing is not counted, since its resolution is then edited.
std::size_t MergeDocument::conflicts_left() const noexcept
{
    return static_cast<std::size_t>(std::count_if(conflicts_.begin(), conflicts_.end(),
                                                  [this](std::size_t i) { return resolutions_[i] == Resolution::open; }));
}

// Gives a record number, not a place in conflicts_. Without a row the search begins at the first
// conflict going forward and at the last going back. The conflict at the row itself is tried last,
// so it comes back when it is the one left open.
std::optional<std::size_t> MergeDocument::next_open_conflict(std::optional<std::uint64_t> row,
                                                             bool forward) const noexcept
{
    if (conflicts_left() == 0)
        return std::nullopt;
    const std::size_t n = conflicts_.size();
    // The conflicts in order from the place: after the record of the row going forward,
    // before it going back, round at the ends.
    std::size_t start = 0;
    if (row) {
        const std::size_t here = record_at(*row);
        const auto after = std::upper_bound(conflicts_.begin(), conflicts_.end(), here);
        const auto at_or_after = std::lower_bound(conflicts_.begin(), conflicts_.end(), here);
        // With conflicts at records 2, 5, 9 and the row in record 5, forward starts at index 2 and
        // tries 9, 2, 5. Back starts at 1 + 3 - 1 = 3, and 3 + 3 - k modulo 3 gives indexes 0, 2,
        // 1, so records 2, 9, 5. Adding n - 1 instead of taking 1 away keeps the unsigned value
        // from dropping below zero.
        start = forward ? static_cast<std::size_t>(after - conflicts_.begin())
                        : static_cast<std::size_t>(at_or_after - conflicts_.begin()) + n - 1;
    } else {
        start = forward ? 0 : n - 1;
    }
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t c = conflicts_[(forward ? start + k : start + n - k) % n];
        if (resolutions_[c] == Resolution::open)
            return c;
    }
    return std::nullopt;
}

// A snapshot of one record for the history. The edit is shared, not copied; edits are const, so a
// later one takes its place and leaves the snapshot as it was.
MergeDocument::State MergeDocument::state(std::size_t i) const
{
    return {records_[i], resolutions_[i], edits_[i]};
}

engine::MergeFiles MergeDocument::merge_files() const noexcept
{
    return engine::MergeFiles(
        {reinterpret_cast<const char*>(files_[0].data()), static_cast<std::size_t>(files_[0].length())},
        {reinterpret_cast<const char*>(files_[1].data()), static_cast<std::size_t>(files_[1].length())},
        {reinterpret_cast<const char*>(files_[2].data()), static_cast<std::size_t>(files_[2].length())});
}

// Replaces count records from first with those given and reports which rows changed. It leaves the
// history alone, so undo and redo can use it too. When the numbers are equal conflicts_ is not
// rebuilt, so each record put in must have the kind of the one it replaces; resolve and replace
// keep to that.
MergeDocument::Change MergeDocument::put(std::size_t first, std::size_t count, const std::vector<State>& with)
{
    Change change;
    change.done = true;
    // Measured before lay_out overwrites the old totals, while new_rows is read after it. A record
    // that shrinks from three rows to one reports 3 and 1.
    change.first_row = row_starts_[first];
    change.old_rows = row_starts_[first + count] - row_starts_[first];
    // In place, the records after them moved only when their number changes.
    const std::size_t same = std::min(count, with.size());
    for (std::size_t k = 0; k < same; ++k) {
        records_[first + k] = with[k].record;
        resolutions_[first + k] = with[k].resolution;
        edits_[first + k] = with[k].edit;
    }
    const auto at = static_cast<std::ptrdiff_t>(first + same);
    // The three vectors are cut or widened at the same place, so that entry i still speaks of the
    // same record in each.
    if (count > same) {
        const auto n = static_cast<std::ptrdiff_t>(count - same);
        records_.erase(records_.begin() + at, records_.begin() + at + n);
        resolutions_.erase(resolutions_.begin() + at, resolutions_.begin() + at + n);
        edits_.erase(edits_.begin() + at, edits_.begin() + at + n);
    } else if (with.size() > same) {
        std::vector<MergeRecord> records;
        std::vector<Resolution> resolutions;
        std::vector<std::shared_ptr<const EditedLines>> edits;
        for (std::size_t k = same; k < with.size(); ++k) {
            records.push_back(with[k].record);
            resolutions.push_back(with[k].resolution);
            edits.push_back(with[k].edit);
        }
        records_.insert(records_.begin() + at, records.begin(), records.end());
        resolutions_.insert(resolutions_.begin() + at, resolutions.begin(), resolutions.end());
        edits_.insert(edits_.begin() + at, edits.begin(), edits.end());
    }
    // The records after the change have new numbers, so the list is built again.
    if (count != with.size()) {
        conflicts_.clear();
        for (std::size_t i = 0; i < records_.size(); ++i)
            if (records_[i].kind == Kind::conflict)
                conflicts_.push_back(i);
    }
    lay_out(first);
    change.new_rows = row_starts_[first + with.size()] - row_starts_[first];
    return change;
}

// Carries out a new step and adds it to the history. The records listed in step.before must be the
// ones now standing at step.first.
MergeDocument::Change MergeDocument::record_step(Step step)
{
    Change change = put(step.first, step.before.size(), step.after);
    change.record = step.record;
    change.caret = step.caret_after;
    // Drops the steps undone and not redone, whose record numbers refer to a state that is now
    // gone. With five steps and done_ at 3, three stay and the new one becomes the fourth.
    steps_.resize(done_);
    steps_.push_back(std::move(step));
    ++done_;
    return change;
}

// Gives a default Change and records no step when the record is no conflict or already stands as
// asked. open is accepted and takes a choice back; edited is refused, since that needs a text from
// replace. A former edit leaves the record but stays in the step, so undo brings it back.
MergeDocument::Change MergeDocument::resolve(std::size_t i, Resolution how)
{
    if (i >= records_.size() || records_[i].kind != Kind::conflict || how == Resolution::edited ||
        (resolutions_[i] == how && !edits_[i]))
        return {};
    Step step;
    step.first = i;
    step.before = {state(i)};
    step.after = {State{records_[i], how, nullptr}};
    step.record = i;
    // The record's first result line depends on the records before it, so the place is the same
    // before and after.
    step.caret_before = step.caret_after = {result_starts_[i], 0};
    return record_step(std::move(step));
}

// The step's after records now stand in the document, so their number is the count to take out.
// The step itself stays in steps_ at index done_, ready for redo.
MergeDocument::Change MergeDocument::undo()
{
    if (done_ == 0)
        return {};
    const Step& step = steps_[--done_];
    Change change = put(step.first, step.after.size(), step.before);
    change.record = step.record;
    change.caret = step.caret_before;
    return change;
}

MergeDocument::Change MergeDocument::redo()
{
    if (done_ == steps_.size())
        return {};
    const Step& step = steps_[done_++];
    Change change = put(step.first, step.before.size(), step.after);
    change.record = step.record;
    change.caret = step.caret_after;
    return change;
}

// The bytes a record puts into the result, as the base for an edit. A resolved conflict goes
// through MergeWriter with the favor that write_result would set, so the text edited matches the
// text that would be saved. An open conflict gives nothing, in keeping with its zero result lines.
std::string MergeDocument::record_bytes(std::size_t i) const
{
    if (edits_[i])
        return edits_[i]->bytes;
    if (records_[i].kind == Kind::conflict && resolutions_[i] == Resolution::open)
        return {};
    engine::MergeMarkers markers;
    markers.favor = resolutions_[i] == Resolution::yours ? engine::MergeMarkers::Favor::theirs
                    : resolutions_[i] == Resolution::both ? engine::MergeMarkers::Favor::both
                                                          : engine::MergeMarkers::Favor::ours;
    std::string bytes;
    ToString out(bytes);
    engine::MergeWriter writer(markers, out);
    writer.put_record(records_[i], merge_files());
    return bytes;
}

// Cuts a record in two after its first k lines. Each file is cut at the same k, so k must not
// exceed the count in any of them; replace calls this for runs of same lines.
std::pair<MergeRecord, MergeRecord> MergeDocument::split(const MergeRecord& r, std::uint64_t k) const noexcept
{
    MergeRecord head = r;
    MergeRecord tail = r;
    for (int s = 0; s < engine::merge_sides; ++s) {
        const std::vector<std::uint64_t>& starts = line_starts_[s];
        const MergeLines& l = r.lines[s];
        const std::uint64_t cut = starts[l.first + k];
        head.lines[s] = {l.first, k, l.offset, cut - l.offset};
        tail.lines[s] = {l.first + k, l.count - k, cut, l.offset + l.bytes - cut};
    }
    return {head, tail};
}

// Notes where each line starts: "a", line feed, "b" gives 0 and 2. Empty bytes give no lines but
// still a pointer that is not null, which marks a record as emptied by an edit.
std::shared_ptr<const MergeDocument::EditedLines> MergeDocument::edited_lines(std::string bytes)
{
    auto e = std::make_shared<EditedLines>();
    e->bytes = std::move(bytes);
    for (std::size_t at = 0; at < e->bytes.size();) {
        e->starts.push_back(at);
        const std::size_t lf = e->bytes.find('\n', at);
        at = lf == std::string::npos ? e->bytes.size() : lf + 1;
    }
    return e;
}

// Replaces the text between two places of the result as one step. It puts the places in order,
// brings the text to the result's line ends, finds the records touched, splits off the untouched
// lines of same runs, then joins the bytes of the rest, cuts them and stores them as an edit.
// record names a record without result lines to type into. A default Change means that nothing was
// changed.
MergeDocument::Change MergeDocument::replace(engine::TextPlace from, engine::TextPlace to, std::string_view text,
                                             std::optional<std::size_t> record)
{
    const std::uint64_t n = result_lines();
    // A place after a last line without a line end stands at that line's end.
    const auto normal = [&](engine::TextPlace p) {
        p = text_edit::valid(*this, p);
        // If line n - 1 is "abc" without a line end, the place n, 0 becomes n - 1, 3.
        if (p.line == n && n > 0 && end(n - 1) == engine::LineEnd::none)
            p = {n - 1, this->text(n - 1).size()};
        return p;
    };
    from = normal(from);
    to = normal(to);
    if (std::tie(to.line, to.byte) < std::tie(from.line, from.byte))
        std::swap(from, to);
    // The text put in, its line feeds as the result's line ends.
    std::string put_in;
    std::uint64_t breaks = 0;
    std::size_t after_break = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // A carriage return directly before a line feed makes one break with it; one that stands
        // alone is kept as a character.
        if (c == '\n' || (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) {
            i += c == '\r' ? 1 : 0;
            put_in.append(crlf_ ? "\r\n" : "\n");
            ++breaks;
            after_break = put_in.size();
        } else {
            put_in.push_back(c);
        }
    }
    const std::size_t tail_bytes = put_in.size() - after_break;
    // Putting in "a", a line break and "b" with plain line feeds gives one break, after_break 2
    // and tail_bytes 1, so the caret goes to byte 1 of the next line. Without a break it moves
    // along the same line from from.byte.
    const engine::TextPlace caret{from.line + breaks, (breaks == 0 ? from.byte : 0) + tail_bytes};

    // The records the edit touches, [a, b], and the bytes they have from the result.
    std::size_t a = 0;
    std::size_t b = 0;
    std::string bytes;
    std::size_t cut_from = 0;
    std::size_t cut_to = 0;
    // A record without lines starts at the same result line as the record after it, so the place
    // alone cannot name it and the caller passes record. The tests make sure that it still has no
    // lines and starts at that line.
    const bool into_empty = from == to && from.byte == 0 && record && *record < records_.size() &&
                            result_line_count(*record) == 0 && result_starts_[*record] == from.line;
    if (into_empty) {
        // Text put in where a record has no lines: lines of that record, ended.
        a = b = *record;
        if (put_in.empty())
            return {};
        // An unfinished last line would run into the first line of the next record. The caret was
        // worked out earlier, so it stays before the line end added here.
        if (breaks == 0 || after_break != put_in.size())
            put_in.append(crlf_ ? "\r\n" : "\n");
        bytes = put_in;
    } else {
        if (n == 0)
            return {};
        // A place after the last line has no record of its own, so it counts as lying in the last
        // one.
        const std::uint64_t last_line = std::min(to.line, n - 1);
        a = record_of_line(std::min(from.line, n - 1));
        b = record_of_line(last_line);
        // The lines of a run of same lines that the edit does not touch stay in it.
        std::vector<State> before;
        // Taken before any split, so that undo puts back these very records.
        for (std::size_t i = a; i <= b; ++i)
            before.push_back(state(i));
        std::vector<State> after = before;
        std::size_t head = 0; // a part of record a before the edit, kept
        if (!edits_[a] && records_[a].kind == Kind::same && from.line > result_starts_[a]) {
            const auto [h, t] = split(records_[a], from.line - result_starts_[a]);
            after.front().record = t;
            after.insert(after.begin(), State{h, Resolution::open, nullptr});
            head = 1;
        }
        bool tail = false;
        if (!edits_[b] && records_[b].kind == Kind::same && last_line + 1 < result_starts_[b + 1]) {
            const MergeRecord& r = after.back().record;
            const auto [h, t] = split(r, r.of(MergeSide::mine).count - (result_starts_[b + 1] - last_line - 1));
            after.back().record = h;
            after.push_back(State{t, Resolution::open, nullptr});
            tail = true;
        }
        // The touched records' bytes (a run of same lines has MINE's), and where the
        // edit lies in them.
        const std::uint64_t first_line = head == 1 ? from.line : result_starts_[a];
        const std::size_t touched_end = after.size() - (tail ? 1 : 0);
        for (std::size_t k = head; k < touched_end; ++k) {
            const State& st = after[k];
            // A record made by a split is not in records_ yet, so its text comes straight from the
            // file. The others are found at a + k - head: with a front split off, entry 2 of after
            // is record a + 1.
            if (!st.edit && st.record.kind == Kind::same)
                bytes += merge_files().text(MergeSide::mine, st.record.of(MergeSide::mine));
            else
                bytes += record_bytes(a + k - head);
        }
        // Offsets of the places in the touched bytes.
        const auto offset_of = [&](engine::TextPlace p) {
            std::size_t at = 0;
            for (std::uint64_t line = first_line; line < p.line; ++line) {
                const std::size_t lf = bytes.find('\n', at);
                at = lf == std::string::npos ? bytes.size() : lf + 1;
            }
            // With bytes of "ab", line feed, "cd", line feed and first_line 7, the place 8, 1 lies
            // at 3 + 1 = 4, before the "d". The limit holds back a place past the end.
            return std::min(bytes.size(), at + p.byte);
        };
        cut_from = offset_of(from);
        cut_to = std::max(cut_from, offset_of(to));
        std::string edited = bytes.substr(0, cut_from) + put_in + bytes.substr(cut_to);
        // Putting in what is already there adds no step, and the steps waiting for redo are kept.
        if (edited == bytes)
            return {};
        // The edited lines go to the first record touched; the others touched have none.
        for (std::size_t k = head; k < touched_end; ++k) {
            State& st = after[k];
            // An edit without lines keeps the other records empty; a null one would bring their
            // own lines back into the result.
            st.edit = edited_lines(k == head ? edited : std::string());
            // An edit settles a conflict, even one that was still open.
            if (st.record.kind == Kind::conflict)
                st.resolution = Resolution::edited;
        }
        Step step;
        step.first = a;
        step.before = std::move(before);
        step.after = std::move(after);
        // The record that got the text, numbered as it is once the front has been split off.
        step.record = a + head;
        step.caret_before = from;
        step.caret_after = caret;
        return record_step(std::move(step));
    }
    // One record is replaced by itself with an edit, so the record numbers and conflicts_ stay as
    // they are.
    Step step;
    step.first = a;
    step.before = {state(a)};
    State st = state(a);
    st.edit = edited_lines(bytes);
    if (st.record.kind == Kind::conflict)
        st.resolution = Resolution::edited;
    step.after = {st};
    step.record = a;
    step.caret_before = from;
    step.caret_after = caret;
    return record_step(std::move(step));
}

// Writes the records in order, edits byte for byte and the rest through MergeWriter. The caller's
// favor applies to conflicts still open; a resolved one sets its own.
void MergeDocument::write_result(engine::MergeOutput& out, const engine::MergeMarkers& markers) const
{
    const engine::MergeFiles files = merge_files();
    // A copy, as favor changes from record to record while the caller's markers stay the same.
    engine::MergeMarkers resolved = markers;
    for (std::size_t i = 0; i < records_.size(); ++i) {
        if (edits_[i]) {
            out.write(edits_[i]->bytes);
            continue;
        }
        // A conflict resolved is written as verodyne-cli --merge writes every conflict
        // with --ours, --theirs or --union.
        switch (resolutions_[i]) {
        // Records that are no conflict come here too, as their resolution stays open.
        case Resolution::open:
            resolved.favor = markers.favor;
            break;
        case Resolution::mine:
            resolved.favor = engine::MergeMarkers::Favor::ours;
            break;
        case Resolution::yours:
            resolved.favor = engine::MergeMarkers::Favor::theirs;
            break;
        case Resolution::both:
            resolved.favor = engine::MergeMarkers::Favor::both;
            break;
        case Resolution::edited:
            break;
        }
        engine::MergeWriter writer(resolved, out);
        writer.put_record(records_[i], files);
    }
}

// Collects in memory the same bytes that write_result would send to a file.
std::string MergeDocument::result_text(const engine::MergeMarkers& markers) const
{
    std::string text;
    ToString out(text);
    write_result(out, markers);
    return text;
}

} // namespace verodyne::app
