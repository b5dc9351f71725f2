// SPDX-License-Identifier: GPL-3.0-or-later
// The worker's side of Side by Side: a side-by-side job hands its pair to the window
// thread before it says it has finished, and leaves the result list alone.

#include "program.hpp"

#include "app/session/compare_session.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace verodyne::test {
namespace {

struct Heard {
    std::vector<std::string> calls;
    std::shared_ptr<const engine::AlignedPair> pair;
    app::CompareOutcome outcome;
};

void listen(app::CompareSession& session, Heard& heard, QObject& context)
{
    QObject::connect(&session, &app::CompareSession::aligned, &context,
                     [&heard](std::shared_ptr<const engine::AlignedPair> pair) {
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
    const std::size_t lines_before = p.line_count();
    struct Case {
        bool side_by_side;
        app::Mode mode;
        std::vector<std::string> calls;
    };
    for (const Case& c : {Case{true, app::Mode::text, {"aligned", "finished"}},
                          Case{false, app::Mode::text, {"finished"}}, Case{true, app::Mode::checksum, {"finished"}}}) {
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
    ASSERT_TRUE(wait_until([&] { return !heard.calls.empty(); }));
    EXPECT_EQ(heard.calls, std::vector<std::string>{"finished"});
    EXPECT_EQ(heard.outcome.compare.end, engine::CompareEnd::open_failed);
}

} // namespace
} // namespace verodyne::test
