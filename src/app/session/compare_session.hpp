#pragma once
// One comparison at a time on a worker thread: the session starts it, hands what it
// finds to the results models on the window thread, stops it on request and tells the
// window when it has ended.
//
// The worker loads both files (so that no read or open ever holds the window thread),
// then compares. Text lines reach the text model through a TextChannel, hex rows the
// hex model through a HexExchange; both are answered by queued calls on this object, in
// the order the worker made them, also while a modal box is open. The end is the last
// such call, so everything the worker handed over is in the models before it.

#include "app/session/hex_exchange.hpp"
#include "app/settings/settings.hpp"
#include "app/session/text_channel.hpp"
#include "engine/hex_compare.hpp"
#include "engine/load.hpp"
#include "engine/progress.hpp"
#include "engine/text_compare.hpp"

#include <QObject>
#include <QTimer>

#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace verodyne::app {

class TextResultsModel;
class HexResultsModel;

struct CompareJob {
    Mode mode = Mode::ascii;
    std::string old_name; // opened as given
    std::string new_name;
    engine::TextOptions text;
    engine::HexOptions hex;
    bool slow = false; // run in the idle-time class
};

enum class CompareEnd {
    completed,
    stopped,
    open_failed,   // a file cannot be opened or read (load_failure says which)
    no_memory,     // a file's buffer could not be had (load_failure says which)
    thread_failed, // no worker thread could be started
};

struct CompareOutcome {
    Mode mode = Mode::ascii;
    CompareEnd end = CompareEnd::completed;
    engine::LoadFailure load_failure = engine::LoadFailure::none;
    int error_number = 0;
    std::uint32_t old_sum = 0; // checksum mode
    std::uint32_t new_sum = 0;
    bool lines_lost = false;   // text lines that found no memory were left out
    std::uint64_t deleted = 0; // text: the deleted and inserted lines reported
    std::uint64_t inserted = 0;
    std::uint64_t rows_differing = 0; // hex: the rows shown that hold a differing byte
    bool identical = false;           // text and hex: byte for byte the same (when completed)
    bool old_file_changed = false;    // a mapped file shrank while it was compared
    bool new_file_changed = false;
};

class CompareSession final : public QObject {
    Q_OBJECT
public:
    CompareSession(TextResultsModel& text, HexResultsModel& hex, QObject* parent = nullptr);
    // Raises the stop request and waits for the worker (see shutdown()).
    ~CompareSession() override;

    // Starts `job` on the worker. Only while idle.
    void start(CompareJob job);
    // Raises the stop request and returns; the worker ends at its next look at it and
    // `finished` follows. A worker still waiting on an open or read is left to end by
    // itself: `finished` follows at once and nothing of it arrives any more.
    void stop();
    // Raises the stop request and waits until the worker has ended (one that waits on an
    // open or read is left behind: it touches nothing of the program's).
    void shutdown();

    [[nodiscard]] bool comparing() const noexcept { return run_ != nullptr; }
    // How far the running comparison has got, in bytes of `total`; false while idle.
    bool progress(std::uint64_t& done, std::uint64_t& total) const noexcept;
    // The hex batches the current or last worker handed over (for tests and benchmarks).
    [[nodiscard]] std::uint64_t hex_batches_handed_over() const noexcept { return hex_batches_; }

    // What a worker shares with the window thread (defined with the session).
    struct Run;

signals:
    void finished(const verodyne::app::CompareOutcome& outcome);

private:
    void take_text();
    void answer_batch();
    void insert_batch();
    void end(const std::shared_ptr<Run>& run, const CompareOutcome& outcome);
    void abandon();

    TextResultsModel& text_;
    HexResultsModel& hex_;
    std::shared_ptr<Run> run_; // the running comparison; null while idle
    std::jthread worker_;
    std::uint64_t hex_batches_ = 0;
};

} // namespace verodyne::app
