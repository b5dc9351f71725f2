// SPDX-License-Identifier: GPL-3.0-or-later
// Whether two files differ as text, read only up to the first line that counts: the
// answer held against the whole comparison (the walk, Best Match, a diff format's
// alignment) on small cases and random pairs under the text options, and what is read
// of a large pair and of a pipe that differ in their first line.

#include "fixtures.hpp"

#include <gtest/gtest.h>

#include "engine/best_match.hpp"
#include "engine/text_compare.hpp"
#include "engine/text_differs.hpp"

#include <cstring>
#include <random>
#include <unistd.h>

namespace verodyne::test {
namespace {

using engine::TextDiffersEnd;
using engine::TextDiffersRules;
using engine::TextOptions;
using namespace std::string_literals;

// Whether the whole comparison reports a deleted or inserted line.
bool walk_differs(const std::string& a, const std::string& b, const TextOptions& o)
{
    return !compare_lines(a, b, o, engine::LookAhead::indexed).empty();
}

struct ChangedBlocks final : engine::BlockSink {
    void put_block(const engine::Block& block, const engine::AlignedFiles&) override
    {
        changed = changed || block.kind == engine::Block::Kind::changed;
    }
    bool changed = false;
};

bool alignment_differs(const std::string& a, const std::string& b, const TextOptions& o, bool line_ends_count)
{
    ChangedBlocks blocks;
    const std::atomic<bool> stop{false};
    engine::AlignOptions align;
    align.line_ends_count = line_ends_count;
    align.untabled_ends = true;
    EXPECT_EQ(engine::align_best_match(buffer_of(a), buffer_of(b), o, blocks, stop, nullptr, align),
              engine::TextEnd::completed);
    return blocks.changed;
}

TextOptions option_set(int bits)
{
    TextOptions o;
    o.ignore_leading = (bits & 1) != 0;
    o.ignore_trailing = (bits & 2) != 0;
    o.ignore_blank_lines = (bits & 4) != 0;
    o.tab_count = (bits & 8) != 0 ? 4 : 0;
    o.ignore_line_ends = (bits & 16) != 0;
    o.ignore_case = (bits & 32) != 0;
    o.ignore_all_space = (bits & 64) != 0;
    o.ignore_space_change = (bits & 128) != 0;
    return o;
}

class TextDiffers : public ::testing::Test {
protected:
    // The answer for two files of these bytes, under each set of rules.
    TextDiffersEnd answer(const std::string& a, const std::string& b, const TextOptions& o,
                          const TextDiffersRules& rules = {})
    {
        const std::string old_name = dir_.write("old", a);
        const std::string new_name = dir_.write("new", b);
        return engine::text_differs(old_name.c_str(), new_name.c_str(), o, rules).end;
    }

    // The answer must be the whole comparison's, under the walk's rules, Best Match's and
    // a diff format's (line ends count).
    void expect_as_whole(const std::string& a, const std::string& b, const TextOptions& o, const std::string& what)
    {
        const auto told = [](TextDiffersEnd e) {
            EXPECT_TRUE(e == TextDiffersEnd::identical || e == TextDiffersEnd::same || e == TextDiffersEnd::differ);
            return e == TextDiffersEnd::differ;
        };
        ASSERT_EQ(told(answer(a, b, o)), walk_differs(a, b, o)) << what << ", the walk";
        ASSERT_EQ(told(answer(a, b, o, {.aligned = true})), alignment_differs(a, b, o, false)) << what << ", Best Match";
        ASSERT_EQ(told(answer(a, b, o, {.aligned = true, .line_ends_count = true})), alignment_differs(a, b, o, true))
            << what << ", a diff format";
    }

    TempDir dir_;
};

TEST_F(TextDiffers, TellsWhatTheWholeComparisonTells)
{
    const struct {
        const char* name;
        std::string old_bytes;
        std::string new_bytes;
        TextOptions options;
        TextDiffersEnd walk; // the answer under the walk's rules
    } cases[] = {
        {"identical", "a\nb\n", "a\nb\n", {}, TextDiffersEnd::identical},
        {"both empty", "", "", {}, TextDiffersEnd::identical},
        {"the last line differs", "a\nb\nc\n", "a\nb\nd\n", {}, TextDiffersEnd::differ},
        {"the last line has no line end in one", "a\nb", "a\nb\n", {}, TextDiffersEnd::same},
        {"one blank line more, passed by the walk", "a\n\nb\n", "a\nb\n", {}, TextDiffersEnd::same},
        {"two blank lines more, the second compared", "a\n\n\nb\n", "a\nb\n", {}, TextDiffersEnd::differ},
        {"two blank lines more, blank lines ignored", "a\n\n\nb\n", "a\nb\n", {.ignore_blank_lines = true},
         TextDiffersEnd::same},
        {"blank lines at the end", "a\n", "a\n\n \n", {}, TextDiffersEnd::differ},
        {"blank lines at the end, ignored", "a\n", "a\n\n \n", {.ignore_blank_lines = true}, TextDiffersEnd::same},
        {"spaces and case, -w -i", "Int  x;\n", "int x ;\n", {.ignore_case = true, .ignore_all_space = true},
         TextDiffersEnd::same},
        {"spaces, -b", "a  b \n", "a b\n", {.ignore_space_change = true}, TextDiffersEnd::same},
        {"spaces without an option", "a  b\n", "a b\n", {}, TextDiffersEnd::differ},
        {"CR LF against LF", "a\r\nb\r\n", "a\nb\n", {}, TextDiffersEnd::differ},
        {"CR LF against LF, line ends ignored", "a\r\nb\r\n", "a\nb\n", {.ignore_line_ends = true},
         TextDiffersEnd::same},
        {"a zero byte ends a line", "a\0b\n"s, "a\nb\n", {}, TextDiffersEnd::same},
        {"tabs expanded", "\ta\n", "    a\n", {.tab_count = 4}, TextDiffersEnd::same},
        {"leading spaces", "  a\n", "a\n", {.ignore_leading = true}, TextDiffersEnd::same},
        {"one file empty", "", "a\n", {}, TextDiffersEnd::differ},
        {"only blank lines against nothing, ignored", "\n \n\n", "", {.ignore_blank_lines = true},
         TextDiffersEnd::same},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(answer(c.old_bytes, c.new_bytes, c.options), c.walk) << c.name;
        expect_as_whole(c.old_bytes, c.new_bytes, c.options, c.name);
        expect_as_whole(c.new_bytes, c.old_bytes, c.options, std::string(c.name) + " (turned)");
    }
}

TEST_F(TextDiffers, TellsWhatTheWholeComparisonTellsOnRandomPairs)
{
    // Few kinds of lines, many of them blank or differing only in spaces, case and line
    // ends, and pairs that differ in a few lines or not at all.
    const char* kinds[] = {"a", "A", "a ", " a", "\ta", "a\r", "", " ", "\t", "\r", "x y", "x  y", "X Y"};
    const char* ends[] = {"\n", "\n", "\r\n", "\0"};
    std::mt19937 rng(32);
    for (int round = 0; round < 400; ++round) {
        std::vector<std::string> lines;
        for (std::size_t i = rng() % 12; i > 0; --i)
        {
            const std::size_t e = rng() % std::size(ends);
            lines.push_back(std::string(kinds[rng() % std::size(kinds)]) + std::string(ends[e], e == 3 ? 1 : std::strlen(ends[e])));
        }
        std::vector<std::string> other = lines;
        for (std::size_t k = rng() % 3; k > 0; --k) {
            const std::size_t at = other.empty() ? 0 : rng() % other.size();
            switch (rng() % 3) {
            case 0:
                if (!other.empty())
                    other.erase(other.begin() + static_cast<std::ptrdiff_t>(at));
                break;
            case 1: other.insert(other.begin() + static_cast<std::ptrdiff_t>(at), std::string(kinds[rng() % std::size(kinds)]) + "\n"); break;
            default:
                if (!other.empty())
                    other[at] = std::string(kinds[rng() % std::size(kinds)]) + "\n";
                break;
            }
        }
        std::string a, b;
        for (const std::string& l : lines)
            a += l;
        for (const std::string& l : other)
            b += l;
        if (rng() % 4 == 0 && !b.empty())
            b.pop_back();
        const int bits = static_cast<int>(rng() % 256);
        expect_as_whole(a, b, option_set(bits), "round " + std::to_string(round) + " options " + std::to_string(bits));
    }
}

// Lines longer than the windows the files are read in, and lines that cross from one
// window into the next.
TEST_F(TextDiffers, LongLinesAcrossWindows)
{
    const std::size_t w = std::size_t{1} << 16;
    const std::string long_line(3 * w + 5, 'a');
    const std::string filler(w - 3, 'f');
    const struct {
        const char* name;
        std::string old_bytes;
        std::string new_bytes;
        TextDiffersEnd walk;
    } cases[] = {
        {"a long line the same", long_line + "\nb\n", long_line + "\nc\n", TextDiffersEnd::differ},
        {"a long line that differs at its end", long_line + "x\n", long_line + "y\n", TextDiffersEnd::differ},
        {"a long last line without a line end", "a\n" + long_line, "a\n" + long_line, TextDiffersEnd::identical},
        {"a line across the window's edge", filler + "\nline across\nz\n", filler + "\nline across\n\nz\n",
         TextDiffersEnd::same},
        {"a zero byte across the edge", filler + "\nab\0cd\n"s, filler + "\nab\ncd\n", TextDiffersEnd::same},
        {"long lines against short ones", long_line + "\n", "a\n", TextDiffersEnd::differ},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(answer(c.old_bytes, c.new_bytes, {}), c.walk) << c.name;
        expect_as_whole(c.old_bytes, c.new_bytes, {}, c.name);
        expect_as_whole(c.old_bytes, c.new_bytes, {.ignore_all_space = true}, c.name);
    }
}

// A 1 GiB pair that differs in its first line, regular files and a pipe: the answer comes
// from their first bytes.
TEST_F(TextDiffers, ALargePairThatDiffersAtTheStartIsNotReadWhole)
{
    const std::uint64_t gib = std::uint64_t{1} << 30;
    const std::string old_name = dir_.write("old", "first line\nsecond\n");
    const std::string new_name = dir_.write("new", "first change\nsecond\n");
    ASSERT_EQ(::truncate(old_name.c_str(), static_cast<off_t>(gib)), 0);
    ASSERT_EQ(::truncate(new_name.c_str(), static_cast<off_t>(gib)), 0);
    for (const TextDiffersRules rules : {TextDiffersRules{}, TextDiffersRules{.aligned = true}}) {
        std::atomic<std::uint64_t> read{0};
        EXPECT_EQ(engine::text_differs(old_name.c_str(), new_name.c_str(), {}, rules, nullptr, &read).end,
                  TextDiffersEnd::differ);
        EXPECT_LT(read.load(), std::uint64_t{4} << 20);
    }
    // 64 MiB through a pipe: its writer is left with most of them when the reader goes.
    const PipeFeed feed("first change\n" + std::string(std::size_t{64} << 20, 'x'));
    const std::string piped = feed.name();
    std::atomic<std::uint64_t> read{0};
    EXPECT_EQ(engine::text_differs(old_name.c_str(), piped.c_str(), {}, {}, nullptr, &read).end,
              TextDiffersEnd::differ);
    EXPECT_LT(read.load(), std::uint64_t{4} << 20);
}

TEST_F(TextDiffers, FilesThatCannotBeOpenedAreNamed)
{
    const std::string there = dir_.write("there", "a\n");
    const std::string gone = (dir_.path() / "gone").string();
    const engine::TextDiffersResult old_gone = engine::text_differs(gone.c_str(), there.c_str(), {}, {});
    EXPECT_EQ(old_gone.end, TextDiffersEnd::old_failed);
    EXPECT_EQ(old_gone.error, ENOENT);
    EXPECT_EQ(engine::text_differs(there.c_str(), gone.c_str(), {}, {}).end, TextDiffersEnd::new_failed);
    EXPECT_EQ(engine::text_differs(there.c_str(), dir_.path().c_str(), {}, {}).error, EISDIR);
}

} // namespace
} // namespace verodyne::test
