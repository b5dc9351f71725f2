// SPDX-License-Identifier: GPL-3.0-or-later
// What the window tells of each way a comparison can end: the status bar's text and the
// message boxes, held against the outcome alone.

#include "app/session/outcome.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace {

using verodyne::app::CompareOutcome;
using verodyne::app::english;
using verodyne::app::OutcomeBox;
using verodyne::app::report_outcome;
using verodyne::engine::CompareEnd;
using verodyne::engine::Mode;
using verodyne::engine::WhichFile;

using Icon = OutcomeBox::Icon;
using Button = OutcomeBox::Button;

// Each case hands a hand-built comparison outcome to report_outcome and holds the report that
// comes back against literal expectations: the status text, the message boxes, the two flags and
// the exit status. No window, thread or input file is needed, as the outcome, a count and two
// names are all the input. The table supplies the cases, the parameterised test runs once for
// each, and its generator takes the test's name from the case. Two plain tests at the end cover a
// file without a name and the way english fills values into a text.
struct Box {
    Icon icon = Icon::warning;
    std::string title{};
    std::string text{};
    // Together with the warning icon this is the box nearly all cases expect, so they name only
    // title and text. NoThread is the one that overrides both, with a critical icon and an OK
    // button.
    Button button = Button::cancel;
    std::string details{}; // the name and the reason as the box shows them
};

// Input and expectation of one case. The members left out keep their defaults, which describe a
// comparison that was not made: no boxes, nothing compared, exit status 2. Designated initializers
// must follow the declaration order, so moving a member here breaks the table's entries.
struct OutcomeCase {
    const char* name;
    CompareOutcome outcome;
    // Goes to report_outcome beside the outcome, not inside it. The stopped text and hex cases
    // take their count from here, as in 12000 giving "Stopped after 12,000 rows".
    std::uint64_t shown = 0;
    std::string status{};
    std::vector<Box> boxes{};
    bool compared = false;
    bool sums = false;
    // 0 is expected when a finished comparison has no differences to show, 1 when it has some, and
    // 2 otherwise. A stopped run expects 2 although it counts as compared, and so does a completed
    // one whose file shrank (OldFileShrank).
    int exit_status = 2;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// OutcomeCase. Without it a failure would show the parameter as raw bytes.
void PrintTo(const OutcomeCase& c, std::ostream* os)
{
    *os << c.name;
}

// Takes the engine's outcome by value so that a case can pass a braced list with just the members
// that matter to it.
CompareOutcome ended(Mode mode, CompareEnd end, verodyne::engine::CompareOutcome c = {})
{
    // Set after the argument is built, so mode and end come from the first two parameters whatever
    // the braced list holds.
    c.mode = mode;
    c.end = end;
    // The members beside compare stay at their defaults. Cases that need lines_lost, results_full
    // or thread_error therefore build the outer outcome themselves.
    return CompareOutcome{.compare = c};
}

// The reason is asked from the C library, so the expectation follows the wording of the system the
// test runs on. These strings must stand above the table: objects of one source file are
// initialized in the order of their definitions, and the table copies them.
const std::string enoent = std::string(": ") + std::strerror(ENOENT);
const std::string enomem = std::string(": ") + std::strerror(ENOMEM);
const std::string shorter_old = "The Old File became shorter while it was compared: the results are not to be trusted.";

// Finished comparisons come first, then stopped ones, then failures and files that shrank. Pairs
// of cases fix the singular and plural, as 1 gives "1 row differs" and 3114 gives "3,114 rows
// differ". Where a file shrank, the note is added to the status and its box precedes the memory
// box. In NewFileNotReadToItsEnd the Old File's change is expected to go unmentioned, since the
// failed read alone is reported.
const OutcomeCase cases[] = {
    {.name = "TextIdentical",
     .outcome = ended(Mode::text, CompareEnd::completed, {.identical = true}),
     .status = "The files are identical",
     .compared = true,
     .exit_status = 0},
    {.name = "TextNoDifferingLines",
     .outcome = ended(Mode::text, CompareEnd::completed),
     .status = "No differing lines (the files differ only in what is passed over)",
     .compared = true,
     .exit_status = 0},
    {.name = "TextCounts",
     .outcome = ended(Mode::text, CompareEnd::completed, {.deleted = 1234, .inserted = 7}),
     .status = "1,234 deleted, 7 inserted",
     .compared = true,
     .exit_status = 1},
    {.name = "TextLinesLost",
     .outcome = {.compare = {.mode = Mode::text, .deleted = 2}, .lines_lost = true},
     .status = "2 deleted, 0 inserted (some lines are missing: not enough memory)",
     .boxes = {{.title = "Compare Error", .text = "Not enough memory to keep every result line: some are missing."}},
     .compared = true,
     .exit_status = 1},
    {.name = "HexRowsDiffer",
     .outcome = ended(Mode::hex, CompareEnd::completed, {.rows_differing = 1}),
     .status = "1 row differs",
     .compared = true,
     .exit_status = 1},
    {.name = "HexManyRowsDiffer",
     .outcome = ended(Mode::hex, CompareEnd::completed, {.rows_differing = 3114}),
     .status = "3,114 rows differ",
     .compared = true,
     .exit_status = 1},
    {.name = "HexIdentical",
     .outcome = ended(Mode::hex, CompareEnd::completed, {.identical = true}),
     .status = "The files are identical",
     .compared = true,
     .exit_status = 0},
    {.name = "ChecksumsDiffer",
     .outcome = ended(Mode::checksum, CompareEnd::completed, {.old_sum = 1, .new_sum = 2}),
     .status = "The sums differ",
     .compared = true,
     .sums = true,
     .exit_status = 1},
    {.name = "TextStoppedAfterOneLine",
     .outcome = ended(Mode::text, CompareEnd::stopped),
     .shown = 1,
     .status = "Stopped after 1 line",
     .compared = true},
    {.name = "HexStoppedAfterRows",
     .outcome = ended(Mode::hex, CompareEnd::stopped),
     .shown = 12000,
     .status = "Stopped after 12,000 rows",
     .compared = true},
    {.name = "HexRowsThatCannotBeKept",
     .outcome = ended(Mode::hex, CompareEnd::stopped, {.store_error = ENOSPC}),
     .shown = 8192,
     .status = "Stopped after 8,192 rows: the rows cannot be kept in the temporary folder (" +
               std::string(std::strerror(ENOSPC)) + ")",
     .compared = true},
    {.name = "HexRowsThatCannotBeKeptFromTheFirst",
     .outcome = ended(Mode::hex, CompareEnd::stopped, {.store_error = ENOENT}),
     .shown = 1,
     .status = "Stopped after 1 row: the rows cannot be kept in the temporary folder (" +
               std::string(std::strerror(ENOENT)) + ")",
     .compared = true},
    {.name = "ResultsFull",
     .outcome = {.compare = {.mode = Mode::text, .end = CompareEnd::stopped}, .results_full = true},
     .shown = 52190,
     .status = "Results stopped at 52,190 lines: not enough memory",
     .compared = true},
    {.name = "ResultsFullAtTheFirstLine",
     .outcome = {.compare = {.mode = Mode::text, .end = CompareEnd::stopped}, .results_full = true},
     .shown = 1,
     .status = "Results stopped at 1 line: not enough memory",
     .compared = true},
    {.name = "ChecksumStopped",
     .outcome = ended(Mode::checksum, CompareEnd::stopped),
     .status = "Stopped",
     .compared = true},
    {.name = "OldFileNotOpened",
     .outcome = ended(Mode::text, CompareEnd::open_failed, {.file = WhichFile::old_file, .error_number = ENOENT}),
     .status = "Not compared",
     .boxes = {{.title = "Old File Error", .text = "Unable to open Old File", .details = "old.txt" + enoent}}},
    {.name = "NewFileNotReadToItsEnd",
     .outcome = ended(Mode::checksum, CompareEnd::read_failed,
                      {.file = WhichFile::new_file, .error_number = ENOENT, .old_file_changed = true}),
     .status = "Not compared",
     .boxes = {{.title = "New File Error", .text = "Unable to open New File", .details = "new.txt" + enoent}}},
    {.name = "FailedWithoutReason",
     .outcome = ended(Mode::hex, CompareEnd::open_failed, {.file = WhichFile::new_file}),
     .status = "Not compared",
     .boxes = {{.title = "New File Error", .text = "Unable to open New File", .details = "new.txt"}}},
    {.name = "NoMemoryToLoad",
     .outcome = ended(Mode::text, CompareEnd::no_memory, {.file = WhichFile::new_file, .error_number = ENOMEM}),
     .status = "Not compared",
     .boxes = {{.title = "New File Error",
                .text = "There is not enough memory to load the New File",
                .details = "new.txt" + enomem}}},
    {.name = "NoMemoryToCompare",
     .outcome = ended(Mode::hex, CompareEnd::no_memory),
     .status = "Not compared",
     .boxes = {{.title = "Compare Error", .text = "Not enough memory to compare the files"}}},
    {.name = "TextTablesDidNotFit",
     .outcome = ended(Mode::text, CompareEnd::no_memory),
     .status = "Not compared",
     .boxes = {{.title = "Compare Error", .text = "Not enough memory to compare the files"}}},
    {.name = "OldFileShrank",
     .outcome = ended(Mode::text, CompareEnd::completed, {.old_file_changed = true, .inserted = 1}),
     .status = "0 deleted, 1 inserted; a file became shorter while it was compared",
     .boxes = {{.title = "Compare Error", .text = shorter_old}},
     .compared = true},
    {.name = "BothShrankWhileStopped",
     .outcome = ended(Mode::hex, CompareEnd::stopped, {.old_file_changed = true, .new_file_changed = true}),
     .shown = 3,
     .status = "Stopped after 3 rows; a file became shorter while it was compared",
     .boxes = {{.title = "Compare Error",
                .text = "The Old File and the New File became shorter while it was compared: the results are not "
                        "to be trusted."}},
     .compared = true},
    {.name = "NewFileShrankAndNoMemory",
     .outcome = ended(Mode::hex, CompareEnd::no_memory, {.new_file_changed = true}),
     .status = "Not compared; a file became shorter while it was compared",
     .boxes = {{.title = "Compare Error",
                .text = "The New File became shorter while it was compared: the results are not to be trusted."},
               {.title = "Compare Error", .text = "Not enough memory to compare the files"}}},
    {.name = "NoThread",
     .outcome = {.compare = {.mode = Mode::checksum}, .thread_error = EAGAIN},
     .status = "Not compared",
     .boxes = {{.icon = Icon::critical,
                .title = "Compare Error",
                .text = std::string("The comparison cannot be started: no thread could be created (") +
                        std::strerror(EAGAIN) + ").",
                .button = Button::ok}}},
};

class Outcomes : public testing::TestWithParam<OutcomeCase> {};

TEST_P(Outcomes, TellTheirEnd)
{
    const OutcomeCase& c = GetParam();
    // The names are the same for every case, which is why the table's details begin with "old.txt"
    // or "new.txt".
    const verodyne::app::OutcomeReport r = report_outcome(c.outcome, c.shown, "old.txt", "new.txt");
    // Status and box texts are turned into English before they are compared; titles and details
    // are compared as they come.
    EXPECT_EQ(english(r.status), c.status);
    EXPECT_EQ(r.compared, c.compared);
    EXPECT_EQ(r.sums, c.sums);
    EXPECT_EQ(r.exit_status, c.exit_status);
    // Must be an ASSERT: the loop runs to the expected count and would read past the end of a
    // shorter list of boxes.
    ASSERT_EQ(r.boxes.size(), c.boxes.size());
    for (std::size_t i = 0; i < c.boxes.size(); ++i) {
        SCOPED_TRACE(i);
        // Boxes are compared position by position, so their order is part of the expectation.
        EXPECT_EQ(r.boxes[i].icon, c.boxes[i].icon);
        EXPECT_EQ(r.boxes[i].title, c.boxes[i].title);
        EXPECT_EQ(english(r.boxes[i].text), c.boxes[i].text);
        EXPECT_EQ(r.boxes[i].button, c.boxes[i].button);
        // Name and reason are joined first, so the table fixes what is read as a whole and not
        // where the report divides it.
        EXPECT_EQ(r.boxes[i].details_name + r.boxes[i].details, c.boxes[i].details);
    }
}

// The case names become part of the test names, as in Cases/Outcomes.TellTheirEnd/HexIdentical.
// GoogleTest requires them to be unique and without spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(Cases, Outcomes, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<OutcomeCase>& p) { return std::string(p.param.name); });

// Shares its first name with the fixture without a clash, because the parameterised tests run
// under the prefix "Cases/".
TEST(Outcomes, AFileWithoutANameIsSaidToHaveNone)
{
    const CompareOutcome outcome =
        ended(Mode::text, CompareEnd::open_failed, {.file = WhichFile::old_file, .error_number = ENOENT});
    const verodyne::app::OutcomeReport r = report_outcome(outcome, 0, "", "new.txt");
    ASSERT_EQ(r.boxes.size(), 1u);
    EXPECT_EQ(r.boxes[0].details_name, "");
    // The text replaces the system's reason as well: the outcome carries ENOENT, yet nothing of it
    // is expected here.
    EXPECT_EQ(r.boxes[0].details, "No name given");
}

// The English text puts each value in once, in its place: a value that holds a "%1" or a
// lone "%" is shown as it is, and a "%" that stands for no value stays.
TEST(Outcomes, EnglishTextsPutTheirValuesInOnce)
{
    using verodyne::app::Phrase;
    // Replacing one place after the other would fail here: "%1" would become "%2", and the next
    // step would turn that into 7 as well.
    EXPECT_EQ(english(Phrase("%1 deleted, %2 inserted", {"%2", "7"})), "%2 deleted, 7 inserted");
    EXPECT_EQ(english(Phrase("Printing to %1 failed: %2", {"50% done", "No space"})),
              "Printing to 50% done failed: No space");
    // One value is given, so "%1" becomes x and "%3" has nothing to stand for it. The "%" after
    // 100 is followed by a space and is no place at all.
    EXPECT_EQ(english(Phrase("100% of %1, %3", {"x"})), "100% of x, %3");
    // Phrases are joined with nothing between them; the "; " belongs to the second phrase.
    EXPECT_EQ(english(std::vector<Phrase>{{"Stopped"}, {"; %1", {"more"}}}), "Stopped; more");
}

} // namespace
