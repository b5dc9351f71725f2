// SPDX-License-Identifier: GPL-3.0-or-later
// The side-by-side pair under every text option: each line of both files reads back as
// it stands and its row shows it, every row's lines follow in order, a hit of Find is the
// needle, and the unified diff applied to the Old File gives the New File.

#include "common.hpp"
#include "engine/aligned_pair.hpp"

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

// Applies a unified diff as patch does; false when it does not fit the Old File.
bool apply(std::string_view old_bytes, std::string_view diff, std::string& out)
{
    std::vector<std::string> old_lines; // each with its line end, as it stands
    for (std::size_t start = 0; start < old_bytes.size();) {
        const std::size_t end = old_bytes.find('\n', start);
        const std::size_t next = end == std::string_view::npos ? old_bytes.size() : end + 1;
        old_lines.emplace_back(old_bytes.substr(start, next - start));
        start = next;
    }
    std::size_t at = 0;          // the next Old File line to copy
    std::string* last = nullptr; // the output, when a line was just written to it
    bool removed = false;        // a line of the Old File was just taken away
    bool in_hunks = false;
    std::size_t pos = 0;
    const auto next_line = [&](std::string_view& line) {
        if (pos >= diff.size())
            return false;
        const std::size_t end = diff.find('\n', pos);
        if (end == std::string_view::npos)
            return false;
        line = diff.substr(pos, end - pos);
        pos = end + 1;
        return true;
    };
    std::string_view line;
    while (next_line(line)) {
        // The two header lines, before the first hunk.
        if (!in_hunks && (line.starts_with("--- ") || line.starts_with("+++ ")))
            continue;
        if (line.starts_with("@@ -")) {
            // "@@ -a,b +c,d @@": b old lines from line a (counted from 1), or, with b = 0,
            // none after line a.
            const std::string h(line.substr(4));
            const std::size_t a = std::stoul(h);
            const std::size_t comma = h.find(',');
            const std::size_t b = comma < h.find(' ') ? std::stoul(h.substr(comma + 1)) : 1;
            const std::size_t first = b == 0 ? a : a - 1;
            for (; at < first && at < old_lines.size(); ++at)
                out += old_lines[at];
            last = nullptr;
            removed = false;
            in_hunks = true;
            continue;
        }
        if (line == "\\ No newline at end of file") {
            if (removed)
                continue; // the Old File's last line, taken away
            if (last == nullptr || last->empty() || last->back() != '\n')
                return false;
            last->pop_back();
            continue;
        }
        if (line.empty())
            return false;
        const std::string text = std::string(line.substr(1)) + "\n";
        removed = false;
        if (line[0] == '+') {
            out += text;
            last = &out;
            continue;
        }
        if (at >= old_lines.size())
            return false;
        if (old_lines[at] != text && old_lines[at] + "\n" != text)
            return false;
        ++at;
        if (line[0] == ' ') {
            out += text;
            last = &out;
        } else if (line[0] == '-') {
            last = nullptr;
            removed = true;
        } else {
            return false;
        }
    }
    for (; at < old_lines.size(); ++at)
        out += old_lines[at];
    return true;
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
        FUZZ_CHECK(apply(s.old_bytes, diff, rebuilt));
        FUZZ_CHECK(rebuilt == s.new_bytes);
    }
    return 0;
}
