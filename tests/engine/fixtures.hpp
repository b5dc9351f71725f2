// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Small helpers shared by the engine tests: temporary files, loading from bytes, and a
// sink and a batch provider that record what the engine reports.

#include "engine/aligned_pair.hpp"
#include "engine/file_buffer.hpp"
#include "engine/hex_compare.hpp"
#include "engine/text_compare.hpp"

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace verodyne::engine {

// How a failing case shows its text options: those set, by name ("show_all tab_count=4"),
// or "default options".
void PrintTo(const TextOptions& options, std::ostream* os);

} // namespace verodyne::engine

namespace verodyne::test {

// A pipe whose writing end a thread of its own feeds, named as /dev/fd/N of its reading
// end: with `bytes` and then its end, or endless with zero bytes until every reader has
// gone. The reading end stays open until the feed goes.
class PipeFeed {
public:
    explicit PipeFeed(std::string bytes);
    static PipeFeed endless() { return PipeFeed(); }
    ~PipeFeed();
    PipeFeed(PipeFeed&& other) = delete;
    PipeFeed& operator=(const PipeFeed&) = delete;
    [[nodiscard]] std::string name() const { return "/dev/fd/" + std::to_string(read_end_); }

private:
    PipeFeed();
    void start(std::string bytes, bool endless);
    int read_end_ = -1;
    std::jthread writer_;
};

// A folder of its own below the system's temporary folder, removed at the end.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    [[nodiscard]] const std::filesystem::path& path() const noexcept { return path_; }
    // Writes `bytes` to a file of that name in the folder and returns its path.
    std::string write(const std::string& name, const std::string& bytes) const;

private:
    std::filesystem::path path_;
};

// A buffer holding `bytes`, as a load would leave it.
engine::FileBuffer buffer_of(const std::string& bytes);

// The pair Side by Side draws from, aligned by Best Match under `options` (and `align`).
std::shared_ptr<engine::AlignedPair> pair_of(const std::string& old_bytes, const std::string& new_bytes,
                                             const engine::TextOptions& options = {},
                                             const engine::AlignOptions& align = {});
// A row of a pair as "kind old new change": "= 1 1", "- 2 .", "* 3 3 #0", lines from 1;
// and every row so.
std::string row_text(const engine::AlignedPair& p, std::uint64_t r);
std::vector<std::string> rows_of(const engine::AlignedPair& p);

struct CollectingSink final : engine::TextSink {
    void put_line(std::string_view line) override
    {
        lines.emplace_back(line);
        if (on_line)
            on_line(lines.size());
    }
    std::vector<std::string> lines;
    std::function<void(std::size_t)> on_line;
};

// A test's name made from a case's description: letters and digits stay, anything else
// becomes '_'.
std::string test_name(const char* description);

// A case of a table of text comparisons: two files, the options, the result lines.
struct TextCase {
    const char* name;
    std::string old_bytes;
    std::string new_bytes;
    engine::TextOptions options;
    std::vector<std::string> expected;
};
// Its name, both files with their bytes escaped, and the options.
void PrintTo(const TextCase& c, std::ostream* os);

// Runs the text comparison on two byte strings and returns the result lines.
std::vector<std::string> compare_lines(const std::string& old_bytes, const std::string& new_bytes,
                                       const engine::TextOptions& options = {},
                                       engine::LookAhead look_ahead = engine::LookAhead::walk);

// One shown row, copied out of the texts the compare gave.
struct Row {
    std::string offset, old_hex, old_chars, new_hex, new_chars;
    bool operator==(const Row&) const = default;
};

// The rows of a compare that gives them one at a time (read in windows or streamed).
struct StreamedRows final : engine::HexRowSink {
    void put_row(const engine::HexRowTexts& t) override
    {
        rows.push_back(Row{t.offset, t.old_hex, t.old_chars, t.new_hex, t.new_chars});
    }
    std::vector<Row> rows;
};

// `n` bytes of any value, a quarter of them letters.
[[nodiscard]] std::string random_bytes(std::mt19937& rng, std::size_t n);

// Records every call of the hex worker in order ("request 10", "fill", "hand_over 10 wait").
class RecordingProvider final : public engine::HexBatchProvider {
public:
    bool request_batch(std::uint32_t count) override;
    void fill(const engine::HexRowTexts& row) override;
    bool hand_over(std::uint32_t filled, bool wait) override;
    void keep_files(std::shared_ptr<const engine::HexFiles> files) override;

    std::vector<std::string> calls;
    std::vector<Row> rows;
    int buffers_kept = 0;
    // Answers for the waits: false stands for a stop that ended the wait.
    std::function<bool(std::size_t request_number)> answer_request = [](std::size_t) { return true; };
    std::function<bool(std::size_t hand_over_number)> answer_hand_over = [](std::size_t) { return true; };
    std::function<void(std::size_t rows_filled)> on_fill;
    // The files handed over, in order.
    [[nodiscard]] const std::vector<std::shared_ptr<const engine::HexFiles>>& kept() const noexcept { return files_; }

private:
    std::size_t requests_ = 0;
    std::size_t hand_overs_ = 0;
    std::vector<std::shared_ptr<const engine::HexFiles>> files_;
};

engine::HexResult compare_rows(const std::string& old_bytes, const std::string& new_bytes, RecordingProvider& provider,
                               const engine::HexOptions& options = {}, const std::atomic<bool>* stop = nullptr);

} // namespace verodyne::test
