// SPDX-License-Identifier: GPL-3.0-or-later
// The memory plan of a whole step: each way of comparing or merging that builds large
// structures (Best Match as records, the unified diff, the pair of Side by Side, the
// merge) reserves what it will need in one check before it starts. Under a pretended
// room (the probe) that holds every one of its requests but not all of them together it
// is refused before it reports anything; under one that holds the plan it runs to the
// same result as without a bound, never drawing past the plan.

#include "fixtures.hpp"

#include "engine/aligned_pair.hpp"
#include "engine/best_match.hpp"
#include "engine/memory.hpp"
#include "engine/merge.hpp"
#include "engine/probe.hpp"
#include "engine/text_records.hpp"
#include "engine/unified_diff.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

namespace verodyne {
namespace {

using engine::Probe;

// A few thousand lines, and YOURS made from them in one of these shapes: changes, a
// moved block and a reversed run, so that the search cuts at anchors and pairs kinds in
// order when its budget is small; the lines shuffled; the whole file reversed; one line
// in a hundred or one in five changed; the lines twice over with a few pairs of lines
// swapped, whose search ends within even the small budget, though not within an eighth
// of it, and whose halves each have many lines once in each part where the whole has few.
enum class Shape { moved, shuffled, reversed, one_in_100, one_in_5, twice_swapped };

const char* name_of(Shape s)
{
    switch (s) {
    case Shape::moved:
        return "Moved";
    case Shape::shuffled:
        return "Shuffled";
    case Shape::reversed:
        return "Reversed";
    case Shape::one_in_100:
        return "OneLineIn100Changed";
    case Shape::one_in_5:
        return "OneLineIn5Changed";
    case Shape::twice_swapped:
        return "TwiceOverWithLinesSwapped";
    }
    return "?";
}

struct Texts {
    std::string mine, older, yours;
};

Texts texts(Shape shape)
{
    std::vector<std::string> lines;
    for (int i = 0; i < 3000; ++i)
        lines.push_back("line " + std::to_string(i % 700) + (i % 7 == 0 ? "" : " of " + std::to_string(i)) + "\n");
    if (shape == Shape::twice_swapped)
        std::copy(lines.begin(), lines.begin() + 1500, lines.begin() + 1500);
    Texts t;
    for (const std::string& l : lines)
        t.older += l;
    std::vector<std::string> mine = lines;
    for (std::size_t i = 5; i < mine.size(); i += 97)
        mine[i] = "mine changed " + std::to_string(i) + "\n";
    std::vector<std::string> yours = lines;
    switch (shape) {
    case Shape::moved:
        std::reverse(yours.begin() + 1200, yours.begin() + 1500);
        std::rotate(yours.begin() + 2000, yours.begin() + 2300, yours.begin() + 2600);
        for (std::size_t i = 40; i < yours.size(); i += 131)
            yours[i] = "yours changed " + std::to_string(i) + "\n";
        break;
    case Shape::shuffled:
        // A fixed order: the same on every run and with every library.
        for (std::size_t i = yours.size() - 1; i > 0; --i)
            std::swap(yours[i], yours[(i * 7919 + 13) % (i + 1)]);
        break;
    case Shape::reversed:
        std::reverse(yours.begin(), yours.end());
        break;
    case Shape::one_in_100:
    case Shape::one_in_5:
        for (std::size_t i = 3; i < yours.size(); i += shape == Shape::one_in_100 ? 100 : 5)
            yours[i] = "yours changed " + std::to_string(i) + "\n";
        break;
    case Shape::twice_swapped:
        for (const std::size_t i : {10, 1480, 1515, 2980})
            std::swap(yours[i], yours[i + 1]);
        break;
    }
    for (const std::string& l : mine)
        t.mine += l;
    for (const std::string& l : yours)
        t.yours += l;
    return t;
}

struct Outcome {
    bool refused = false;
    std::string output; // what was reported, as text
};

// Best Match's records, as the result lines show them.
class Records final : public engine::RecordSink {
public:
    explicit Records(std::string& out) : out_(out) {}
    void put_record(const engine::TextRecord& r) override
    {
        out_ += std::to_string(static_cast<int>(r.kind)) + " " + std::to_string(r.old_line) + " " +
                std::to_string(r.new_line) + " " + std::string(r.text) + "\n";
    }

private:
    std::string& out_;
};

class MergedText final : public engine::MergeOutput {
public:
    explicit MergedText(std::string& out) : out_(out) {}
    void write(std::string_view bytes) override { out_.append(bytes); }

private:
    std::string& out_;
};

enum class Path { best_match, unified, side_by_side, merge };

const char* name_of(Path p)
{
    switch (p) {
    case Path::best_match:
        return "BestMatch";
    case Path::unified:
        return "Unified";
    case Path::side_by_side:
        return "SideBySide";
    case Path::merge:
        return "Merge";
    }
    return "?";
}

// One run of the path on the texts of the shape (the Old File is OLDER, the New File
// YOURS), under the probe when one is given.
Outcome run(Path path, Shape shape, Probe* probe)
{
    const Texts t = texts(shape);
    const std::atomic<bool> stop{false};
    Outcome o;
    engine::TextOptions options;
    options.best_match = true;
    options.probe = probe;
    switch (path) {
    case Path::best_match: {
        Records records(o.output);
        const engine::TextEnd end = engine::compare_best_match(test::buffer_of(t.older), test::buffer_of(t.yours),
                                                               options, records, stop);
        EXPECT_NE(end, engine::TextEnd::stopped);
        o.refused = end == engine::TextEnd::no_memory;
        break;
    }
    case Path::unified: {
        engine::UnifiedDiff diff("a", "b", 3, false, o.output, [] {});
        engine::AlignOptions align;
        align.line_ends_count = true;
        align.untabled_ends = true;
        align.cost_limit = 8; // cut at anchors, and pair kinds in order, long before the usual budget
        const engine::TextEnd end = engine::align_best_match(test::buffer_of(t.older), test::buffer_of(t.yours),
                                                             options, diff, stop, nullptr, align);
        EXPECT_NE(end, engine::TextEnd::stopped);
        o.refused = end == engine::TextEnd::no_memory;
        break;
    }
    case Path::side_by_side: {
        engine::AlignedPairBuilder builder(options);
        const engine::TextEnd end =
            engine::align_best_match(test::buffer_of(t.older), test::buffer_of(t.yours), options, builder, stop);
        EXPECT_NE(end, engine::TextEnd::stopped);
        o.refused = end == engine::TextEnd::no_memory;
        if (const auto pair = builder.take())
            for (const std::string& row : test::rows_of(*pair))
                o.output += row + "\n";
        break;
    }
    case Path::merge: {
        const engine::FileBuffer b[3] = {test::buffer_of(t.mine), test::buffer_of(t.older), test::buffer_of(t.yours)};
        engine::MergeOptions merge_options;
        merge_options.probe = probe;
        MergedText out(o.output);
        const engine::MergeMarkers markers;
        engine::MergeWriter writer(markers, out);
        const engine::MergeOutcome r = engine::merge_loaded(b[0], b[1], b[2], merge_options, writer, stop);
        EXPECT_NE(r.end, engine::MergeEnd::stopped);
        o.refused = r.end == engine::MergeEnd::no_memory;
        break;
    }
    }
    return o;
}

// The least pretended room in which `bytes` fit (an eighth stays for the rest).
std::uint64_t room_for(std::uint64_t bytes)
{
    std::uint64_t room = bytes + bytes / 7;
    while (room - room / 8 < bytes)
        ++room;
    while (room > 0 && (room - 1) - (room - 1) / 8 >= bytes)
        --room;
    return room;
}

class MemoryPlanPaths : public ::testing::TestWithParam<std::tuple<Path, Shape>> {
protected:
    static Outcome run(Probe* probe) { return verodyne::run(std::get<0>(GetParam()), std::get<1>(GetParam()), probe); }
    // The most the path plans, read under a room that holds anything.
    static std::uint64_t plan_of()
    {
        Probe probe;
        probe.available_memory = std::uint64_t{1} << 40;
        EXPECT_FALSE(run(&probe).refused);
        return probe.memory_planned.load();
    }
};

TEST_P(MemoryPlanPaths, RefusedBeforeAnythingIsReportedWhenTheWholeDoesNotFit)
{
    const std::uint64_t plan = plan_of();
    ASSERT_GT(plan, 0u);
    const std::uint64_t least = room_for(plan);
    for (const std::uint64_t room : {std::uint64_t{1}, std::uint64_t{4096}, least / 2, least - 1}) {
        SCOPED_TRACE("room " + std::to_string(room) + " of " + std::to_string(least));
        Probe probe;
        probe.available_memory = room;
        const Outcome o = run(&probe);
        EXPECT_TRUE(o.refused);
        EXPECT_EQ(o.output, "");
    }
}

TEST_P(MemoryPlanPaths, EveryRequestWouldFitAloneInARoomThatIsRefused)
{
    // What a check of each request against the room would have let run, and then
    // exceeded the room: the requests add up past it.
    Probe probe;
    probe.available_memory = std::uint64_t{1} << 40;
    ASSERT_FALSE(run(&probe).refused);
    const std::uint64_t refused_room = room_for(probe.memory_planned.load()) - 1;
    EXPECT_LE(probe.memory_asked_most.load(), refused_room - refused_room / 8);
    EXPECT_GT(probe.memory_drawn_most.load(), probe.memory_asked_most.load());
}

TEST_P(MemoryPlanPaths, APlanThatFitsRunsToTheSameResultWithinThePlan)
{
    const Outcome unbounded = run(nullptr);
    ASSERT_FALSE(unbounded.refused);
    ASSERT_NE(unbounded.output, "");
    const std::uint64_t least = room_for(plan_of());
    for (const std::uint64_t room : {least, least * 4}) {
        SCOPED_TRACE("room " + std::to_string(room));
        Probe probe;
        probe.available_memory = room;
        const Outcome o = run(&probe);
        EXPECT_FALSE(o.refused);
        EXPECT_EQ(o.output, unbounded.output);
        EXPECT_LE(probe.memory_drawn_most.load(), probe.memory_planned.load());
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, MemoryPlanPaths,
                         ::testing::Combine(::testing::Values(Path::best_match, Path::unified, Path::side_by_side,
                                                              Path::merge),
                                            ::testing::Values(Shape::moved, Shape::shuffled, Shape::reversed,
                                                              Shape::one_in_100, Shape::one_in_5,
                                                              Shape::twice_swapped)),
                         [](const ::testing::TestParamInfo<std::tuple<Path, Shape>>& p) {
                             return std::string(name_of(std::get<0>(p.param))) + "_" + name_of(std::get<1>(p.param));
                         });

// Large enough that the windows of the changes and the anchors of a reversed file take
// more than the plan's small allowances: each part must be held beside the others.
TEST(MemoryPlanLarge, AReversedFileRunsInTheRoomOfItsPlan)
{
    std::string older;
    for (int i = 0; i < 1000000; ++i)
        older += "line " + std::to_string(i) + "\n";
    std::string yours;
    for (int i = 1000000; i-- > 0;)
        yours += "line " + std::to_string(i) + "\n";
    const std::atomic<bool> stop{false};
    engine::TextOptions options;
    options.best_match = true;
    const auto run_in = [&](std::uint64_t room, Probe& probe) {
        probe.available_memory = room;
        options.probe = &probe;
        std::string out;
        Records records(out);
        return engine::compare_best_match(test::buffer_of(older), test::buffer_of(yours), options, records, stop);
    };
    Probe unbounded;
    ASSERT_EQ(run_in(std::uint64_t{1} << 40, unbounded), engine::TextEnd::completed);
    Probe probe;
    EXPECT_EQ(run_in(room_for(unbounded.memory_planned.load()), probe), engine::TextEnd::completed);
    EXPECT_LE(probe.memory_drawn_most.load(), probe.memory_planned.load());
}

TEST(MemoryPlan, DrawsWithinWhatItReservedAndNestsInTheOneInForce)
{
    Probe probe;
    probe.available_memory = 8000; // room for 7000
    {
        const engine::MemoryPlan too_big(7001, &probe);
        EXPECT_FALSE(too_big.reserved());
    }
    engine::MemoryPlan plan(7000, &probe);
    ASSERT_TRUE(plan.reserved());
    // Requests on this thread are drawn from the plan, whatever the room.
    EXPECT_TRUE(engine::fits_in_memory(4000, &probe));
    EXPECT_FALSE(engine::fits_in_memory(3001, &probe));
    {
        const engine::MemoryPlan inner(2000);
        ASSERT_TRUE(inner.reserved());
        EXPECT_TRUE(engine::fits_in_memory(2000));
        EXPECT_FALSE(engine::fits_in_memory(1));
        EXPECT_EQ(plan.drawn(), 6000u);
    }
    // The inner plan's reservation is back; so is what was handed back.
    EXPECT_EQ(plan.drawn(), 4000u);
    engine::memory_given_back(1000);
    EXPECT_TRUE(engine::fits_in_memory(4000));
    EXPECT_EQ(probe.memory_drawn_most.load(), 7000u);
}

TEST(MemoryPlan, APhaseRaisesThePlanOnlyWithinTheRoomAndTheEndOfOneLowersIt)
{
    Probe probe;
    probe.available_memory = 8000; // room for 7000
    engine::MemoryPlan plan(3000, &probe);
    ASSERT_TRUE(plan.reserved());
    ASSERT_TRUE(engine::fits_in_memory(1000));
    // What is held undrawn is used first; only what it lacks raises the plan.
    EXPECT_TRUE(engine::memory_plan_holds(2000));
    EXPECT_EQ(plan.bytes(), 3000u);
    EXPECT_TRUE(engine::memory_plan_holds(5000));
    EXPECT_EQ(plan.bytes(), 6000u);
    // The whole plan is held against the room the probe pretends, drawn or not.
    EXPECT_FALSE(engine::memory_plan_holds(6001));
    EXPECT_EQ(plan.bytes(), 6000u);
    // A growing table draws from what is undrawn, then raises the plan.
    EXPECT_TRUE(engine::fits_in_memory_grown(5500));
    EXPECT_EQ(plan.bytes(), 6500u);
    EXPECT_FALSE(engine::fits_in_memory_grown(501));
    // A reservation or a request beside what is held for later raises the plan by all
    // of it.
    engine::memory_given_back(1000);
    EXPECT_FALSE(engine::memory_plan_raised(501));
    EXPECT_EQ(plan.bytes(), 6500u);
    engine::memory_given_back(500);
    EXPECT_TRUE(engine::memory_plan_raised(500));
    EXPECT_EQ(plan.bytes(), 7000u);
    EXPECT_FALSE(engine::memory_plan_raised(1));
    ASSERT_TRUE(engine::fits_in_memory(500));
    EXPECT_FALSE(engine::fits_in_memory_added(1));
    engine::memory_given_back(500);
    EXPECT_EQ(plan.drawn(), 5000u);
    // The end of a phase: its leftover is not held for the next.
    engine::memory_plan_trimmed();
    EXPECT_EQ(plan.bytes(), 5000u);
    EXPECT_FALSE(engine::fits_in_memory(1));
    EXPECT_EQ(probe.memory_planned.load(), 7000u);
    // A plan inside another raises that one, within the same room.
    {
        engine::MemoryPlan inner(0);
        ASSERT_TRUE(inner.reserved());
        EXPECT_TRUE(engine::memory_plan_holds(2000));
        EXPECT_FALSE(engine::memory_plan_holds(2001));
        EXPECT_EQ(plan.bytes(), 7000u);
    }
    EXPECT_EQ(plan.drawn(), 5000u);
}

} // namespace
} // namespace verodyne
