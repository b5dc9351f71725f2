// SPDX-License-Identifier: GPL-3.0-or-later
// Hex mode in the window, worked through the real menu: the container's rows, the
// batches they arrive in, Refresh, Print, Stop and Exit.

#include "program.hpp"

#include "app/results/hex_results.hpp"
#include "app/results/hex_table.hpp"
#include "app/settings/settings.hpp"
#include "app/window/result_browser.hpp"

#include <QAbstractItemModel>
#include <QAccessible>
#include <QAccessibleInterface>
#include <QHeaderView>
#include <QLabel>
#include <QImage>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace verodyne::test {
namespace {

using Row = std::array<std::string, 5>;

// Reads the cells through the model's display text, the same text the table draws, so rows are
// checked as a user sees them. A string is built for each cell, which suits short results; the
// tests with millions of rows ask only for a row count.
std::vector<Row> hex_rows(const Running& p)
{
    std::vector<Row> rows;
    const QAbstractItemModel* m = p.window().hex_view()->table()->model();
    for (int r = 0; r < m->rowCount(); ++r) {
        Row row;
        for (int c = 0; c < 5; ++c)
            row[static_cast<std::size_t>(c)] = m->data(m->index(r, c)).toString().toStdString();
        rows.push_back(row);
    }
    return rows;
}

// Takes the count without building any cell text, so it is cheap enough to be asked repeatedly
// inside wait_until while a long comparison is still adding rows.
int hex_row_count(const Running& p)
{
    return p.window().hex_view()->table()->model()->rowCount();
}

// The offsets keep the line break that ends the first column's text, so expected values are
// written as "000010\n" and not "000010".
std::vector<std::string> offsets(const Running& p)
{
    std::vector<std::string> r;
    for (const Row& row : hex_rows(p))
        r.push_back(row[0]);
    return r;
}

// The sizes of the insertions the hex results get.
class InsertionCount {
public:
    // The connection names no receiver object, so it lasts as long as the model does and the
    // lambda keeps pointing at this object. Keep the object in place, neither copied nor moved,
    // while rows can still arrive. The signal gives the first and last row inclusively: rows 10 to
    // 19 count as 19 - 10 + 1 = 10.
    explicit InsertionCount(const Running& p)
    {
        QObject::connect(p.window().hex_view()->table()->model(), &QAbstractItemModel::rowsInserted,
                         [this](const QModelIndex&, int first, int last) { sizes.push_back(last - first + 1); });
    }
    std::vector<int> sizes;
};

// Padding for a row's 16 byte places: 14 blanks follow two bytes, and 16 blanks stand for a side
// without any text.
const std::string sp14(14, ' ');
const std::string sp16(16, ' ');
// Each byte is written downwards, high digit in the upper line and low digit in the lower. "AB" is
// 0x41 0x42, giving "44" above "12"; "AC" is 0x41 0x43, giving "44" above "13". The character
// columns hold only the bytes present, without padding.
const Row ab_ac_row{"000000\n", "44" + sp14 + "\n12" + sp14, "AB", "44" + sp14 + "\n13" + sp14, "AC"};
// The same row as Print writes it. Here the characters are set to the right of a 16-wide field,
// unlike in the cells, and the lower line leaves the offset and the old characters blank and ends
// after the new file's low digits.
const std::string ab_ac_lines = "000000 44" + sp14 + " " + sp14 + "AB 44" + sp14 + " " + sp14 + "AC\n" + "       12" +
                                sp14 + " " + sp16 + " 13" + sp14 + "\n";

TEST(HexMode, TheContainerShowsItsTitleColumnsAndTheExampleRow)
{
    Sandbox box;
    Running p({box.file("old", "AB"), box.file("new", "AC")});
    ASSERT_TRUE(p.choose(CommandId::hex));
    app::HexTable* view = p.window().hex_view()->table();
    const char* titles[] = {"Offset\n (HEX)", "Old File\n0123456789ABCDEF", "Old\nData", "New File\n0123456789ABCDEF",
                            "New\nData"};
    // The columns and titles are checked before any comparison, so they must be there while the
    // container is still empty.
    ASSERT_EQ(view->model()->columnCount(), 5);
    for (int c = 0; c < 5; ++c)
        EXPECT_EQ(view->model()->headerData(c, Qt::Horizontal).toString().toStdString(), titles[c]);
    EXPECT_EQ(view->model()->headerData(static_cast<int>(app::HexColumn::new_chars), Qt::Horizontal).toString(),
              QStringLiteral("New\nData"));
    EXPECT_EQ(p.window().hex_view()->title()->text().toStdString(), "Hex Compare");
    const QFontMetrics m(view->font());
    EXPECT_EQ(m.horizontalAdvance(QLatin1Char('1')), m.horizontalAdvance(QLatin1Char('W'))) << "fixed width";
    EXPECT_GE(view->row_height(), 2 * m.lineSpacing()) << "rows of two lines";

    ASSERT_TRUE(p.compare_and_wait());
    EXPECT_EQ(hex_rows(p), std::vector<Row>{ab_ac_row});
    EXPECT_EQ(p.line_count(), 0u) << "hex results go to the container only";
}

// A screen reader reads each cell as its offset and bytes, with the bytes that differ by
// their offsets (not only by their highlight); bytes past a file's end are left out.
TEST(HexMode, CellsReadAsTheirBytesAndTellWhichDiffer)
{
    Sandbox box;
    // 48 equal bytes fill the rows 0x00, 0x10 and 0x20, which are not shown. The fourth row, at
    // 0x30, both differs and is the last, so exactly one row is expected.
    const std::string same(48, 'x');
    Running p({box.file("old", same + "&01234"), box.file("new", same + "&0A23")});
    ASSERT_TRUE(p.choose(CommandId::hex));
    ASSERT_TRUE(p.compare_and_wait());
    const QAbstractItemModel* m = p.window().hex_view()->table()->model();
    ASSERT_EQ(m->rowCount(), 1);
    // At 0x32 the old file has '1' and the new one 'A'. At 0x35 only the old file still has a
    // byte, '4', so that offset is named in the offset cell and the old file's cells but not in
    // the new file's, which end at 0x34.
    const std::string expected[5] = {
        "offset 0x30, differing: 0x32, 0x35",
        "offset 0x30: 26 30 31 32 33 34; differing: 0x32, 0x35",
        "offset 0x30, characters: &01234; differing: 0x32, 0x35",
        "offset 0x30: 26 30 41 32 33; differing: 0x32",
        "offset 0x30, characters: &0A23; differing: 0x32",
    };
    for (int c = 0; c < 5; ++c)
        EXPECT_EQ(m->data(m->index(0, c), Qt::AccessibleTextRole).toString().toStdString(), expected[c]) << c;
    // A screen reader finds them as the cells of a table.
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(p.window().hex_view()->table());
    ASSERT_NE(table, nullptr);
    QAccessibleTableInterface* cells = table->tableInterface();
    ASSERT_NE(cells, nullptr) << "read as a table";
    EXPECT_EQ(cells->rowCount(), 1);
    ASSERT_EQ(cells->columnCount(), 5);
    for (int c = 0; c < 5; ++c) {
        // Goes the way a screen reader does, through the table interface instead of the model, and
        // must arrive at the same text that the model gives for the accessible role.
        QAccessibleInterface* cell = cells->cellAt(0, c);
        ASSERT_NE(cell, nullptr) << c;
        EXPECT_EQ(cell->text(QAccessible::Name).toStdString(), expected[c]) << c;
    }
}

// One case: the contents of both files, whether all data is shown, and the offsets expected in
// order.
struct ShownRows {
    const char* name;
    std::string old_bytes, new_bytes;
    bool show_all = false;
    std::vector<std::string> offsets;
};

// GoogleTest finds this by its name and argument type when it describes a parameter. It gives the
// sizes, not the bytes, which keeps the test listing readable.
void PrintTo(const ShownRows& row, std::ostream* os)
{
    *os << row.name << ": " << row.old_bytes.size() << " and " << row.new_bytes.size() << " bytes"
        << (row.show_all ? ", show all data" : "");
}

class HexModeRows : public ::testing::TestWithParam<ShownRows> {};

TEST_P(HexModeRows, OnlyTheDifferingRowsAndTheLastAreShown)
{
    const ShownRows& c = GetParam();
    Sandbox box;
    Running p({box.file("old", c.old_bytes), box.file("new", c.new_bytes)});
    ASSERT_TRUE(p.choose(CommandId::hex));
    // The option must be set before the comparison starts, because the rows checked below come
    // from that one run.
    if (c.show_all) {
        ASSERT_TRUE(p.choose(CommandId::hex_show_all));
    }
    ASSERT_TRUE(p.compare_and_wait());
    EXPECT_EQ(offsets(p), c.offsets);
    // The name is a char pointer, so one side is made a std::string to compare the text and not
    // the addresses. With 32 bytes the last row starts at 0x20, just past the end of both files,
    // and so has an offset but no bytes.
    if (c.name == std::string("Identical32")) {
        const Row blank{"000020\n", sp16 + "\n" + sp16, "", sp16 + "\n" + sp16, ""};
        EXPECT_EQ(hex_rows(p), std::vector<Row>{blank});
    }
}

const std::string bytes32(32, 'x');
// The last row starts at the longer size rounded down to a multiple of 16: 20 bytes give 0x10, 32
// bytes give 0x20, empty files give 0. In NewIsAPrefix, 40 against 16 bytes, the row at 0 is equal
// and hidden, 0x10 differs because only the old file reaches it, and 0x20 holds the old file's
// last 8 bytes.
INSTANTIATE_TEST_SUITE_P(
    Cases, HexModeRows,
    ::testing::Values(
        ShownRows{.name = "Identical32", .old_bytes = bytes32, .new_bytes = bytes32, .offsets = {"000020\n"}},
        ShownRows{.name = "Empty", .old_bytes = "", .new_bytes = "", .offsets = {"000000\n"}},
        ShownRows{.name = "Identical20",
                  .old_bytes = std::string(20, 'y'),
                  .new_bytes = std::string(20, 'y'),
                  .offsets = {"000010\n"}},
        ShownRows{.name = "ShowAll",
                  .old_bytes = bytes32,
                  .new_bytes = bytes32,
                  .show_all = true,
                  .offsets = {"000000\n", "000010\n", "000020\n"}},
        ShownRows{.name = "NewIsAPrefix",
                  .old_bytes = std::string(40, 'z'),
                  .new_bytes = std::string(16, 'z'),
                  .offsets = {"000010\n", "000020\n"}}),
    [](const ::testing::TestParamInfo<ShownRows>& row) { return std::string(row.param.name); });

// Files of `rows` rows of 16 bytes that differ in every row: rows + 1 shown rows.
std::pair<std::string, std::string> differing_rows(const Sandbox& box, std::size_t rows)
{
    // Whole rows only, so the files end on a row boundary and the closing row without bytes comes
    // on top. Zero rows gives two empty files.
    return {box.file("rows-old", std::string(rows * 16, 'a')), box.file("rows-new", std::string(rows * 16, 'b'))};
}

TEST(HexMode, RowsArriveInBatchesOfTheRefreshRate)
{
    Sandbox box;
    const struct {
        std::size_t differing;
        std::uint64_t batches;
    } cases[] = {
        {24, 3}, // two full batches and the last five rows by the final hand-over
        {19, 2}, // whole batches: the third stays empty and is not handed over
        {0, 1},  // identical files: the last row alone
    };
    for (const auto& c : cases) {
        const auto [o, n] = differing_rows(box, c.differing);
        // Stored before the program starts, with 10 as the refresh rate. Hex is not chosen from
        // the menu afterwards, so the mode has to come from this record.
        store_hex_mode(box, 10);
        Running p({o, n});
        // Must be connected before the comparison starts, or the first insertions would be missed
        // and the total would fall short.
        InsertionCount insertions(p);
        ASSERT_TRUE(p.compare_and_wait());
        EXPECT_EQ(hex_row_count(p), static_cast<int>(c.differing + 1));
        // The batches are counted where the session hands them over. The number of insertions is
        // not compared with it, since the window may find several batches waiting: 25 rows must
        // make 3 batches, while only the sum of the insertions is fixed.
        EXPECT_EQ(p.window().session().hex_batches_handed_over(), c.batches) << c.differing;
        // However the window finds them waiting, every row is inserted once, in order.
        int total = 0;
        for (int size : insertions.sizes)
            total += size;
        EXPECT_EQ(total, static_cast<int>(c.differing + 1));
    }
}

TEST(HexMode, RefreshEmptiesTheContainerAndKeepsTheTextList)
{
    Sandbox box;
    Running p({box.file("old", "alpha\nbeta\n"), box.file("new", "alpha\ngamma\n")});
    ASSERT_TRUE(p.compare_and_wait()); // text mode
    // Kept as the reference for the Refresh in hex mode below, which must leave these lines
    // untouched.
    const auto text_results = p.lines();
    ASSERT_FALSE(text_results.empty());
    ASSERT_TRUE(p.choose(CommandId::hex));
    ASSERT_TRUE(p.compare_and_wait());
    ASSERT_TRUE(p.compare_and_wait());
    // Both files are shorter than 16 bytes, so each comparison adds exactly one row.
    EXPECT_EQ(hex_row_count(p), 2) << "a second compare appends behind the first";
    ASSERT_TRUE(p.choose(CommandId::refresh));
    EXPECT_EQ(hex_row_count(p), 0);
    EXPECT_EQ(p.lines(), text_results);
    ASSERT_TRUE(p.choose(CommandId::refresh)); // an empty container: nothing to do
    EXPECT_EQ(hex_row_count(p), 0);
    ASSERT_TRUE(p.compare_and_wait());
    EXPECT_EQ(hex_row_count(p), 1) << "results after a Refresh start afresh";
    // Changing the mode does not empty the hex container: the row from the last comparison is
    // still counted at the end.
    ASSERT_TRUE(p.choose(CommandId::ascii_text));
    ASSERT_TRUE(p.choose(CommandId::refresh)); // Refresh in text mode clears only the list
    EXPECT_TRUE(p.lines().empty());
    EXPECT_EQ(hex_row_count(p), 1);
}

// Every compare's files stay mapped while its rows are held; however many compares the
// window holds without a Refresh, a file that shrinks under any of them blanks that
// compare's rows instead of ending the program.
TEST(HexMode, ManyComparesWithoutRefreshAreEachGuarded)
{
    Sandbox box;
    constexpr int compares = 300;
    const std::string bytes((128 << 10) + 5, 'a'); // large enough to be mapped
    const std::string o = box.file("old", bytes);
    const std::string n = box.file("new", bytes);
    store_hex_mode(box, 10);
    Running p({o, n});
    for (int k = 0; k < compares; ++k)
        ASSERT_TRUE(p.compare_and_wait()) << k;
    ASSERT_EQ(hex_row_count(p), compares) << "identical files: the last row of each";
    const std::vector<Row> before = hex_rows(p);
    for (const Row& row : before)
        ASSERT_EQ(row[2], "aaaaa");
    std::filesystem::resize_file(o, 4096);
    const std::vector<Row> after = hex_rows(p);
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t k = 0; k < after.size(); ++k) {
        EXPECT_EQ(after[k][0], before[k][0]) << "compare " << k;
        EXPECT_EQ(after[k][2].find('a'), std::string::npos) << "compare " << k << " is shown blank";
    }
}

TEST(HexMode, PrintWritesTheHeadingAndTwoLinesPerRow)
{
    Sandbox box;
    const std::string o = box.file("Old.Bin", "AB");
    const std::string n = box.file("new.bin", "AC");
    // The heading names the files as typed, small letters and capitals alike.
    const std::string heading = "Old File: " + o + "\nNew File: " + n + "\n";
    Running p({o, n});
    ASSERT_TRUE(p.choose(CommandId::hex));
    ASSERT_TRUE(p.compare_and_wait());
    ASSERT_TRUE(p.choose(CommandId::print));
    // The expected text after the second Print below does not repeat this one, so each Print is
    // judged by its own output.
    EXPECT_EQ(box.printed(), heading + ab_ac_lines);
    const std::size_t first = ab_ac_lines.find('\n');
    // The upper line is 7 places for the offset and a blank, 16 for the digits, 1, 16 for the
    // characters, 1, 16, 1 and 16, together 74. The lower line stops before the last blank and
    // character field, at 57; the 2 taken off are the two line breaks.
    EXPECT_EQ(first, 74u);
    EXPECT_EQ(ab_ac_lines.size() - first - 2, 57u);
    ASSERT_TRUE(p.compare_and_wait());
    ASSERT_TRUE(p.choose(CommandId::print));
    EXPECT_EQ(box.printed(), heading + ab_ac_lines + ab_ac_lines) << "both compares, in order";
    ASSERT_TRUE(p.choose(CommandId::refresh));
    ASSERT_TRUE(p.choose(CommandId::print));
    EXPECT_EQ(box.printed(), heading) << "nothing shown, only the heading";
}

TEST(HexMode, PrintToADeviceThatCannotBeOpenedIsReported)
{
    Sandbox box;
    const std::string o = box.file("old", "AB");
    ::setenv("VERODYNE_PRN", box.path("no such folder/out").c_str(), 1);
    // The output path set above lies in a folder that does not exist, so opening it for writing
    // fails. The watch has to be in place before Print is chosen to see the message box.
    BoxWatch boxes;
    Running p({o, o});
    ASSERT_TRUE(p.choose(CommandId::hex));
    ASSERT_TRUE(p.compare_and_wait());
    ASSERT_TRUE(p.choose(CommandId::print));
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.texts_and_titles()[0].second, "Print Error");
}

// Two files of 64 MiB that differ in every byte: a long hex comparison.
std::pair<std::string, std::string> long_hex_files(const Sandbox& box)
{
    const std::size_t size = std::size_t{64} << 20;
    // One file is all 0x00 and the other all 0xff, so no row is equal and every row has to be
    // shown.
    return {box.file("big-old", std::string(size, '\0')), box.file("big-new", std::string(size, '\xff'))};
}
// 67108864 / 16 = 4194304 differing rows and the closing one: 4194305, well within an int.
constexpr int long_rows = (64 << 20) / 16 + 1;

TEST(HexMode, StopEndsALongCompareKeepingTheInsertedRows)
{
    Sandbox box;
    const auto [o, n] = long_hex_files(box);
    store_hex_mode(box, 1000);
    Running p({o, n});
    ASSERT_TRUE(p.choose(CommandId::compare));
    ASSERT_TRUE(wait_until([&] { return hex_row_count(p) >= 1000; }));
    ASSERT_TRUE(p.choose(CommandId::stop));
    ASSERT_TRUE(wait_until([&] { return p.idle(); }));
    pump();
    const int kept = hex_row_count(p);
    EXPECT_GE(kept, 1000);
    EXPECT_LT(kept, long_rows);
    QTest::qWait(200);
    EXPECT_EQ(hex_row_count(p), kept) << "nothing arrives after the end";
    ASSERT_TRUE(p.choose(CommandId::print));
    // So many rows print beside the window.
    ASSERT_TRUE(wait_until([&] { return p.idle(); }));
    const std::string printed = box.printed();
    EXPECT_EQ(static_cast<int>(std::count(printed.begin(), printed.end(), '\n')), 2 + 2 * kept);
}

TEST(HexMode, ExitDuringALongCompareEndsCleanly)
{
    Sandbox box;
    const auto [o, n] = long_hex_files(box);
    for (const bool by_command : {true, false}) {
        // Written anew for each pass, so both ways of leaving start from the same mode and rate.
        store_hex_mode(box, 10);
        Running p({o, n});
        ASSERT_TRUE(p.choose(CommandId::compare));
        // Rows must already be arriving, so that the program is left in the middle of a comparison
        // and not before it has begun.
        ASSERT_TRUE(wait_until([&] { return hex_row_count(p) > 0; }));
        if (by_command)
            ASSERT_TRUE(p.choose(CommandId::exit));
        else
            p.window().close(); // the close control
        EXPECT_EQ(p.finish(), 0);
        EXPECT_EQ(box.stored_record().size(), 40u);
    }
}

} // namespace
} // namespace verodyne::test

namespace verodyne::test {
namespace {

TEST(HexMode, TheOffsetsStayInSightWhileTheBytesScrollSideways)
{
    Sandbox box;
    std::string old_bytes(16 * 40, 'a');
    std::string new_bytes = old_bytes;
    // Changing the first byte of each 16 makes all 40 rows differ, enough rows to scroll down as
    // well as sideways.
    for (std::size_t i = 0; i < new_bytes.size(); i += 16)
        new_bytes[i] = 'b';
    Running p({box.file("old", old_bytes), box.file("new", new_bytes), "h"});
    app::MainWindow& w = p.window();
    w.showNormal();
    w.resize(420, 360); // narrower than the columns: the table scrolls sideways
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    ASSERT_TRUE(p.compare_and_wait());
    pump();
    app::HexTable* table = w.hex_view()->table();
    QScrollBar* sideways = table->horizontalScrollBar();
    // Without room to scroll sideways the checks below would pass without testing anything.
    ASSERT_GT(sideways->maximum(), 0);
    // Half way down, the first row in view is no longer row 0, so the pictures and the click below
    // also test the vertical position.
    table->verticalScrollBar()->setValue(table->verticalScrollBar()->maximum() / 2);
    pump();
    const int frozen = table->columnWidth(0);
    const QRect left_edge(0, 0, frozen, table->viewport()->height());
    const QImage offsets_before = table->viewport()->grab(left_edge).toImage();
    const QImage title_before = table->offset_header()->grab().toImage();
    sideways->setValue(sideways->maximum());
    pump();
    // The byte columns have scrolled under the offset column, which stays at the left
    // edge with its title, drawn as it was.
    EXPECT_EQ(table->columnViewportPosition(1), frozen - sideways->value());
    EXPECT_EQ(table->columnViewportPosition(0), 0);
    EXPECT_EQ(table->viewport()->grab(left_edge).toImage(), offsets_before);
    ASSERT_TRUE(table->offset_header()->isVisible());
    EXPECT_EQ(table->offset_header()->geometry().left(), table->header()->geometry().left());
    EXPECT_EQ(table->offset_header()->width(), frozen);
    EXPECT_EQ(table->offset_header()->grab().toImage(), title_before);
    // A click on an offset chooses its row.
    const QPoint at(frozen / 2, table->viewport()->height() / 2);
    // After the scroll a byte column lies under this point too; the offset column on top has to
    // win.
    const QModelIndex offset = table->indexAt(at);
    ASSERT_TRUE(offset.isValid());
    EXPECT_EQ(offset.column(), 0);
    // Rows are of equal height and the first one starts at the top edge, so the row follows by
    // division: first row 12, height 40 and y 150 would give 12 + 3 = 15.
    EXPECT_EQ(offset.row(), table->first_row() + at.y() / table->row_height());
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, at);
    EXPECT_TRUE(table->selectionModel()->isRowSelected(offset.row()));
    EXPECT_EQ(table->currentIndex().row(), offset.row());
    // A wider offset column widens the column kept in sight, title included.
    table->setColumnWidth(0, frozen + 30);
    EXPECT_EQ(table->offset_header()->sectionSize(0), frozen + 30);
    EXPECT_EQ(table->offset_header()->width(), frozen + 30);
    // Ten pixels past the old edge is now inside the widened column, even with the table still
    // scrolled sideways.
    EXPECT_EQ(table->columnAt(frozen + 10), 0);
}

// A sparse pair of 64 MiB with Show all data: four million rows and the one at the end,
// and the view keeps none of them. Scrolled to the end it shows the last row where it is found; the keys and Go To
// reach it.
TEST(HexMode, TheLastOfMillionsOfRowsIsReachedShownAndChosen)
{
    Sandbox box;
    const std::uint64_t size = std::uint64_t{64} << 20;
    const std::string o = box.file("old", "");
    const std::string n = box.file("new", "");
    // Growing an empty file fills it with zero bytes, so both files read as equal without 64 MiB
    // being written out here.
    std::filesystem::resize_file(o, size);
    std::filesystem::resize_file(n, size);
    // The last argument turns on Show all data. Without it these equal files would give only the
    // closing row.
    store_hex_mode(box, 10, true);
    Running p({o, n});
    app::MainWindow& w = p.window();
    w.showNormal();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    ASSERT_TRUE(p.compare_and_wait());
    const app::HexResultsModel& m = w.hex_results();
    const int rows = static_cast<int>(size / 16) + 1;
    ASSERT_EQ(m.count(), static_cast<std::size_t>(rows));
    app::HexTable* table = w.hex_view()->table();
    table->scrollToBottom();
    pump();
    const QModelIndex last = table->model()->index(rows - 1, 0);
    // Position and row have to agree in both directions: the rectangle found for the last row must
    // lead back to the same index. With millions of rows an overflow or rounding in the pixel
    // arithmetic would show here.
    const QRect r = table->visualRect(last);
    EXPECT_TRUE(table->viewport()->rect().contains(r)) << "the last row wholly in sight";
    EXPECT_EQ(table->indexAt(r.center()), last);
    // Row 4194304 starts at byte 67108864, which is 0x4000000. That takes seven digits, so the
    // offset must grow past its usual six and not be cut.
    EXPECT_EQ(table->model()->data(last).toString().trimmed(), QStringLiteral("4000000"));
    // From the first row to the last and back by the keys, and to the last by its offset.
    table->setFocus();
    table->scrollToTop();
    // Starts from a known current row, so that Ctrl+End has the whole length to cross.
    table->selectionModel()->setCurrentIndex(table->model()->index(0, 0),
                                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    QTest::keyClick(table, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(table->currentIndex().row(), rows - 1);
    EXPECT_TRUE(table->viewport()->rect().contains(table->visualRect(table->currentIndex())));
    QTest::keyClick(table, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(table->currentIndex().row(), 0);
    EXPECT_EQ(table->first_row(), 0);
    // The last byte, 67108863, lies in row 67108863 / 16 = 4194303, which is rows - 2; the row
    // after it starts at the end of the files and holds no bytes.
    w.browser().go_to_offset(size - 1);
    EXPECT_TRUE(table->selectionModel()->isRowSelected(rows - 2));
    EXPECT_TRUE(table->viewport()->rect().contains(table->visualRect(table->model()->index(rows - 2, 0))));
}

} // namespace
} // namespace verodyne::test
