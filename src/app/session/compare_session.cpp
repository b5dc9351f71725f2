// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/session/compare_session.hpp"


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
    Run(CompareSession* session, std::size_t hex_lead, unsigned tab_count)
        : receiver(session), channel([this] { post(&CompareSession::take_text); }, tab_count),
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

    void post_folder_records() { post(&CompareSession::take_folder_records); }

    void let_go()
    {
        std::lock_guard lk(receiver_mutex);
        receiver = nullptr;
    }

    std::atomic<bool> stop{false};
    engine::Progress progress;
    engine::FolderProgress folder_progress;
    std::mutex folder_mutex;
    std::vector<engine::FolderRecord> folder_batch; // records not yet taken by the window
    std::atomic<bool> loading{true}; // the worker may be waiting on an open or a read
    Mode mode = Mode::text;
    std::uint32_t hex_batch = 1; // rows per hex batch
    // A side-by-side job's pair, set by the worker before it posts its end.
    std::shared_ptr<engine::AlignedPair> pair;
    std::mutex receiver_mutex;
    CompareSession* receiver;
    TextChannel channel;
    HexExchange exchange;
};

namespace {

void run_in_idle_time()
{
    sched_param param{};
    pthread_setschedparam(pthread_self(), SCHED_IDLE, &param);
}

CompareOutcome work(CompareSession::Run& run, const CompareJob& job);

} // namespace

CompareSession::CompareSession(TextReceiver& text, HexReceiver& hex, QObject* parent)
    : QObject(parent), text_(text), hex_(hex)
{
    qRegisterMetaType<std::shared_ptr<engine::AlignedPair>>();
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
    // The hex worker may be this many batches ahead of the window: some 64K rows, 8 bytes
    // each (a row is handed over by its number); more as the results grow (insert_batch).
    const std::uint32_t batch = std::max<std::uint32_t>(1, job.hex.batch_size);
    const std::size_t lead = std::max<std::size_t>(1, 65536 / batch);
    auto run = std::make_shared<Run>(this, lead, job.text.tab_count);
    run->hex_batch = batch;
    run->mode = job.mode;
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
        outcome.compare.mode = job.mode;
        outcome.thread_error = e.code().value();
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
    outcome.compare.mode = run->mode;
    outcome.compare.end = engine::CompareEnd::stopped;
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
    if (!run_)
        return;
    // A results list that cannot take more lines ends the comparison as a Stop would.
    if (!text_.append(run_->channel.take()) && !run_->stop.load())
        worker_.request_stop();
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
    hex_.keep(run_->exchange.take_files());
    hex_.append(run_->exchange.take_batch());
    // The window inserts what has arrived in one go: a lead that grows with the rows (an
    // eighth of them) keeps the insertions of a large result few. It grows no further
    // than some million rows (8 bytes each in flight), so that what a result of any size
    // holds on the way stays bounded; the table's cost of an insertion does not grow with
    // the rows it holds.
    constexpr std::size_t most_rows_ahead = std::size_t{1} << 20;
    run_->exchange.widen_lead(std::min(hex_.count() / 8, most_rows_ahead) / run_->hex_batch);
    hex_batches_ = run_->exchange.batches_handed_over();
}

bool CompareSession::folder_progress(std::uint64_t& entries, std::uint64_t& bytes) const noexcept
{
    if (!run_)
        return false;
    entries = run_->folder_progress.entries.load(std::memory_order_relaxed);
    bytes = run_->folder_progress.bytes.load(std::memory_order_relaxed);
    return true;
}

void CompareSession::take_folder_records()
{
    if (!run_)
        return;
    std::vector<engine::FolderRecord> records;
    {
        std::lock_guard lock(run_->folder_mutex);
        records.swap(run_->folder_batch);
    }
    if (!records.empty())
        emit folder_records(records);
}

void CompareSession::end(const std::shared_ptr<Run>& run, const CompareOutcome& outcome)
{
    if (run != run_)
        return; // a run let go of earlier
    take_text();
    take_folder_records();
    insert_batch();
    run->let_go();
    run_.reset();
    if (run->pair)
        emit aligned(std::move(run->pair));
    const engine::CompareEnd how = outcome.compare.end;
    if (outcome.compare.mode == Mode::text && text_.full() &&
        (how == engine::CompareEnd::completed || how == engine::CompareEnd::stopped)) {
        CompareOutcome stopped = outcome;
        stopped.compare.end = engine::CompareEnd::stopped;
        stopped.results_full = true;
        emit finished(stopped);
        return;
    }
    emit finished(outcome);
}

namespace {

// Hands the records to the window in batches: a call is posted when a batch starts.
class FolderBatches final : public engine::FolderSink {
public:
    FolderBatches(CompareSession::Run& run, const CompareJob& job) : run_(run), job_(job) {}
    void put(const engine::FolderRecord& found) override
    {
        const engine::FolderRecord* shown = &found;
        engine::FolderRecord same;
        if (found.status == engine::PairStatus::differ && found.old_side.kind == engine::EntryKind::regular &&
            engine::compares_as_text(job_.text) &&
            !engine::differ_as_text(engine::joined(job_.old_name, found.path).c_str(),
                                    engine::joined(job_.new_name, found.path).c_str(), job_.text, run_.stop)) {
            same = found;
            same.status = engine::PairStatus::identical;
            shown = &same;
            ++same_as_text;
        }
        const engine::FolderRecord& record = *shown;
        bool first = false;
        {
            std::lock_guard lock(run_.folder_mutex);
            first = run_.folder_batch.empty();
            run_.folder_batch.push_back(record);
        }
        if (first)
            run_.post_folder_records();
    }

    // Pairs whose bytes differ that the text options compare the same.
    std::uint64_t same_as_text = 0;

private:
    CompareSession::Run& run_;
    const CompareJob& job_;
};

CompareOutcome folder_work(CompareSession::Run& run, const CompareJob& job)
{
    run.loading = false; // the walk never waits on a FIFO: it opens none
    CompareOutcome outcome;
    outcome.compare.mode = job.mode;
    outcome.folders = true;
    FolderBatches sink(run, job);
    engine::FolderOptions options;
    options.exclude = job.exclude;
    options.follow_links = true; // as diff and the other tools take links
    const engine::FolderResult r = engine::compare_folders(job.old_name.c_str(), job.new_name.c_str(), options, sink,
                                                           run.stop, &run.folder_progress);
    std::copy(std::begin(r.counts), std::end(r.counts), std::begin(outcome.folder_counts));
    outcome.folder_counts[static_cast<int>(engine::PairStatus::differ)] -= sink.same_as_text;
    outcome.folder_counts[static_cast<int>(engine::PairStatus::identical)] += sink.same_as_text;
    outcome.folder_left_out = r.left_out;
    switch (r.end) {
    case engine::FolderEnd::completed:
        outcome.compare.end = engine::CompareEnd::completed;
        break;
    case engine::FolderEnd::stopped:
        outcome.compare.end = engine::CompareEnd::stopped;
        break;
    case engine::FolderEnd::old_error:
    case engine::FolderEnd::new_error:
        outcome.compare.end = engine::CompareEnd::open_failed;
        outcome.compare.file =
            r.end == engine::FolderEnd::old_error ? engine::WhichFile::old_file : engine::WhichFile::new_file;
        outcome.compare.error_number = r.error;
        break;
    }
    return outcome;
}

CompareOutcome work(CompareSession::Run& run, const CompareJob& job)
{
    if (job.folders)
        return folder_work(run, job);
    // Large regular files are mapped rather than read; anything else is read here, off
    // the window thread, however long it takes, until a stop ends the load. Hex rows
    // are made again from the compare's files whenever they are shown, so the results
    // view keeps the files: regular files are loaded (or mapped) for it, never read in
    // windows; pipes and devices are read a window at a time, their shown rows kept in
    // a store the kept files own.
    engine::CompareRequest request;
    request.mode = job.mode;
    request.old_name = job.old_name.c_str();
    request.new_name = job.new_name.c_str();
    request.text = job.text;
    request.hex = job.hex;
    CompareOutcome outcome;
    const bool side_by_side = job.side_by_side && job.mode == Mode::text;
    engine::CompareReceivers receivers{.records = &run.channel, .hex = &run.exchange};
    if (side_by_side)
        receivers = {.pair = &run.pair};
    outcome.compare = engine::compare_files(request, receivers,
                                            {.stop = run.stop, .progress = &run.progress, .loading = &run.loading});
    // The records are counted on their way to the window; the pair counts its own lines.
    if (job.mode == Mode::text && !side_by_side) {
        outcome.compare.deleted = run.channel.deleted();
        outcome.compare.inserted = run.channel.inserted();
        outcome.lines_lost = run.channel.lost();
    }
    return outcome;
}

} // namespace

} // namespace verodyne::app
