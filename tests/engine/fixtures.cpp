// SPDX-License-Identifier: GPL-3.0-or-later
#include "fixtures.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <pthread.h>
#include <stdexcept>
#include <unistd.h>
#include <utility>

namespace verodyne::test {

// Turns byte strings and small trees into inputs for the engine, and the engine's answers back
// into strings and vectors that a test can compare with literals. The compare helpers load their
// bytes through buffer_of and hand the engine a sink, provider or builder that keeps what it is
// given. PipeFeed and TempDir hold system resources, a descriptor with a thread and a folder, and
// let go of them in their destructors. The PrintTo overloads decide how a failing case reads.
PipeFeed::PipeFeed(std::string bytes)
{
    start(std::move(bytes), false);
}

// Without an argument the feed repeats a block of 65536 zero bytes, so a failed write is what ends
// its thread.
PipeFeed::PipeFeed()
{
    start(std::string(1 << 16, '\0'), true);
}

void PipeFeed::start(std::string bytes, bool endless)
{
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe2 failed");
    read_end_ = ends[0];
    // The thread owns the writing end and closes it on both ways out. The bytes move into the
    // closure, since the argument of start is gone once start returns.
    writer_ = std::jthread([write_end = ends[1], bytes = std::move(bytes), endless] {
        // A reader that has gone makes the write fail, not the broken pipe signal end
        // the tests.
        sigset_t pipe_signal;
        sigemptyset(&pipe_signal);
        sigaddset(&pipe_signal, SIGPIPE);
        // The mask holds for the calling thread alone, so the rest of the test process keeps its
        // handling of the signal.
        pthread_sigmask(SIG_BLOCK, &pipe_signal, nullptr);
        do {
            // A pipe may take part of a block, so `done` moves on by what was written. With no
            // bytes the loop does not run and the reader meets the end at once.
            for (std::size_t done = 0; done < bytes.size();) {
                const ssize_t n = ::write(write_end, bytes.data() + done, bytes.size() - done);
                if (n < 0) {
                    if (errno == EINTR)
                        continue;
                    ::close(write_end);
                    return;
                }
                done += static_cast<std::size_t>(n);
            }
        } while (endless);
        ::close(write_end);
    });
}

// The reading end closes before the join: a writer blocked on a full pipe then wakes with an
// error, where joining first could wait forever.
PipeFeed::~PipeFeed()
{
    ::close(read_end_);
    if (writer_.joinable())
        writer_.join();
}

TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "verodyne-test-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's in place, so the path is taken from `pattern`
    // after the call.
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir()
{
    // Errors go to `ec`, as a destructor must not throw. The owner's rights come back first, for a
    // test that took them from the folder.
    std::error_code ec;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(path_, ec);
}

std::string TempDir::write(const std::string& name, const std::string& bytes) const
{
    // The name may hold slashes, but the folders in it must exist: the stream makes just the file.
    const std::filesystem::path p = path_ / name;
    std::ofstream f(p, std::ios::binary);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return p.string();
}

void PrintTo(const TextCase& c, std::ostream* os)
{
    *os << c.name << ": " << ::testing::PrintToString(c.old_bytes) << " against "
        << ::testing::PrintToString(c.new_bytes) << ", " << ::testing::PrintToString(c.options);
}

std::string test_name(const char* description)
{
    std::string n;
    // The cast matters for bytes above 127: isalnum is undefined for negative values. "a.b c"
    // becomes "a_b_c".
    for (const char* p = description; *p != '\0'; ++p)
        n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return n;
}

engine::FileBuffer buffer_of(const std::string& bytes)
{
    engine::FileBuffer b;
    if (!b.allot(bytes.size()))
        throw std::bad_alloc();
    if (!bytes.empty())
        std::memcpy(b.data(), bytes.data(), bytes.size());
    b.set_length(bytes.size());
    return b;
}

std::vector<std::string> compare_lines(const std::string& old_bytes, const std::string& new_bytes,
                                       const engine::TextOptions& options, engine::LookAhead look_ahead)
{
    CollectingSink sink;
    const std::atomic<bool> stop{false};
    engine::compare_text(buffer_of(old_bytes), buffer_of(new_bytes), options, sink, stop, look_ahead);
    return sink.lines;
}

bool RecordingProvider::request_batch(std::uint32_t count)
{
    // Logged before the answer is asked for, so a refused request shows in `calls` too. The
    // answers are numbered from 1.
    calls.push_back("request " + std::to_string(count));
    return answer_request(++requests_);
}

void RecordingProvider::fill(const engine::HexRowTexts& row)
{
    calls.emplace_back("fill");
    rows.push_back(Row{row.offset, row.old_hex, row.old_chars, row.new_hex, row.new_chars});
    if (on_fill)
        on_fill(rows.size());
}

bool RecordingProvider::hand_over(std::uint32_t filled, bool wait)
{
    calls.push_back("hand_over " + std::to_string(filled) + (wait ? " wait" : ""));
    return answer_hand_over(++hand_overs_);
}

void RecordingProvider::keep_files(std::shared_ptr<const engine::HexFiles> files)
{
    ++buffers_kept;
    files_.push_back(std::move(files));
}

engine::HexResult compare_rows(const std::string& old_bytes, const std::string& new_bytes, RecordingProvider& provider,
                               const engine::HexOptions& options, const std::atomic<bool>* stop)
{
    static const std::atomic<bool> never{false};
    return engine::compare_hex(buffer_of(old_bytes), buffer_of(new_bytes), options, provider,
                               stop != nullptr ? *stop : never);
}

std::string random_bytes(std::mt19937& rng, std::size_t n)
{
    std::string s(n, '\0');
    // Three draws in four keep the low eight bits of the number. The same seed gives the same
    // bytes.
    for (char& c : s)
        c = static_cast<char>(rng() % 4 == 0 ? 'a' + rng() % 26 : rng());
    return s;
}

std::shared_ptr<engine::AlignedPair> pair_of(const std::string& old_bytes, const std::string& new_bytes,
                                             const engine::TextOptions& options, const engine::AlignOptions& align)
{
    engine::AlignedPairBuilder builder(options);
    const std::atomic<bool> stop{false};
    EXPECT_EQ(engine::align_best_match(buffer_of(old_bytes), buffer_of(new_bytes), options, builder, stop, nullptr,
                                       align),
              engine::TextEnd::completed);
    auto pair = builder.take();
    EXPECT_NE(pair, nullptr);
    return pair;
}

std::string row_text(const engine::AlignedPair& p, std::uint64_t r)
{
    const engine::AlignedRow row = p.row(r);
    // Indexed by the value of the row's kind, so the characters must stay in the order of the
    // engine's enumerators.
    static const char kinds[] = {'=', '-', '+', '*', '~'};
    std::string s(1, kinds[static_cast<int>(row.kind)]);
    for (const std::uint64_t line : row.line)
        s += line == engine::no_line ? std::string(" .") : " " + std::to_string(line + 1);
    if (row.change != engine::no_line)
        s += " #" + std::to_string(row.change);
    return s;
}

std::vector<std::string> rows_of(const engine::AlignedPair& p)
{
    std::vector<std::string> rows;
    for (std::uint64_t r = 0; r < p.rows(); ++r)
        rows.push_back(row_text(p, r));
    return rows;
}

} // namespace verodyne::test

namespace verodyne::engine {

void PrintTo(const TextOptions& o, std::ostream* os)
{
    const std::pair<bool, const char*> flags[] = {
        {o.ignore_leading, "ignore_leading"},
        {o.ignore_trailing, "ignore_trailing"},
        {o.show_all, "show_all"},
        {o.ignore_blank_lines, "ignore_blank_lines"},
        {o.ignore_line_ends, "ignore_line_ends"},
        {o.nearest_match, "nearest_match"},
        {o.best_match, "best_match"},
    };
    // Empty until something is written: it separates the names and also tells at the end that no
    // option was set.
    const char* space = "";
    for (const auto& [on, name] : flags)
        if (on) {
            *os << space << name;
            space = " ";
        }
    if (o.tab_count != 0) {
        *os << space << "tab_count=" << o.tab_count;
        space = " ";
    }
    if (*space == 0)
        *os << "default options";
}

} // namespace verodyne::engine
