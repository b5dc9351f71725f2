// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window/long_task.hpp"

#include <QMetaObject>

#include <memory>
#include <utility>

namespace verodyne::app {

void TaskControl::progress(std::uint64_t done, std::uint64_t total)
{
    if (owner_ == nullptr || total == 0)
        return;
    const auto step = static_cast<unsigned>(static_cast<double>(std::min(done, total)) / static_cast<double>(total) *
                                            LongTask::progress_steps);
    if (step == last_step_)
        return;
    last_step_ = step;
    // From the worker, a queued signal: the window takes it when its loop next turns.
    emit owner_->progressed(done, total);
}

LongTask::LongTask(QObject* parent) : QObject(parent)
{
}

LongTask::~LongTask()
{
    stop();
    if (worker_.joinable())
        worker_.join();
}

bool LongTask::run(const QString& what, LongWork work, bool at_once)
{
    if (running_ || !work.work)
        return false;
    what_ = what;
    stopped_ = false;
    if (at_once || work.units < at_once_units_) {
        TaskControl control(nullptr);
        running_ = true;
        end(work.work(control));
        return true;
    }
    if (worker_.joinable())
        worker_.join();
    running_ = true;
    control_ = std::make_shared<TaskControl>(this);
    const std::uint64_t serial = ++serial_;
    worker_ = std::jthread([this, serial, control = control_, work = std::move(work.work)] {
        pending_ = work(*control);
        // The window part is done when the window thread takes this call (unless wait()
        // did it first). The destructor waits for this thread, so `this` is still here.
        QMetaObject::invokeMethod(
            this,
            [this, serial] {
                if (!running_ || serial != serial_)
                    return;
                worker_.join();
                end(std::exchange(pending_, nullptr));
            },
            Qt::QueuedConnection);
    });
    emit started(what);
    return true;
}

void LongTask::stop() noexcept
{
    if (running_ && control_ != nullptr)
        control_->stop_.store(true, std::memory_order_relaxed);
}

void LongTask::wait(bool stop_first)
{
    if (!running_ || !worker_.joinable())
        return;
    if (stop_first)
        stop();
    worker_.join();
    end(std::exchange(pending_, nullptr));
}

void LongTask::end(const TaskFinish& finish)
{
    stopped_ = control_ != nullptr && control_->stopped();
    control_.reset();
    if (finish)
        finish();
    running_ = false;
    emit finished(what_, stopped_);
}

} // namespace verodyne::app
