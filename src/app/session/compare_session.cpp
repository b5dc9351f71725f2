#include "app/session/compare_session.hpp"

#include "app/results/hex_results.hpp"
#include "app/results/text_results.hpp"
#include "engine/checksum.hpp"
#include "engine/file_window.hpp"
#include "engine/identical.hpp"
#include "engine/verdict.hpp"

#include <QTimer>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <functional>
#include <mutex>
#include <pthread.h>
#include <sched.h>
#include <system_error>
#include <utility>

namespace verodyne::app {

// What a worker shares with the window thread. The worker holds it to its end, so a
// worker left behind never touches the session: it posts only while `receiver` is set.
struct CompareSession::Run {
    Run(CompareSession* session, std::size_t hex_lead)
        : receiver(session), channel([this] { post(&CompareSession::take_text); }),
          exchange(
              [this](HexRequest r) {
                  post(r == HexRequest::batch ? &CompareSession::answer_batch : &CompareSession::insert_batch);
              },
              stop, hex_lead)
    {
    }

    // Queues a call of the session on the window thread, unless it has let this run go.
    void post(void (CompareSession::*call)())
    {
        std::lock_guard lk(receiver_mutex);
        if (receiver != nullptr)
            QMetaObject::invokeMethod(
                receiver, [s = receiver, call] { (s->*call)(); }, Qt::QueuedConnection);
    }

    // The worker's last act: the session learns how the run ended.
    void post_end(const std::shared_ptr<Run>& self, const CompareOutcome& outcome)
    {
        std::lock_guard lk(receiver_mutex);
        if (receiver != nullptr)
            QMetaObject::invokeMethod(
                receiver, [s = receiver, self, outcome] { s->end(self, outcome); }, Qt::QueuedConnection);
    }

    void let_go()
    {
        std::lock_guard lk(receiver_mutex);
        receiver = nullptr;
    }

    std::atomic<bool> stop{false};
    engine::Progress progress;
    std::atomic<bool> loading{true}; // the worker may be waiting on an open or a read
    std::mutex receiver_mutex;
    CompareSession* receiver;
    TextChannel channel;
    HexExchange exchange;
};

namespace {

// Hands every line to the window and counts the deleted and inserted ones.
class ChannelSink final : public engine::TextSink {
public:
    explicit ChannelSink(TextChannel& channel) : channel_(channel) {}
    void put_line(std::string_view line) override
    {
        const engine::LineKind kind = engine::line_kind(line);
        deleted += kind == engine::LineKind::deleted ? 1 : 0;
        inserted += kind == engine::LineKind::inserted ? 1 : 0;
        channel_.put(line);
    }
    std::uint64_t deleted = 0;
    std::uint64_t inserted = 0;

private:
    TextChannel& channel_;
};

// Hands the hex rows on to the window and counts those that hold a differing byte.
class CountingProvider final : public engine::HexBatchProvider {
public:
    explicit CountingProvider(engine::HexBatchProvider& to) : to_(to) {}
    bool request_batch(std::uint32_t count) override { return to_.request_batch(count); }
    void fill(const engine::HexRowTexts& row) override
    {
        differing += engine::differing_bytes(row) != 0 ? 1 : 0;
        to_.fill(row);
    }
    bool hand_over(std::uint32_t filled, bool wait) override { return to_.hand_over(filled, wait); }
    void keep_buffers(std::unique_ptr<engine::HexRowBuffers> buffers) override { to_.keep_buffers(std::move(buffers)); }
    std::uint64_t differing = 0;

private:
    engine::HexBatchProvider& to_;
};

void run_in_idle_time()
{
    sched_param param{};
    pthread_setschedparam(pthread_self(), SCHED_IDLE, &param);
}

CompareOutcome work(CompareSession::Run& run, const CompareJob& job);

} // namespace

CompareSession::CompareSession(TextResultsModel& text, HexResultsModel& hex, QObject* parent)
    : QObject(parent), text_(text), hex_(hex)
{
}

CompareSession::~CompareSession()
{
    shutdown();
}

void CompareSession::start(CompareJob job)
{
    if (run_)
        return;
    if (worker_.joinable())
        worker_.join(); // the last worker has posted its end: it is leaving or gone
    // The hex worker may be this many batches ahead of the window: some 64K rows.
    const std::size_t lead = std::max<std::size_t>(1, 65536 / std::max<std::uint32_t>(1, job.hex.batch_size));
    auto run = std::make_shared<Run>(this, lead);
    run_ = run;
    try {
        worker_ = std::jthread([run, job = std::move(job)](std::stop_token token) {
            // Stop raises the engine's flag and wakes a worker that waits for the window.
            std::stop_callback on_stop(token, [&run] {
                run->stop = true;
                run->exchange.wake();
            });
            if (job.slow)
                run_in_idle_time();
            const CompareOutcome outcome = work(*run, job);
            run->post_end(run, outcome);
        });
    } catch (const std::system_error& e) {
        CompareOutcome outcome;
        outcome.mode = job.mode;
        outcome.end = CompareEnd::thread_failed;
        outcome.error_number = e.code().value();
        run->let_go();
        QMetaObject::invokeMethod(
            this, [this, run, outcome] { end(run, outcome); }, Qt::QueuedConnection);
    }
}

void CompareSession::stop()
{
    if (!run_)
        return;
    worker_.request_stop();
    if (run_->loading.load())
        abandon();
}

void CompareSession::abandon()
{
    // The worker may wait on a read that does not look at the stop request (a mapping,
    // a device that hangs): the window goes on without it. A FIFO is never held open
    // from the writer's side to hurry it: that would end the reads of other programs
    // waiting on it; the load waits on it in poll(), which the stop ends.
    const std::shared_ptr<Run> run = run_;
    run->let_go();
    if (worker_.joinable())
        worker_.detach();
    CompareOutcome outcome;
    outcome.end = CompareEnd::stopped;
    QMetaObject::invokeMethod(
        this, [this, run, outcome] { end(run, outcome); }, Qt::QueuedConnection);
}

void CompareSession::shutdown()
{
    if (worker_.joinable()) {
        worker_.request_stop();
        if (run_ && run_->loading.load()) {
            run_->let_go();
            worker_.detach();
        } else {
            worker_.join();
        }
    }
    if (run_)
        run_->let_go();
    run_.reset();
}

bool CompareSession::progress(std::uint64_t& done, std::uint64_t& total) const noexcept
{
    if (!run_)
        return false;
    done = run_->progress.done.load(std::memory_order_relaxed);
    total = run_->progress.total.load(std::memory_order_relaxed);
    return true;
}

void CompareSession::take_text()
{
    if (run_)
        text_.append(run_->channel.take());
}

void CompareSession::answer_batch()
{
    if (!run_)
        return;
    if (!run_->exchange.answer_batch()) {
        // No memory for the batch now: ask again shortly, the worker waits meanwhile
        // and Stop still reaches it.
        QTimer::singleShot(10, this, &CompareSession::answer_batch);
        return;
    }
}

void CompareSession::insert_batch()
{
    if (!run_)
        return;
    hex_.keep(run_->exchange.take_buffers());
    hex_.append(run_->exchange.take_batch());
    hex_batches_ = run_->exchange.batches_handed_over();
}

void CompareSession::end(const std::shared_ptr<Run>& run, const CompareOutcome& outcome)
{
    if (run != run_)
        return; // a run let go of earlier
    take_text();
    insert_batch();
    run->let_go();
    run_.reset();
    emit finished(outcome);
}

namespace {

// The sums of two regular files read a window at a time: memory stays the same whatever
// their size.
CompareOutcome windowed_sums(CompareSession::Run& run, const CompareJob& job)
{
    CompareOutcome outcome;
    outcome.mode = job.mode;
    engine::FileWindow old_file;
    engine::FileWindow new_file;
    int error = 0;
    if (!old_file.open(job.old_name.c_str(), error))
        outcome.load_failure = engine::LoadFailure::old_file;
    else if (!new_file.open(job.new_name.c_str(), error))
        outcome.load_failure = engine::LoadFailure::new_file;
    run.loading = false;
    if (outcome.load_failure != engine::LoadFailure::none) {
        outcome.end = error == ENOMEM ? CompareEnd::no_memory : CompareEnd::open_failed;
        outcome.error_number = error;
        return outcome;
    }
    run.progress.start(old_file.length() + new_file.length());
    const engine::Sums sums = engine::checksums(old_file, new_file, run.stop, &run.progress);
    outcome.old_sum = sums.old_sum;
    outcome.new_sum = sums.new_sum;
    if (run.stop.load()) {
        outcome.end = CompareEnd::stopped;
        return outcome;
    }
    // A file that could not be read to its end was not summed: it counts as not opened,
    // as it does when a file is loaded whole.
    for (const auto& [file, failure] :
         {std::pair{&old_file, engine::LoadFailure::old_file}, std::pair{&new_file, engine::LoadFailure::new_file}}) {
        if (file->read_error() != 0) {
            outcome.end = CompareEnd::open_failed;
            outcome.load_failure = failure;
            outcome.error_number = file->read_error();
            return outcome;
        }
    }
    outcome.end = CompareEnd::completed;
    outcome.old_file_changed = old_file.shrank();
    outcome.new_file_changed = new_file.shrank();
    return outcome;
}

CompareOutcome work(CompareSession::Run& run, const CompareJob& job)
{
    if (job.mode == Mode::checksum && engine::read_in_windows(job.old_name.c_str(), job.new_name.c_str()))
        return windowed_sums(run, job);
    CompareOutcome outcome;
    outcome.mode = job.mode;
    // Byte-identical files have no text result line without Show all data: the sizes and
    // one pass over the bytes answer at once. (Hex mode shows the row at the end of the
    // files also then, and tells identical files itself.)
    engine::Sameness sameness = job.mode == Mode::ascii
                                    ? engine::same_files(job.old_name.c_str(), job.new_name.c_str(), &run.stop)
                                    : engine::Sameness::unknown;
    const bool show_all = job.text.show_all;
    if (sameness == engine::Sameness::same && !show_all) {
        run.loading = false;
        outcome.end = CompareEnd::completed;
        outcome.identical = true;
        return outcome;
    }
    // Large regular files are mapped rather than read; anything else is read here, off
    // the window thread, however long it takes, until a stop ends the load.
    engine::LoadResult files =
        engine::load_files(job.old_name.c_str(), job.new_name.c_str(), engine::LoadMethod::map_large, &run.stop);
    run.loading = false;
    if (files.failure == engine::LoadFailure::stopped) {
        outcome.end = CompareEnd::stopped;
        return outcome;
    }
    if (!files.ok()) {
        outcome.end = files.out_of_memory ? CompareEnd::no_memory : CompareEnd::open_failed;
        outcome.load_failure = files.failure;
        outcome.error_number = files.error_number;
        return outcome;
    }
    if (run.stop.load()) {
        outcome.end = CompareEnd::stopped;
        return outcome;
    }
    const engine::map_guard::Watch old_guard = files.old_file.guard();
    const engine::map_guard::Watch new_guard = files.new_file.guard();
    switch (job.mode) {
    case Mode::ascii: {
        // Pipes and other files of no known size are told apart in memory.
        if (sameness == engine::Sameness::unknown)
            sameness = engine::same_bytes(files.old_file.data(), files.old_file.length(), files.new_file.data(),
                                          files.new_file.length())
                           ? engine::Sameness::same
                           : engine::Sameness::different;
        outcome.identical = sameness == engine::Sameness::same;
        if (outcome.identical && !show_all) {
            outcome.end = CompareEnd::completed;
            break;
        }
        ChannelSink sink(run.channel);
        engine::compare_text(std::move(files.old_file), std::move(files.new_file), job.text, sink, run.stop,
                             engine::LookAhead::indexed, &run.progress);
        outcome.end = run.stop.load() ? CompareEnd::stopped : CompareEnd::completed;
        outcome.lines_lost = run.channel.lost();
        outcome.deleted = sink.deleted;
        outcome.inserted = sink.inserted;
        break;
    }
    case Mode::hex: {
        CountingProvider provider(run.exchange);
        const engine::HexResult r = engine::compare_hex(std::move(files.old_file), std::move(files.new_file), job.hex,
                                                        provider, run.stop, &run.progress);
        outcome.rows_differing = provider.differing;
        outcome.identical = r.identical;
        outcome.end = r.end == engine::HexEnd::completed   ? CompareEnd::completed
                      : r.end == engine::HexEnd::no_memory ? CompareEnd::no_memory
                                                           : CompareEnd::stopped;
        break;
    }
    case Mode::checksum: {
        // In pieces, so that Exit during the sums of a large pair ends them soon.
        const bool summed =
            engine::checksum(files.old_file.data(), files.old_file.length(), run.stop, outcome.old_sum) &&
            engine::checksum(files.new_file.data(), files.new_file.length(), run.stop, outcome.new_sum);
        outcome.end = summed ? CompareEnd::completed : CompareEnd::stopped;
        break;
    }
    }
    outcome.old_file_changed = engine::map_guard::damaged(old_guard);
    outcome.new_file_changed = engine::map_guard::damaged(new_guard);
    return outcome;
}

} // namespace

} // namespace verodyne::app
