// SPDX-License-Identifier: GPL-3.0-or-later
// The characters marked within two lines that face each other in a changed block.

#include "engine/inline_diff.hpp"

#include <gtest/gtest.h>

#include <string>

namespace verodyne::engine {
namespace {

// The line with each mark in brackets.
std::string shown(std::string_view line, const std::vector<ByteRange>& marks)
{
    std::string out;
    std::size_t at = 0;
    // The marks must be in rising order and must not overlap, or r.begin - at would wrap around.
    // For "call(a, b)" with the mark 6 to 9, "call(a" is copied, then "[, b]", and the ")" is left
    // for the tail.
    for (const ByteRange& r : marks) {
        out.append(line.substr(at, r.begin - at));
        out += '[';
        out.append(line.substr(r.begin, r.end - r.begin));
        out += ']';
        at = r.end;
    }
    // With no marks the whole line comes out as it was, so an expected text without brackets also
    // proves that nothing was marked. A mark that reaches the end of the line leaves an empty
    // tail, which substr allows.
    out.append(line.substr(at));
    return out;
}

// Widening stops at spaces and punctuation: of two tabs only the added one is marked. The bytes of
// an accented letter count as part of its word, so all of "caf\xc3\xa9" is marked, while an arrow
// stands alone with its three bytes. A stray \xff also pulls in the word before it.
TEST(InlineMarks, MarkTheDifferingCharactersWidenedToTheirWords)
{
    const struct {
        const char* what;
        std::string old_line, new_line, old_shown, new_shown;
    } cases[] = {
        {"one character", "x = 1;", "x = 2;", "x = [1];", "x = [2];"},
        {"a letter marks its word", "the cat sat", "the cut sat", "the [cat] sat", "the [cut] sat"},
        {"a word", "int count = 0;", "int total = 0;", "int [count] = 0;", "int [total] = 0;"},
        {"a word added", "call(a)", "call(a, b)", "call(a)", "call(a[, b])"},
        {"trailing space", "return x;", "return x; ", "return x;", "return x;[ ]"},
        {"two trailing spaces gone", "end  ", "end", "end[  ]", "end"},
        {"carriage return", "line\r", "line", "line[\r]", "line"},
        {"tab against spaces", "\tindent", "    indent", "[\t]indent", "[    ]indent"},
        {"tabs inside", "a\tb", "a\t\tb", "a\tb", "a\t[\t]b"},
        {"UTF-8 letter", "caf\xc3\xa9 noir", "cafe noir", "[caf\xc3\xa9] noir", "[cafe] noir"},
        // Arrows that share their first two bytes: never a part of one.
        {"UTF-8 symbols", "a \xe2\x86\x92 b", "a \xe2\x86\x90 b", "a [\xe2\x86\x92] b", "a [\xe2\x86\x90] b"},
        {"a byte that starts no character", "ab\xff", "ab", "[ab\xff]", "ab"},
        {"the same", "same", "same", "same", "same"},
        {"one side empty", "", "new", "", "[new]"},
        {"all different", "abc", "xyz", "[abc]", "[xyz]"},
        {"two places", "f(a, b) + g", "f(x, b) + h", "f([a], b) + [g]", "f([x], b) + [h]"},
    };
    for (const auto& c : cases) {
        const InlineMarks m = inline_marks(c.old_line, c.new_line);
        EXPECT_EQ(shown(c.old_line, m.old_marks), c.old_shown) << c.what;
        EXPECT_EQ(shown(c.new_line, m.new_marks), c.new_shown) << c.what;
    }
}

TEST(InlineMarks, LongLinesMarkTheirWholeDifferingMiddle)
{
    const std::string a = "<" + std::string(inline_diff_limit + 10, 'a') + ">";
    // The space before the last b would split the middle into two words, yet a single range is
    // expected. The two lines also differ in length, so each range has to be measured against its
    // own line.
    const std::string b = "<" + std::string(inline_diff_limit + 10, 'b') + " b>";
    const InlineMarks m = inline_marks(a, b);
    ASSERT_EQ(m.old_marks.size(), 1u);
    // The "<" at offset 0 and the ">" at the end are common to both lines and stay unmarked. The
    // end of a range is exclusive, so this one covers the inline_diff_limit + 10 letters between
    // them.
    EXPECT_EQ(m.old_marks[0], (ByteRange{1, a.size() - 1}));
    ASSERT_EQ(m.new_marks.size(), 1u);
    EXPECT_EQ(m.new_marks[0], (ByteRange{1, b.size() - 1}));
}

// A pair of lines past the size that the marks are made for has none: the row is tinted
// as a whole. Up to that size the marks are made.
TEST(InlineMarks, APairOfLinesPastTheirSizeHasNoMarks)
{
    const struct {
        std::size_t each; // bytes of each line
        bool marked;
    } cases[] = {{inline_marks_bytes / 2 - 2, true}, {inline_marks_bytes / 2 + 1, false}, {std::size_t{1} << 20, false}};
    for (const auto& c : cases) {
        const std::string a = "<" + std::string(c.each - 2, 'a') + ">";
        const std::string b = "<" + std::string(c.each - 2, 'b') + ">";
        const InlineMarks m = inline_marks(a, b);
        EXPECT_EQ(!m.old_marks.empty() && !m.new_marks.empty(), c.marked) << c.each << " bytes each";
        EXPECT_EQ(m.old_marks.empty() && m.new_marks.empty(), !c.marked) << c.each << " bytes each";
    }
}

} // namespace
} // namespace verodyne::engine
