// SPDX-License-Identifier: GPL-3.0-or-later
// The hex results as runs of rows drawn from the compared files: every row the window
// shows, copies and prints is the row the compare made, whatever the batches; and a
// compared file that changes on disk is told in the status bar, a shrunk one never read.

#include "program.hpp"

#include "app/results/hex_results.hpp"
#include "app/results/hex_table.hpp"
#include "app/settings/settings.hpp"
#include "app/window/file_watch.hpp"
#include "app/window/result_browser.hpp"
#include "app/window/status_panel.hpp"
#include "engine/file_window.hpp"
#include "engine/hex_compare.hpp"

#include <QLineEdit>
#include <QTableView>

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace verodyne::test {
namespace {

using Row = std::array<std::string, 5>;

Row row_of(const engine::HexRowTexts& t)
{
    return {t.offset, t.old_hex, t.old_chars, t.new_hex, t.new_chars};
}

// The rows a compare makes one by one, as the command line prints them.
class Collect final : public engine::HexRowSink {
public:
    void put_row(const engine::HexRowTexts& row) override
    {
        rows.push_back(row_of(row));
        engine::append_hex_print_lines(row, printed);
    }
    std::vector<Row> rows;
    std::string printed;
};

Collect rows_one_by_one(const std::string& old_name, const std::string& new_name, bool show_all)
{
    engine::FileWindow o(4096);
    engine::FileWindow n(4096);
    int error = 0;
    EXPECT_TRUE(o.open(old_name.c_str(), error) && n.open(new_name.c_str(), error));
    Collect c;
    const std::atomic<bool> stop{false};
    engine::compare_hex(o, n, show_all, c, stop);
    return c;
}

// `size` bytes of a pattern that repeats every 251 bytes (no row repeats its neighbour),
// with the bytes at `changed` flipped.
std::string bytes_of(std::size_t size, const std::vector<std::size_t>& changed = {})
{
    std::string s(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        s[i] = static_cast<char>((i * 7 + 3) % 251);
    for (std::size_t at : changed)
        if (at < size)
            s[at] = static_cast<char>(~s[at]);
    return s;
}

struct Pair {
    const char* name;
    std::string old_bytes, new_bytes;
    bool show_all;
    int batch;
    std::size_t runs; // the runs the model holds for the rows
};

TEST(HexRanges, TheModelShowsCopiesAndPrintsTheRowsTheCompareMakesOneByOne)
{
    // Large files are mapped rather than read: their rows come from their pages.
    const std::size_t mapped = (std::size_t{16} << 20) + 37;
    const std::vector<Pair> pairs = {
        {"equal sizes, runs across batches", bytes_of(640, {50, 64, 70, 90, 320, 639}), bytes_of(640), false, 2, 3},
        {"old longer", bytes_of(1000, {5}), bytes_of(963), false, 3, 2},
        {"new longer, last row partly filled", bytes_of(21), bytes_of(100, {2}), false, 10, 1},
        {"one file empty", "", bytes_of(40), false, 10, 1},
        {"identical with show all", bytes_of(16 * 50 + 9), bytes_of(16 * 50 + 9), true, 7, 1},
        {"show all over a shorter file", bytes_of(16 * 30), bytes_of(16 * 12 + 4, {17}), true, 4, 1},
        {"identical: the last row alone", bytes_of(16 * 64), bytes_of(16 * 64), false, 10, 1},
        {"mapped, differences far apart", bytes_of(mapped, {3, 1 << 20, mapped - 1}), bytes_of(mapped), false, 1, 3},
    };
    for (const bool hex_pairs : {false, true}) {
        for (const Pair& c : pairs) {
            SCOPED_TRACE(std::string(c.name) + (hex_pairs ? ", Hex Pairs" : ""));
            Sandbox box;
            const std::string o = box.file("old", c.old_bytes);
            const std::string n = box.file("new", c.new_bytes);
            const Collect expected = rows_one_by_one(o, n, c.show_all);
            store_hex_mode(box, c.batch, c.show_all);
            Running p({o, n});
            if (hex_pairs) {
                ASSERT_TRUE(p.choose(CommandId::hex_pairs) && p.checked(CommandId::hex_pairs));
            }
            ASSERT_TRUE(p.compare_and_wait());
            const app::HexResultsModel& m = p.window().hex_results();
            ASSERT_EQ(m.count(), expected.rows.size());
            EXPECT_EQ(m.run_count(), c.runs);
            for (std::size_t i = 0; i < m.count(); ++i) {
                ASSERT_EQ(row_of(m.row(i)), expected.rows[i]) << "row " << i;
                // What the view shows of the row: the digits and characters (as pairs
                // with Hex Pairs) of the same bytes.
                const QModelIndex old_hex = m.index(static_cast<int>(i), static_cast<int>(app::HexColumn::old_hex));
                const QString shown = m.data(old_hex, Qt::DisplayRole).toString();
                EXPECT_EQ(shown, hex_pairs ? app::hex_pairs_text(expected.rows[i][1].c_str())
                                           : QString::fromLatin1(expected.rows[i][1].c_str()))
                    << "row " << i;
            }
            EXPECT_EQ(app::hex_rows_text(m, 0, m.count()), expected.printed) << "copy and Save As";
            ASSERT_TRUE(p.choose(CommandId::print));
            EXPECT_EQ(box.printed(), "Old File: " + o + "\nNew File: " + n + "\n" + expected.printed);
        }
    }
}

// The rows of a second compare appended behind the first come from its own files, and
// those of the first stay what they were.
TEST(HexRanges, ASecondCompareAppendsRowsOfItsOwnFiles)
{
    Sandbox box;
    const std::string o1 = box.file("old1", bytes_of(64, {1}));
    const std::string n1 = box.file("new1", bytes_of(64));
    const std::string o2 = box.file("old2", bytes_of(32, {20}));
    const std::string n2 = box.file("new2", bytes_of(48));
    store_hex_mode(box, 10, false);
    Running p({o1, n1});
    ASSERT_TRUE(p.compare_and_wait());
    auto* old_entry = p.window().findChild<QLineEdit*>(QStringLiteral("old_entry"));
    auto* new_entry = p.window().findChild<QLineEdit*>(QStringLiteral("new_entry"));
    ASSERT_TRUE(old_entry != nullptr && new_entry != nullptr);
    old_entry->setText(QString::fromStdString(o2));
    new_entry->setText(QString::fromStdString(n2));
    ASSERT_TRUE(p.compare_and_wait());
    std::vector<Row> expected = rows_one_by_one(o1, n1, false).rows;
    for (const Row& r : rows_one_by_one(o2, n2, false).rows)
        expected.push_back(r);
    const app::HexResultsModel& m = p.window().hex_results();
    ASSERT_EQ(m.count(), expected.size());
    for (std::size_t i = 0; i < m.count(); ++i)
        EXPECT_EQ(row_of(m.row(i)), expected[i]) << "row " << i;
}

bool blank(const Row& r)
{
    const std::string blank_hex = std::string(16, ' ') + "\n" + std::string(16, ' ');
    return r[1] == blank_hex && r[2].empty() && r[3] == blank_hex && r[4].empty();
}

// A mapped file cut short under the results: the status bar says so and offers to
// compare again, and no row is made from it any more (none reads the lost pages).
TEST(HexRanges, AFileCutShortOnDiskIsToldAndNeverReadAgain)
{
    Sandbox box;
    const std::size_t size = (std::size_t{16} << 20) + 100;
    const std::string o = box.file("old", bytes_of(size, {0, size - 1}));
    const std::string n = box.file("new", bytes_of(size));
    store_hex_mode(box, 10, true);
    Running p({o, n});
    ASSERT_TRUE(p.compare_and_wait());
    const app::HexResultsModel& m = p.window().hex_results();
    ASSERT_EQ(m.count(), size / 16 + 1);
    EXPECT_FALSE(blank(row_of(m.row(m.count() - 1))));
    EXPECT_EQ(p.window().file_watch().files().size(), 2);

    std::filesystem::resize_file(o, 4096);
    ASSERT_TRUE(wait_until([&] { return p.window().status().message().contains(QStringLiteral("shorter on disk")); }))
        << p.window().status().message().toStdString();
    EXPECT_TRUE(p.window().status().message().contains(QStringLiteral("F5")));
    for (const std::size_t i : {std::size_t{0}, m.count() / 2, m.count() - 1})
        EXPECT_TRUE(blank(row_of(m.row(i)))) << "row " << i;
    // The view draws the rows in sight, copies take the blank rows.
    QAbstractItemView* table = p.window().hex_view()->table();
    table->scrollToBottom();
    table->viewport()->repaint();
    EXPECT_FALSE(app::hex_rows_text(m, m.count() - 2, m.count()).empty());
}

// Before the change is told, the row that meets the lost pages finds them by the map
// guard: it shows blank, and so does every row after it; nothing ends the program.
TEST(HexRanges, ARowDrawnAfterTheFileShrankBeforeTheWatchTellsIsBlank)
{
    Sandbox box;
    const std::size_t size = (std::size_t{16} << 20) + 100;
    const std::string o = box.file("old", bytes_of(size, {5}));
    const std::string n = box.file("new", bytes_of(size));
    store_hex_mode(box, 10, true);
    Running p({o, n});
    ASSERT_TRUE(p.compare_and_wait());
    const app::HexResultsModel& m = p.window().hex_results();
    std::filesystem::resize_file(o, 0); // no event handled in between
    EXPECT_TRUE(blank(row_of(m.row(m.count() - 2))));
    EXPECT_TRUE(blank(row_of(m.row(0)))) << "nothing more of those files";
}

TEST(HexRanges, EveryModeTellsOfAComparedFileThatChanged)
{
    Sandbox box;
    const std::string o = box.file("old", "alpha\nbeta\n");
    const std::string n = box.file("new", "alpha\ngamma\n");
    Running p({o, n});
    ASSERT_TRUE(p.compare_and_wait()); // text mode
    const QString before = p.window().status().message();
    {
        std::ofstream(n, std::ios::app) << "delta\n";
    }
    ASSERT_TRUE(wait_until([&] { return p.window().status().message().contains(QStringLiteral("changed on disk")); }))
        << before.toStdString();
    EXPECT_TRUE(p.window().status().message().contains(QString::fromStdString(n)));
    EXPECT_TRUE(p.window().status().message().contains(QStringLiteral("F5")));

    // Refresh lets the results go, and the files are watched no more.
    ASSERT_TRUE(p.choose(CommandId::refresh));
    EXPECT_TRUE(p.window().file_watch().files().isEmpty());

    ASSERT_TRUE(p.choose(CommandId::hex));
    ASSERT_TRUE(p.compare_and_wait());
    EXPECT_FALSE(p.window().status().message().contains(QStringLiteral("changed on disk")));
    {
        std::ofstream(o, std::ios::app) << "more\n";
    }
    ASSERT_TRUE(wait_until([&] { return p.window().status().message().contains(QStringLiteral("changed on disk")); }));
    EXPECT_TRUE(p.window().status().message().contains(QString::fromStdString(o)));
    EXPECT_FALSE(blank(row_of(p.window().hex_results().row(0)))) << "a longer file is still read";
}

} // namespace
} // namespace verodyne::test
