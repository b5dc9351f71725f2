// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/session/hex_exchange.hpp"

#include <new>

namespace verodyne::app {

HexExchange::HexExchange(std::function<void(HexRequest)> post, const std::atomic<bool>& stop, std::size_t lead)
    : post_(std::move(post)), stop_(stop), lead_(lead < 1 ? 1 : lead)
{
}

void HexExchange::request(HexRequest r, bool& pending)
{
    // Called with the lock held; the window thread clears `pending` under it when it
    // answers, so one post stands for every request until then.
    if (pending)
        return;
    pending = true;
    post_(r);
}

bool HexExchange::request_batch(std::uint32_t count)
{
    std::unique_lock lk(m_);
    wanted_ = count;
    if (rooms_.empty())
        request(HexRequest::batch, batch_request_pending_);
    cv_.wait(lk, [&] { return !rooms_.empty() || stop_.load(); });
    // Under the lock the window has either made the room already or will find the stop.
    if (stop_.load())
        return false;
    filling_ = std::move(rooms_.front());
    rooms_.pop_front();
    filling_.clear();
    // Room for the batches after this one is made while this one is filled.
    if (rooms_.empty())
        request(HexRequest::batch, batch_request_pending_);
    return true;
}

void HexExchange::fill(const engine::HexRowTexts& row)
{
    // The room was made for the whole batch: this never allocates.
    if (filling_.size() < filling_.capacity())
        filling_.push_back(row.row);
}

bool HexExchange::hand_over(std::uint32_t filled, bool wait)
{
    if (filling_.size() > filled)
        filling_.resize(filled);
    std::unique_lock lk(m_);
    offered_.push_back(std::move(filling_));
    filling_ = {};
    ++batches_handed_over_;
    request(HexRequest::insert, insert_request_pending_);
    if (!wait)
        return true;
    // A full batch: the worker goes on while it is no more than the lead ahead.
    cv_.wait(lk, [&] { return offered_.size() < lead_ || stop_.load(); });
    return offered_.size() < lead_;
}

void HexExchange::keep_files(std::shared_ptr<const engine::HexFiles> files)
{
    std::lock_guard lk(m_);
    files_ = std::move(files);
}

bool HexExchange::make_room(std::unique_lock<std::mutex>& lk)
{
    (void)lk;
    while (rooms_.size() < lead_) {
        if (stop_.load() || wanted_ == 0)
            return true;
        std::vector<std::uint64_t> room;
        try {
            room.reserve(wanted_);
        } catch (const std::bad_alloc&) {
            return false;
        }
        rooms_.push_back(std::move(room));
        ++batches_made_;
    }
    return true;
}

bool HexExchange::answer_batch()
{
    std::unique_lock lk(m_);
    batch_request_pending_ = false;
    const bool ok = make_room(lk);
    lk.unlock();
    cv_.notify_all();
    return ok;
}

std::vector<std::uint64_t> HexExchange::take_batch()
{
    std::vector<std::uint64_t> rows;
    {
        std::lock_guard lk(m_);
        insert_request_pending_ = false;
        std::size_t n = 0;
        for (const auto& b : offered_)
            n += b.size();
        rows.reserve(n);
        for (const auto& b : offered_)
            rows.insert(rows.end(), b.begin(), b.end());
        offered_.clear();
    }
    cv_.notify_all();
    return rows;
}

std::shared_ptr<const engine::HexFiles> HexExchange::take_files()
{
    std::lock_guard lk(m_);
    return std::move(files_);
}

void HexExchange::widen_lead(std::size_t lead)
{
    {
        std::lock_guard lk(m_);
        if (lead <= lead_)
            return;
        lead_ = lead;
    }
    cv_.notify_all();
}

void HexExchange::wake()
{
    // Taking the lock orders the stop request before the worker's next look at it.
    {
        std::lock_guard lk(m_);
    }
    cv_.notify_all();
}

std::uint64_t HexExchange::batches_made() const
{
    std::lock_guard lk(m_);
    return batches_made_;
}

std::uint64_t HexExchange::batches_handed_over() const
{
    std::lock_guard lk(m_);
    return batches_handed_over_;
}

} // namespace verodyne::app
