// SPDX-License-Identifier: GPL-3.0-or-later
// The hex comparison: which rows are shown, their texts, the batches, and stopping.

#include "fixtures.hpp"

#include <gtest/gtest.h>

namespace verodyne::test {
namespace {

using engine::HexEnd;
using engine::HexOptions;
using Strings = std::vector<std::string>;

// One side of a row that has no bytes: a line of high digits and a line of low digits, each 16
// spaces wide. It equals hex_of("").
const std::string blank_hex = std::string(16, ' ') + "\n" + std::string(16, ' ');

// Expected hex text of one side of a row, read downwards: each byte has its high digit on the
// first line and its low digit below. "AB" (0x41 0x42) gives "44" over "12", each line padded to
// 16. Pass at most 16 bytes, as resize() would cut a longer text without a word.
std::string hex_of(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string high, low;
    // The unsigned type keeps bytes from 0x80 up positive; as a signed char they would index
    // before the start of digits.
    for (unsigned char b : bytes) {
        high += digits[b >> 4];
        low += digits[b & 15];
    }
    high.resize(16, ' ');
    low.resize(16, ' ');
    return high + "\n" + low;
}

// Letters A to Z in a cycle, so a row's text tells its place: byte 16 is 'Q', which makes the
// second row of 20 bytes "QRST".
std::string counting_bytes(std::size_t n)
{
    std::string s;
    for (std::size_t i = 0; i < n; ++i)
        s += static_cast<char>('A' + i % 26);
    return s;
}

Strings offsets(const RecordingProvider& p)
{
    Strings o;
    for (const Row& r : p.rows)
        o.push_back(r.offset);
    return o;
}

TEST(HexRows, TwoEmptyFilesShowOneBlankRow)
{
    RecordingProvider p;
    const auto r = compare_rows("", "", p);
    ASSERT_EQ(p.rows.size(), 1u);
    EXPECT_EQ(p.rows[0], (Row{"000000\n", blank_hex, "", blank_hex, ""}));
    EXPECT_TRUE(r.identical);
    EXPECT_EQ(r.end, HexEnd::completed);
}

// The last row is shown even when equal. 32 bytes end on a row's edge, so that row is the empty
// one at 0x20; 20 bytes leave it four bytes at 0x10.
TEST(HexRows, IdenticalFilesShowOnlyTheLastRow)
{
    RecordingProvider p32;
    compare_rows(counting_bytes(32), counting_bytes(32), p32);
    ASSERT_EQ(offsets(p32), Strings{"000020\n"});
    EXPECT_EQ(p32.rows[0], (Row{"000020\n", blank_hex, "", blank_hex, ""}));

    RecordingProvider p20;
    const std::string twenty = counting_bytes(20);
    const auto r = compare_rows(twenty, twenty, p20);
    ASSERT_EQ(offsets(p20), Strings{"000010\n"});
    EXPECT_EQ(p20.rows[0], (Row{"000010\n", hex_of(twenty.substr(16)), "QRST", hex_of(twenty.substr(16)), "QRST"}));
    EXPECT_TRUE(r.identical);
}

TEST(HexRows, OneDifferingByte)
{
    RecordingProvider p;
    const auto r = compare_rows("AB", "AC", p);
    ASSERT_EQ(p.rows.size(), 1u);
    const Row& row = p.rows[0];
    EXPECT_EQ(row.old_hex, "44" + std::string(14, ' ') + "\n12" + std::string(14, ' '));
    EXPECT_EQ(row.new_hex, "44" + std::string(14, ' ') + "\n13" + std::string(14, ' '));
    EXPECT_EQ(row.old_chars, "AB");
    EXPECT_EQ(row.new_chars, "AC");
    EXPECT_FALSE(r.identical);
}

// 0x0a, 0x7f, 0x80, 0xff and the zero byte each show as a space, so every byte keeps its column.
// The characters are not padded to 16 as the hex digits are.
TEST(HexRows, ByteValuesAndTheirCharacters)
{
    const std::string bytes{'\x0a', '\x7f', '\x80', '\xff', ' ', '~', '\0', 'z'};
    RecordingProvider p;
    compare_rows(bytes, "", p);
    ASSERT_EQ(p.rows.size(), 1u);
    EXPECT_EQ(p.rows[0].old_hex, "078f2707" + std::string(8, ' ') + "\naf0f0e0a" + std::string(8, ' '));
    EXPECT_EQ(p.rows[0].old_chars, "     ~ z");
    EXPECT_EQ(p.rows[0].new_hex, blank_hex);
    EXPECT_EQ(p.rows[0].new_chars, "");
}

// Row 0 is equal and left out. The rows at 0x10 and 0x20 have bytes in the longer file only, so
// they count as different and their other side is blank.
TEST(HexRows, RowsPastTheShorterFileAreShown)
{
    const std::string forty = counting_bytes(40);
    RecordingProvider p;
    compare_rows(forty, forty.substr(0, 16), p);
    ASSERT_EQ(offsets(p), (Strings{"000010\n", "000020\n"}));
    for (const Row& r : p.rows) {
        EXPECT_EQ(r.new_hex, blank_hex);
        EXPECT_EQ(r.new_chars, "");
    }
    EXPECT_EQ(p.rows[1].old_chars, forty.substr(32));
}

TEST(HexRows, ShowAllShowsEveryRow)
{
    HexOptions o;
    o.show_all = true;
    RecordingProvider p;
    const auto r = compare_rows(counting_bytes(40), counting_bytes(40), p, o);
    EXPECT_EQ(offsets(p), (Strings{"000000\n", "000010\n", "000020\n"}));
    EXPECT_TRUE(r.identical);
    RecordingProvider q;
    // Two full rows and the empty one at the end make three.
    EXPECT_EQ(compare_rows(counting_bytes(32), counting_bytes(32), q, o).rows_shown, 3u);
}

TEST(HexRows, DifferencesFarApartAreFoundAfterLongEqualRuns)
{
    std::string a(300000, 'x');
    std::string b = a;
    b[17] = 'y';     // row 1
    b[65536] = 'y';  // row 4096, on a compare block's edge
    b[299999] = 'y'; // the last full row
    RecordingProvider p;
    const auto r = compare_rows(a, b, p);
    // Byte 299999 lies in row 18749, at offset 0x493D0. The length 300000 is a multiple of 16, so
    // an empty last row follows at 0x493E0.
    EXPECT_EQ(offsets(p), (Strings{"000010\n", "010000\n", "0493D0\n", "0493E0\n"}));
    EXPECT_FALSE(r.identical);
}

// The changed byte is at 0x1000003, in the row at 0x1000000. That is also the last row, so it
// appears once.
TEST(HexRows, OffsetsOfMoreThanSixDigitsStayWhole)
{
    const std::size_t n = 0x1000000 + 4;
    std::string a(n, '\0');
    std::string b = a;
    b[n - 1] = 1;
    RecordingProvider p;
    compare_rows(a, b, p);
    EXPECT_EQ(offsets(p), Strings{"1000000\n"});
}

// Runs a comparison that shows exactly `rows` rows and returns the provider's calls in order. The
// sizes are multiples of 16, so the last row is empty. `rows` must be at least 1, since rows - 1
// would wrap around at 0.
Strings batch_calls(std::uint32_t batch, std::size_t rows)
{
    // `rows` differing rows, then the last row, which is always shown.
    RecordingProvider p;
    HexOptions o;
    o.batch_size = batch;
    const std::string a(16 * (rows - 1), 'a');
    const std::string b(16 * (rows - 1), 'b');
    compare_rows(a, b, p, o);
    EXPECT_EQ(p.rows.size(), rows);
    EXPECT_EQ(p.buffers_kept, 1);
    return p.calls;
}

Strings repeat(const Strings& s, int n)
{
    Strings r;
    for (int i = 0; i < n; ++i)
        r.insert(r.end(), s.begin(), s.end());
    return r;
}

TEST(HexBatches, FullBatchesAreWaitedForAndAPartialOneIsNot)
{
    const Strings ten_filled = repeat({"fill"}, 10);
    Strings expected{"request 10"};
    for (int i = 0; i < 2; ++i) {
        expected.insert(expected.end(), ten_filled.begin(), ten_filled.end());
        expected.push_back("hand_over 10 wait");
        expected.push_back("request 10");
    }
    // Copied before the partial batch is added below: 20 rows end with an unused request, while 25
    // rows go on with five fills and a hand-over without a wait.
    Strings exact = expected;
    EXPECT_EQ(batch_calls(10, 20), exact) << "an exact multiple asks for one more batch and leaves it empty";
    const Strings five = repeat({"fill"}, 5);
    expected.insert(expected.end(), five.begin(), five.end());
    expected.push_back("hand_over 5");
    EXPECT_EQ(batch_calls(10, 25), expected);
}

// Each row fills its batch, the blank last one too, so every hand-over waits and a final request
// stays unused.
TEST(HexBatches, BatchesOfOne)
{
    EXPECT_EQ(batch_calls(1, 3), (Strings{"request 1", "fill", "hand_over 1 wait", "request 1", "fill",
                                          "hand_over 1 wait", "request 1", "fill", "hand_over 1 wait", "request 1"}));
}

// A refused request ends the comparison before any fill or hand-over, so the provider has kept
// nothing.
TEST(HexStop, AStopBeforeTheFirstBatchShowsNothing)
{
    RecordingProvider p;
    p.answer_request = [](std::size_t) { return false; };
    const auto r = compare_rows("AB", "AC", p);
    EXPECT_EQ(r.end, HexEnd::stopped_in_wait);
    EXPECT_EQ(p.calls, Strings{"request 10"});
    EXPECT_EQ(p.buffers_kept, 0);
}

// 64 bytes a side give four differing rows, so more remain after the first batch of two. The
// refused hand-over must prevent another request.
TEST(HexStop, AStopDuringTheInsertWaitEndsAtOnce)
{
    RecordingProvider p;
    HexOptions o;
    o.batch_size = 2;
    p.answer_hand_over = [](std::size_t) { return false; };
    const auto r = compare_rows(std::string(64, 'a'), std::string(64, 'b'), p, o);
    EXPECT_EQ(r.end, HexEnd::stopped_in_wait);
    EXPECT_EQ(p.calls, (Strings{"request 2", "fill", "fill", "hand_over 2 wait"}));
}

// The stop is set inside a fill, and that row still counts. 160 bytes give ten differing rows, so
// the comparison cannot complete first. After 1 or 3 rows the partial batch is handed over without
// a wait; after 4 the full batch has gone and the next one is requested before the stop takes
// effect.
TEST(HexStop, AStopBetweenRowsHandsOverThePartialBatch)
{
    for (std::size_t stop_after : {1u, 3u, 4u}) {
        RecordingProvider p;
        std::atomic<bool> stop{false};
        p.on_fill = [&](std::size_t n) {
            if (n == stop_after)
                stop = true;
        };
        HexOptions o;
        o.batch_size = 4;
        const auto r = compare_rows(std::string(160, 'a'), std::string(160, 'b'), p, o, &stop);
        EXPECT_EQ(r.end, HexEnd::stopped);
        EXPECT_EQ(p.rows.size(), stop_after);
        const std::string last = p.calls.back();
        if (stop_after % 4 == 0)
            EXPECT_EQ(last, "request 4") << "a full batch was handed over before the stop";
        else
            EXPECT_EQ(last, "hand_over " + std::to_string(stop_after % 4));
    }
}

TEST(HexPrint, TwoLinesPerRow)
{
    RecordingProvider p;
    compare_rows("AB", "AC", p);
    engine::HexRowTexts t{p.rows[0].offset.c_str(), p.rows[0].old_hex.c_str(), p.rows[0].old_chars.c_str(),
                          p.rows[0].new_hex.c_str(), p.rows[0].new_chars.c_str()};
    std::string out;
    engine::append_hex_print_lines(t, out);
    const std::string sp14(14, ' ');
    // The newline in the offset text is not printed. Characters are right-aligned in 16 columns,
    // and the second line has blanks under the offset and the old characters.
    EXPECT_EQ(out, "000000 44" + sp14 + " " + sp14 + "AB 44" + sp14 + " " + sp14 + "AC\n" + "       12" + sp14 + " " +
                       std::string(16, ' ') + " 13" + sp14 + "\n");
    const auto newline = out.find('\n');
    // Offset 6, then four columns of 16, each after a space: 6 + 4 * 17 = 74. The second line ends
    // after the new hex digits: 6 + 3 * 17 = 57, both newlines left out.
    EXPECT_EQ(newline, 74u);
    EXPECT_EQ(out.size() - newline - 2, 57u);
}

TEST(HexPrint, LongOffsetsKeepTheColumnsInLine)
{
    const std::string hex = hex_of("AB");
    engine::HexRowTexts t{"1000000\n", hex.c_str(), "AB", hex.c_str(), "AB"};
    std::string out;
    engine::append_hex_print_lines(t, out);
    EXPECT_EQ(out.substr(0, 8), "1000000 ");
    const auto second = out.find('\n') + 1;
    // A seven-digit offset and its space take 8 columns, so the second line is indented by 8
    // rather than 7 to keep each low digit under its high digit.
    EXPECT_EQ(out.substr(second, 10), "        12");
}

} // namespace
} // namespace verodyne::test
