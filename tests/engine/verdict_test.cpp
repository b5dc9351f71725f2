// SPDX-License-Identifier: GPL-3.0-or-later
// What is read from the result texts (the kind of a text line, the differing bytes of
// a hex row) and the verdicts told at the end.

#include "engine/verdict.hpp"

#include <gtest/gtest.h>

namespace verodyne::engine {
namespace {

TEST(Verdict, TheKindOfALineIsItsPrefix)
{
    const struct {
        const char* line;
        LineKind kind;
    } cases[] = {
        {"Del(#0001) beta ", LineKind::deleted},
        {"Ins(#0002) omega ", LineKind::inserted},
        {"0002/0001 gamma ", LineKind::same},
        {"Del(#12345678) x ", LineKind::deleted},
        {"0001/0001 Del(#0001) ", LineKind::same},
        {"", LineKind::same},
        {"Del(", LineKind::same},
    };
    for (const auto& c : cases)
        EXPECT_EQ(line_kind(c.line), c.kind) << c.line;
}

TEST(Verdict, DifferingBytesComeFromBothDigits)
{
    const struct {
        const char* old_hex;
        const char* new_hex;
        unsigned mask;
    } cases[] = {
        // "AB" against "AC": the second byte's low digit.
        {"44              \n12              ", "44              \n13              ", 0x0002},
        // The same bytes.
        {"4444444444444444\n1111111111111111", "4444444444444444\n1111111111111111", 0x0000},
        // A high digit only; the first and the last byte.
        {"5444444444444445\n1111111111111111", "4444444444444444\n1111111111111111", 0x8001},
        // A byte past the end of the New File only; past both ends is no difference.
        {"444             \n111             ", "44              \n11              ", 0x0004},
    };
    for (const auto& c : cases) {
        engine::HexRowTexts row;
        row.old_hex = c.old_hex;
        row.new_hex = c.new_hex;
        EXPECT_EQ(differing_bytes(row), c.mask) << c.old_hex;
    }
    EXPECT_EQ(differing_bytes(engine::HexRowTexts{}), 0u) << "a row without texts";
}

TEST(Verdict, TextsForEachEnd)
{
    EXPECT_EQ(grouped(0), "0");
    EXPECT_EQ(grouped(999), "999");
    EXPECT_EQ(grouped(3114), "3,114");
    EXPECT_EQ(grouped(1234567890), "1,234,567,890");
    EXPECT_EQ(text_verdict(0, 0, true), "The files are identical");
    EXPECT_EQ(text_verdict(0, 0, false), "No differing lines (the files differ only in what is passed over)");
    EXPECT_EQ(text_verdict(12, 7, false), "12 deleted, 7 inserted");
    EXPECT_EQ(text_verdict(0, 1000, false), "0 deleted, 1,000 inserted");
    EXPECT_EQ(hex_verdict(true, 0), "The files are identical");
    EXPECT_EQ(hex_verdict(false, 1), "1 row differs");
    EXPECT_EQ(hex_verdict(false, 3114), "3,114 rows differ");
    EXPECT_EQ(checksum_verdict(5, 5), "The sums are equal");
    EXPECT_EQ(checksum_verdict(5, 6), "The sums differ");
    EXPECT_EQ(text_verdict(3, 3, false, LineEndsOnly::lf_crlf), "The files differ only in their line ends: LF and CR LF");
    EXPECT_EQ(text_verdict(1, 1, false, LineEndsOnly::crlf_lf), "The files differ only in their line ends: CR LF and LF");
    EXPECT_EQ(text_verdict(0, 0, false, LineEndsOnly::lf_crlf),
              "No differing lines (the files differ only in what is passed over)");
}

TEST(Verdict, LineEndsOnlyWhereEveryDifferenceIsACarriageReturnBeforeALineFeed)
{
    const std::string long_text(1000, 'x');
    const struct {
        std::string old_text, new_text;
        LineEndsOnly ends;
    } cases[] = {
        {"a\nb\nc\n", "a\r\nb\r\nc\r\n", LineEndsOnly::lf_crlf},
        {"a\r\nb\r\n", "a\nb\n", LineEndsOnly::crlf_lf},
        {"a\nb\r\nc", "a\r\nb\r\nc", LineEndsOnly::lf_crlf}, // a line alike, the last one without an end
        {long_text + "\n" + long_text + "\n", long_text + "\r\n" + long_text + "\r\n", LineEndsOnly::lf_crlf},
        {"\n\n", "\r\n\r\n", LineEndsOnly::lf_crlf},
        {"a\nb\nc\n", "a\r\nB\r\nc\r\n", LineEndsOnly::no},      // one line really differs
        {"a\nb\n", "a\r\nb\r\nc\r\n", LineEndsOnly::no},          // one line more
        {"a\r\nb\n", "a\nb\r\n", LineEndsOnly::no},                 // CR LF on both sides, at other lines
        {"a\n", "a\r", LineEndsOnly::no},                               // a CR without its LF
        {"a\n", "a\r\r\n", LineEndsOnly::no},
        {"a\nb", "a\r\nb\r", LineEndsOnly::no},
        {"same\n", "same\n", LineEndsOnly::no},
        {"", "", LineEndsOnly::no},
        {"", "\r\n", LineEndsOnly::no},
    };
    for (const auto& c : cases) {
        const auto* o = reinterpret_cast<const unsigned char*>(c.old_text.data());
        const auto* n = reinterpret_cast<const unsigned char*>(c.new_text.data());
        EXPECT_EQ(line_ends_only(o, c.old_text.size(), n, c.new_text.size()), c.ends) << c.old_text << "|" << c.new_text;
    }
}

} // namespace
} // namespace verodyne::engine
