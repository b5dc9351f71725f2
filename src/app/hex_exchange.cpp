/*
 * Moves vectors of rows between two threads: room_ carries empty capacity to the worker, filling_
 * belongs to the worker alone and so needs no lock, and offered_ carries the filled rows back. The
 * flags under m_ tell each side where the exchange stands, and the worker's waits test them
 * together with the stop flag. Requests are posted with the lock released, so an answer given at
 * once cannot deadlock.
 */
#include "app/hex_exchange.hpp"

#include <new>

namespace verodyne::app {

HexExchange::HexExchange(std::function<void(HexRequest)> post, const std::atomic<bool>& stop)
    : post_(std::move(post)), stop_(stop)
{
}

bool HexExchange::request_batch(std::uint32_t count)
{
    {
        std::lock_guard lk(m_);
        asking_ = true;
        batch_ready_ = false;
        wanted_ = count;
    }
    post_(HexRequest::batch);
    std::unique_lock lk(m_);
    cv_.wait(lk, [&] { return batch_ready_ || stop_.load(); });
    // Under the lock the window has either answered already or will find no request.
    asking_ = false;
    if (!batch_ready_)
        return false;
    filling_ = std::move(room_);
    room_.clear();
    return true;
}

void HexExchange::fill(const engine::HexRowTexts& row)
{
    // The room was made for the whole batch: this never allocates.
    if (filling_.size() < filling_.capacity())
        filling_.push_back(row);
}

bool HexExchange::hand_over(std::uint32_t filled, bool wait)
{
    // Only ever shortens: with 10 rows held and a count of 7 the last three are dropped, while a
    // count of 12 changes nothing.
    if (filling_.size() > filled)
        filling_.resize(filled);
    {
        std::lock_guard lk(m_);
        offered_ = std::move(filling_);
        filling_.clear();
        // Set before the post; set after it, it could overwrite a quick inserted() and leave the
        // worker waiting.
        winwait_ = wait;
    }
    post_(HexRequest::insert);
    if (!wait)
        return true;
    std::unique_lock lk(m_);
    cv_.wait(lk, [&] { return !winwait_ || stop_.load(); });
    return !winwait_;
}

void HexExchange::keep_display(std::unique_ptr<engine::HexDisplay> display)
{
    std::lock_guard lk(m_);
    display_ = std::move(display);
}

bool HexExchange::answer_batch()
{
    std::unique_lock lk(m_);
    if (!asking_ || batch_ready_ || stop_.load())
        return true;
    std::vector<engine::HexRowTexts> room;
    try {
        room.reserve(wanted_);
    } catch (const std::bad_alloc&) {
        // asking_ stays set and the worker keeps waiting, so a later call can still answer the
        // same request.
        return false;
    }
    room_ = std::move(room);
    batch_ready_ = true;
    ++batches_made_;
    lk.unlock();
    cv_.notify_all();
    return true;
}

std::vector<engine::HexRowTexts> HexExchange::take_batch()
{
    std::lock_guard lk(m_);
    std::vector<engine::HexRowTexts> rows = std::move(offered_);
    offered_.clear();
    return rows;
}

void HexExchange::inserted()
{
    {
        std::lock_guard lk(m_);
        winwait_ = false;
    }
    cv_.notify_all();
}

std::unique_ptr<engine::HexDisplay> HexExchange::take_display()
{
    std::lock_guard lk(m_);
    return std::move(display_);
}

void HexExchange::wake()
{
    // Taking the lock orders the stop request before the worker's next look at it.
    { std::lock_guard lk(m_); }
    cv_.notify_all();
}

std::uint64_t HexExchange::batches_made() const
{
    std::lock_guard lk(m_);
    return batches_made_;
}

} // namespace verodyne::app
