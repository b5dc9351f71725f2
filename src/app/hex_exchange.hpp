#pragma once
// The hand-over of hex result rows from the compare worker to the window thread, a
// batch at a time: the worker asks for a batch of records and waits until the window
// thread has made room for it, fills the batch row by row, hands it back and, for a
// full batch, waits until the window thread has inserted it. Every wait also ends on
// the stop request. The window thread makes room for a batch only while the worker
// still waits for it, so a batch is either taken or never made; a batch handed over is
// inserted exactly once.

#include "engine/hex_compare.hpp"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace verodyne::app {

enum class HexRequest {
    batch,  // make room for a batch (answer with answer_batch)
    insert, // insert the batch handed over (take it with take_batch)
};

class HexExchange final : public engine::HexBatchProvider {
public:
    // `post` is called on the worker's thread for each request, in order; it must
    // arrange for the window thread to answer it.
    HexExchange(std::function<void(HexRequest)> post, const std::atomic<bool>& stop);

    // Worker side (engine::HexBatchProvider).
    bool request_batch(std::uint32_t count) override;
    void fill(const engine::HexRowTexts& row) override;
    bool hand_over(std::uint32_t filled, bool wait) override;
    void keep_display(std::unique_ptr<engine::HexDisplay> display) override;

    // Window thread: makes room for the batch the worker waits for. Nothing happens
    // when no request is open, the batch is there already or the stop request is
    // raised. False when the room could not be had; ask again later.
    bool answer_batch();
    // Window thread: the rows handed over since the last call (empty when none).
    [[nodiscard]] std::vector<engine::HexRowTexts> take_batch();
    // Window thread: the rows taken are in the view; a worker waiting for that goes on.
    void inserted();
    // Window thread: the display buffers the rows point into, once the worker has
    // handed them over (null before and after).
    [[nodiscard]] std::unique_ptr<engine::HexDisplay> take_display();

    // Any thread: wakes a waiting worker so that it sees the stop request.
    void wake();

    // How many batches were asked for and how many rows each insertion took (for the
    // program's own tests and benchmarks).
    [[nodiscard]] std::uint64_t batches_made() const;

private:
    std::function<void(HexRequest)> post_;
    const std::atomic<bool>& stop_;

    mutable std::mutex m_;
    std::condition_variable cv_;
    bool asking_ = false;
    bool batch_ready_ = false;
    std::uint32_t wanted_ = 0;
    bool winwait_ = false;
    std::vector<engine::HexRowTexts> room_;    // made by the window, filled by the worker
    std::vector<engine::HexRowTexts> offered_; // handed over, not yet inserted
    std::unique_ptr<engine::HexDisplay> display_;
    std::uint64_t batches_made_ = 0;

    // Worker only: the batch being filled.
    std::vector<engine::HexRowTexts> filling_;
};

} // namespace verodyne::app
