// SPDX-License-Identifier: GPL-3.0-or-later
// The two hand-overs from the compare worker to the window thread, with real threads:
// text records through the chunked channel, hex rows through the batch exchange.

#include "app/session/hex_exchange.hpp"
#include "app/session/text_channel.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace verodyne::app {
namespace {

// The window thread's queue as the program uses it: calls run in the order posted.
class Queue {
public:
    void post(std::function<void()> call)
    {
        {
            std::lock_guard lk(m_);
            calls_.push_back(std::move(call));
        }
        cv_.notify_one();
    }
    // Runs the next call; false when none came within `ms`.
    bool run_one(int ms = 5000)
    {
        std::unique_lock lk(m_);
        if (!cv_.wait_for(lk, std::chrono::milliseconds(ms), [&] { return !calls_.empty(); }))
            return false;
        auto call = std::move(calls_.front());
        calls_.pop_front();
        lk.unlock();
        call();
        return true;
    }
    std::size_t size()
    {
        std::lock_guard lk(m_);
        return calls_.size();
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    std::deque<std::function<void()>> calls_;
};

std::string line_of(std::size_t i)
{
    // Lengths from 0 up to well past a chunk, so that lines straddle every boundary.
    if (i % 9973 == 0)
        return std::string(TextChannel::chunk_bytes + i % 7, static_cast<char>('a' + i % 26));
    return "line " + std::to_string(i) + std::string(i % 13, ' ');
}

// A record of each kind in turn, with the text of line_of(i); `text` must outlive it.
engine::TextRecord record_of(std::size_t i, const std::string& text)
{
    engine::TextRecord r;
    r.kind = static_cast<engine::RecordKind>(i % 3);
    r.old_line = i;
    r.new_line = i * 3 + (std::uint64_t{1} << 40);
    r.text = text;
    return r;
}

engine::TextRecord record_of(const char* text)
{
    engine::TextRecord r;
    r.text = text;
    return r;
}

struct Got {
    std::string text;
    engine::RecordKind kind;
    std::uint64_t old_line, new_line;
};

void take_into(TextChannel& channel, std::vector<Got>& got)
{
    for (const TextSpan& s : channel.take())
        for (std::size_t k = 0; k < s.count; ++k) {
            const engine::TextRecord r = s.chunk->record(s.first + k);
            got.push_back({std::string(r.text), r.kind, r.old_line, r.new_line});
        }
}

TEST(TextChannel, EveryRecordArrivesOnceInOrderWhileTheWorkerGoesOn)
{
    Queue window;
    std::atomic<int> wakes{0};
    TextChannel channel([&] {
        ++wakes;
        window.post([] {});
    });
    constexpr std::size_t count = 300000;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        for (std::size_t i = 0; i < count; ++i)
            ASSERT_TRUE(channel.put(record_of(i, line_of(i))));
        done = true;
        window.post([] {});
    });
    std::vector<Got> got;
    int takes = 0;
    while (!(done && window.size() == 0)) {
        window.run_one();
        ++takes;
        take_into(channel, got);
    }
    worker.join();
    take_into(channel, got);
    ASSERT_EQ(got.size(), count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::string text = line_of(i);
        const engine::TextRecord want = record_of(i, text);
        ASSERT_EQ(got[i].text, text) << i;
        ASSERT_EQ(got[i].kind, want.kind) << i;
        ASSERT_EQ(got[i].old_line, want.old_line) << i;
        ASSERT_EQ(got[i].new_line, want.new_line) << i;
    }
    EXPECT_EQ(channel.deleted(), (count + 1) / 3);
    EXPECT_EQ(channel.inserted(), count / 3);
    // A wake comes only after the window has looked: never more wakes than looks, however
    // the two threads happen to run.
    EXPECT_LE(wakes.load(), takes + 1) << "no wake per line";
    EXPECT_FALSE(channel.lost());
}

TEST(TextChannel, AWakeFollowsEveryRecordThatTheWindowHasNotSeen)
{
    // A line put right after the window looked must bring another wake: nothing may wait
    // until the worker happens to put the next one.
    int wakes = 0;
    TextChannel channel([&] { ++wakes; });
    channel.put(record_of("one"));
    EXPECT_EQ(wakes, 1);
    channel.put(record_of("two"));
    EXPECT_EQ(wakes, 1) << "still due to look";
    auto spans = channel.take();
    ASSERT_EQ(spans.size(), 1u);
    EXPECT_EQ(spans[0].count, 2u);
    channel.put(record_of("three"));
    EXPECT_EQ(wakes, 2);
    spans = channel.take();
    ASSERT_EQ(spans.size(), 1u);
    EXPECT_EQ(spans[0].first, 2u);
    EXPECT_EQ(spans[0].chunk->record(2).text, "three");
    EXPECT_TRUE(channel.take().empty());
    channel.put(record_of(""));
    spans = channel.take();
    ASSERT_EQ(spans.size(), 1u);
    EXPECT_EQ(spans[0].chunk->record(3).text, "") << "an empty line is a line";
    engine::TextRecord ignored = record_of("");
    ignored.ignored = true;
    channel.put(ignored);
    EXPECT_TRUE(channel.take().empty()) << "a blank line out of the comparison is no record";
}

// A worker side that hands rows over as the hex comparison does.
// The rows of the tests by name; the exchange hands over their numbers.
const std::vector<std::string> row_names = {"r0", "r1", "r2", "r3", "r4", "r5", "r6", "a", "b", "r"};

engine::HexRowTexts row(const char* text)
{
    const auto at = std::find(row_names.begin(), row_names.end(), text);
    return {text, text, text, text, text, static_cast<std::uint64_t>(at - row_names.begin())};
}

struct Exchange {
    std::atomic<bool> stop{false};
    Queue window;
    std::vector<std::string> inserted;
    HexExchange exchange{[this](HexRequest r) {
                             window.post([this, r] {
                                 if (r == HexRequest::batch) {
                                     exchange.answer_batch();
                                 } else {
                                     for (const std::uint64_t number : exchange.take_batch())
                                         inserted.push_back(row_names.at(number));
                                 }
                             });
                         },
                         stop};
};

TEST(HexExchange, BatchesAreFilledHandedOverAndInsertedInOrder)
{
    Exchange x;
    static const char* names[] = {"r0", "r1", "r2", "r3", "r4", "r5", "r6"};
    std::thread worker([&] {
        // Seven rows in batches of three: two full batches waited for, one of one.
        ASSERT_TRUE(x.exchange.request_batch(3));
        for (int i = 0; i < 7; ++i) {
            x.exchange.fill(row(names[i]));
            if (i % 3 == 2) {
                ASSERT_TRUE(x.exchange.hand_over(3, true));
                ASSERT_TRUE(x.exchange.request_batch(3));
            }
        }
        ASSERT_TRUE(x.exchange.hand_over(1, false));
    });
    while (x.inserted.size() < 7 && x.window.run_one()) {
    }
    worker.join();
    while (x.window.size() > 0)
        x.window.run_one();
    EXPECT_EQ(x.inserted, (std::vector<std::string>{"r0", "r1", "r2", "r3", "r4", "r5", "r6"}));
    EXPECT_EQ(x.exchange.batches_handed_over(), 3u);
    EXPECT_GE(x.exchange.batches_made(), 3u);
}

TEST(HexExchange, AStopEndsTheWaitForABatchAndNoneIsMadeAfterIt)
{
    Exchange x;
    std::atomic<bool> result{true};
    std::thread worker([&] { result = x.exchange.request_batch(10); });
    // The request is queued; the stop comes before the window answers it.
    while (x.window.size() == 0)
        std::this_thread::yield();
    x.stop = true;
    x.exchange.wake();
    worker.join();
    EXPECT_FALSE(result.load());
    x.window.run_one();
    EXPECT_EQ(x.exchange.batches_made(), 0u) << "the window finds the stop and makes no batch";
}

TEST(HexExchange, AStopWhileAFullBatchWaitsStillInsertsItOnce)
{
    Exchange x;
    std::atomic<bool> result{true};
    std::thread worker([&] {
        x.exchange.request_batch(2);
        x.exchange.fill(row("a"));
        x.exchange.fill(row("b"));
        result = x.exchange.hand_over(2, true);
    });
    x.window.run_one(); // the batch is made
    while (x.window.size() == 0)
        std::this_thread::yield(); // the full batch is handed over and waits
    x.stop = true;
    x.exchange.wake();
    worker.join();
    EXPECT_FALSE(result.load()) << "the wait ended on the stop";
    const std::uint64_t made = x.exchange.batches_made();
    while (x.window.run_one(0)) {
    } // the insertion still queued is handled as usual
    EXPECT_EQ(x.inserted, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(x.exchange.batches_made(), made) << "no room is made after the stop";
}

TEST(HexExchange, TheWorkerRunsAheadByTheLeadAndNoFurther)
{
    // With a lead of four the worker hands over four full batches without any answer
    // from the window, and waits at the fifth.
    std::atomic<bool> stop{false};
    Queue window;
    HexExchange exchange([&](HexRequest) { window.post([] {}); }, stop, 4);
    std::atomic<int> handed{0};
    std::thread worker([&] {
        for (int b = 0; b < 6; ++b) {
            if (!exchange.request_batch(1))
                return;
            exchange.fill(row("r"));
            if (!exchange.hand_over(1, true))
                return;
            ++handed;
        }
    });
    // The first room comes from the window; answer it once, then leave the rest.
    while (window.size() == 0)
        std::this_thread::yield();
    exchange.answer_batch();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(handed.load(), 3) << "three handed over while the fourth fills the lead";
    EXPECT_EQ(exchange.take_batch().size(), 4u);
    exchange.answer_batch();
    worker.join();
    EXPECT_EQ(handed.load(), 6);
    EXPECT_EQ(exchange.take_batch().size(), 2u);
}

TEST(HexExchange, AnAnswerWithNoRequestOpenDoesNothing)
{
    Exchange x;
    EXPECT_TRUE(x.exchange.answer_batch());
    EXPECT_EQ(x.exchange.batches_made(), 0u);
    EXPECT_TRUE(x.exchange.take_batch().empty());
}

} // namespace
} // namespace verodyne::app
