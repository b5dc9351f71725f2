// SPDX-License-Identifier: GPL-3.0-or-later
// The side-by-side pair under every text option: each line of both files reads back as
// it stands and its row shows it, every row's lines follow in order, a hit of Find is the
// needle, and the unified diff applied to the Old File gives the New File.

#include "common.hpp"
#include "engine/aligned_pair.hpp"
#include "unified_patch.hpp"

#include <vector>

namespace {

using namespace verodyne;
using engine::FileSide;

std::vector<std::string_view> lines_of(std::string_view bytes)
{
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i)
        if (bytes[i] == '\n' || bytes[i] == '\0') {
            lines.push_back(bytes.substr(start, i - start));
            start = i + 1;
        }
    if (start < bytes.size())
        lines.push_back(bytes.substr(start));
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size)
{
    fuzz::Split s;
    if (!fuzz::split(data, size, 2, s))
        return 0;
    const unsigned flags = s.header[0];
    engine::TextOptions o;
    o.ignore_leading = (flags & 1) != 0;
    o.ignore_trailing = (flags & 2) != 0;
    o.ignore_blank_lines = (flags & 4) != 0;
    o.ignore_line_ends = (flags & 8) != 0;
    o.tab_count = (flags >> 4) % 3 == 0 ? 0 : (flags >> 4) % 3 * 4;

    engine::AlignedPairBuilder builder(o);
    const std::atomic<bool> stop{false};
    FUZZ_CHECK(engine::align_best_match(fuzz::buffer_of(s.old_bytes), fuzz::buffer_of(s.new_bytes), o, builder, stop) ==
               engine::TextEnd::completed);
    const std::shared_ptr<const engine::AlignedPair> pair = builder.take();
    FUZZ_CHECK(pair != nullptr);
    const engine::AlignedPair& p = *pair;

    for (const auto& [side, bytes] :
         {std::pair{FileSide::old_file, s.old_bytes}, std::pair{FileSide::new_file, s.new_bytes}}) {
        const std::vector<std::string_view> lines = lines_of(bytes);
        FUZZ_CHECK(p.lines(side) == lines.size());
        for (std::uint64_t i = 0; i < lines.size(); ++i) {
            FUZZ_CHECK(p.text(side, i) == lines[i]);
            const std::uint64_t r = p.row_of_line(side, i);
            FUZZ_CHECK(r < p.rows());
            const engine::AlignedRow row = p.row(r);
            FUZZ_CHECK(row.line_of(side) == i);
        }
    }
    // The rows show each file's lines once, in order.
    std::uint64_t next[2] = {0, 0};
    for (std::uint64_t r = 0; r < p.rows(); ++r) {
        const engine::AlignedRow row = p.row(r);
        FUZZ_CHECK(row.line[0] != engine::no_line || row.line[1] != engine::no_line);
        for (int k = 0; k < 2; ++k)
            if (row.line[k] != engine::no_line)
                FUZZ_CHECK(row.line[k] == next[k]++);
        FUZZ_CHECK((row.change != engine::no_line) ==
                   (row.kind != engine::RowKind::same && row.kind != engine::RowKind::ignored));
        static_cast<void>(p.marks(r));
    }
    FUZZ_CHECK(next[0] == p.lines(FileSide::old_file) && next[1] == p.lines(FileSide::new_file));

    // Find: a needle of one to three bytes of the input, both ways round.
    const std::string needle(s.new_bytes.substr(0, s.header[1] % 3 + 1));
    for (const bool forward : {true, false}) {
        const auto hit = p.find(needle, (flags & 128) != 0, 0, FileSide::old_file, std::string_view::npos, forward);
        if (!hit)
            continue;
        const engine::AlignedRow row = p.row(hit->row);
        const std::uint64_t line = row.line_of(hit->side);
        FUZZ_CHECK(line != engine::no_line);
        const std::string_view text = p.text(hit->side, line);
        FUZZ_CHECK(hit->bytes.end <= text.size() && hit->bytes.end - hit->bytes.begin == needle.size());
    }

    if (!p.binary()) {
        std::string diff;
        p.write_unified(diff, "old", "new", s.header[1] % 4);
        std::string rebuilt;
        FUZZ_CHECK(fuzz::apply(s.old_bytes, diff, rebuilt));
        FUZZ_CHECK(rebuilt == s.new_bytes);
    }
    return 0;
}
