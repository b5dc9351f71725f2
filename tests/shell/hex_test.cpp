// Hex mode in the window, worked through the real menu: the container's rows, the
// batches they arrive in, Refresh, Print, Stop and Exit.

#include "program.hpp"

#include "pm/testing.hpp"
#include "shell/state.hpp"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <vector>

namespace verodyne::test {
namespace {

using Row = std::array<std::string, 5>;

// Looks the table up anew on each call, because shell::hwnd_container can stand for a different
// window in a later run. Null means there is no container widget or no table inside it.
QTableView* hex_view()
{
    QWidget* w = pm::testing::widget_of(shell::hwnd_container);
    return w != nullptr ? w->findChild<QTableView*>() : nullptr;
}

// A missing view gives -1 and not 0, so a check for an emptied container cannot pass when there is
// no container at all.
int hex_row_count()
{
    QTableView* view = hex_view();
    return view != nullptr ? view->model()->rowCount() : -1;
}

// Reads the cells as the model hands them out for display, line breaks included, in the column
// order offset, old digits, old data, new digits, new data. The view must exist, so call it while
// the window is up.
std::vector<Row> hex_rows()
{
    std::vector<Row> rows;
    QAbstractItemModel* m = hex_view()->model();
    for (int r = 0; r < m->rowCount(); ++r) {
        Row row;
        for (int c = 0; c < 5; ++c)
            row[static_cast<std::size_t>(c)] = m->data(m->index(r, c)).toString().toStdString();
        rows.push_back(row);
    }
    return rows;
}

std::vector<std::string> offsets()
{
    std::vector<std::string> r;
    for (const Row& row : hex_rows())
        r.push_back(row[0]);
    return r;
}

// The sizes of the insertions the container gets, seen through a subclass of it.
std::vector<ULONG> insertions;
// The procedure that was in place before the subclass. counting_procedure passes each message on
// to it, so the container still inserts and paints as usual.
PFNWP container_procedure = nullptr;
// Notes the size of a batch before the container handles it. One message can carry many records,
// so the vector holds one entry per batch, not per row.
MRESULT counting_procedure(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg == CM_INSERTRECORD)
        insertions.push_back(static_cast<const RECORDINSERT*>(PVOIDFROMMP(mp2))->cRecordsInsert);
    return container_procedure(hwnd, msg, mp1, mp2);
}
// Call it from inside the script, when the container exists, and before the compare starts, or the
// first batches go uncounted. The vector outlives a run and therefore has to be cleared here.
void count_insertions()
{
    insertions.clear();
    container_procedure = WinSubclassWindow(shell::hwnd_container, counting_procedure);
}

// Starts a compare in whichever mode is set, waits for the idle state, then handles the events
// still pending so that the last rows are in place. A failed ASSERT here leaves this helper only;
// the calling script goes on.
void hex_compare_and_wait()
{
    choose(307);
    ASSERT_TRUE(wait_until(idle));
    pump();
}

// Changes the letters a to z only and leaves other bytes alone, whatever the locale. The printed
// heading shows the file paths in this form.
std::string upper(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    return s;
}

// A digit line is 16 positions wide. Two bytes fill two of them, which leaves 14 blanks.
const std::string sp14(14, ' ');
const std::string sp16(16, ' ');
// The digits of a byte stand one above the other: A is 41 and B is 42, so "AB" gives 44 over 12,
// and "AC" gives 44 over 13.
const Row ab_ac_row{"000000\n", "44" + sp14 + "\n12" + sp14, "AB", "44" + sp14 + "\n13" + sp14, "AC"};
// On paper the data is set right-aligned in 16 positions beside the upper digits, and the second
// line has blanks in place of the offset and the old data.
const std::string ab_ac_lines = "000000 44" + sp14 + " " + sp14 + "AB 44" + sp14 + " " + sp14 + "AC\n" +
                                "       12" + sp14 + " " + sp16 + " 13" + sp14 + "\n";

TEST(HexMode, TheContainerShowsItsTitleColumnsAndTheExampleRow)
{
    Sandbox box;
    const std::string o = box.file("old", "AB");
    const std::string n = box.file("new", "AC");
    run_program({o, n}, [] {
        choose(403);
        QTableView* view = hex_view();
        ASSERT_NE(view, nullptr);
        const char* titles[] = {"Offset\n (HEX)", "Old File\n0123456789ABCDEF", "Old\nData",
                                "New File\n0123456789ABCDEF", "New\nData"};
        ASSERT_EQ(view->model()->columnCount(), 5);
        for (int c = 0; c < 5; ++c)
            EXPECT_EQ(view->model()->headerData(c, Qt::Horizontal).toString().toStdString(), titles[c]);
        auto* title = pm::testing::widget_of(shell::hwnd_container)->findChild<QLabel*>();
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->text().toStdString(), "Hex Compare");
        // Equal widths for a narrow and a wide letter show a fixed-pitch font, which the digit
        // pairs and the column ruler need in order to line up.
        const QFontMetrics m(view->font());
        EXPECT_EQ(m.horizontalAdvance(QLatin1Char('1')), m.horizontalAdvance(QLatin1Char('W'))) << "fixed width";

        hex_compare_and_wait();
        EXPECT_EQ(hex_rows(), std::vector<Row>{ab_ac_row});
        EXPECT_TRUE(list_items().empty()) << "hex results go to the container only";
    });
}

struct ShownRows {
    const char* name;
    std::string old_bytes, new_bytes;
    bool show_all;
    std::vector<std::string> offsets;
};

// GoogleTest finds this by its name and uses it in messages; without it the parameter would be
// shown as raw bytes.
void PrintTo(const ShownRows& row, std::ostream* os)
{
    *os << row.name;
}

class HexModeRows : public ::testing::TestWithParam<ShownRows> {};

// A row is shown when its bytes differ, and the closing row is shown in any case. For
// NewIsAPrefix, 40 bytes against 16, the row at 0 is equal and left out, the row at 16 exists in
// the old file alone, and the row at 32 holds the last 8 bytes.
TEST_P(HexModeRows, OnlyTheDifferingRowsAndTheLastAreShown)
{
    const ShownRows& c = GetParam();
    Sandbox box;
    const std::string o = box.file("old", c.old_bytes);
    const std::string n = box.file("new", c.new_bytes);
    run_program({o, n}, [&] {
        choose(403);
        if (c.show_all)
            choose(308);
        hex_compare_and_wait();
        EXPECT_EQ(offsets(), c.offsets);
        // The name is a plain char pointer, so one side has to be a std::string for the texts to
        // be compared and not the addresses.
        if (c.name == std::string("Identical32")) {
            // Files of exactly two full rows end in a third row without bytes: its digit lines are
            // still padded to 16 blanks, while its data cells are empty.
            const Row blank{"000020\n", sp16 + "\n" + sp16, "", sp16 + "\n" + sp16, ""};
            EXPECT_EQ(hex_rows(), std::vector<Row>{blank});
        }
    });
}

const std::string bytes32(32, 'x');
// The offsets are hexadecimal: 20 bytes end in the row 000010, 32 bytes in the blank row 000020.
// The case names become part of the test names, so they must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, HexModeRows,
    ::testing::Values(ShownRows{"Identical32", bytes32, bytes32, false, {"000020\n"}},
                      ShownRows{"Empty", "", "", false, {"000000\n"}},
                      ShownRows{"Identical20", std::string(20, 'y'), std::string(20, 'y'), false, {"000010\n"}},
                      ShownRows{"ShowAll", bytes32, bytes32, true, {"000000\n", "000010\n", "000020\n"}},
                      ShownRows{"NewIsAPrefix", std::string(40, 'z'), std::string(16, 'z'), false,
                                {"000010\n", "000020\n"}}),
    [](const ::testing::TestParamInfo<ShownRows>& row) { return std::string(row.param.name); });

// Files of `rows` rows of 16 bytes that differ in every row: rows + 1 shown rows.
std::pair<std::string, std::string> differing_rows(const Sandbox& box, std::size_t rows)
{
    // Whole rows of 16 bytes leave nothing for the closing row, which is therefore blank. With
    // zero rows both files are empty. A later call in the same sandbox overwrites the earlier
    // files.
    return {box.file("rows-old", std::string(rows * 16, 'a')), box.file("rows-new", std::string(rows * 16, 'b'))};
}

TEST(HexMode, RowsArriveInBatchesOfTheRefreshRate)
{
    Sandbox box;
    const struct {
        std::size_t differing;
        std::vector<ULONG> inserted;
    } cases[] = {
        {24, {10, 10, 5}}, // two full batches waited for, the last five by the final hand-over
        {19, {10, 10}},    // whole batches: the third stays empty and is not inserted
        {0, {1}},          // identical files: the last row alone
    };
    // The closing row counts towards the batches: 24 differing rows make 25, sent as 10, 10 and 5,
    // and 19 make 20, sent as 10 and 10.
    for (const auto& c : cases) {
        const auto [o, n] = differing_rows(box, c.differing);
        run_program({o, n}, [&] {
            choose(403);
            // Set inside the script because start-up loads the settings from the profile and would
            // overwrite an earlier value.
            shell::settings.hexdisp_cnt = 10;
            count_insertions();
            hex_compare_and_wait();
            EXPECT_EQ(insertions, c.inserted) << c.differing;
            EXPECT_EQ(hex_row_count(), static_cast<int>(c.differing + 1));
        });
    }
}

TEST(HexMode, RefreshEmptiesTheContainerAndKeepsTheTextList)
{
    Sandbox box;
    const std::string o = box.file("old", "alpha\nbeta\n");
    const std::string n = box.file("new", "alpha\ngamma\n");
    run_program({o, n}, [] {
        hex_compare_and_wait(); // text mode
        const auto text_results = list_items();
        ASSERT_FALSE(text_results.empty());
        choose(403);
        hex_compare_and_wait();
        // Both files are shorter than 16 bytes, so each compare yields one row, and two rows mean
        // that the first was kept.
        hex_compare_and_wait();
        EXPECT_EQ(hex_row_count(), 2) << "a second compare appends behind the first";
        choose(304);
        EXPECT_EQ(hex_row_count(), 0);
        EXPECT_EQ(list_items(), text_results);
        choose(304); // an empty container: nothing to do
        EXPECT_EQ(hex_row_count(), 0);
        hex_compare_and_wait();
        EXPECT_EQ(hex_row_count(), 1) << "results after a Refresh start afresh";
        choose(401);
        // The single row from the last hex compare has to survive this, which shows that Refresh
        // follows the mode in force.
        choose(304); // Refresh in text mode clears only the list
        EXPECT_TRUE(list_items().empty());
        EXPECT_EQ(hex_row_count(), 1);
    });
}

TEST(HexMode, PrintWritesTheHeadingAndTwoLinesPerRow)
{
    Sandbox box;
    const std::string o = box.file("old.bin", "AB");
    const std::string n = box.file("new.bin", "AC");
    const std::string heading = "Old File: " + upper(o) + "\nNew File: " + upper(n) + "\n";
    run_program({o, n}, [&] {
        choose(403);
        hex_compare_and_wait();
        choose(305);
        EXPECT_EQ(box.printed(), heading + ab_ac_lines);
        // The first line is 6 for the offset plus four fields of 16, each after one blank: 6 + 4 *
        // 17 = 74. The second ends with the new digits: 7 + 16 + 1 + 16 + 1 + 16 = 57. The 2 taken
        // off stands for the two line breaks.
        const std::size_t first = ab_ac_lines.find('\n');
        EXPECT_EQ(first, 74u);
        EXPECT_EQ(ab_ac_lines.size() - first - 2, 57u);
        hex_compare_and_wait();
        // The heading is expected once although this is the second print, so a print replaces the
        // earlier output and does not add to it.
        choose(305);
        EXPECT_EQ(box.printed(), heading + ab_ac_lines + ab_ac_lines) << "both compares, in order";
        choose(304);
        choose(305);
        EXPECT_EQ(box.printed(), heading) << "nothing shown, only the heading";
    });
}

TEST(HexMode, PrintToADeviceThatCannotBeOpenedIsReported)
{
    Sandbox box;
    // The Sandbox constructor points VERODYNE_PRN at its own printer file, so the override below
    // must come after it. The path lies in a folder that does not exist, which makes opening it
    // fail.
    const std::string o = box.file("old", "AB");
    ::setenv("VERODYNE_PRN", box.path("no such folder/out").c_str(), 1);
    BoxWatch boxes;
    run_program({o, o}, [] {
        choose(403);
        hex_compare_and_wait();
        choose(305);
    });
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.texts_and_titles()[0].second, "Print Error");
}

// Two files of 64 MiB that differ in every byte: a long hex comparison.
std::pair<std::string, std::string> long_hex_files(const Sandbox& box)
{
    const std::size_t size = std::size_t{64} << 20;
    return {box.file("big-old", std::string(size, '\0')), box.file("big-new", std::string(size, '\xff'))};
}
// 67108864 bytes make 4194304 rows, and the closing row brings the total to 4194305.
constexpr int long_rows = (64 << 20) / 16 + 1;

// Uses the menu command directly instead of hex_compare_and_wait, since Stop has to be chosen
// while the compare is still running.
TEST(HexMode, StopEndsALongCompareKeepingTheInsertedRows)
{
    Sandbox box;
    const auto [o, n] = long_hex_files(box);
    run_program({o, n}, [&] {
        choose(403);
        shell::settings.hexdisp_cnt = 1000;
        choose(307);
        ASSERT_TRUE(wait_until([] { return hex_row_count() >= 1000; }));
        choose(310);
        ASSERT_TRUE(wait_until(idle));
        pump();
        const int kept = hex_row_count();
        EXPECT_GE(kept, 1000);
        // Fewer rows than a full compare would give proves that Stop cut it short.
        EXPECT_LT(kept, long_rows);
        // Lets events run for a while, so that a batch arriving late would change the row count
        // and be noticed.
        QTest::qWait(200);
        EXPECT_EQ(hex_row_count(), kept) << "nothing arrives after the end message";
        choose(305);
        const std::string printed = box.printed();
        // The heading takes two lines and each row two more, so 1000 kept rows would give 2002
        // line breaks.
        EXPECT_EQ(static_cast<int>(std::count(printed.begin(), printed.end(), '\n')), 2 + 2 * kept);
    });
}

// Ends the program by two routes while rows are still coming in. For 0 the script simply returns,
// and run_program then posts WM_CLOSE.
TEST(HexMode, ExitDuringALongCompareEndsCleanly)
{
    Sandbox box;
    const auto [o, n] = long_hex_files(box);
    for (SHORT how : {SHORT{306}, SHORT{0}}) {
        const int status = run_program({o, n}, [how] {
            choose(403);
            shell::settings.hexdisp_cnt = 1000;
            choose(307);
            ASSERT_TRUE(wait_until([] { return hex_row_count() > 0; }));
            if (how != 0)
                choose(how); // File > Exit; otherwise the close control
        });
        EXPECT_EQ(status, 0);
    }
}

} // namespace
} // namespace verodyne::test
