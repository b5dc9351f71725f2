// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A long task of the results (Find, Save Differences As, Print, Copy of millions of lines
// or rows) run on a worker of its own, so that the window goes on answering meanwhile.
// The work reads only what the window leaves as it is while the task runs, tells its
// progress and looks at Stop now and then; what it found is handed back to the window
// thread as a queued call, which does what the window does with it. A small task runs at
// once, on the window thread, through the same work. One task at a time.

#include <QObject>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

namespace verodyne::app {

class LongTask;

// What a task's work sees: Stop, and where it tells how far it has got.
class TaskControl {
public:
    [[nodiscard]] bool stopped() const noexcept { return stop_.load(std::memory_order_relaxed); }
    // `done` of `total` units; told to the window as a queued signal when the share done
    // has grown by a step (so a loop may call it for every line).
    void progress(std::uint64_t done, std::uint64_t total);

    // A control of no task: never stopped, its progress told to no one (work done at once).
    explicit TaskControl(LongTask* owner = nullptr) : owner_(owner) {}

private:
    friend class LongTask;

    LongTask* owner_;
    std::atomic<bool> stop_{false};
    unsigned last_step_ = 0;
};

// The work of a task: runs on the worker (or at once), and gives what the window thread
// then does with its result (null: nothing). The window part also runs after Stop.
using TaskFinish = std::function<void()>;
using TaskWork = std::function<TaskFinish(TaskControl&)>;

// A piece of work and its size, in the units its progress counts (lines, rows, bytes).
struct LongWork {
    std::uint64_t units = 0;
    TaskWork work;
};

class LongTask final : public QObject {
    Q_OBJECT
public:
    // Work of fewer units than this runs at once: the slowest unit, a hex row copied or
    // searched, takes well under a microsecond, so such work ends within some 35 ms.
    static constexpr std::uint64_t default_at_once_units = 50000;
    // The steps of the share done at which progress is told.
    static constexpr unsigned progress_steps = 1000;

    explicit LongTask(QObject* parent = nullptr);
    // Stops a task that still runs and waits for it; its window part is not done.
    ~LongTask() override;

    // Runs `work` as the task `what` ("Find", "Print", ...): at once when it is small or
    // `at_once`, else on the worker. False (nothing done) while another task runs.
    bool run(const QString& what, LongWork work, bool at_once = false);
    // Stop: the work ends at its next look, and its window part is then done.
    void stop() noexcept;
    // Waits for the task on the worker (stopped first when `stop`) and does its window
    // part now: the window closes.
    void wait(bool stop);
    [[nodiscard]] bool running() const noexcept { return running_; }
    // Whether the latest task that ended was stopped.
    [[nodiscard]] bool stopped() const noexcept { return stopped_; }
    [[nodiscard]] const QString& what() const noexcept { return what_; }

    // Work of fewer units than this runs at once (tests send small work to the worker).
    void set_at_once_units(std::uint64_t units) noexcept { at_once_units_ = units; }
    [[nodiscard]] std::uint64_t at_once_units() const noexcept { return at_once_units_; }

signals:
    // A task goes on on the worker.
    void started(const QString& what);
    void progressed(quint64 done, quint64 total);
    // The task has ended (after its window part); `stopped` when Stop ended it.
    void finished(const QString& what, bool stopped);

private:
    void end(const TaskFinish& finish);

    std::jthread worker_;
    TaskFinish pending_;                   // the window part the worker made, once it has ended
    std::uint64_t serial_ = 0;             // the task on the worker, counted
    std::shared_ptr<TaskControl> control_; // of the task on the worker, shared with it
    std::uint64_t at_once_units_ = default_at_once_units;
    bool running_ = false;
    bool stopped_ = false;
    QString what_;
};

} // namespace verodyne::app
