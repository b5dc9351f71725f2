// SPDX-License-Identifier: GPL-3.0-or-later
// The worker's side of Side by Side: a side-by-side job hands its pair to the window
// thread before it says it has finished, and leaves the result list alone.

#include "program.hpp"

#include "app/session/compare_session.hpp"
#include "app/window/save_file.hpp"
#include "engine/unified_diff.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace verodyne::test {
namespace {

// Runs comparison jobs through the session of a running window and notes which signals arrive and
// in what order, then checks the diff saved from a pair. A test connects a Heard with listen
// before it starts the job, waits for the signals, and only then looks at the pair and outcome
// they brought. The save test goes round the session: it calls compare_files itself, hands the
// pair to save_unified and tries the written diff with the patch program.
struct Heard {
    std::vector<std::string> calls;
    std::shared_ptr<engine::AlignedPair> pair;
    app::CompareOutcome outcome;
};

// The handlers write to heard by reference and stay connected until context is destroyed, so heard
// has to live for as long as signals can come in. With context as the receiver, Qt runs them in
// its thread, even for a signal sent from another one.
void listen(app::CompareSession& session, Heard& heard, QObject& context)
{
    QObject::connect(&session, &app::CompareSession::aligned, &context,
                     [&heard](std::shared_ptr<engine::AlignedPair> pair) {
                         heard.calls.push_back("aligned");
                         heard.pair = std::move(pair);
                     });
    QObject::connect(&session, &app::CompareSession::finished, &context, [&heard](const app::CompareOutcome& outcome) {
        heard.calls.push_back("finished");
        heard.outcome = outcome;
    });
}

TEST(SideBySideSession, TheJobDeliversThePairThenFinishes)
{
    const Sandbox box;
    const std::string old_name = box.file("old.txt", "one\ntwo\nthree\n");
    const std::string new_name = box.file("new.txt", "one\n2\nthree\nfour\n");
    Running p;
    app::CompareSession& session = p.window().session();
    // Taken once, so the side-by-side text case has to come first: the plain text case adds lines
    // to the list, and a later comparison with this count would fail.
    const std::size_t lines_before = p.line_count();
    struct Case {
        bool side_by_side;
        app::Mode mode;
        std::vector<std::string> calls;
    };
    for (const Case& c : {Case{true, app::Mode::text, {"aligned", "finished"}},
                          Case{false, app::Mode::text, {"finished"}}, Case{true, app::Mode::checksum, {"finished"}}}) {
        // A new context for each case ends the connections of the case before, whose Heard is
        // gone.
        QObject context;
        Heard heard;
        listen(session, heard, context);
        app::CompareJob job;
        job.mode = c.mode;
        job.old_name = old_name;
        job.new_name = new_name;
        job.side_by_side = c.side_by_side;
        session.start(job);
        ASSERT_TRUE(wait_until([&] { return !heard.calls.empty() && heard.calls.back() == "finished"; }));
        EXPECT_EQ(heard.calls, c.calls);
        EXPECT_EQ(heard.outcome.compare.end, engine::CompareEnd::completed);
        if (c.mode != app::Mode::text)
            continue;
        EXPECT_EQ(heard.outcome.compare.deleted, 1u);
        EXPECT_EQ(heard.outcome.compare.inserted, 2u);
        if (c.side_by_side) {
            ASSERT_NE(heard.pair, nullptr);
            EXPECT_EQ(heard.pair->rows(), 4u);
            EXPECT_EQ(heard.pair->changes(), 2u);
            EXPECT_EQ(heard.pair->text(engine::FileSide::new_file, 3), "four");
            EXPECT_EQ(p.line_count(), lines_before) << "no result lines for the list";
        } else {
            EXPECT_EQ(heard.pair, nullptr);
            EXPECT_GT(p.line_count(), lines_before);
        }
    }
}

TEST(SideBySideSession, AFileThatCannotBeOpenedGivesNoPair)
{
    const Sandbox box;
    const std::string old_name = box.file("old.txt", "one\n");
    Running p;
    QObject context;
    Heard heard;
    listen(p.window().session(), heard, context);
    app::CompareJob job;
    job.old_name = old_name;
    job.new_name = box.path("missing.txt");
    job.side_by_side = true;
    p.window().session().start(job);
    // The wait ends at the first signal of either kind, so a pair delivered before the finish
    // would fail the next check.
    ASSERT_TRUE(wait_until([&] { return !heard.calls.empty(); }));
    EXPECT_EQ(heard.calls, std::vector<std::string>{"finished"});
    EXPECT_EQ(heard.outcome.compare.end, engine::CompareEnd::open_failed);
}

std::string read_file(const std::string& name)
{
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Save As from Side by Side: a unified diff under the labels verodyne-cli -u writes, that
// patch turns the Old File into the New File with, even where the options told lines
// equal that are not.
TEST(SideBySideSave, TheUnifiedDiffPatchesTheOldFileIntoTheNewFile)
{
    const Sandbox box;
    // All four lines differ in their bytes: a carriage return, trailing spaces, the word itself,
    // and a last line feed that is missing. The options hide all but old against new, so the pair
    // has 1 change, yet the hunk must span -1,4 +1,4 for patch to give the exact new bytes.
    const std::string old_bytes = "keep\r\nspaces  \nold\ntail";
    const std::string new_bytes = "keep\nspaces\nnew\ntail\n";
    const std::string old_name = box.file("old.txt", old_bytes);
    const std::string new_name = box.file("new.txt", new_bytes);
    engine::CompareRequest request;
    request.old_name = old_name.c_str();
    request.new_name = new_name.c_str();
    request.text.ignore_trailing = true;
    request.text.ignore_line_ends = true;
    const std::atomic<bool> stop{false};
    std::shared_ptr<engine::AlignedPair> pair;
    ASSERT_EQ(engine::compare_files(request, {.pair = &pair}, {.stop = stop}).end, engine::CompareEnd::completed);
    ASSERT_NE(pair, nullptr);
    EXPECT_EQ(pair->changes(), 1u) << "the options pass over the spaces and line ends";

    const std::string diff_name = box.path("changes.diff");
    QString reason;
    ASSERT_TRUE(app::save_unified(QString::fromStdString(diff_name), *pair, old_name, new_name, reason))
        << reason.toStdString();
    const std::string diff = read_file(diff_name);
    // Searching backwards from position 0 can match only at the start, so this checks how the diff
    // begins and gives 0 when it fits.
    EXPECT_EQ(diff.rfind("--- " + engine::unified_label(old_name.c_str()) + "\n+++ " +
                             engine::unified_label(new_name.c_str()) + "\n@@ -1,4 +1,4 @@\n",
                         0),
              0u)
        << diff;
    const std::string out_name = box.path("patched.txt");
    // With -o the Old File is left as it is, and --batch keeps patch from stopping to ask. The
    // shell gets the names in single quotes, so the sandbox path must not contain one.
    const std::string command =
        "patch --quiet --batch -o '" + out_name + "' '" + old_name + "' -i '" + diff_name + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << diff;
    EXPECT_EQ(read_file(out_name), new_bytes);

    EXPECT_FALSE(app::save_unified(QString::fromStdString(box.path("")), *pair, old_name, new_name, reason));
    EXPECT_EQ(reason.toStdString(), "it is a folder");

    // A zero byte ends a line as a line feed does, but a unified diff cannot hold it:
    // nothing is saved rather than a diff that would make another file.
    const std::string zero_name = box.file("zero.txt", std::string("keep\0new\n", 9));
    request.new_name = zero_name.c_str();
    // A pointer of its own keeps the first pair for the check below that it is not binary.
    std::shared_ptr<engine::AlignedPair> binary;
    ASSERT_EQ(engine::compare_files(request, {.pair = &binary}, {.stop = stop}).end, engine::CompareEnd::completed);
    ASSERT_NE(binary, nullptr);
    EXPECT_TRUE(binary->binary());
    EXPECT_FALSE(pair->binary());
    const std::string refused = box.path("refused.diff");
    EXPECT_FALSE(app::save_unified(QString::fromStdString(refused), *binary, old_name, zero_name, reason));
    EXPECT_EQ(reason.toStdString(), "a compared file holds a zero byte, which a unified diff cannot hold");
    // The refusal must leave nothing behind, not even an empty file under the chosen name.
    EXPECT_FALSE(std::filesystem::exists(refused));
}

} // namespace
} // namespace verodyne::test
