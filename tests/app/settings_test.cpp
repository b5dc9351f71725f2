// SPDX-License-Identifier: GPL-3.0-or-later
// The settings record, the command line and the client layout.

#include "app/command_line.hpp"
#include "app/window/layout.hpp"
#include "app/settings/settings.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace verodyne::app {
namespace {

// Checks the plain functions behind the settings, the command line and the window layout against
// tables of values. LiveSettings becomes a 40-byte record through to_record and comes back through
// from_record, which gives an empty result when the length is wrong. The command line tests start
// from settings and names that already hold something, to show what a word replaces and what it
// leaves. The layout tests go from a client size to rectangles measured from the bottom, and from
// such rectangles to top-left ones.
TEST(SettingsRecord, DefaultsMakeThisRecord)
{
    const SettingsRecord r = to_record(LiveSettings{});
    // Each of the two rows is 20 bytes. The bytes that are not zero are r[20] = 1 for
    // do_ascii_compare, r[34] = 10 for the low byte of hexdisp_cnt and r[36] = 2 for the low byte
    // of speed_ch.
    const SettingsRecord expected = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  0, 0, 0, 0, 0,
                              1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 10, 0, 2, 0, 0, 0};
    EXPECT_EQ(r, expected);
}

TEST(SettingsRecord, EveryFieldHasItsOwnPlace)
{
    LiveSettings s;
    // Spread over four bytes to show the order: 0x01020304 is stored as 4, 3, 2, 1, lowest byte
    // first. The seven fields after it get values of their own, so two that changed places would
    // show.
    s.ignore_leading = 0x01020304;
    s.ignore_trailing = 5;
    s.ignore_blank_lines = 6;
    s.asciishowalldata = 7;
    s.hexshowalldata = 8;
    s.do_ascii_compare = 9;
    s.do_hex_compare = 10;
    s.do_checksum_compare = 11;
    s.tab_cnt = 7;
    s.hexdisp_cnt = 0x0302;
    s.speed_ch = 0xA0B0C0D0;
    const SettingsRecord r = to_record(s);
    EXPECT_EQ(std::vector<unsigned char>(r.begin(), r.begin() + 4), (std::vector<unsigned char>{4, 3, 2, 1}));
    for (int field = 1; field < 8; ++field)
        EXPECT_EQ(r[static_cast<std::size_t>(4 * field)], 4 + field) << "field " << field;
    EXPECT_EQ(r[32], 7);
    EXPECT_EQ(r[33], 0);
    EXPECT_EQ(r[34], 2);
    EXPECT_EQ(r[35], 3);
    EXPECT_EQ(r[36], 0xD0);
    EXPECT_EQ(r[39], 0xA0);
    // This holds only while the values lie in the ranges from_record accepts: tab_cnt is 7, with
    // 10 the most, and 0x0302 is 770, with 1000 the most for hexdisp_cnt.
    EXPECT_EQ(from_record(r), s);
}

TEST(SettingsRecord, ShowAllAndIgnoreBlankLinesAreKeptApart)
{
    for (int bits = 0; bits < 4; ++bits) {
        LiveSettings s;
        s.asciishowalldata = bits & 1;
        s.ignore_blank_lines = (bits >> 1) & 1;
        const auto back = from_record(to_record(s));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->asciishowalldata, s.asciishowalldata);
        EXPECT_EQ(back->ignore_blank_lines, s.ignore_blank_lines);
    }
}

TEST(SettingsRecord, ValuesOfAnotherLengthAreIgnoredWhole)
{
    const SettingsRecord r = to_record(LiveSettings{});
    EXPECT_FALSE(from_record(std::span(r.data(), 39)));
    const std::vector<unsigned char> longer(41, 1);
    EXPECT_FALSE(from_record(longer));
    EXPECT_FALSE(from_record({}));
}

TEST(SettingsRecord, OutOfRangeFieldsAreCorrectedOneByOne)
{
    // A tab_cnt above 10 becomes 10 while 0 is kept; a hexdisp_cnt above 1000 becomes 1000, but 0
    // becomes 10, the default. 0xFFFF must come back as the upper limit, so the two stored bytes
    // count as unsigned: signed, they would be -1.
    const struct {
        int tab_cnt, hexdisp_cnt, want_tab, want_hex;
    } cases[] = {
        {0, 0, 0, 10}, {10, 1000, 10, 1000}, {11, 1001, 10, 1000}, {0xFFFF, 0xFFFF, 10, 1000}, {3, 1, 3, 1},
    };
    for (const auto& c : cases) {
        LiveSettings s;
        s.tab_cnt = c.tab_cnt;
        s.hexdisp_cnt = c.hexdisp_cnt;
        s.speed_ch = 7; // not corrected: any value other than Slow runs the worker as Regular
        s.asciishowalldata = 1;
        const auto back = from_record(to_record(s));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->tab_cnt, c.want_tab);
        EXPECT_EQ(back->hexdisp_cnt, c.want_hex);
        EXPECT_EQ(back->speed_ch, 7u);
        EXPECT_EQ(back->asciishowalldata, 1u) << "the other fields are taken as stored";
    }
}

struct Args {
    std::vector<std::string> words;
    std::string old_name, new_name;
    std::uint32_t ascii, hex, checksum;
};

// The third word counts by its first letter in either case, so hex acts as h. Words after it
// change nothing: h, c, more still selects hex.
TEST(CommandLine, NamesAndModeLetter)
{
    const std::string long_name(300, 'x');
    const Args cases[] = {
        {{}, "", "", 1, 0, 0},
        {{"a.txt"}, "a.txt", "", 1, 0, 0},
        {{"a", "b"}, "a", "b", 1, 0, 0},
        {{"a", "b", "h"}, "a", "b", 0, 1, 0},
        {{"a", "b", "H"}, "a", "b", 0, 1, 0},
        {{"a", "b", "hex"}, "a", "b", 0, 1, 0},
        {{"a", "b", "c"}, "a", "b", 0, 0, 1},
        {{"a", "b", "C"}, "a", "b", 0, 0, 1},
        {{"a", "b", "checksum"}, "a", "b", 0, 0, 1},
        {{"a", "b", "text"}, "a", "b", 1, 0, 0},
        {{"a", "b", "a"}, "a", "b", 1, 0, 0},
        {{"a", "b", ""}, "a", "b", 1, 0, 0},
        {{"a", "b", "h", "c", "more"}, "a", "b", 0, 1, 0},
        // Names are taken whole: one too long to open is reported when it is used.
        {{long_name, long_name}, long_name, long_name, 1, 0, 0},
    };
    for (const Args& c : cases) {
        // The pointers lead into c.words, which outlives the call. Unlike the array main receives,
        // this one has no null at its end, so the count passed is the bound.
        std::vector<const char*> argv{"verodyne"};
        for (const std::string& w : c.words)
            argv.push_back(w.c_str());
        // Old text here shows that a name not given is cleared, not left as it was.
        std::string old_name = "stale";
        std::string new_name = "stale";
        LiveSettings s;
        apply_command_line(static_cast<int>(argv.size()), argv.data(), old_name, new_name, s);
        EXPECT_EQ(old_name, c.old_name);
        EXPECT_EQ(new_name, c.new_name);
        EXPECT_EQ(s.do_ascii_compare, c.ascii);
        EXPECT_EQ(s.do_hex_compare, c.hex);
        EXPECT_EQ(s.do_checksum_compare, c.checksum);
    }
}

// The names are the words that are not options, byte for byte; -- ends the options.
TEST(CommandLine, NamesAreTheWordsThatAreNotOptions)
{
    // The bytes 0xFF and 0xFE occur nowhere in valid UTF-8, so a name put through a text
    // conversion would come back changed.
    const std::string not_utf8 = "old\xff\xfe.bin";
    // Only the first -- is dropped; after it, -h and a second -- are names. A lone - is a name
    // too, and an unknown option such as -x is left out.
    const struct {
        std::vector<std::string> words;
        std::vector<std::string> names;
    } cases[] = {
        {{}, {}},
        {{"a", "b", "h"}, {"a", "b", "h"}},
        {{"-h"}, {}},
        {{"--version", "a"}, {"a"}},
        {{"a", "-v", "b"}, {"a", "b"}},
        {{"-", "b"}, {"-", "b"}},
        {{"--", "-h", "--", "-x"}, {"-h", "--", "-x"}},
        {{"a", "--", "--help"}, {"a", "--help"}},
        {{"-x", "a"}, {"a"}},
        {{not_utf8, ""}, {not_utf8, ""}},
    };
    for (const auto& c : cases) {
        std::vector<const char*> argv{"verodyne"};
        for (const std::string& w : c.words)
            argv.push_back(w.c_str());
        EXPECT_EQ(command_line_names(static_cast<int>(argv.size()), argv.data()), c.names)
            << (c.words.empty() ? "(none)" : c.words[0]);
    }
}

TEST(CommandLine, TheModeLetterOverridesTheStoredMode)
{
    // A stored hex mode: only h or c change the mode; a, t, text, an unknown letter or an
    // empty word keep what is stored.
    const struct {
        const char* letter;
        std::uint32_t ascii, hex;
    } cases[] = {
        {"a", 0, 1}, {"A", 0, 1}, {"ascii", 0, 1}, {"t", 0, 1}, {"T", 0, 1}, {"text", 0, 1}, {"x", 0, 1}, {"", 0, 1},
        {"hex", 0, 1},
    };
    for (const auto& c : cases) {
        LiveSettings s;
        // The default mode is text, so it is switched off first: a word that wrongly selected text
        // would then show as ascii 1.
        s.do_ascii_compare = 0;
        s.do_hex_compare = 1;
        const char* argv[] = {"verodyne", "a", "b", c.letter};
        std::string o, n;
        apply_command_line(4, argv, o, n, s);
        EXPECT_EQ(s.do_ascii_compare, c.ascii) << c.letter;
        EXPECT_EQ(s.do_hex_compare, c.hex) << c.letter;
        EXPECT_EQ(s.do_checksum_compare, 0u) << c.letter;
    }
}

// The three mode flags (ascii, hex, checksum) before and after, and whether a mode was
// selected.
struct ModeFlagsCase {
    std::uint32_t in[3];
    std::uint32_t out[3];
    bool selected = true;
};

// GoogleTest finds this function through the namespace of ModeFlagsCase, so the two have to stay
// together. Without it a failing case would be printed as raw bytes.
void PrintTo(const ModeFlagsCase& c, std::ostream* os)
{
    *os << "flags " << c.in[0] << ' ' << c.in[1] << ' ' << c.in[2] << " -> " << c.out[0] << ' ' << c.out[1] << ' '
        << c.out[2] << (c.selected ? "" : ", none selected");
}

// The order is ascii, hex, checksum, and the winner is stored as exactly 1: flags 0, 0, 5 become
// 0, 0, 1. With none set, the flags stay zero and the result is false.
TEST(ModeFlags, TheFirstSelectedModeWins)
{
    const ModeFlagsCase cases[] = {
        {.in = {1, 1, 1}, .out = {1, 0, 0}},
        {.in = {0, 1, 1}, .out = {0, 1, 0}},
        {.in = {0, 0, 5}, .out = {0, 0, 1}},
        {.in = {7, 0, 0}, .out = {1, 0, 0}},
        {.in = {0, 0, 0}, .out = {0, 0, 0}, .selected = false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c));
        LiveSettings s;
        s.do_ascii_compare = c.in[0];
        s.do_hex_compare = c.in[1];
        s.do_checksum_compare = c.in[2];
        EXPECT_EQ(normalise_mode(s), c.selected);
        EXPECT_EQ(s.do_ascii_compare, c.out[0]);
        EXPECT_EQ(s.do_hex_compare, c.out[1]);
        EXPECT_EQ(s.do_checksum_compare, c.out[2]);
    }
}

TEST(Layout, ClientSizes)
{
    // Here y counts up from the bottom edge. At height 400 the Old File group box is at 400 - 45 =
    // 355 and the New File one at 400 - 90 = 310, which is also the height of the results area. At
    // height 60 the second would be -30 and is held at 0, while widths may go negative. Wrapping
    // comes before that limit: -32768 - 45 becomes 32723 and is kept.
    const struct {
        std::int16_t cx, cy;
        ClientLayout want;
    } cases[] = {
        {640, 400, {{1, 355, 639, 45}, {6, 360, 628, 22}, {1, 310, 639, 45}, {6, 315, 628, 22}, {1, 1, 635, 310}}},
        {300, 60, {{1, 15, 299, 45}, {6, 20, 288, 22}, {1, 0, 299, 45}, {6, 0, 288, 22}, {1, 1, 295, 0}}},
        {0, 0, {{1, 0, -1, 45}, {6, 0, -12, 22}, {1, 0, -1, 45}, {6, 0, -12, 22}, {1, 1, -5, 0}}},
        // 16-bit arithmetic wraps as it does on the platform the layout comes from.
        {-32768,
         -32768,
         {{1, 32723, 32767, 45},
          {6, 32728, 32756, 22},
          {1, 32678, 32767, 45},
          {6, 32683, 32756, 22},
          {1, 1, 32763, 32678}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(layout_client(c.cx, c.cy), c.want) << c.cx << " x " << c.cy;
}

TEST(Layout, TopLeftRectanglesForWidgets)
{
    // The top is the client height less y and the height: 400 - 315 - 22 = 63. It may be negative,
    // as 0 - 0 - 22 = -22 is, while a width below zero becomes 0.
    const struct {
        ChildRect r;
        std::int16_t client_height;
        TopLeftRect want;
    } cases[] = {
        {{1, 355, 639, 45}, 400, {1, 0, 639, 45}},  // the Old File group box at the top
        {{6, 315, 628, 22}, 400, {6, 63, 628, 22}}, // the New File entry field
        {{1, 1, 635, 310}, 400, {1, 89, 635, 310}}, // the results area, one pixel above the bottom
        {{1, 1, 1, 1}, 400, {1, 398, 1, 1}},        // a results view shrunk out of the way
        {{6, 0, -12, 22}, 0, {6, -22, 0, 22}},      // a negative width is no width
    };
    for (const auto& c : cases)
        EXPECT_EQ(to_top_left(c.r, c.client_height), c.want);
}

} // namespace
} // namespace verodyne::app
