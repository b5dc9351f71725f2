// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The hand-over of hex result rows from the compare worker to the window thread, a
// batch at a time: each row by its number, the rows themselves made again from the
// compare's files, which are handed over with the first batch. The worker takes room for a batch from the window
// thread, fills it row by row, and hands it back; the window thread inserts every batch handed over, in order, exactly
// once. The window thread keeps a few batches' room ready, and the worker may run a few batches ahead of the
// insertions, so that neither thread waits for the other on every batch: the batch size decides how rows are grouped,
// not how fast they arrive. Past that lead the worker waits, and every wait also ends on the stop request; once the
// stop is raised no room is made any more.

#include "engine/hex_compare.hpp"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace verodyne::app {

enum class HexRequest {
    batch,  // make room for batches (answer with answer_batch)
    insert, // insert the batches handed over (take them with take_batch)
};

class HexExchange final : public engine::HexBatchProvider {
public:
    // `post` is called on the worker's thread, at most once until the window thread has
    // answered it; it must arrange for the window thread to answer soon. `lead` is how
    // many batches the worker may be ahead: room made and batches not yet inserted.
    HexExchange(std::function<void(HexRequest)> post, const std::atomic<bool>& stop, std::size_t lead = 1);

    // Worker side (engine::HexBatchProvider).
    bool request_batch(std::uint32_t count) override;
    void fill(const engine::HexRowTexts& row) override;
    bool hand_over(std::uint32_t filled, bool wait) override;
    void keep_files(std::shared_ptr<const engine::HexFiles> files) override;

    // Window thread: makes room for the batches the worker will ask for, up to the
    // lead. Nothing happens once the stop request is raised. False when no room could
    // be had; ask again later.
    bool answer_batch();
    // Window thread: the numbers of the rows of every batch handed over since the last
    // call, in order (empty when none). A worker waiting for that goes on.
    [[nodiscard]] std::vector<std::uint64_t> take_batch();
    // Window thread: the files the rows are made from, once the worker has handed them
    // over (null before and after).
    [[nodiscard]] std::shared_ptr<const engine::HexFiles> take_files();

    // Window thread: lets the worker run up to `lead` batches ahead from now on (never
    // less than before).
    void widen_lead(std::size_t lead);

    // Any thread: wakes a waiting worker so that it sees the stop request.
    void wake();

    // For the program's tests and benchmarks.
    [[nodiscard]] std::uint64_t batches_made() const;
    [[nodiscard]] std::uint64_t batches_handed_over() const;

private:
    bool make_room(std::unique_lock<std::mutex>& lk);
    void request(HexRequest r, bool& pending);

    std::function<void(HexRequest)> post_;
    const std::atomic<bool>& stop_;
    std::size_t lead_; // under m_

    mutable std::mutex m_;
    std::condition_variable cv_;
    std::uint32_t wanted_ = 0;                       // rows per batch, from the worker's first request
    std::deque<std::vector<std::uint64_t>> rooms_;   // made by the window
    std::deque<std::vector<std::uint64_t>> offered_; // handed over, not yet inserted
    bool batch_request_pending_ = false;
    bool insert_request_pending_ = false;
    std::shared_ptr<const engine::HexFiles> files_;
    std::uint64_t batches_made_ = 0;
    std::uint64_t batches_handed_over_ = 0;

    // Worker only: the batch being filled.
    std::vector<std::uint64_t> filling_;
};

} // namespace verodyne::app
