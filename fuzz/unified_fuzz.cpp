// SPDX-License-Identifier: GPL-3.0-or-later
// Best Match as the command line's unified diff makes it (lines equal only with their line
// ends, the common ends of the files left untabled): the diff applied to the Old File
// gives the New File, its counts are its own - and + lines, and it changes no fewer lines
// than the fewest there are; with the usual budget, on inputs this small, exactly the
// fewest. A small budget cuts the search at anchors and pairs kinds in order, whose
// answer may change more lines but must still rebuild the New File.

#include "common.hpp"
#include "engine/best_match.hpp"
#include "engine/unified_diff.hpp"
#include "unified_patch.hpp"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace verodyne;

// The lines with their line feed, as the diff compares them.
std::vector<std::string_view> lines_of(std::string_view bytes)
{
    std::vector<std::string_view> lines;
    for (std::size_t start = 0; start < bytes.size();) {
        const std::size_t end = bytes.find('\n', start);
        const std::size_t next = end == std::string_view::npos ? bytes.size() : end + 1;
        lines.push_back(bytes.substr(start, next - start));
        start = next;
    }
    return lines;
}

// The fewest lines deleted and inserted that turn `a` into `b`: all less twice the
// longest common run of lines in order.
std::uint64_t fewest_changes(const std::vector<std::string_view>& a, const std::vector<std::string_view>& b)
{
    std::vector<std::uint32_t> row(b.size() + 1, 0);
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::uint32_t diagonal = 0;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::uint32_t above = row[j];
            row[j] = a[i - 1] == b[j - 1] ? diagonal + 1 : std::max(row[j], row[j - 1]);
            diagonal = above;
        }
    }
    return a.size() + b.size() - 2 * std::uint64_t{row[b.size()]};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size)
{
    fuzz::Split s;
    if (!fuzz::split(data, size, 1, s))
        return 0;
    const unsigned flags = s.header[0];
    // A zero byte ends a line for the engine but makes a binary file for the command line,
    // which writes no diff for it: the texts have none.
    std::string old_text(s.old_bytes);
    std::string new_text(s.new_bytes);
    for (std::string* t : {&old_text, &new_text})
        std::replace(t->begin(), t->end(), '\0', '\n');

    engine::AlignOptions align;
    align.line_ends_count = true;
    align.untabled_ends = true;
    static const std::uint64_t budgets[] = {0, 1, 2, 8};
    align.cost_limit = budgets[flags % 4];
    std::string diff;
    engine::UnifiedDiff unified("old", "new", (flags >> 2) % 4, false, diff, [] {});
    const std::atomic<bool> stop{false};
    engine::TextOptions o;
    o.best_match = true;
    FUZZ_CHECK(engine::align_best_match(fuzz::buffer_of(old_text), fuzz::buffer_of(new_text), o, unified, stop,
                                        nullptr, align) == engine::TextEnd::completed);

    std::string rebuilt;
    FUZZ_CHECK(fuzz::apply(old_text, diff, rebuilt));
    FUZZ_CHECK(rebuilt == new_text);
    FUZZ_CHECK(unified.differ() == (old_text != new_text));

    std::uint64_t minus = 0;
    std::uint64_t plus = 0;
    bool in_hunks = false;
    for (const std::string_view line : lines_of(diff)) {
        in_hunks = in_hunks || line.starts_with("@@ ");
        minus += in_hunks && line[0] == '-' ? 1 : 0;
        plus += in_hunks && line[0] == '+' ? 1 : 0;
    }
    FUZZ_CHECK(minus == unified.deleted() && plus == unified.inserted());

    const std::vector<std::string_view> a = lines_of(old_text);
    const std::vector<std::string_view> b = lines_of(new_text);
    if (a.size() * b.size() <= 250'000) {
        const std::uint64_t fewest = fewest_changes(a, b);
        FUZZ_CHECK(minus + plus >= fewest);
        if (align.cost_limit == 0)
            FUZZ_CHECK(minus + plus == fewest);
    }
    return 0;
}
