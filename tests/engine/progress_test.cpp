// SPDX-License-Identifier: GPL-3.0-or-later
// The position a comparison keeps for a progress bar: it starts at 0 of the whole, only
// grows, never passes the whole and reaches it at the end.

#include "fixtures.hpp"

#include "engine/progress.hpp"

#include <gtest/gtest.h>

namespace verodyne::test {
namespace {

// Different words give two files with no line in common, the same word gives equal lines:
// numbered("old ", 2) is "old 0\nold 1\n".
std::string numbered(const char* word, int lines)
{
    std::string s;
    for (int i = 0; i < lines; ++i)
        s += word + std::to_string(i) + "\n";
    return s;
}

// Checks the positions seen along the way against the whole.
void expect_sound(const std::vector<std::uint64_t>& seen, std::uint64_t whole)
{
    // Guards the front, back and middle reads below; it leaves only this helper, so the calling
    // test goes on.
    ASSERT_FALSE(seen.empty());
    for (std::size_t i = 1; i < seen.size(); ++i)
        EXPECT_LE(seen[i - 1], seen[i]) << i;
    EXPECT_LE(seen.back(), whole);
    EXPECT_LT(seen.front(), whole / 10) << "it starts near the beginning";
    // The middle sample must pass the tenth that the first stays under, so a single sample cannot
    // meet both checks.
    EXPECT_GT(seen[seen.size() / 2], whole / 10) << "and moves on";
}

TEST(Progress, TextCountsTheBytesOfBothFilesUpToTheirCurrentLines)
{
    const struct {
        std::string old_bytes, new_bytes;
        engine::TextOptions options;
    } cases[] = {
        {numbered("old ", 2000), numbered("new ", 2000), {}},
        {numbered("same ", 2000), numbered("same ", 2000),
         [] {
             // Identical files report no lines without this, and the check would fail for having
             // no positions.
             engine::TextOptions o;
             o.show_all = true;
             return o;
         }()},
        {numbered("old ", 100), numbered("new ", 3000), {}}, // a long tail of insertions
    };
    for (const auto& c : cases) {
        engine::Progress progress;
        CollectingSink sink;
        std::vector<std::uint64_t> seen;
        sink.on_line = [&](std::size_t) {
            // The whole must be set before the first line is reported, and it is the sum of both
            // lengths: 16890 + 16890 = 33780 bytes in the first case.
            EXPECT_EQ(progress.total.load(), c.old_bytes.size() + c.new_bytes.size());
            seen.push_back(progress.done.load());
        };
        std::atomic<bool> stop{false};
        engine::compare_text(buffer_of(c.old_bytes), buffer_of(c.new_bytes), c.options, sink, stop,
                             engine::LookAhead::indexed, &progress);
        expect_sound(seen, progress.total.load());
        // The last reported line may come before the end, so the final position is read after the
        // call returns.
        EXPECT_EQ(progress.done.load(), progress.total.load()) << "the whole at the end";
    }
}

TEST(Progress, HexCountsTheOffsetsUpToTheLargerLength)
{
    const std::string old_bytes = numbered("old ", 3000);
    const std::string new_bytes = numbered("new ", 2000);
    for (const bool show_all : {false, true}) {
        engine::Progress progress;
        RecordingProvider rows;
        std::vector<std::uint64_t> seen;
        rows.on_fill = [&](std::size_t) {
            // Both files are passed over at the same offset, so the whole is the larger length,
            // not the sum: 25890 for the old bytes against 16890 for the new.
            EXPECT_EQ(progress.total.load(), old_bytes.size());
            seen.push_back(progress.done.load());
        };
        engine::HexOptions o;
        o.show_all = show_all;
        std::atomic<bool> stop{false};
        engine::compare_hex(buffer_of(old_bytes), buffer_of(new_bytes), o, rows, stop, &progress);
        expect_sound(seen, old_bytes.size());
        EXPECT_EQ(progress.done.load(), old_bytes.size());
    }
}

TEST(Progress, WithoutAPositionTheResultsAreTheSame)
{
    // The files share 400 lines at the start, then differ, then share 50 tail lines before ten
    // insertions.
    const std::string a = numbered("line ", 500) + "x\n" + numbered("tail ", 50);
    const std::string b = numbered("line ", 400) + "y\n" + numbered("tail ", 60);
    engine::Progress progress;
    CollectingSink with;
    std::atomic<bool> stop{false};
    engine::compare_text(buffer_of(a), buffer_of(b), {}, with, stop, engine::LookAhead::indexed, &progress);
    // Same bytes, options and look-ahead, but no position is handed over here.
    EXPECT_EQ(with.lines, compare_lines(a, b, {}, engine::LookAhead::indexed));
}

} // namespace
} // namespace verodyne::test
