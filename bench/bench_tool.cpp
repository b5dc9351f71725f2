// SPDX-License-Identifier: GPL-3.0-or-later
// verodyne-bench-tool: the helpers of bench/compare.sh.
//
//   text OLD NEW LINES CHANGED BLANK [SEED]  write a pair of source-like files; CHANGED and
//                                           BLANK are shares per mille of the lines
//   unrelated OLD NEW LINES EVERY WIDTH     write a pair with no line in common and a blank
//                                           line every EVERY lines; WIDTH 0 for source-like
//                                           lines, else lines of WIDTH bytes that share all
//                                           but their last 9 bytes
//   runs OLD NEW SIZE VALUES                write two equal files of SIZE bytes made of runs
//                                           (1 to 5000 bytes long) of bytes drawn from
//                                           VALUES: zero (only zero bytes), pow2 (2, 4 ...
//                                           128) or any (0 to 255)
//   bytes OLD NEW SIZE EVERY [SEED]         write two random binary files of SIZE bytes (a
//                                           K, M or G suffix multiplies by 1024s); with
//                                           EVERY > 0 the New File differs from the Old
//                                           File in one byte of every EVERY bytes
//   identity OLD NEW [-l] [-t] [-a]         run the text comparison with the walking and
//                                           with the indexed look-ahead and tell whether
//                                           both gave the same result lines
//   checksum-reference OLD NEW              the checksums by the plain division loop, one
//                                           file after the other (printed as verodyne-cli
//                                           -c prints them)
//   merge OLDER MINE YOURS LINES CHANGED    write OLDER (source-like lines, 8 % blank) and
//                                           two versions of it, each with CHANGED per mille
//                                           of its lines changed apart from the other's
//   pair OLD NEW                            build the side-by-side pair as the window's
//                                           worker does (Best Match, files mapped or
//                                           loaded), read its middle row and go to its
//                                           changes, and print its counts, times and
//                                           the heap it leaves in use; Find through
//                                           both files and the unified diff, timed
//   pair-load OLD NEW                       only build the pair as `pair` does (what Side
//                                           by Side's opening waits for), for whole-process
//                                           timings; prints its rows and changes
//   edit OLD NEW [ROUNDS] [SEED]            build the pair as `pair` does, then edit it
//                                           as a user would, ROUNDS (default 200) of
//                                           each: a keystroke, a line feed typed, two
//                                           lines joined, three lines pasted, a change
//                                           pushed across, an undo; prints the worst and
//                                           median time of each and the heap each adds

#include "source_text.hpp"

#include "engine/aligned_pair.hpp"
#include "engine/checksum.hpp"
#include "engine/compare_files.hpp"
#include "engine/load.hpp"
#include "engine/text_compare.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <malloc.h>
#include <sys/resource.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace verodyne;

int usage()
{
    std::fputs("usage: verodyne-bench-tool text OLD NEW LINES CHANGED BLANK [SEED]\n"
               "       verodyne-bench-tool unrelated OLD NEW LINES EVERY WIDTH\n"
               "       verodyne-bench-tool runs OLD NEW SIZE zero|pow2|any\n"
               "       verodyne-bench-tool bytes OLD NEW SIZE EVERY [SEED]\n"
               "       verodyne-bench-tool identity OLD NEW [-l] [-t] [-a]\n"
               "       verodyne-bench-tool checksum-reference OLD NEW\n"
               "       verodyne-bench-tool merge OLDER MINE YOURS LINES CHANGED\n"
               "       verodyne-bench-tool pair OLD NEW\n"
               "       verodyne-bench-tool pair-load OLD NEW\n"
               "       verodyne-bench-tool edit OLD NEW [ROUNDS] [SEED]\n",
               stderr);
    return 2;
}

bool parse_size(const char* text, std::uint64_t& value)
{
    char* end = nullptr;
    value = std::strtoull(text, &end, 10);
    if (end == text)
        return false;
    switch (*end) {
    case '\0':
        return true;
    case 'K':
        value <<= 10;
        break;
    case 'M':
        value <<= 20;
        break;
    case 'G':
        value <<= 30;
        break;
    default:
        return false;
    }
    return end[1] == '\0';
}

bool write_file(const char* name, const std::string& text)
{
    std::FILE* f = std::fopen(name, "wb");
    if (f == nullptr) {
        std::perror(name);
        return false;
    }
    const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    if (std::fclose(f) != 0 || !ok) {
        std::perror(name);
        return false;
    }
    return true;
}

int make_text(int argc, char** argv)
{
    if (argc < 7)
        return usage();
    bench::TextShape shape;
    std::uint64_t changed = 0;
    std::uint64_t blank = 0;
    if (!parse_size(argv[4], shape.lines) || !parse_size(argv[5], changed) || !parse_size(argv[6], blank) ||
        changed > 1000 || blank > 1000)
        return usage();
    shape.changed_per_mille = static_cast<std::uint32_t>(changed);
    shape.blank_per_mille = static_cast<std::uint32_t>(blank);
    if (argc > 7 && !parse_size(argv[7], shape.seed))
        return usage();
    const bench::TextPair p = bench::make_text_pair(shape);
    if (!write_file(argv[2], p.old_text) || !write_file(argv[3], p.new_text))
        return 1;
    std::printf("%s: %llu lines, %zu bytes; %s: %zu bytes; %llu lines changed\n", argv[2],
                static_cast<unsigned long long>(shape.lines), p.old_text.size(), argv[3], p.new_text.size(),
                static_cast<unsigned long long>(p.changes));
    return 0;
}

int make_unrelated(int argc, char** argv)
{
    std::uint64_t lines = 0, every = 0, width = 0;
    if (argc != 7 || !parse_size(argv[4], lines) || !parse_size(argv[5], every) || !parse_size(argv[6], width) ||
        (width != 0 && width < 10))
        return usage();
    const bench::TextPair p = bench::make_unrelated_pair(lines, every, width);
    if (!write_file(argv[2], p.old_text) || !write_file(argv[3], p.new_text))
        return 1;
    std::printf("%s, %s: %llu lines each, no line in common, %zu and %zu bytes\n", argv[2], argv[3],
                static_cast<unsigned long long>(lines), p.old_text.size(), p.new_text.size());
    return 0;
}

int make_runs(int argc, char** argv)
{
    std::uint64_t size = 0;
    if (argc != 6 || !parse_size(argv[4], size))
        return usage();
    const std::string_view values = argv[5];
    if (values != "zero" && values != "pow2" && values != "any")
        return usage();
    bench::Random random(11);
    std::vector<unsigned char> buffer(std::uint64_t{1} << 20);
    std::FILE* files[2] = {std::fopen(argv[2], "wb"), std::fopen(argv[3], "wb")};
    bool ok = files[0] != nullptr && files[1] != nullptr;
    unsigned char value = 0;
    std::uint64_t left_in_run = 0;
    for (std::uint64_t done = 0; done < size && ok; done += buffer.size()) {
        const std::uint64_t len = std::min<std::uint64_t>(buffer.size(), size - done);
        for (std::uint64_t i = 0; i < len; ++i) {
            if (left_in_run == 0) {
                left_in_run = 1 + random.below(5000);
                value = values == "zero"   ? 0
                        : values == "pow2" ? static_cast<unsigned char>(2u << random.below(7))
                                           : static_cast<unsigned char>(random.below(256));
            }
            buffer[i] = value;
            --left_in_run;
        }
        for (std::FILE* f : files)
            ok = ok && std::fwrite(buffer.data(), 1, len, f) == len;
    }
    for (std::FILE* f : files)
        ok = f != nullptr && std::fclose(f) == 0 && ok;
    if (!ok) {
        std::perror("runs");
        return 1;
    }
    std::printf("%s, %s: %llu bytes each in runs of %s bytes\n", argv[2], argv[3],
                static_cast<unsigned long long>(size), argv[5]);
    return 0;
}

int make_bytes(int argc, char** argv)
{
    if (argc < 6)
        return usage();
    std::uint64_t size = 0;
    std::uint64_t every = 0;
    std::uint64_t seed = 7;
    if (!parse_size(argv[4], size) || !parse_size(argv[5], every) || (argc > 6 && !parse_size(argv[6], seed)))
        return usage();
    std::FILE* o = std::fopen(argv[2], "wb");
    std::FILE* n = std::fopen(argv[3], "wb");
    if (o == nullptr || n == nullptr) {
        std::perror("bytes");
        return 1;
    }
    bench::Random random(seed);
    bench::Random where(seed + 1);
    // Chunks are a multiple of EVERY, so that each stretch of EVERY bytes lies in one.
    std::uint64_t chunk = std::uint64_t{1} << 20;
    if (every > 0)
        chunk = (chunk / every + 1) * every;
    std::vector<unsigned char> buffer(chunk);
    std::uint64_t differing = 0;
    bool ok = true;
    for (std::uint64_t done = 0; done < size && ok; done += chunk) {
        const std::uint64_t len = size - done < chunk ? size - done : chunk;
        bench::fill_random(random, buffer.data(), len);
        ok = std::fwrite(buffer.data(), 1, len, o) == len;
        if (every > 0)
            for (std::uint64_t at = 0; at < len; at += every) {
                const std::uint64_t span = len - at < every ? len - at : every;
                buffer[at + where.below(static_cast<std::uint32_t>(span))] ^= 0x5A;
                ++differing;
            }
        ok = ok && std::fwrite(buffer.data(), 1, len, n) == len;
    }
    ok = std::fclose(o) == 0 && ok;
    ok = std::fclose(n) == 0 && ok;
    if (!ok) {
        std::perror("bytes");
        return 1;
    }
    std::printf("%s, %s: %llu bytes each, %llu bytes differ\n", argv[2], argv[3], static_cast<unsigned long long>(size),
                static_cast<unsigned long long>(differing));
    return 0;
}

class CollectingSink final : public engine::TextSink {
public:
    void put_line(std::string_view line) override
    {
        text.append(line);
        text.push_back('\n');
        ++lines;
    }
    std::string text;
    std::uint64_t lines = 0;
};

int identity(int argc, char** argv)
{
    if (argc < 4)
        return usage();
    engine::TextOptions options;
    for (int i = 4; i < argc; ++i) {
        if (std::strcmp(argv[i], "-l") == 0)
            options.ignore_leading = true;
        else if (std::strcmp(argv[i], "-t") == 0)
            options.ignore_trailing = true;
        else if (std::strcmp(argv[i], "-a") == 0)
            options.show_all = true;
        else
            return usage();
    }
    CollectingSink results[2];
    double seconds[2] = {};
    const engine::LookAhead kinds[2] = {engine::LookAhead::walk, engine::LookAhead::indexed};
    for (int k = 0; k < 2; ++k) {
        engine::LoadResult loaded = engine::load_files(argv[2], argv[3]);
        if (!loaded.ok()) {
            std::fprintf(stderr, "cannot load %s\n",
                         loaded.failure == engine::LoadFailure::old_file ? argv[2] : argv[3]);
            return 2;
        }
        const std::atomic<bool> stop{false};
        const auto t0 = std::chrono::steady_clock::now();
        engine::compare_text(std::move(loaded.old_file), std::move(loaded.new_file), options, results[k], stop,
                             kinds[k]);
        seconds[k] = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    const bool same = results[0].text == results[1].text;
    std::printf("walk: %llu result lines in %.3f s; indexed: %llu result lines in %.3f s; %s\n",
                static_cast<unsigned long long>(results[0].lines), seconds[0],
                static_cast<unsigned long long>(results[1].lines), seconds[1], same ? "identical" : "DIFFERENT");
    return same ? 0 : 1;
}

int checksum_reference(int argc, char** argv)
{
    if (argc != 4)
        return usage();
    engine::LoadResult loaded = engine::load_files(argv[2], argv[3]);
    if (!loaded.ok()) {
        std::fprintf(stderr, "cannot load %s\n", loaded.failure == engine::LoadFailure::old_file ? argv[2] : argv[3]);
        return 2;
    }
    const std::uint32_t old_sum = engine::checksum_reference(loaded.old_file.data(), loaded.old_file.length());
    const std::uint32_t new_sum = engine::checksum_reference(loaded.new_file.data(), loaded.new_file.length());
    std::printf("Old File: %s\nNew File: %s\n", engine::checksum_text(old_sum).c_str(),
                engine::checksum_text(new_sum).c_str());
    return old_sum == new_sum ? 0 : 1;
}

int pair(int argc, char** argv)
{
    if (argc != 4)
        return usage();
    engine::CompareRequest request;
    request.old_name = argv[2];
    request.new_name = argv[3];
    const std::atomic<bool> stop{false};
    std::shared_ptr<engine::AlignedPair> pair;
    const auto t0 = std::chrono::steady_clock::now();
    const engine::CompareOutcome r = engine::compare_files(request, {.pair = &pair}, {.stop = stop});
    const auto t1 = std::chrono::steady_clock::now();
    // What stays allotted once the comparison's line tables are gone: the pair's own
    // memory (the files are mapped, not allotted, when they are large).
    const std::size_t heap = ::mallinfo2().uordblks;
    // The peak resident memory by then: what opening the pair took.
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    if (r.end != engine::CompareEnd::completed || !pair) {
        std::fputs("pair: the comparison did not complete\n", stderr);
        return 2;
    }
    // What a first paint and a jump need: a screenful of rows in the middle, and every
    // change in turn from there.
    std::uint64_t bytes = 0;
    const std::uint64_t middle = pair->rows() / 2;
    for (std::uint64_t k = middle; k < std::min(pair->rows(), middle + 60); ++k) {
        const engine::AlignedRow row = pair->row(k);
        for (const engine::FileSide side : {engine::FileSide::old_file, engine::FileSide::new_file})
            if (row.line_of(side) != engine::no_line)
                bytes += pair->text(side, row.line_of(side)).size();
    }
    const auto t2 = std::chrono::steady_clock::now();
    std::uint64_t at = middle;
    for (std::uint64_t k = 0; k < pair->changes(); ++k)
        at = pair->change_row(*pair->next_change(at, true));
    const auto t3 = std::chrono::steady_clock::now();
    // Find through both whole files: a needle that is nowhere, in its case and in either.
    const bool found = pair->find("no such text", true, 0, engine::FileSide::old_file, std::string_view::npos, true) ||
                       pair->find("NO SUCH TEXT", false, 0, engine::FileSide::old_file, std::string_view::npos, true);
    const auto t4 = std::chrono::steady_clock::now();
    const bool found_back =
        pair->find("NO SUCH TEXT", false, 0, engine::FileSide::old_file, std::string_view::npos, false).has_value();
    const auto t5 = std::chrono::steady_clock::now();
    std::string diff;
    pair->write_unified(diff, "old", "new");
    const auto t6 = std::chrono::steady_clock::now();
    const auto ms = [](auto a, auto b) { return std::chrono::duration<double, std::milli>(b - a).count(); };
    std::printf("%llu rows, %llu changes: %llu deleted, %llu inserted; pair %.1f ms, 60 rows %.3f ms (%llu bytes), "
                "every change in turn %.1f ms (%.3f us each); heap in use %.2f MiB; peak memory by then %.1f MiB\n",
                static_cast<unsigned long long>(pair->rows()), static_cast<unsigned long long>(pair->changes()),
                static_cast<unsigned long long>(r.deleted), static_cast<unsigned long long>(r.inserted), ms(t0, t1),
                ms(t1, t2), static_cast<unsigned long long>(bytes), ms(t2, t3),
                pair->changes() == 0 ? 0.0 : ms(t2, t3) * 1000.0 / static_cast<double>(pair->changes()),
                static_cast<double>(heap) / 1048576.0, static_cast<double>(usage.ru_maxrss) / 1024.0);
    std::printf("find nothing forward (case, then either case) %.1f ms, backward %.1f ms%s; unified diff %.1f ms, "
                "%zu bytes\n",
                ms(t3, t4), ms(t4, t5), found || found_back ? " (FOUND)" : "", ms(t5, t6), diff.size());
    return r.deleted + r.inserted > 0 ? 1 : 0;
}

int pair_load(int argc, char** argv)
{
    if (argc != 4)
        return usage();
    engine::CompareRequest request;
    request.old_name = argv[2];
    request.new_name = argv[3];
    const std::atomic<bool> stop{false};
    std::shared_ptr<engine::AlignedPair> pair;
    const engine::CompareOutcome r = engine::compare_files(request, {.pair = &pair}, {.stop = stop});
    if (r.end != engine::CompareEnd::completed || !pair) {
        std::fputs("pair-load: the comparison did not complete\n", stderr);
        return 2;
    }
    std::printf("%llu rows, %llu changes\n", static_cast<unsigned long long>(pair->rows()),
                static_cast<unsigned long long>(pair->changes()));
    return r.deleted + r.inserted > 0 ? 1 : 0;
}

int make_merge(int argc, char** argv)
{
    std::uint64_t lines = 0;
    std::uint64_t changed = 0;
    if (argc != 7 || !parse_size(argv[5], lines) || !parse_size(argv[6], changed) || changed > 1000)
        return usage();
    bench::Random r(1);
    bench::Random sides[2] = {bench::Random(2), bench::Random(3)};
    std::string texts[3];
    std::uint64_t changes[2] = {0, 0};
    std::string line;
    for (std::uint64_t i = 0; i < lines; ++i) {
        line.clear();
        if (!r.chance(80))
            bench::append_source_line(r, line);
        line.push_back('\n');
        texts[0].append(line);
        for (int s = 0; s < 2; ++s) {
            std::string& out = texts[1 + s];
            bench::Random& e = sides[s];
            if (!e.chance(static_cast<std::uint32_t>(changed))) {
                out.append(line);
                continue;
            }
            ++changes[s];
            const std::uint32_t kind = e.below(3); // replaced, deleted, or a line inserted after it
            if (kind == 1)
                continue;
            if (kind == 2)
                out.append(line);
            bench::append_source_line(e, out);
            out.push_back('\n');
        }
    }
    for (int f = 0; f < 3; ++f)
        if (!write_file(argv[2 + f], texts[f]))
            return 1;
    std::printf("%s: %llu lines, %zu bytes; %s and %s: %llu and %llu lines changed\n", argv[2],
                static_cast<unsigned long long>(lines), texts[0].size(), argv[3], argv[4],
                static_cast<unsigned long long>(changes[0]), static_cast<unsigned long long>(changes[1]));
    return 0;
}

// The heap in use: small blocks and those mapped on their own.
std::size_t heap_in_use()
{
    const struct mallinfo2 m = ::mallinfo2();
    return m.uordblks + m.hblkhd;
}

int edit(int argc, char** argv)
{
    std::uint64_t rounds = 200;
    std::uint64_t seed = 1;
    if (argc < 4 || argc > 6 || (argc > 4 && !parse_size(argv[4], rounds)) || (argc > 5 && !parse_size(argv[5], seed)))
        return usage();
    engine::CompareRequest request;
    request.old_name = argv[2];
    request.new_name = argv[3];
    const std::atomic<bool> stop{false};
    std::shared_ptr<engine::AlignedPair> shown;
    const auto t0 = std::chrono::steady_clock::now();
    const engine::CompareOutcome r = engine::compare_files(request, {.pair = &shown}, {.stop = stop});
    const auto t1 = std::chrono::steady_clock::now();
    if (r.end != engine::CompareEnd::completed || !shown) {
        std::fputs("edit: the comparison did not complete\n", stderr);
        return 2;
    }
    // The pair the window would edit: made editable by the builder, handed over as const.
    const std::shared_ptr<engine::AlignedPair> pair = std::const_pointer_cast<engine::AlignedPair>(shown);
    using engine::FileSide;
    using engine::TextPlace;
    std::mt19937_64 rng(seed);
    const auto pick = [&rng](std::uint64_t n) {
        return n == 0 ? 0 : std::uniform_int_distribution<std::uint64_t>(0, n - 1)(rng);
    };
    const auto side = [&] { return pick(2) == 0 ? FileSide::old_file : FileSide::new_file; };
    const auto place = [&](FileSide s) {
        const std::uint64_t line = pick(pair->lines(s));
        return TextPlace{line, static_cast<std::size_t>(pick(pair->text(s, line).size() + 1))};
    };
    enum Kind { keystroke, line_feed, join, paste, push, undo, kinds };
    const char* names[kinds] = {"keystroke",          "line feed typed", "two lines joined",
                                "three lines pasted", "change pushed",   "undo"};
    std::vector<double> times[kinds];
    std::vector<double> heap[kinds];
    const std::uint64_t changes_before = pair->changes();
    const std::uint64_t rows_before = pair->rows();
    const std::size_t heap_before = heap_in_use();
    for (std::uint64_t k = 0; k < rounds; ++k) {
        for (int kind = 0; kind < kinds; ++kind) {
            const FileSide s = side();
            const std::size_t h0 = heap_in_use();
            const auto a = std::chrono::steady_clock::now();
            engine::EditOutcome done;
            switch (kind) {
            case keystroke: {
                const TextPlace at = place(s);
                done = pair->replace(s, at, at, "x");
                break;
            }
            case line_feed: {
                const TextPlace at = place(s);
                done = pair->replace(s, at, at, "\n");
                break;
            }
            case join: {
                const std::uint64_t line = pick(pair->lines(s) - 1);
                done = pair->replace(s, {line, pair->text(s, line).size()}, {line + 1, 0}, "");
                break;
            }
            case paste: {
                const TextPlace at = place(s);
                done = pair->replace(s, at, at, "pasted one\n    pasted two();\npasted three\n");
                break;
            }
            case push:
                done = pair->push_change(pick(pair->changes()), s);
                break;
            default:
                done = pair->undo(pair->can_undo(FileSide::old_file) ? FileSide::old_file : FileSide::new_file);
                break;
            }
            const auto b = std::chrono::steady_clock::now();
            if (!done.done) {
                std::fprintf(stderr, "edit: %s did nothing\n", names[kind]);
                return 2;
            }
            times[kind].push_back(std::chrono::duration<double, std::milli>(b - a).count());
            heap[kind].push_back(static_cast<double>(heap_in_use()) - static_cast<double>(h0));
        }
    }
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    std::printf("%llu rows, %llu changes; pair %.1f ms; %llu rounds\n", static_cast<unsigned long long>(rows_before),
                static_cast<unsigned long long>(changes_before),
                std::chrono::duration<double, std::milli>(t1 - t0).count(), static_cast<unsigned long long>(rounds));
    std::printf("| edit | median (ms) | worst (ms) | heap added, median (bytes) | heap added, mean (bytes) |\n"
                "|---|---|---|---|---|\n");
    for (int kind = 0; kind < kinds; ++kind) {
        double sum = 0;
        for (const double v : heap[kind])
            sum += v;
        std::printf("| %s | %.3f | %.3f | %.0f | %.0f |\n", names[kind], median(times[kind]),
                    *std::max_element(times[kind].begin(), times[kind].end()), median(heap[kind]),
                    sum / static_cast<double>(heap[kind].size()));
    }
    std::printf("heap added by all %llu edits: %.2f MiB; %llu changes after them\n",
                static_cast<unsigned long long>(rounds * kinds),
                static_cast<double>(heap_in_use() - heap_before) / 1048576.0,
                static_cast<unsigned long long>(pair->changes()));
    // What the readers cost once the sides are in pieces: a screenful of rows, Find
    // through both sides, a side written out whole, the unified diff of the texts.
    const auto r0 = std::chrono::steady_clock::now();
    std::uint64_t bytes = 0;
    const std::uint64_t middle = pair->rows() / 2;
    for (std::uint64_t k = middle; k < std::min(pair->rows(), middle + 60); ++k) {
        const engine::AlignedRow row = pair->row(k);
        for (const FileSide s : {FileSide::old_file, FileSide::new_file})
            if (row.line_of(s) != engine::no_line)
                bytes += pair->text(s, row.line_of(s)).size();
    }
    const auto r1 = std::chrono::steady_clock::now();
    const bool found =
        pair->find("NO SUCH TEXT", false, 0, FileSide::old_file, std::string_view::npos, true).has_value();
    const auto r2 = std::chrono::steady_clock::now();
    std::string whole;
    pair->write_side(FileSide::new_file, whole);
    const auto r3 = std::chrono::steady_clock::now();
    std::string diff;
    pair->write_unified(diff, "old", "new");
    const auto r4 = std::chrono::steady_clock::now();
    const auto ms = [](auto a, auto b) { return std::chrono::duration<double, std::milli>(b - a).count(); };
    std::printf("edited pair: 60 rows %.3f ms (%llu bytes), find nothing %.1f ms%s, New side written out %.1f ms "
                "(%zu bytes), unified diff %.1f ms (%zu bytes)\n",
                ms(r0, r1), static_cast<unsigned long long>(bytes), ms(r1, r2), found ? " (FOUND)" : "", ms(r2, r3),
                whole.size(), ms(r3, r4), diff.size());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return usage();
    const std::string_view what = argv[1];
    if (what == "text")
        return make_text(argc, argv);
    if (what == "unrelated")
        return make_unrelated(argc, argv);
    if (what == "runs")
        return make_runs(argc, argv);
    if (what == "bytes")
        return make_bytes(argc, argv);
    if (what == "identity")
        return identity(argc, argv);
    if (what == "checksum-reference")
        return checksum_reference(argc, argv);
    if (what == "pair")
        return pair(argc, argv);
    if (what == "pair-load")
        return pair_load(argc, argv);
    if (what == "merge")
        return make_merge(argc, argv);
    if (what == "edit")
        return edit(argc, argv);
    return usage();
}
