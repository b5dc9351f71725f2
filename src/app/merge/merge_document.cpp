// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/merge/merge_document.hpp"

#include <algorithm>
#include <cstring>
#include <new>

namespace verodyne::app {

using engine::MergeLines;
using engine::MergeRecord;
using engine::MergeSide;
using Kind = MergeRecord::Kind;

namespace {

constexpr int index(MergeSide side) noexcept
{
    return static_cast<int>(side);
}

// Keeps every record the merge reports.
class Records final : public engine::MergeSink {
public:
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
            d->files_[s] = std::move(load.files[s]);
            // Where each line begins, and where the last one ends.
            const auto* bytes = reinterpret_cast<const char*>(d->files_[s].data());
            const std::uint64_t length = d->files_[s].length();
            std::vector<std::uint64_t>& starts = d->line_starts_[s];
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
        d->resolutions_.assign(d->records_.size(), Resolution::open);
        for (std::size_t i = 0; i < d->records_.size(); ++i)
            if (d->records_[i].kind == Kind::conflict)
                d->conflicts_.push_back(i);
        d->lay_out(0);
        return d;
    } catch (const std::bad_alloc&) {
        problem.kind = MergeProblem::Kind::no_memory;
        return nullptr;
    }
}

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
    }
    return {none, none};
}

std::uint64_t MergeDocument::taken_lines(std::size_t i) const noexcept
{
    const std::array<Taken, 2> t = taken(i);
    return t[0].lines.count + t[1].lines.count;
}

void MergeDocument::lay_out(std::size_t from)
{
    row_starts_.resize(records_.size() + 1, 0);
    result_starts_.resize(records_.size() + 1, 0);
    for (std::size_t i = from; i < records_.size(); ++i) {
        const MergeRecord& r = records_[i];
        // Room for each file's lines (OLDER's too, for Show Older) and the result's; an
        // open conflict has a row at least, where the result shows it.
        const std::uint64_t taken = taken_lines(i);
        std::uint64_t n = std::max({r.of(MergeSide::mine).count, r.of(MergeSide::older).count,
                                    r.of(MergeSide::yours).count, taken});
        if (r.kind == Kind::conflict)
            n = std::max<std::uint64_t>(n, 1);
        row_starts_[i + 1] = row_starts_[i] + n;
        result_starts_[i + 1] = result_starts_[i] + taken;
    }
}

std::size_t MergeDocument::record_at(std::uint64_t row) const noexcept
{
    const auto it = std::upper_bound(row_starts_.begin(), row_starts_.end(), row);
    return static_cast<std::size_t>(std::max<std::ptrdiff_t>(it - row_starts_.begin() - 1, 0));
}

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
    if (rec.kind == Kind::conflict && resolutions_[i] == Resolution::open) {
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

std::size_t MergeDocument::conflicts_left() const noexcept
{
    return static_cast<std::size_t>(std::count_if(conflicts_.begin(), conflicts_.end(),
                                                  [this](std::size_t i) { return resolutions_[i] == Resolution::open; }));
}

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

bool MergeDocument::resolve(std::size_t i, Resolution how)
{
    if (i >= records_.size() || records_[i].kind != Kind::conflict)
        return false;
    const std::uint64_t rows_before = row_count(i);
    resolutions_[i] = how;
    lay_out(i);
    return row_count(i) != rows_before;
}

void MergeDocument::write_result(engine::MergeOutput& out, const engine::MergeMarkers& markers) const
{
    const engine::MergeFiles files(
        {reinterpret_cast<const char*>(files_[0].data()), static_cast<std::size_t>(files_[0].length())},
        {reinterpret_cast<const char*>(files_[1].data()), static_cast<std::size_t>(files_[1].length())},
        {reinterpret_cast<const char*>(files_[2].data()), static_cast<std::size_t>(files_[2].length())});
    engine::MergeMarkers resolved = markers;
    for (std::size_t i = 0; i < records_.size(); ++i) {
        // A conflict resolved is written as verodyne-cli --merge writes every conflict
        // with --ours, --theirs or --union.
        switch (resolutions_[i]) {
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
        }
        engine::MergeWriter writer(resolved, out);
        writer.put_record(records_[i], files);
    }
}

std::string MergeDocument::result_text(const engine::MergeMarkers& markers) const
{
    std::string text;
    ToString out(text);
    write_result(out, markers);
    return text;
}

} // namespace verodyne::app
