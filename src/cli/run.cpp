// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/run.hpp"

#include "cli/folders.hpp"
#include "cli/formats.hpp"
#include "cli/output.hpp"
#include "engine/checksum.hpp"
#include "engine/file_save.hpp"
#include "engine/folder_compare.hpp"
#include "engine/identical.hpp"
#include "engine/load.hpp"
#include "engine/text_differs.hpp"
#include "engine/text_records.hpp"
#include "engine/unified_diff.hpp"
#include "engine/verdict.hpp"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <ctime>
#include <unistd.h>

namespace verodyne::cli {

namespace {

using engine::CompareEnd;
using engine::CompareOutcome;
using engine::WhichFile;

// Prints every result as it comes (text lines, hex rows loaded or read in windows); an
// output that fails raises the stop request, as nobody reads the rest. A mapped file that
// shrinks raises it too: the comparison stops at the first fault, what was printed
// before stands, and the status says that the rest is missing. A text comparison's
// records are made into their result lines straight in the output's buffer, and counted.
class Printer final : public engine::RecordSink, public engine::HexBatchProvider, public engine::HexRowSink {
public:
    Printer(Output& out, std::atomic<bool>& stop, bool colour, unsigned tab_count)
        : out_(out), stop_(stop), colour_(colour), tab_count_(tab_count)
    {
    }

    void put_record(const engine::TextRecord& r) override
    {
        if (r.ignored)
            return;
        deleted += r.kind == engine::RecordKind::deleted ? 1 : 0;
        inserted += r.kind == engine::RecordKind::inserted ? 1 : 0;
        std::string& b = out_.buffer();
        const bool coloured = colour_ && r.kind != engine::RecordKind::same;
        if (coloured)
            b.append(r.kind == engine::RecordKind::deleted ? "\033[31m" : "\033[32m");
        engine::append_result_line(r, tab_count_, b);
        if (coloured)
            b.append("\033[0m");
        b.push_back('\n');
        written();
    }

    bool request_batch(std::uint32_t) override { return !stop_.load(); }
    void fill(const engine::HexRowTexts& row) override { put_row(row); }
    bool hand_over(std::uint32_t, bool) override { return !stop_.load(); }
    void keep_files(std::shared_ptr<const engine::HexFiles>) override {}

    void put_row(const engine::HexRowTexts& row) override
    {
        if (stop_.load())
            return; // a row made after the stop (a mapped file's fault) is not shown
        engine::append_hex_print_lines(row, out_.buffer());
        written();
    }

    // The deleted and inserted lines printed.
    std::uint64_t deleted = 0;
    std::uint64_t inserted = 0;

private:
    void written()
    {
        out_.written();
        if (out_.closed() || out_.error() != 0)
            stop_.store(true);
    }

    Output& out_;
    std::atomic<bool>& stop_;
    bool colour_;
    unsigned tab_count_;
};

// With --brief: stops the comparison at the first deleted or inserted line (or, for a
// unified diff, the first changed block).
// Changes that -I passes over do not count.
class FirstDifference final : public engine::RecordSink, public engine::BlockSink {
public:
    FirstDifference(std::atomic<bool>& stop, const engine::LineFilter* filter) : stop_(stop), filter_(filter) {}
    void put_record(const engine::TextRecord& r) override
    {
        if (r.kind != engine::RecordKind::same && !r.ignored)
            found();
    }
    void put_block(const engine::Block& b, const engine::AlignedFiles& files) override
    {
        if (b.kind == engine::Block::Kind::changed &&
            (filter_ == nullptr || !engine::matches_throughout(b, files, *filter_)))
            found();
    }
    bool differ = false;

private:
    void found()
    {
        differ = true;
        stop_.store(true);
    }
    std::atomic<bool>& stop_;
    const engine::LineFilter* filter_;
};

int no_memory()
{
    tell("Not enough memory to compare the files");
    return 2;
}

// How one pair of files is compared and told.
struct PairRun {
    // Goes out before the pair's result, if it has one (two folders without -r).
    std::string heading;
    // With -s, the verdict on standard error after the output (not for the pairs of two
    // folders, whose lines tell of each).
    bool verdicts = true;
    // The file "-" is opened by: standard input, read as it is (a pipe as a stream, a
    // redirected file as a file), or a copy of it when it is both files.
    std::string stdin_name = "/dev/stdin";
};

// The name a file is opened by.
const char* opened_name(const PairRun& p, const std::string& name) noexcept
{
    return name == "-" ? p.stdin_name.c_str() : name.c_str();
}

bool missing(const std::string& name)
{
    struct stat st {};
    return name != "-" && ::lstat(name.c_str(), &st) != 0 && errno == ENOENT;
}

// With -N, a file that is not there while the other is: it compares as an empty file.
bool absent(const Options& o, const std::string& name)
{
    return o.new_file && missing(name) && !(missing(o.old_name) && missing(o.new_name));
}

// The name a file is opened by, with -N's empty file for one that is not there.
const char* compared_name(const Options& o, const PairRun& p, const std::string& name)
{
    return absent(o, name) ? "/dev/null" : opened_name(p, name);
}

const char* which_name(WhichFile file) noexcept
{
    return file == WhichFile::old_file ? "Old File" : "New File";
}

const char* file_name(const Options& o, WhichFile file) noexcept
{
    return (file == WhichFile::old_file ? o.old_name : o.new_name).c_str();
}

// A file that could not be opened or loaded.
int open_failure(const Options& o, const CompareOutcome& r)
{
    tell(std::string(r.end == CompareEnd::no_memory ? "Not enough memory to load " : "Unable to open ") +
         which_name(r.file) + ": " + file_name(o, r.file) + ": " + engine::reason_text(r.error_number));
    return 2;
}

// A file that changed under the comparison, or could not be read to its end: the result
// printed cannot be trusted.
int checked(const Options& o, const CompareOutcome& r, int status)
{
    for (const WhichFile file : {WhichFile::old_file, WhichFile::new_file}) {
        if (r.end == CompareEnd::read_failed && r.file == file) {
            tell(std::string("cannot read ") + which_name(file) + ": " + file_name(o, file) + ": " +
                 std::strerror(r.error_number));
            return 2;
        }
        if (file == WhichFile::old_file ? r.old_file_changed : r.new_file_changed) {
            tell(std::string("the ") + which_name(file) + " shrank while it was compared: " + file_name(o, file));
            return 2;
        }
    }
    return status;
}

// What -s writes on standard output for files that compare equal, as diff writes it.
std::string identical_line(const Options& o)
{
    return "Files " + o.old_name + " and " + o.new_name + " are identical\n";
}

// The end of a comparison whose verdict is `status` (0 equal, 1 different; checked
// against the outcome `r` where there is one). With -s, files that compare equal are told
// so on standard output, and then the verdict goes to standard error.
int concluded(const Options& o, const PairRun& p, Output& out, const CompareOutcome* r, int status,
              const std::string& verdict)
{
    const bool trusted = r == nullptr || (r->end != CompareEnd::read_failed && !r->changed());
    if (status == 0 && o.report && trusted && o.mode != engine::Mode::checksum)
        out.write_unheaded(identical_line(o));
    status = finish(out, status);
    if (status != 2 && r != nullptr)
        status = checked(o, *r, status);
    if (o.report && p.verdicts && !verdict.empty() && (status == 0 || status == 1))
        tell(verdict);
    return status;
}

// The end of a --brief run whose verdict is `status` (0 the same, 1 they differ); with
// -s, `same` is told when they are the same.
int brief(const Options& o, const PairRun& p, Output& out, int status, const std::string& same)
{
    if (status == 1)
        out.write(std::string("Files ") + o.old_name + " and " + o.new_name + " differ\n");
    return concluded(o, p, out, nullptr, status, status == 0 ? same : std::string());
}

// Hex with --brief: the files' bytes, up to the first that differs.
int run_brief_hex(const Options& o, const PairRun& p)
{
    const engine::BytesResult r =
        engine::compare_named(compared_name(o, p, o.old_name), compared_name(o, p, o.new_name));
    if (r.end == engine::BytesEnd::old_failed || r.end == engine::BytesEnd::new_failed) {
        CompareOutcome failed;
        failed.end = r.error == ENOMEM ? CompareEnd::no_memory : CompareEnd::open_failed;
        failed.file = r.end == engine::BytesEnd::old_failed ? WhichFile::old_file : WhichFile::new_file;
        failed.error_number = r.error;
        return open_failure(o, failed);
    }
    Output out;
    return brief(o, p, out, r.end == engine::BytesEnd::same ? 0 : 1, engine::hex_verdict(true, 0));
}

// Text with --brief: the files' lines, up to the first that differs under the text
// options (as the walk, Best Match or a diff format would find it).
int run_brief_text(const Options& o, const PairRun& p)
{
    engine::TextDiffersRules rules;
    const bool diff_format = o.unified || o.normal || o.side_by_side;
    rules.aligned = diff_format || o.text.best_match;
    rules.line_ends_count = diff_format;
    const engine::TextDiffersResult r =
        engine::text_differs(compared_name(o, p, o.old_name), compared_name(o, p, o.new_name), o.text, rules);
    CompareOutcome outcome;
    switch (r.end) {
    case engine::TextDiffersEnd::old_failed:
    case engine::TextDiffersEnd::new_failed:
        outcome.end = r.error == ENOMEM ? CompareEnd::no_memory : CompareEnd::open_failed;
        outcome.file = r.end == engine::TextDiffersEnd::old_failed ? WhichFile::old_file : WhichFile::new_file;
        outcome.error_number = r.error;
        return open_failure(o, outcome);
    case engine::TextDiffersEnd::old_shrank:
    case engine::TextDiffersEnd::new_shrank:
        (r.end == engine::TextDiffersEnd::old_shrank ? outcome.old_file_changed : outcome.new_file_changed) = true;
        return checked(o, outcome, 2);
    case engine::TextDiffersEnd::stopped:
        return 2;
    case engine::TextDiffersEnd::identical: {
        Output out;
        return brief(o, p, out, 0, engine::text_verdict(0, 0, true));
    }
    case engine::TextDiffersEnd::same:
    case engine::TextDiffersEnd::differ:
        break;
    }
    Output out;
    return brief(o, p, out, r.end == engine::TextDiffersEnd::differ ? 1 : 0, engine::text_verdict(0, 0, false));
}

// The name of file `side` (0 the Old File) in a unified diff's header: its --label, else
// its name and time as diff writes them; a file that -N takes as empty has the time of
// the epoch, and standard input the time of now, as diff gives them.
std::string header_label(const Options& o, std::size_t side)
{
    if (side < o.labels.size())
        return o.labels[side];
    const std::string& name = side == 0 ? o.old_name : o.new_name;
    if (name == "-") {
        timespec now {};
        ::clock_gettime(CLOCK_REALTIME, &now);
        return engine::unified_label(name, now.tv_sec, static_cast<std::uint32_t>(now.tv_nsec));
    }
    if (absent(o, name))
        return engine::unified_label(name, 0, 0);
    return engine::unified_label(name.c_str());
}

int run_compare(const Options& o, const PairRun& p)
{
    if (o.brief && o.mode == engine::Mode::hex)
        return run_brief_hex(o, p);
    // A change that -I passes over is known only whole: then the comparison runs.
    if (o.brief && o.mode == engine::Mode::text && (o.text.ignore_lines == nullptr || o.text.ignore_lines->empty()))
        return run_brief_text(o, p);
    Output out;
    out.head(p.heading);
    std::atomic<bool> stop{false};
    engine::CompareRequest request;
    request.mode = o.mode;
    request.old_name = compared_name(o, p, o.old_name);
    request.new_name = compared_name(o, p, o.new_name);
    request.text = o.text;
    // diff -y shows identical files too, every line in its two columns.
    if (o.side_by_side && !o.suppress_common)
        request.text.show_all = true;
    request.hex = o.hex;
    // A unified diff rebuilds the New File: lines equal only when they end alike, and no
    // diff of a file with a zero byte, as diff makes none.
    request.align.line_ends_count = true;
    // Its sinks read the lines of the common ends only near their edges.
    request.align.untabled_ends = true;
    const bool diff_format = o.unified || o.normal || o.side_by_side;
    request.text_files_only = diff_format && !o.brief;
    if (o.brief)
        request.text.show_all = false;

    Printer printer(out, stop, colour_wanted(o.colour), o.text.tab_count);
    FirstDifference first(stop, o.text.ignore_lines);
    std::optional<engine::UnifiedDiff> diff;
    std::optional<NormalDiff> normal;
    std::optional<SideBySide> side_by_side;
    const auto written = [&] {
        out.written();
        if (out.closed() || out.error() != 0)
            stop.store(true);
    };
    engine::CompareReceivers receivers;
    receivers.hex = &printer;
    receivers.hex_rows = &printer;
    if (o.brief && diff_format) {
        receivers.blocks = &first;
    } else if (o.brief) {
        receivers.records = &first;
    } else if (o.unified) {
        diff.emplace(header_label(o, 0), header_label(o, 1), o.context, colour_wanted(o.colour), out.buffer(),
                     written);
        diff->ignore_matching(o.text.ignore_lines);
        diff->show_function(o.function_lines.get());
        receivers.blocks = &*diff;
    } else if (o.normal) {
        normal.emplace(o.text.ignore_lines, out.buffer(), written);
        receivers.blocks = &*normal;
    } else if (o.side_by_side) {
        side_by_side.emplace(o.width, o.suppress_common, o.text.ignore_lines, out.buffer(), written);
        receivers.blocks = &*side_by_side;
    } else {
        receivers.records = &printer;
    }
    const CompareOutcome r = engine::compare_files(request, receivers, {.stop = stop, .stop_at_fault = &stop});

    const bool files_failed = r.file != WhichFile::none && r.end != CompareEnd::read_failed;
    if (files_failed)
        return open_failure(o, r);
    if (r.end == CompareEnd::no_memory) {
        if (o.mode == engine::Mode::hex) {
            tell("not enough memory for the hex rows");
            return 2;
        }
        out.flush();
        return no_memory();
    }
    switch (o.mode) {
    case engine::Mode::text: {
        // Byte-identical files have no text result line without -a.
        if (r.identical && !request.text.show_all && r.end == CompareEnd::completed)
            return concluded(o, p, out, nullptr, 0, engine::text_verdict(0, 0, true));
        if (o.brief)
            return brief(o, p, out, checked(o, r, first.differ ? 1 : 0), engine::text_verdict(0, 0, false));
        if (r.binary) {
            if (!r.identical)
                out.write_unheaded(std::string("Binary files ") + o.old_name + " and " + o.new_name + " differ\n");
            return concluded(o, p, out, &r, r.identical ? 0 : 1, "");
        }
        if (diff)
            return concluded(o, p, out, &r, diff->differ() ? 1 : 0,
                             engine::text_verdict(diff->deleted(), diff->inserted(), false, r.line_ends_only));
        if (normal || side_by_side) {
            const bool differ = normal ? normal->differ() : side_by_side->differ();
            const std::uint64_t deleted = normal ? normal->deleted : side_by_side->deleted;
            const std::uint64_t inserted = normal ? normal->inserted : side_by_side->inserted;
            return concluded(o, p, out, &r, differ ? 1 : 0, engine::text_verdict(deleted, inserted, r.identical));
        }
        return concluded(o, p, out, &r, printer.deleted + printer.inserted > 0 ? 1 : 0,
                         engine::text_verdict(printer.deleted, printer.inserted, r.identical, r.line_ends_only));
    }
    case engine::Mode::hex:
        return concluded(o, p, out, &r, r.identical ? 0 : 1, engine::hex_verdict(r.identical, r.rows_differing));
    case engine::Mode::checksum:
        if (const int status = checked(o, r, 0); status != 0)
            return status;
        if (o.brief)
            return brief(o, p, out, r.old_sum == r.new_sum ? 0 : 1, engine::checksum_verdict(r.old_sum, r.new_sum));
        out.write("Old File: " + engine::checksum_text(r.old_sum) + "\n");
        out.write("New File: " + engine::checksum_text(r.new_sum) + "\n");
        return concluded(o, p, out, nullptr, r.old_sum == r.new_sum ? 0 : 1,
                         engine::checksum_verdict(r.old_sum, r.new_sum));
    }
    return 2;
}

// A folder and a file compare the file of that name in the folder, as diff compares
// them, and are named so in what is written. Standard input is never looked for in a
// folder.
Options paired(const Options& o)
{
    if (o.old_name == "-" || o.new_name == "-")
        return o;
    Options p = o;
    engine::NamedPair pair = engine::resolve_pair(o.old_name, o.new_name);
    p.old_name = std::move(pair.old_name);
    p.new_name = std::move(pair.new_name);
    return p;
}

// Standard input named for both files: it is the same as itself, as diff takes it without
// reading it. Where its lines, rows or sums are shown all the same, it is read once into
// a file in memory, which both sides then read.
int run_stdin_twice(const Options& o, const PairRun& p)
{
    const bool shown = o.mode != engine::Mode::text || o.text.show_all || (o.side_by_side && !o.suppress_common);
    if (o.brief || !shown) {
        Output out;
        return concluded(o, p, out, nullptr, 0,
                         o.mode == engine::Mode::checksum ? std::string() : engine::text_verdict(0, 0, true));
    }
    const int fd = ::memfd_create("standard input", MFD_CLOEXEC);
    if (fd < 0) {
        tell(std::string("cannot read standard input: ") + std::strerror(errno));
        return 2;
    }
    char chunk[1 << 16];
    for (;;) {
        const ssize_t n = ::read(0, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        const int error = n < 0 ? errno : n > 0 ? engine::write_all(fd, chunk, static_cast<std::size_t>(n)) : 0;
        if (error != 0) {
            tell(std::string("cannot read standard input: ") + std::strerror(error));
            ::close(fd);
            return 2;
        }
        if (n == 0)
            break;
    }
    PairRun copy = p;
    copy.stdin_name = "/proc/self/fd/" + std::to_string(fd);
    const int status = run_compare(o, copy);
    ::close(fd);
    return status;
}

// Two folders without -r: their entries, each pair of files compared as two files are,
// headed as diff heads them.
int run_top_level(const Options& o)
{
    FolderArguments f;
    f.old_name = o.old_name;
    f.new_name = o.new_name;
    f.exclude = o.exclude;
    f.text = o.text;
    f.follow_links = !o.no_dereference;
    f.recursive = false;
    f.new_file = o.new_file;
    f.compare_pair = [&o](const std::string& old_name, const std::string& new_name) {
        Options pair = o;
        pair.old_name = old_name;
        pair.new_name = new_name;
        PairRun p;
        p.verdicts = false;
        if (!o.brief)
            p.heading = "diff " + (o.switches.empty() ? std::string() : o.switches + " ") + engine::diff_name(old_name) +
                        " " + engine::diff_name(new_name) + "\n";
        return run_compare(pair, p);
    };
    return compare_folders(f);
}

// Large files are mapped, not copied; one that shrinks under a running comparison takes
// its lost pages with it. That is trouble, said plainly, not a crash.
extern "C" void file_shrank(int)
{
    static const char message[] = "verodyne-cli: a file shrank while it was compared\n";
    [[maybe_unused]] const ssize_t n = ::write(2, message, sizeof message - 1);
    ::_exit(2);
}

} // namespace

void handle_signals()
{
    // A reader that goes away ends the program by the broken pipe signal, as it ends
    // diff and cmp; where that signal is ignored, the write error ends it with status 2.
    struct sigaction bus {};
    bus.sa_handler = file_shrank;
    sigaction(SIGBUS, &bus, nullptr);
}

int run(const Options& options)
{
    try {
        if (options.recursive) {
            FolderArguments f;
            f.old_name = options.old_name;
            f.new_name = options.new_name;
            f.report_identical = options.report;
            f.unified = options.unified;
            f.context = options.context;
            f.exclude = options.exclude;
            f.text = options.text;
            f.follow_links = !options.no_dereference;
            return compare_folders(f);
        }
        if (options.old_name == "-" && options.new_name == "-")
            return run_stdin_twice(options, PairRun{});
        if (options.old_name != "-" && options.new_name != "-" && engine::is_folder(options.old_name) &&
            engine::is_folder(options.new_name))
            return run_top_level(options);
        return run_compare(paired(options), PairRun{});
    } catch (const std::bad_alloc&) {
        return no_memory();
    }
}

} // namespace verodyne::cli
