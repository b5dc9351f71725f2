// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/session/outcome.hpp"

#include "engine/checksum.hpp"
#include "engine/line_ends.hpp"
#include "engine/load.hpp"

#include <cstring>

namespace verodyne::app {

namespace {

using engine::CompareEnd;
using engine::WhichFile;

// A file that fails while it is read in windows counts as a file that cannot be opened,
// as it does when it is loaded whole.
bool open_failed(const engine::CompareOutcome& c) noexcept
{
    return c.end == CompareEnd::open_failed || c.end == CompareEnd::read_failed;
}

// The status bar's fixed texts.
constexpr const char* not_compared_text = VERODYNE_OUTCOME_TEXT("Not compared");
// A bare text for a stopped checksum run, where no count of lines or rows is told.
constexpr const char* stopped_text = VERODYNE_OUTCOME_TEXT("Stopped");

// The verdict of a completed comparison, as the engine words it.
Phrase verdict(const engine::CompareOutcome& c)
{
    // In text mode the line counts decide, so files whose bytes differ can still have no differing
    // lines; otherwise only `identical` does.
    const bool none_differ = c.mode == Mode::text ? c.deleted == 0 && c.inserted == 0 : c.identical;
    // Returned before `none_differ` is looked at: a checksum run is judged by its two sums alone.
    if (c.mode == Mode::checksum)
        return {c.old_sum == c.new_sum ? VERODYNE_OUTCOME_TEXT("The sums are equal")
                                       : VERODYNE_OUTCOME_TEXT("The sums differ")};
    // Outside text mode `none_differ` is `identical` itself, so the second wording can come up
    // only for a text comparison with 0 deleted and 0 inserted lines whose files are not
    // identical.
    if (none_differ)
        return {c.identical
                    ? VERODYNE_OUTCOME_TEXT("The files are identical")
                    : VERODYNE_OUTCOME_TEXT("No differing lines (the files differ only in what is passed over)")};
    // Tested ahead of the counts, since lines were deleted or inserted here too; after them, this
    // explanation would never be reached.
    if (c.mode == Mode::text && c.line_ends_only != engine::LineEndsOnly::no)
        return {VERODYNE_OUTCOME_TEXT("The files differ only in their line ends: %1 and %2 (Options > Ascii Options > "
                                      "Ignore Line Ends passes over them)"),
                {engine::old_line_end(c.line_ends_only), engine::new_line_end(c.line_ends_only)}};
    // The braces' order fixes the placeholders: 3114 deleted and 2 inserted read "3,114 deleted, 2
    // inserted".
    if (c.mode == Mode::text)
        return with_counts(VERODYNE_OUTCOME_TEXT("%1 deleted, %2 inserted"), {c.deleted, c.inserted});
    // Neither checksum nor text mode gets this far. The count picks the wording: 1 gives "1 row
    // differs", 5 gives "5 rows differ".
    return with_plural(VERODYNE_COUNT_TEXT("%1 row(s) differ"), "%1 row differs", "%1 rows differ", c.rows_differing);
}

// Builds the status as parts that are read one after the other with nothing put between them, so
// each part added behind the first brings its own leading space or semicolon. `shown` is used only
// in the texts of a stopped comparison; a completed one takes its figures from the engine's
// outcome.
std::vector<Phrase> status_text(const CompareOutcome& outcome, std::uint64_t shown)
{
    const engine::CompareOutcome& c = outcome.compare;
    // Without a worker nothing was compared, so this must be settled before `c.end` is read.
    if (outcome.thread_error != 0)
        return {{not_compared_text}};
    std::vector<Phrase> text;
    switch (c.end) {
    case CompareEnd::completed:
        text.push_back(verdict(c));
        // Follows the verdict rather than replacing it: the verdict is worded from the engine's
        // own counts, not from the lines that were kept.
        if (outcome.lines_lost)
            text.push_back({VERODYNE_OUTCOME_TEXT(" (some lines are missing: not enough memory)")});
        break;
    case CompareEnd::stopped:
        // The order of these tests matters. A full results list also ends as stopped, so it is
        // asked for first, or the text would read like an ordinary stop. Likewise the hex case
        // with a store error comes before the plain hex one, which would otherwise hide the
        // reason.
        if (outcome.results_full)
            text.push_back(with_plural(VERODYNE_COUNT_TEXT("Results stopped at %1 line(s): not enough memory"),
                                       "Results stopped at %1 line: not enough memory",
                                       "Results stopped at %1 lines: not enough memory", shown));
        else if (c.mode == Mode::checksum)
            text.push_back({stopped_text});
        else if (c.mode == Mode::hex && c.store_error != 0)
            // The rows of pipes and devices are kept in the temporary folder as they are
            // shown: without room there the comparison ends, its rows so far shown.
            text.push_back(with_plural(
                VERODYNE_COUNT_TEXT("Stopped after %1 row(s): the rows cannot be kept in the temporary folder (%2)"),
                "Stopped after %1 row: the rows cannot be kept in the temporary folder (%2)",
                "Stopped after %1 rows: the rows cannot be kept in the temporary folder (%2)", shown,
                {engine::reason_text(c.store_error)}));
        else if (c.mode == Mode::hex)
            text.push_back(with_plural(VERODYNE_COUNT_TEXT("Stopped after %1 row(s)"), "Stopped after %1 row",
                                       "Stopped after %1 rows", shown));
        else
            text.push_back(with_plural(VERODYNE_COUNT_TEXT("Stopped after %1 line(s)"), "Stopped after %1 line",
                                       "Stopped after %1 lines", shown));
        break;
    case CompareEnd::open_failed:
    case CompareEnd::read_failed:
    case CompareEnd::no_memory:
        text.push_back({not_compared_text});
        break;
    }
    // Left out when a file could not be opened or read, but not when memory ran out: that status
    // then reads "Not compared; a file became shorter while it was compared".
    if (!open_failed(c) && c.changed())
        text.push_back({VERODYNE_OUTCOME_TEXT("; a file became shorter while it was compared")});
    return text;
}

} // namespace

// Fills the report in steps: the status parts, the flags and exit status, then the boxes. A thread
// failure gives a single box and returns early. Otherwise there are at most two: the warning about
// files that became shorter, then one from the chain at the end, whose branches exclude each
// other. The names are used only when a box has to tell which file failed.
OutcomeReport report_outcome(const CompareOutcome& outcome, std::uint64_t shown, std::string_view old_name,
                             std::string_view new_name)
{
    const engine::CompareOutcome& c = outcome.compare;
    OutcomeReport report;
    report.status = status_text(outcome, shown);
    if (outcome.thread_error != 0) {
        report.boxes.push_back(
            {OutcomeBox::Icon::critical,
             VERODYNE_OUTCOME_TEXT("Compare Error"),
             {VERODYNE_OUTCOME_TEXT("The comparison cannot be started: no thread could be created (%1)."),
              {std::strerror(outcome.thread_error)}},
             OutcomeBox::Button::ok,
             {},
             {}});
        // Leaves `compared` and `sums` false and `exit_status` at its default of 2, which is the
        // answer for trouble.
        return report;
    }
    report.compared = c.end == CompareEnd::completed || c.end == CompareEnd::stopped;
    // A stopped comparison counts as compared but keeps exit status 2, as does one whose files
    // changed. In text mode the counts decide and not `identical`: 0 deleted and 2 inserted give
    // 1, while files that differ only in what is passed over give 0. Lost result lines do not
    // alter the answer.
    if (c.end == CompareEnd::completed && !c.changed())
        report.exit_status = c.mode == Mode::text  ? (c.deleted + c.inserted > 0 ? 1 : 0)
                             : c.mode == Mode::hex ? (c.identical ? 0 : 1)
                                                   : (c.old_sum == c.new_sum ? 0 : 1);
    report.sums = c.mode == Mode::checksum && c.end == CompareEnd::completed;

    // Pushed before the boxes below so that it is shown first. The condition is the one the status
    // text uses for its own notice, and the two have to stay alike for the bar and the box to
    // agree.
    if (!open_failed(c) && c.changed())
        report.boxes.push_back({OutcomeBox::Icon::warning,
                                VERODYNE_OUTCOME_TEXT("Compare Error"),
                                c.old_file_changed && c.new_file_changed
                                    ? VERODYNE_OUTCOME_TEXT("The Old File and the New File became shorter while "
                                                            "it was compared: the results are not to be trusted.")
                                : c.old_file_changed
                                    ? VERODYNE_OUTCOME_TEXT("The Old File became shorter while it was compared: the "
                                                            "results are not to be trusted.")
                                    : VERODYNE_OUTCOME_TEXT("The New File became shorter while it was compared: the "
                                                            "results are not to be trusted."),
                                OutcomeBox::Button::cancel,
                                {},
                                {}});

    // False for `WhichFile::none` as well as for the New File, so a branch that can meet `none`
    // has to test for it before it uses the title or the name chosen here.
    const bool old_file = c.file == WhichFile::old_file;
    const std::string_view failed_name = old_file ? old_name : new_name;
    // Takes the box by value, fills in its details and hands it back, so the callers can pass a
    // box written in place.
    const auto with_reason = [&](OutcomeBox box) {
        // Which file failed, by the name it was opened under, and the system's reason.
        if (failed_name.empty()) {
            // With no name to show, the system's reason is left out too, even if there is an error
            // number.
            box.details = VERODYNE_OUTCOME_TEXT("No name given");
        } else {
            // Copied into the box, so the report does not depend on the caller's names staying
            // alive.
            box.details_name = failed_name;
            // An error number of 0 means there is no reason to tell: the name then stands alone,
            // without the colon.
            if (c.error_number != 0)
                box.details = std::string(": ") + engine::reason_text(c.error_number);
        }
        return box;
    };
    const std::string title =
        old_file ? VERODYNE_OUTCOME_TEXT("Old File Error") : VERODYNE_OUTCOME_TEXT("New File Error");
    // A failed read is worded as a failed open here too; only the reason in the details can tell
    // them apart.
    if (open_failed(c)) {
        report.boxes.push_back(with_reason({OutcomeBox::Icon::warning,
                                            title,
                                            old_file ? VERODYNE_OUTCOME_TEXT("Unable to open Old File")
                                                     : VERODYNE_OUTCOME_TEXT("Unable to open New File"),
                                            OutcomeBox::Button::cancel,
                                            {},
                                            {}}));
    } else if (c.end == CompareEnd::no_memory) {
        // Memory ran out without either file being the cause, so the box names none and bears the
        // general title.
        if (c.file == WhichFile::none)
            report.boxes.push_back({OutcomeBox::Icon::warning,
                                    VERODYNE_OUTCOME_TEXT("Compare Error"),
                                    VERODYNE_OUTCOME_TEXT("Not enough memory to compare the files"),
                                    OutcomeBox::Button::cancel,
                                    {},
                                    {}});
        else
            report.boxes.push_back(
                with_reason({OutcomeBox::Icon::warning,
                             title,
                             old_file ? VERODYNE_OUTCOME_TEXT("There is not enough memory to load the Old File")
                                      : VERODYNE_OUTCOME_TEXT("There is not enough memory to load the New File"),
                             OutcomeBox::Button::cancel,
                             {},
                             {}}));
    } else if (c.end == CompareEnd::completed && outcome.lines_lost) {
        // Only for a completed comparison. One that was stopped because the results list was full
        // gets no box; its status text alone tells of it.
        report.boxes.push_back({OutcomeBox::Icon::warning,
                                VERODYNE_OUTCOME_TEXT("Compare Error"),
                                VERODYNE_OUTCOME_TEXT("Not enough memory to keep every result line: some are missing."),
                                OutcomeBox::Button::cancel,
                                {},
                                {}});
    }
    return report;
}

} // namespace verodyne::app
