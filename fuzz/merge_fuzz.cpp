// SPDX-License-Identifier: GPL-3.0-or-later
// The three-way merge of three texts made from the input: its records cover the three
// files from their first line to their last, in order, each of a kind its lines bear out;
// a file merged with itself, or with a side that changed nothing, is the changed side;
// with MINE's or YOURS' lines taken for the conflicts the text is that of the records'
// taken lines; with markers, every conflict is written once, its markers in order.

#include "common.hpp"
#include "engine/merge.hpp"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace verodyne;
using engine::MergeRecord;
using engine::MergeSide;
using Kind = MergeRecord::Kind;

constexpr int sides = engine::merge_sides;

std::uint64_t lines_in(std::string_view bytes)
{
    const auto feeds = static_cast<std::uint64_t>(std::count(bytes.begin(), bytes.end(), '\n'));
    return feeds + (!bytes.empty() && bytes.back() != '\n' ? 1 : 0);
}

// Checks each record as it comes and keeps them.
class Records final : public engine::MergeSink {
public:
    explicit Records(const std::string (&texts)[sides]) : texts_(texts) {}

    void put_record(const MergeRecord& r, const engine::MergeFiles& files) override
    {
        std::string_view text[sides];
        for (int s = 0; s < sides; ++s) {
            const engine::MergeLines& l = r.lines[s];
            FUZZ_CHECK(l.first == next_line_[s] && l.offset == next_byte_[s]);
            FUZZ_CHECK(l.offset + l.bytes <= texts_[s].size());
            text[s] = files.text(static_cast<MergeSide>(s), l);
            FUZZ_CHECK(lines_in(text[s]) == l.count);
            // Lines run from one line end to the next: only the file's last may lack one.
            FUZZ_CHECK(text[s].empty() || text[s].back() == '\n' || l.offset + l.bytes == texts_[s].size());
            next_line_[s] += l.count;
            next_byte_[s] += l.bytes;
        }
        const std::string_view mine = text[0], older = text[1], yours = text[2];
        switch (r.kind) {
        case Kind::same:
            FUZZ_CHECK(mine == older && yours == older);
            break;
        case Kind::mine:
            FUZZ_CHECK(yours == older);
            break;
        case Kind::yours:
            FUZZ_CHECK(mine == older);
            break;
        case Kind::both:
            FUZZ_CHECK(mine == yours);
            break;
        case Kind::conflict:
            ++conflicts;
            break;
        }
        records.push_back(r);
    }

    // The records reached the end of every file.
    void check_end() const
    {
        for (int s = 0; s < sides; ++s)
            FUZZ_CHECK(next_byte_[s] == texts_[s].size() && next_line_[s] == lines_in(texts_[s]));
    }

    std::vector<MergeRecord> records;
    std::uint64_t conflicts = 0;

private:
    const std::string (&texts_)[sides];
    std::uint64_t next_line_[sides] = {0, 0, 0};
    std::uint64_t next_byte_[sides] = {0, 0, 0};
};

class Text final : public engine::MergeOutput {
public:
    void write(std::string_view bytes) override { text.append(bytes); }
    std::string text;
};

// Merges the three texts; the markers carry labels that no line of the texts can hold.
void merge(const std::string (&texts)[sides], const engine::MergeOptions& options, engine::MergeMarkers markers,
           Records& records, std::string& text, std::uint64_t& conflicts)
{
    const engine::FileBuffer b[sides] = {fuzz::buffer_of(texts[0]), fuzz::buffer_of(texts[1]),
                                         fuzz::buffer_of(texts[2])};
    markers.labels[0] = "\x01M";
    markers.labels[1] = "\x01O";
    markers.labels[2] = "\x01Y";
    Text out;
    engine::MergeWriter writer(markers, out);
    struct Both final : engine::MergeSink {
        Both(engine::MergeSink& a, engine::MergeSink& b) : a_(a), b_(b) {}
        void put_record(const MergeRecord& r, const engine::MergeFiles& f) override
        {
            a_.put_record(r, f);
            b_.put_record(r, f);
        }
        engine::MergeSink& a_;
        engine::MergeSink& b_;
    } both(records, writer);
    const std::atomic<bool> stop{false};
    const engine::MergeOutcome r = engine::merge_loaded(b[0], b[1], b[2], options, both, stop);
    FUZZ_CHECK(r.end == engine::MergeEnd::completed);
    records.check_end();
    FUZZ_CHECK(r.conflicts == records.conflicts);
    FUZZ_CHECK(markers.favor != engine::MergeMarkers::Favor::none || writer.conflicts() == records.conflicts);
    text = std::move(out.text);
    conflicts = r.conflicts;
}

// The text of merging mine, older and yours with default markers, no conflict asked.
std::string merged_without_conflict(const std::string& mine, const std::string& older, const std::string& yours,
                                    const engine::MergeOptions& options)
{
    const std::string texts[sides] = {mine, older, yours};
    Records records(texts);
    std::string text;
    std::uint64_t conflicts = 0;
    merge(texts, options, {}, records, text, conflicts);
    FUZZ_CHECK(conflicts == 0);
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size)
{
    if (size < 5)
        return 0;
    const unsigned flags = data[0];
    const std::size_t rest = size - 5;
    std::size_t cut[2] = {(data[1] | std::size_t{data[2]} << 8) % (rest + 1),
                          (data[3] | std::size_t{data[4]} << 8) % (rest + 1)};
    if (cut[0] > cut[1])
        std::swap(cut[0], cut[1]);
    const std::string_view body(reinterpret_cast<const char*>(data + 5), rest);
    // A zero byte makes a binary file, which is not merged; the byte of the markers'
    // labels and the separator's are kept out as well.
    std::string texts[sides] = {std::string(body.substr(0, cut[0])), std::string(body.substr(cut[0], cut[1] - cut[0])),
                                std::string(body.substr(cut[1]))};
    for (std::string& t : texts) {
        std::replace(t.begin(), t.end(), '\0', '\n');
        std::replace(t.begin(), t.end(), '\x01', ' ');
        std::replace(t.begin(), t.end(), '=', '-');
    }
    engine::MergeOptions options;
    options.diff3 = (flags & 1) != 0;
    options.resolve_certain = (flags & 2) == 0;

    // The laws of a merge where one side holds no change, or both the same.
    const std::string& mine = texts[0];
    const std::string& older = texts[1];
    const std::string& yours = texts[2];
    FUZZ_CHECK(merged_without_conflict(older, older, older, options) == older);
    FUZZ_CHECK(merged_without_conflict(mine, older, older, options) == mine);
    FUZZ_CHECK(merged_without_conflict(older, older, yours, options) == yours);
    FUZZ_CHECK(merged_without_conflict(yours, older, yours, options) == yours);

    // Conflicts resolved to one side: the text is the records' taken lines.
    for (const auto favor : {engine::MergeMarkers::Favor::ours, engine::MergeMarkers::Favor::theirs}) {
        engine::MergeMarkers markers;
        markers.favor = favor;
        markers.diff3 = options.diff3;
        Records records(texts);
        std::string text;
        std::uint64_t conflicts = 0;
        merge(texts, options, markers, records, text, conflicts);
        std::string taken;
        const engine::MergeFiles files(mine, older, yours);
        for (const MergeRecord& r : records.records) {
            const MergeSide side = r.kind == Kind::yours ? MergeSide::yours
                                   : r.kind == Kind::conflict && favor == engine::MergeMarkers::Favor::theirs
                                       ? MergeSide::yours
                                       : MergeSide::mine;
            taken += files.text(side, r.of(side));
        }
        FUZZ_CHECK(text == taken);
    }

    // With markers: each conflict's markers once, in order, each at the start of a line.
    engine::MergeMarkers markers;
    markers.diff3 = options.diff3;
    Records records(texts);
    std::string text;
    std::uint64_t conflicts = 0;
    merge(texts, options, markers, records, text, conflicts);
    const std::string order = options.diff3 ? "<|=>" : "<=>";
    std::string seen;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find('\n', start);
        const std::string_view line =
            std::string_view(text).substr(start, end == std::string::npos ? std::string::npos : end - start);
        start = end == std::string::npos ? text.size() : end + 1;
        for (const char m : order)
            if (line.starts_with(std::string(7, m) + (m == '=' ? "" : " \x01")))
                seen += m;
    }
    std::string expected;
    for (std::uint64_t c = 0; c < conflicts; ++c)
        expected += order;
    FUZZ_CHECK(seen == expected);
    return 0;
}
