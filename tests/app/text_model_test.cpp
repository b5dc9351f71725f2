// SPDX-License-Identifier: GPL-3.0-or-later
// The text results model holds records and makes each result line when it is asked for:
// every line it shows, copies, saves and prints must be the line the comparison's own
// formatter makes, on a table of pairs and options.

#include "app/results/text_codec.hpp"
#include "app/results/text_results.hpp"
#include "app/session/text_channel.hpp"
#include "app/window/result_browser.hpp"
#include "engine/file_buffer.hpp"
#include "engine/text_compare.hpp"
#include "engine/text_records.hpp"
#include "engine/verdict.hpp"

#include <gtest/gtest.h>

#include <QBrush>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace verodyne::app {
namespace {

engine::FileBuffer buffer_of(const std::string& bytes)
{
    engine::FileBuffer b;
    if (!b.allot(bytes.size()))
        throw std::bad_alloc();
    if (!bytes.empty())
        std::memcpy(b.data(), bytes.data(), bytes.size());
    b.set_length(bytes.size());
    return b;
}

struct Lines final : engine::TextSink {
    void put_line(std::string_view line) override { lines.emplace_back(line); }
    std::vector<std::string> lines;
};

// Hands every record on to the channel, and holds the length the formatter gives for it
// against the line it makes.
// The model takes what has arrived every few records, as the window thread takes it while
// the worker goes on.
struct Measured final : engine::RecordSink {
    Measured(TextChannel& to, TextResultsModel& model, unsigned tab_count) : to_(to), model_(model), tabs_(tab_count) {}
    void put_record(const engine::TextRecord& r) override
    {
        if (!r.ignored) {
            std::string line;
            engine::append_result_line(r, tabs_, line);
            if (engine::result_line_length(r, tabs_) != line.size())
                ++wrong_lengths;
        }
        to_.put_record(r);
        if (++records_ % 7 == 0)
            model_.append(to_.take());
    }
    int wrong_lengths = 0;

private:
    TextChannel& to_;
    TextResultsModel& model_;
    unsigned tabs_;
    int records_ = 0;
};

// The result lines as the formatter makes them, straight from the comparison.
std::vector<std::string> formatted(const std::string& a, const std::string& b, const engine::TextOptions& o)
{
    Lines sink;
    const std::atomic<bool> stop{false};
    engine::compare_text(buffer_of(a), buffer_of(b), o, sink, stop, engine::LookAhead::indexed);
    return sink.lines;
}

// The same comparison through the channel into `model`, as the window's worker runs it.
void compare_into(TextResultsModel& model, const std::string& a, const std::string& b, const engine::TextOptions& o)
{
    TextChannel channel([] {}, o.tab_count);
    Measured sink(channel, model, o.tab_count > 10 ? 10 : o.tab_count);
    const std::atomic<bool> stop{false};
    engine::compare_text(buffer_of(a), buffer_of(b), o, static_cast<engine::RecordSink&>(sink), stop,
                         engine::LookAhead::indexed);
    EXPECT_EQ(sink.wrong_lengths, 0);
    model.append(channel.take());
}

std::string read_file(const std::filesystem::path& p)
{
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// Small pairs, every one against every other, then some of the project's own files against
// each other.
std::vector<std::pair<std::string, std::string>> pairs_table()
{
    const std::vector<std::string> small = {
        "alpha\nbeta\n\ngamma\n",
        "alpha\r\nBeta\r\n\r\n  gamma  \r\ndelta",
        "\tindented\tline\t\n  \t \nx\ty\tz\n\n\nlast\tno end",
        std::string("zero\0ends\0lines\nmixed\r\r\n", 25),
        "alpha\n\n\nbeta\n" + std::string(3000, 'w') + "\n\t\t" + std::string(70, 'v') + "\n",
        "",
        "\n\n\n",
    };
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const std::string& a : small)
        for (const std::string& b : small)
            pairs.emplace_back(a, b);
    std::vector<std::string> files;
    for (const char* n : {"examples/old.txt", "examples/new.txt", "tests/engine/texts/text_compare.cpp.txt",
                          "tests/engine/texts/text_compare_test.cpp.txt"})
        files.push_back(read_file(std::filesystem::path(VERODYNE_SOURCE_DIR) / n));
    for (std::size_t i = 0; i + 1 < files.size(); ++i)
        pairs.emplace_back(files[i], files[i + 1]);
    return pairs;
}

std::string saved_text(const std::vector<std::string>& lines)
{
    std::string out;
    for (const std::string& l : lines) {
        out.append(l, 0, l.empty() ? 0 : l.size() - 1);
        out.push_back('\n');
    }
    return out;
}

TEST(TextResultsModel, RowsAreTheFormattersLinesOnATableOfPairsAndOptions)
{
    const auto pairs = pairs_table();
    struct Case {
        const char* name;
        engine::TextOptions options;
    };
    const auto with = [](auto set) {
        engine::TextOptions o;
        set(o);
        return o;
    };
    const std::vector<Case> cases = {
        {"plain", {}},
        {"show all", with([](auto& o) { o.show_all = true; })},
        {"tabs 4, show all", with([](auto& o) { o.tab_count = 4, o.show_all = true; })},
        {"tabs 12 (as 10)", with([](auto& o) { o.tab_count = 12; })},
        {"ignore blank lines, show all", with([](auto& o) { o.ignore_blank_lines = true, o.show_all = true; })},
        {"spaces and line ends",
         with([](auto& o) { o.ignore_leading = o.ignore_trailing = o.ignore_line_ends = true; })},
        {"best match, tabs 3", with([](auto& o) { o.best_match = true, o.tab_count = 3; })},
        {"nearest match, show all", with([](auto& o) { o.nearest_match = true, o.show_all = true; })},
    };
    TextResultsModel model;
    for (const Case& c : cases)
        for (std::size_t i = 0; i < pairs.size(); ++i) {
            SCOPED_TRACE(testing::Message() << c.name << ", pair " << i);
            const auto& [old_text, new_text] = pairs[i];
            const std::vector<std::string> want = formatted(old_text, new_text, c.options);
            model.clear();
            compare_into(model, old_text, new_text, c.options);
            ASSERT_EQ(model.count(), want.size());
            std::string room;
            std::size_t longest = 0;
            for (std::size_t r = 0; r < want.size(); ++r) {
                ASSERT_EQ(model.line(r, room), want[r]) << "row " << r;
                longest = std::max(longest, want[r].size());
            }
            EXPECT_EQ(model.longest_length(), longest);
            EXPECT_EQ(model.longest(room).size(), longest);
            // Copy and Save As take the lines without their closing space.
            if (!want.empty()) {
                EXPECT_EQ(text_rows_text(model, 0, want.size() - 1), saved_text(want));
            }
        }
}

TEST(TextResultsModel, TheShownRowsAreTheLinesWithTheirMarksAndColours)
{
    const std::string a = "keep\n  two  spaces\n\ttab\there\nsame line\n";
    const std::string b = "keep\nother\nsame line\n";
    engine::TextOptions o;
    o.show_all = true;
    const std::vector<std::string> want = formatted(a, b, o);
    ASSERT_GE(want.size(), 4u);
    TextResultsModel model;
    compare_into(model, a, b, o);
    ASSERT_EQ(model.count(), want.size());
    for (const bool marks : {false, true}) {
        model.set_show_whitespace(marks);
        for (std::size_t r = 0; r < want.size(); ++r) {
            const QModelIndex at = model.index(static_cast<int>(r));
            EXPECT_EQ(model.data(at, Qt::DisplayRole).toString(),
                      marks ? whitespace_marked(want[r]) : decode_bytes(want[r]))
                << r;
            // Deleted and inserted rows in colours of their own, same rows as the view has them.
            const bool changed = engine::line_kind(want[r]) != engine::LineKind::same;
            EXPECT_EQ(model.data(at, Qt::BackgroundRole).isValid(), changed) << r;
            EXPECT_EQ(model.data(at, Qt::ForegroundRole).isValid(), changed) << r;
        }
    }
}

TEST(TextResultsModel, EachComparisonKeepsItsOwnTabCountBehindEarlierOnes)
{
    // Later comparisons add their rows behind the earlier ones (the list's run rules):
    // each row is made with the tab count of the comparison that found it.
    const std::string a = "a\tb\n";
    const std::string b = "c\td\n";
    TextResultsModel model;
    std::vector<std::string> want;
    for (const unsigned tabs : {0u, 4u, 8u}) {
        engine::TextOptions o;
        o.tab_count = tabs;
        const std::vector<std::string> lines = formatted(a, b, o);
        want.insert(want.end(), lines.begin(), lines.end());
        compare_into(model, a, b, o);
    }
    ASSERT_EQ(model.count(), want.size());
    for (std::size_t r = 0; r < want.size(); ++r)
        EXPECT_EQ(model.line(r), want[r]) << r;
    EXPECT_EQ(want[2], "Ins(#0000) c   d ");
    EXPECT_EQ(model.longest(), "Ins(#0000) c       d ") << "the first of the longest lines, tabs to 8";
}

} // namespace
} // namespace verodyne::app
