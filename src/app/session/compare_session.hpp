// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One comparison at a time on a worker thread: the session starts it, hands what it
// finds to the results models on the window thread, stops it on request and tells the
// window when it has ended.
//
// The worker loads both files (so that no read or open ever holds the window thread),
// then compares. Text records reach the text model through a TextChannel, hex rows the
// hex model through a HexExchange; both are answered by queued calls on this object, in
// the order the worker made them, also while a modal box is open. The end is the last
// such call, so everything the worker handed over is in the models before it.

#include "app/session/hex_exchange.hpp"
#include "app/session/outcome.hpp"
#include "app/session/results_receiver.hpp"
#include "app/session/text_channel.hpp"
#include "engine/aligned_pair.hpp"
#include "engine/compare_files.hpp"
#include "engine/folder_compare.hpp"
#include "engine/progress.hpp"

#include <QMetaType>
#include <QObject>
#include <QTimer>

#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

Q_DECLARE_METATYPE(std::shared_ptr<verodyne::engine::AlignedPair>)

namespace verodyne::app {

struct CompareJob {
    Mode mode = Mode::text;
    std::string old_name; // opened as given
    std::string new_name;
    engine::TextOptions text;
    // The text filters that text.text_filters points at, held for the comparison (and for
    // what it leaves behind: a pair of Side by Side aligns its edits under them).
    std::shared_ptr<const engine::LineFilter> text_filters;
    engine::HexOptions hex;
    bool slow = false; // run in the idle-time class
    // Two folders compared entry by entry (the names are folders); names that match
    // one of `exclude` are left out. Files whose bytes differ are the same where the
    // text options of case, white space and filters compare their lines equal.
    bool folders = false;
    std::vector<std::string> exclude;
    // Text mode: the two files side by side, aligned by Best Match under the text
    // options, in place of result lines (aligned() hands the pair over).
    bool side_by_side = false;
};

class CompareSession final : public QObject {
    Q_OBJECT
public:
    CompareSession(TextReceiver& text, HexReceiver& hex, QObject* parent = nullptr);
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
    // How far a running folder comparison has got: entries reported, bytes read.
    bool folder_progress(std::uint64_t& entries, std::uint64_t& bytes) const noexcept;
    // The hex batches the current or last worker handed over (for tests and benchmarks).
    [[nodiscard]] std::uint64_t hex_batches_handed_over() const noexcept { return hex_batches_; }

    // What a worker shares with the window thread (defined with the session).
    struct Run;

signals:
    void finished(const verodyne::app::CompareOutcome& outcome);
    // A side-by-side job's pair, once its comparison has completed: just before
    // `finished`.
    void aligned(std::shared_ptr<verodyne::engine::AlignedPair> pair);
    // Records of a folder comparison, in path order, before its end.
    void folder_records(const std::vector<verodyne::engine::FolderRecord>& records);

private:
    void take_text();
    void take_folder_records();
    void answer_batch();
    void insert_batch();
    void end(const std::shared_ptr<Run>& run, const CompareOutcome& outcome);
    void abandon();

    TextReceiver& text_;
    HexReceiver& hex_;
    std::shared_ptr<Run> run_; // the running comparison; null while idle
    std::jthread worker_;
    std::uint64_t hex_batches_ = 0;
};

} // namespace verodyne::app
