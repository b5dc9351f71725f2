// SPDX-License-Identifier: GPL-3.0-or-later
// Benchmarks of the comparison engine on made-up inputs of several sizes.
//
// The comparisons take their file buffers over and release them, so every iteration
// gets fresh copies; the copying is left out of the timing.

#include "source_text.hpp"

#include "engine/checksum.hpp"
#include "engine/file_buffer.hpp"
#include "engine/hex_compare.hpp"
#include "engine/line_index.hpp"
#include "engine/load.hpp"
#include "engine/text_compare.hpp"
#include "engine/text_lines.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace {

using namespace verodyne;

engine::FileBuffer buffer_of(std::string_view bytes)
{
    engine::FileBuffer b;
    if (!b.allot(bytes.size()))
        std::abort();
    std::memcpy(b.data(), bytes.data(), bytes.size());
    b.set_length(bytes.size());
    return b;
}

// Text pairs are made once per shape and kept for all the cases that use them.
const bench::TextPair& text_pair(std::uint64_t lines, std::uint32_t changed, std::uint32_t blank)
{
    static std::map<std::tuple<std::uint64_t, std::uint32_t, std::uint32_t>, bench::TextPair> made;
    auto key = std::make_tuple(lines, changed, blank);
    auto it = made.find(key);
    if (it == made.end()) {
        bench::TextShape shape;
        shape.lines = lines;
        shape.changed_per_mille = changed;
        shape.blank_per_mille = blank;
        it = made.emplace(key, bench::make_text_pair(shape)).first;
    }
    return it->second;
}

std::string random_bytes(std::uint64_t n, std::uint64_t seed)
{
    std::string s(n, '\0');
    bench::Random r(seed);
    bench::fill_random(r, reinterpret_cast<unsigned char*>(s.data()), n);
    return s;
}

// The New File of a hex pair: the Old File with one byte changed in every `every` bytes.
std::string with_changes(std::string s, std::uint64_t every)
{
    for (std::uint64_t at = every / 3; at < s.size(); at += every)
        s[at] = static_cast<char>(s[at] ^ 0x5A);
    return s;
}

std::filesystem::path data_folder()
{
    const char* env = std::getenv("VERODYNE_BENCH_DATA");
    std::filesystem::path p = env != nullptr && *env != '\0' ? env : "/tmp/verodyne-bench";
    p /= "engine";
    std::filesystem::create_directories(p);
    return p;
}

// A file of `n` random bytes in the data folder, written once.
std::string data_file(std::uint64_t n, std::uint64_t seed)
{
    const std::filesystem::path p = data_folder() / ("random-" + std::to_string(n) + "-" + std::to_string(seed));
    std::error_code ec;
    if (std::filesystem::file_size(p, ec) != n || ec) {
        const std::string bytes = random_bytes(n, seed);
        std::FILE* f = std::fopen(p.c_str(), "wb");
        if (f == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0)
            std::abort();
    }
    return p.string();
}

// ---- loading ----------------------------------------------------------------------

void BM_LoadFiles(benchmark::State& state)
{
    const auto n = static_cast<std::uint64_t>(state.range(0));
    const std::string a = data_file(n, 1);
    const std::string b = data_file(n, 2);
    for (auto _ : state) {
        engine::LoadResult r = engine::load_files(a.c_str(), b.c_str());
        if (!r.ok())
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(r.old_file.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * 2 * n));
}
BENCHMARK(BM_LoadFiles)->Arg(1 << 20)->Arg(16 << 20)->Arg(256 << 20)->Unit(benchmark::kMillisecond);

// ---- lines ------------------------------------------------------------------------

void BM_LineWalk(benchmark::State& state)
{
    const bench::TextPair& p = text_pair(static_cast<std::uint64_t>(state.range(0)), 10, 80);
    const engine::FileBuffer b = buffer_of(p.old_text);
    std::uint64_t lines = 0;
    for (auto _ : state) {
        const engine::text::LineFile f(b.data(), b.length());
        lines = 0;
        for (std::uint64_t pos = 0; pos < f.length(); pos = f.line_at(pos).end + 1)
            ++lines;
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * p.old_text.size()));
    state.counters["lines"] = static_cast<double>(lines);
}
BENCHMARK(BM_LineWalk)->Arg(10000)->Arg(200000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_LineIndexBuild(benchmark::State& state)
{
    const bench::TextPair& p = text_pair(static_cast<std::uint64_t>(state.range(0)), 200, 0);
    const engine::FileBuffer o = buffer_of(p.old_text);
    const engine::FileBuffer n = buffer_of(p.new_text);
    const engine::text::LineFile fo(o.data(), o.length());
    const engine::text::LineFile fn(n.data(), n.length());
    const engine::text::LineTable to(fo);
    const engine::text::LineTable tn(fn);
    for (auto _ : state) {
        engine::LineIndex index;
        benchmark::DoNotOptimize(index.build(to, tn, engine::TextOptions{}));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * (p.old_text.size() + p.new_text.size())));
}
BENCHMARK(BM_LineIndexBuild)->Arg(10000)->Arg(200000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// ---- text comparison --------------------------------------------------------------

class CountingSink final : public engine::TextSink {
public:
    void put_line(std::string_view line) override
    {
        ++lines;
        bytes += line.size() + 1;
    }
    std::uint64_t lines = 0;
    std::uint64_t bytes = 0;
};

// Arguments: lines, changed lines per mille, blank lines per mille. With `with_progress`
// the comparison keeps a progress position, as the window program's status bar reads it.
void text_compare(benchmark::State& state, engine::LookAhead look_ahead, bool with_progress = false)
{
    const bench::TextPair& p =
        text_pair(static_cast<std::uint64_t>(state.range(0)), static_cast<std::uint32_t>(state.range(1)),
                  static_cast<std::uint32_t>(state.range(2)));
    const std::atomic<bool> stop{false};
    CountingSink sink;
    engine::Progress progress;
    for (auto _ : state) {
        state.PauseTiming();
        engine::FileBuffer a = buffer_of(p.old_text);
        engine::FileBuffer b = buffer_of(p.new_text);
        sink = CountingSink{};
        state.ResumeTiming();
        engine::compare_text(std::move(a), std::move(b), engine::TextOptions{}, sink, stop, look_ahead,
                             with_progress ? &progress : nullptr);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * (p.old_text.size() + p.new_text.size())));
    state.counters["results"] = static_cast<double>(sink.lines);
}

void BM_TextCompareWalk(benchmark::State& state)
{
    text_compare(state, engine::LookAhead::walk);
}
void BM_TextCompareIndexed(benchmark::State& state)
{
    text_compare(state, engine::LookAhead::indexed);
}

// With blank lines every dozen lines or so the walk stays short.
BENCHMARK(BM_TextCompareWalk)->Args({100000, 10, 80})->Args({1000000, 10, 80})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextCompareIndexed)->Args({100000, 10, 80})->Args({1000000, 10, 80})->Unit(benchmark::kMillisecond);
// The walk again with the progress position kept, beside the case above without it.
void BM_TextCompareWalkProgress(benchmark::State& state)
{
    text_compare(state, engine::LookAhead::walk, true);
}
BENCHMARK(BM_TextCompareWalkProgress)->Args({1000000, 10, 80})->Unit(benchmark::kMillisecond);
// Without blank lines a changed line's walk runs to the end of the file: quadratic.
BENCHMARK(BM_TextCompareWalk)->Args({5000, 200, 0})->Args({20000, 200, 0})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextCompareIndexed)
    ->Args({5000, 200, 0})
    ->Args({20000, 200, 0})
    ->Args({200000, 200, 0})
    ->Unit(benchmark::kMillisecond);

// ---- hex rows ---------------------------------------------------------------------

// Takes every batch at once, as the command line does; with `print` it also formats
// each shown row's two printed lines.
class RowProvider final : public engine::HexBatchProvider {
public:
    explicit RowProvider(bool print) : print_(print) {}
    bool request_batch(std::uint32_t) override { return true; }
    void fill(const engine::HexRowTexts& row) override
    {
        ++rows;
        if (print_) {
            engine::append_hex_print_lines(row, out_);
            printed += out_.size();
            out_.clear();
        }
    }
    bool hand_over(std::uint32_t, bool) override { return true; }
    void keep_files(std::shared_ptr<const engine::HexFiles>) override {}

    std::uint64_t rows = 0;
    std::uint64_t printed = 0;

private:
    bool print_;
    std::string out_;
};

// Arguments: size in bytes, distance of the changed bytes (0: identical files),
// show all rows, print the rows. With `with_progress` the comparison keeps a progress
// position.
void hex_rows(benchmark::State& state, bool with_progress)
{
    const auto n = static_cast<std::uint64_t>(state.range(0));
    const auto every = static_cast<std::uint64_t>(state.range(1));
    const std::string old_bytes = random_bytes(n, 3);
    const std::string new_bytes = every == 0 ? old_bytes : with_changes(old_bytes, every);
    engine::HexOptions options;
    options.show_all = state.range(2) != 0;
    options.batch_size = 1000;
    const std::atomic<bool> stop{false};
    std::uint64_t rows = 0;
    engine::Progress progress;
    for (auto _ : state) {
        state.PauseTiming();
        engine::FileBuffer a = buffer_of(old_bytes);
        engine::FileBuffer b = buffer_of(new_bytes);
        RowProvider provider(state.range(3) != 0);
        state.ResumeTiming();
        benchmark::DoNotOptimize(engine::compare_hex(std::move(a), std::move(b), options, provider, stop,
                                                     with_progress ? &progress : nullptr));
        rows = provider.rows;
        // The files go with the compare, inside the timing: letting them go is part of a
        // compare's cost.
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * 2 * n));
    state.counters["rows"] = static_cast<double>(rows);
}
void BM_HexRows(benchmark::State& state)
{
    hex_rows(state, false);
}
void BM_HexRowsProgress(benchmark::State& state)
{
    hex_rows(state, true);
}
BENCHMARK(BM_HexRows)
    ->ArgNames({"bytes", "every", "all", "print"})
    ->Args({16 << 20, 0, 0, 1})
    ->Args({256 << 20, 0, 0, 1})
    ->Args({16 << 20, 4096, 0, 0})
    ->Args({16 << 20, 4096, 0, 1})
    ->Args({256 << 20, 4096, 0, 1})
    ->Args({16 << 20, 0, 1, 0})
    ->Args({16 << 20, 0, 1, 1})
    ->Unit(benchmark::kMillisecond);
// Identical files (equal rows passed over) and every row shown, with the progress
// position kept, beside the same cases above without it.
BENCHMARK(BM_HexRowsProgress)
    ->ArgNames({"bytes", "every", "all", "print"})
    ->Args({256 << 20, 0, 0, 1})
    ->Args({16 << 20, 0, 1, 0})
    ->Unit(benchmark::kMillisecond);

// ---- checksum ---------------------------------------------------------------------

template <std::uint32_t (*Sum)(const unsigned char*, std::uint64_t) noexcept>
void checksum_case(benchmark::State& state)
{
    const auto n = static_cast<std::uint64_t>(state.range(0));
    const std::string bytes = random_bytes(n, 4);
    for (auto _ : state)
        benchmark::DoNotOptimize(Sum(reinterpret_cast<const unsigned char*>(bytes.data()), n));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * n));
}

// The same sums over 64 MiB of zero bytes and of runs (1 to 5000 bytes) of powers of two.
template <std::uint32_t (*Sum)(const unsigned char*, std::uint64_t) noexcept>
void checksum_runs_case(benchmark::State& state)
{
    const std::uint64_t n = 64 << 20;
    std::string bytes(n, '\0');
    if (state.range(0) != 0) {
        bench::Random r(9);
        for (std::uint64_t at = 0; at < n;) {
            const std::uint64_t len = std::min<std::uint64_t>(n - at, 1 + r.below(5000));
            std::memset(bytes.data() + at, 2 << r.below(7), len);
            at += len;
        }
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(Sum(reinterpret_cast<const unsigned char*>(bytes.data()), n));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * n));
    state.SetLabel(state.range(0) != 0 ? "powers of two" : "zeros");
}

void BM_ChecksumRuns(benchmark::State& state)
{
    checksum_runs_case<engine::checksum>(state);
}
void BM_ChecksumReferenceRuns(benchmark::State& state)
{
    checksum_runs_case<engine::checksum_reference>(state);
}
BENCHMARK(BM_ChecksumRuns)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChecksumReferenceRuns)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_Checksum(benchmark::State& state)
{
    checksum_case<engine::checksum>(state);
}
void BM_ChecksumReference(benchmark::State& state)
{
    checksum_case<engine::checksum_reference>(state);
}
BENCHMARK(BM_Checksum)->Arg(4 << 10)->Arg(1 << 20)->Arg(64 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChecksumReference)->Arg(4 << 10)->Arg(1 << 20)->Arg(64 << 20)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
