// verodyne-cli: the comparison engine on the command line.

#include "cli/folders.hpp"
#include "cli/formats.hpp"
#include "cli/output.hpp"
#include "engine/best_match.hpp"
#include "engine/checksum.hpp"
#include "engine/hex_compare.hpp"
#include "engine/identical.hpp"
#include "engine/load.hpp"
#include "engine/text_compare.hpp"
#include "engine/unified_diff.hpp"
#include "engine/verdict.hpp"
#include "verodyne/version.hpp"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <getopt.h>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace verodyne;

constexpr const char* usage_text =
    "Usage: verodyne-cli [OPTION]... OLD NEW\n"
    "Compare the Old File OLD with the New File NEW.\n"
    "With -r, compare two folders entry by entry.\n"
    "\n"
    "  -x, --hex              hex comparison (rows of 16 bytes)\n"
    "  -c, --checksum         checksum comparison\n"
    "  -a, --show-all         also list identical lines (text) or rows (hex)\n"
    "  -l, --ignore-leading   text: ignore leading spaces\n"
    "  -t, --ignore-trailing  text: ignore trailing spaces\n"
    "  -B, --ignore-blank-lines  text: leave blank lines out of the comparison\n"
    "      --tabs N           text: expand tabs to spaces up to every N-th column,\n"
    "                         0 to 10 (default 0: tabs stay as they are)\n"
    "      --strip-trailing-cr  text: a carriage return at a line's end takes no part\n"
    "  -n, --nearest          text: choose between deletion and insertion by the\n"
    "                         nearer match (better on large or much-changed files)\n"
    "      --best-match       text: the fewest deleted and inserted lines (as diff finds\n"
    "                         them) in place of the look-ahead walk\n"
    "  -u, --unified[=N]      text: a unified diff with N lines of context (default\n"
    "                         3) from Best Match, as diff -u writes it\n"
    "  -U N                   the same as --unified=N\n"
    "  -q, --brief            only tell whether the files differ: \"Files OLD and NEW\n"
    "                         differ\" and the exit status\n"
    "      --color[=WHEN]     colour deleted lines red, inserted lines green and hunk\n"
    "                         lines cyan; WHEN is auto (the default: only on a\n"
    "                         terminal), always or never\n"
    "      --rows N           hex: records per batch, 1 to 1000 (default 10); also\n"
    "                         -r N before two names of files that are not folders\n"
    "  -s, --report-identical-files  tell on standard error what was found: that the\n"
    "                         files are identical, or the counts of differences;\n"
    "                         with -r, list identical files as diff -s does\n"
    "  -r, --recursive        compare two folders and all below them as diff -rq\n"
    "                         does (links are compared, never followed); a folder\n"
    "                         and a file: the file of that name in the folder;\n"
    "                         with -u, a patch of the whole tree, new and removed\n"
    "                         files included, as diff -ruN writes it\n"
    "      --exclude=PATTERN  with -r: leave out names that match the shell\n"
    "                         PATTERN (may be given more than once)\n"
    "      --help             show this help and exit\n"
    "      --version          show the version and exit\n"
    "\n"
    "Exit status is 0 if the files compare equal, 1 if they differ, 2 on trouble.\n";

enum class Mode { text, hex, checksum };

struct Arguments {
    Mode mode = Mode::text;
    bool show_all = false;
    bool ignore_leading = false;
    bool ignore_trailing = false;
    bool ignore_blank_lines = false;
    unsigned tab_count = 0;
    bool strip_trailing_cr = false;
    bool nearest = false;
    bool best_match = false;
    bool unified = false;
    std::uint64_t context = 3;
    bool brief = false;
    cli::ColourChoice colour = cli::ColourChoice::never;
    bool report = false;
    std::uint32_t rows = 10;
    bool recursive = false;
    std::vector<std::string> exclude;
    const char* old_name = nullptr;
    const char* new_name = nullptr;
};

int usage_error(const std::string& message)
{
    std::fprintf(stderr, "verodyne-cli: %s\nTry 'verodyne-cli --help' for more information.\n", message.c_str());
    return 2;
}

int finish(cli::Output& out, int status);

const option long_options[] = {
    {"hex", no_argument, nullptr, 'x'},
    {"checksum", no_argument, nullptr, 'c'},
    {"show-all", no_argument, nullptr, 'a'},
    {"ignore-leading", no_argument, nullptr, 'l'},
    {"ignore-trailing", no_argument, nullptr, 't'},
    {"ignore-blank-lines", no_argument, nullptr, 'B'},
    {"tabs", required_argument, nullptr, 'T'},
    {"strip-trailing-cr", no_argument, nullptr, 'C'},
    {"nearest", no_argument, nullptr, 'n'},
    {"best-match", no_argument, nullptr, 'M'},
    {"unified", optional_argument, nullptr, 'u'},
    {"brief", no_argument, nullptr, 'q'},
    {"color", optional_argument, nullptr, 'K'},
    {"rows", required_argument, nullptr, 'W'},
    {"recursive", no_argument, nullptr, 'R'},
    {"exclude", required_argument, nullptr, 'E'},
    {"report-identical-files", no_argument, nullptr, 's'},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {nullptr, 0, nullptr, 0},
};

// The name of the option that getopt refused, as it was typed: "-q", "--bogus" (without
// any "=value"), "--he" (which names more than one).
std::string refused_option(char** argv)
{
    const std::string arg = argv[optind - 1];
    if (arg.rfind("--", 0) == 0) {
        const std::string name = arg.substr(0, arg.find('='));
        // A long option with a value that it does not take reports the option's letter;
        // a short option after a long one reports its own.
        bool long_refused = optopt == 0;
        for (const option* o = long_options; o->name != nullptr; ++o)
            if (o->val == optopt && name == std::string("--") + o->name && arg.find('=') != std::string::npos)
                long_refused = true;
        if (long_refused)
            return name;
    }
    return std::string("-") + static_cast<char>(optopt);
}

// The option whose value getopt has just given, as it was typed: "-r", "--rows",
// "--ta" (abbreviated), without any "=value".
std::string typed_option(char** argv, bool is_long, char letter)
{
    if (!is_long)
        return std::string("-") + letter;
    const bool value_apart = optarg == argv[optind - 1];
    const std::string arg = argv[optind - (value_apart ? 2 : 1)];
    return arg.substr(0, arg.find('='));
}

bool all_digits(const char* text) noexcept
{
    if (*text == '\0')
        return false;
    for (; *text != '\0'; ++text)
        if (*text < '0' || *text > '9')
            return false;
    return true;
}

bool is_folder(const char* name) noexcept
{
    struct stat st {};
    return ::stat(name, &st) == 0 && S_ISDIR(st.st_mode);
}

struct Limits {
    long low;
    long high;
};
constexpr Limits row_limits{1, 1000};
constexpr Limits tab_limits{0, 10};

// The number that `option` was given; false (after the message) when it is not one in
// the limits.
bool number(const char* text, const std::string& option, Limits limits, long& n)
{
    char* end = nullptr;
    errno = 0;
    n = std::strtol(text, &end, 10);
    if (errno == 0 && end != text && *end == '\0' && n >= limits.low && n <= limits.high)
        return true;
    usage_error("option '" + option + "' wants a number from " + std::to_string(limits.low) + " to " +
                std::to_string(limits.high) + ", not '" + text + "'");
    return false;
}

// Parses the command line; returns -1 to go on, else the exit status.
int parse(int argc, char** argv, Arguments& a)
{
    opterr = 0;
    const char* rows_after_r = nullptr;
    long number_given = 0;
    for (;;) {
        int long_index = -1;
        const int c = getopt_long(argc, argv, "+:xcaltBnsr::uU:q", long_options, &long_index);
        if (c == -1)
            break;
        switch (c) {
        case 'x':
            a.mode = Mode::hex;
            break;
        case 'c':
            a.mode = Mode::checksum;
            break;
        case 'a':
            a.show_all = true;
            break;
        case 'l':
            a.ignore_leading = true;
            break;
        case 't':
            a.ignore_trailing = true;
            break;
        case 'B':
            a.ignore_blank_lines = true;
            break;
        case 'C':
            a.strip_trailing_cr = true;
            break;
        case 'n':
            a.nearest = true;
            break;
        case 'M':
            a.best_match = true;
            break;
        case 'q':
            a.brief = true;
            break;
        case 'K':
            a.colour = cli::ColourChoice::automatic;
            if (optarg != nullptr && !cli::parse_colour(optarg, a.colour))
                return usage_error("option '" + typed_option(argv, true, 'K') + "' wants auto, always or never, not '" +
                                   optarg + "'");
            break;
        case 'u':
            a.unified = true;
            if (optarg == nullptr)
                break;
            [[fallthrough]];
        case 'U': {
            char* end = nullptr;
            errno = 0;
            const unsigned long long n = std::strtoull(optarg, &end, 10);
            constexpr unsigned long long most = 1000000000;
            if (errno != 0 || end == optarg || *end != '\0' || optarg[0] == '-' || n > most)
                return usage_error("option '" + typed_option(argv, long_index >= 0, static_cast<char>(c)) +
                                   "' wants a number from 0 to " + std::to_string(most) + ", not '" + optarg + "'");
            a.unified = true;
            a.context = n;
            break;
        }
        case 's':
            a.report = true;
            break;
        case 'R':
            a.recursive = true;
            break;
        case 'E':
            a.exclude.emplace_back(optarg);
            break;
        case 'r':
            if (optarg == nullptr && optind >= argc)
                return usage_error("option '-r' needs a value");
            if (optarg == nullptr) {
                // -r N before two files is the number of rows as it always was; else -r
                // is recursive. Which it is shows once the names are known.
                if (all_digits(argv[optind]))
                    rows_after_r = argv[optind++];
                else
                    a.recursive = true;
                break;
            }
            [[fallthrough]]; // -rN
        case 'W':
        case 'T': {
            const std::string name = c == 'r' ? "-r" : typed_option(argv, long_index >= 0, static_cast<char>(c));
            if (!number(optarg, name, c == 'T' ? tab_limits : row_limits, number_given))
                return 2;
            if (c == 'T')
                a.tab_count = static_cast<unsigned>(number_given);
            else
                a.rows = static_cast<std::uint32_t>(number_given);
            break;
        }
        case 'h': {
            cli::Output out;
            out.write(usage_text);
            return finish(out, 0);
        }
        case 'V': {
            cli::Output out;
            out.write("verodyne-cli " VERODYNE_VERSION "\n" VERODYNE_VERSION_NOTICE);
            return finish(out, 0);
        }
        case ':': {
            // An option that takes a value, short or long (perhaps abbreviated).
            const std::string arg = argv[optind - 1];
            return usage_error("option '" +
                               (arg.rfind("--", 0) == 0 ? arg : std::string("-") + static_cast<char>(optopt)) +
                               "' needs a value");
        }
        default: {
            const std::string name = refused_option(argv);
            if (name.rfind("--", 0) == 0 && optopt != 0)
                return usage_error("option '" + name + "' takes no value");
            std::size_t matches = 0;
            for (const option* o = long_options; o->name != nullptr; ++o)
                matches += name.size() > 2 && std::string("--").append(o->name).rfind(name, 0) == 0 ? 1 : 0;
            if (matches > 1)
                return usage_error("option '" + name + "' is ambiguous");
            return usage_error("unknown option '" + name + "'");
        }
        }
    }
    std::vector<char*> names(argv + optind, argv + argc);
    if (rows_after_r != nullptr) {
        if (names.size() == 2 && !is_folder(names[0]) && !is_folder(names[1])) {
            if (!number(rows_after_r, "-r", row_limits, number_given))
                return 2;
            a.rows = static_cast<std::uint32_t>(number_given);
        } else {
            a.recursive = true;
            names.insert(names.begin(), const_cast<char*>(rows_after_r));
        }
    }
    if (names.size() != 2)
        return usage_error(names.size() < 2 ? "two file names are needed: OLD NEW" : "too many file names");
    if (a.unified && a.mode != Mode::text && !a.recursive)
        return usage_error("a unified diff is made of text lines: not with --hex or --checksum");
    a.old_name = names[0];
    a.new_name = names[1];
    return -1;
}

class PrintingSink final : public engine::TextSink {
public:
    PrintingSink(cli::Output& out, std::atomic<bool>& stop, bool colour = false)
        : out_(out), stop_(stop), colour_(colour)
    {
    }
    void put_line(std::string_view line) override
    {
        const engine::LineKind kind = engine::line_kind(line);
        deleted += kind == engine::LineKind::deleted ? 1 : 0;
        inserted += kind == engine::LineKind::inserted ? 1 : 0;
        std::string& b = out_.buffer();
        const bool coloured = colour_ && kind != engine::LineKind::same;
        if (coloured)
            b.append(kind == engine::LineKind::deleted ? "\033[31m" : "\033[32m");
        b.append(line);
        if (coloured)
            b.append("\033[0m");
        b.push_back('\n');
        out_.written();
        if (out_.closed() || out_.error() != 0)
            stop_.store(true);
    }
    std::uint64_t deleted = 0;
    std::uint64_t inserted = 0;

private:
    cli::Output& out_;
    std::atomic<bool>& stop_;
    bool colour_;
};

class PrintingProvider final : public engine::HexBatchProvider {
public:
    PrintingProvider(cli::Output& out, std::atomic<bool>& stop) : out_(out), stop_(stop) {}
    bool request_batch(std::uint32_t) override { return !stop_.load(); }
    void fill(const engine::HexRowTexts& row) override
    {
        if (stop_.load())
            return; // a row made after the stop (a mapped file's fault) is not shown
        differing += engine::differing_bytes(row) != 0 ? 1 : 0;
        engine::append_hex_print_lines(row, out_.buffer());
        out_.written();
        if (out_.closed() || out_.error() != 0)
            stop_.store(true);
    }
    bool hand_over(std::uint32_t, bool) override { return !stop_.load(); }
    void keep_buffers(std::unique_ptr<engine::HexRowBuffers> buffers) override { buffers_ = std::move(buffers); }
    std::uint64_t differing = 0;

private:
    cli::Output& out_;
    std::atomic<bool>& stop_;
    std::unique_ptr<engine::HexRowBuffers> buffers_;
};

int no_memory()
{
    std::fputs("Not enough memory to compare the files\n", stderr);
    return 2;
}

int load_failure(const Arguments& a, const engine::LoadResult& r)
{
    const bool old_failed = r.failure == engine::LoadFailure::old_file;
    const char* which = old_failed ? "Old File" : "New File";
    const char* name = old_failed ? a.old_name : a.new_name;
    if (r.out_of_memory)
        std::fprintf(stderr, "Not enough memory to load %s: %s: %s\n", which, name, engine::reason_text(r.error_number));
    else
        std::fprintf(stderr, "Unable to open %s: %s: %s\n", which, name, engine::reason_text(r.error_number));
    return 2;
}

// Status once the output is done. A comparison whose output did not all get written has
// no verdict: when the reader went away (and the broken pipe signal is ignored, else it
// has ended the program already) it is status 2 without a message, as the reader is
// gone; any other write error is status 2 with the reason.
int finish(cli::Output& out, int status)
{
    out.flush();
    if (out.closed())
        return 2;
    if (out.error() != 0) {
        std::fprintf(stderr, "verodyne-cli: write error: %s\n", std::strerror(out.error()));
        return 2;
    }
    return status;
}

// With -s, once the output is done and the comparison has its verdict, that verdict
// goes to standard error.
int reported(const Arguments& a, int status, const std::string& verdict)
{
    if (a.report && (status == 0 || status == 1))
        std::fprintf(stderr, "%s\n", verdict.c_str());
    return status;
}

class PrintingRowSink final : public engine::HexRowSink {
public:
    PrintingRowSink(cli::Output& out, std::atomic<bool>& stop) : out_(out), stop_(stop) {}
    void put_row(const engine::HexRowTexts& row) override
    {
        if (stop_.load())
            return;
        differing += engine::differing_bytes(row) != 0 ? 1 : 0;
        engine::append_hex_print_lines(row, out_.buffer());
        out_.written();
        if (out_.closed() || out_.error() != 0)
            stop_.store(true);
    }
    std::uint64_t differing = 0;

private:
    cli::Output& out_;
    std::atomic<bool>& stop_;
};

// How each file fared while it was compared.
struct FileState {
    int read_error = 0; // a read that failed: the file was not read to its end
    bool shrank = false;
};

// A file that changed under the comparison, or could not be read to its end: the result
// printed cannot be trusted.
int checked(const Arguments& a, const FileState (&files)[2], int status)
{
    const char* names[2] = {a.old_name, a.new_name};
    const char* which[2] = {"Old File", "New File"};
    for (int i = 0; i < 2; ++i) {
        if (files[i].read_error != 0) {
            std::fprintf(stderr, "verodyne-cli: cannot read %s: %s: %s\n", which[i], names[i],
                         std::strerror(files[i].read_error));
            return 2;
        }
        if (files[i].shrank) {
            std::fprintf(stderr, "verodyne-cli: the %s shrank while it was compared: %s\n", which[i], names[i]);
            return 2;
        }
    }
    return status;
}

int check_windows(const Arguments& a, const engine::FileWindow& old_file, const engine::FileWindow& new_file,
                  int status)
{
    const FileState files[2] = {{old_file.read_error(), old_file.shrank()}, {new_file.read_error(), new_file.shrank()}};
    return checked(a, files, status);
}

int put_sums(const Arguments& a, cli::Output& out, std::uint32_t old_sum, std::uint32_t new_sum);

// Hex rows and checksums of two regular files go through them once from the start: they
// are read a window at a time, and memory stays the same whatever their size.
int run_windowed(const Arguments& a)
{
    engine::FileWindow old_file;
    engine::FileWindow new_file;
    int error = 0;
    engine::LoadResult failed;
    if (!old_file.open(a.old_name, error))
        failed.failure = engine::LoadFailure::old_file;
    else if (!new_file.open(a.new_name, error))
        failed.failure = engine::LoadFailure::new_file;
    if (!failed.ok()) {
        failed.error_number = error;
        failed.out_of_memory = error == ENOMEM;
        return load_failure(a, failed);
    }
    cli::Output out;
    std::atomic<bool> stop{false};
    if (a.mode == Mode::hex) {
        PrintingRowSink sink(out, stop);
        const engine::HexResult r = engine::compare_hex(old_file, new_file, a.show_all, sink, stop);
        const int status = finish(out, r.identical ? 0 : 1);
        return reported(a, status == 2 ? 2 : check_windows(a, old_file, new_file, status),
                        engine::hex_verdict(r.identical, sink.differing));
    }
    const auto [old_sum, new_sum] = engine::checksums(old_file, new_file, stop);
    const int status = check_windows(a, old_file, new_file, 0);
    if (status != 0)
        return status;
    return put_sums(a, out, old_sum, new_sum);
}

engine::TextOptions text_options(const Arguments& a)
{
    engine::TextOptions o;
    o.ignore_leading = a.ignore_leading;
    o.ignore_trailing = a.ignore_trailing;
    o.ignore_blank_lines = a.ignore_blank_lines;
    o.tab_count = a.tab_count;
    o.ignore_line_ends = a.strip_trailing_cr;
    o.nearest_match = a.nearest;
    o.best_match = a.best_match;
    o.show_all = a.show_all;
    return o;
}

// A file with a zero byte is not made into a unified diff, as diff does not.
bool binary(const engine::FileBuffer& f)
{
    return std::memchr(f.data(), 0, static_cast<std::size_t>(f.length())) != nullptr;
}

enum class StopReason { none, no_memory };
StopReason stop_reason = StopReason::none;

// Stops the comparison at the first deleted or inserted line.
class FirstDifference final : public engine::RecordSink, public engine::BlockSink {
public:
    explicit FirstDifference(std::atomic<bool>& stop) : stop_(stop) {}
    void put_record(const engine::TextRecord& r) override
    {
        if (r.kind != engine::RecordKind::same)
            found();
    }
    void put_block(const engine::Block& b, const engine::AlignedFiles&) override
    {
        if (b.kind == engine::Block::Kind::changed)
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
};

// With --brief: whether the comparison would report a deleted or inserted line (or, for
// a unified diff, a hunk), found as soon as the first one is.
bool text_differs(const Arguments& a, engine::TextOptions o, engine::LoadResult& loaded, std::atomic<bool>& stop)
{
    if (loaded.old_file.length() == loaded.new_file.length() &&
        std::memcmp(loaded.old_file.data(), loaded.new_file.data(),
                    static_cast<std::size_t>(loaded.old_file.length())) == 0)
        return false;
    o.show_all = false;
    FirstDifference first(stop);
    engine::TextEnd end;
    if (a.unified) {
        engine::AlignOptions align;
        align.line_ends_count = true;
        end = engine::align_best_match(std::move(loaded.old_file), std::move(loaded.new_file), o,
                                       static_cast<engine::BlockSink&>(first), stop, nullptr, align);
    } else {
        end = engine::compare_text(std::move(loaded.old_file), std::move(loaded.new_file), o,
                                   static_cast<engine::RecordSink&>(first), stop, engine::LookAhead::indexed);
    }
    if (end == engine::TextEnd::no_memory)
        stop_reason = StopReason::no_memory;
    return first.differ;
}

// The end of a --brief run whose verdict is `status` (0 the same, 1 they differ); with
// -s, `same` is told when they are the same.
int brief(const Arguments& a, cli::Output& out, int status, const std::string& same)
{
    if (status == 1)
        out.write(std::string("Files ") + a.old_name + " and " + a.new_name + " differ\n");
    status = finish(out, status);
    if (status == 0 && a.report)
        std::fprintf(stderr, "%s\n", same.c_str());
    return status;
}

// The two sums, or with --brief whether they differ.
int put_sums(const Arguments& a, cli::Output& out, std::uint32_t old_sum, std::uint32_t new_sum)
{
    if (a.brief)
        return brief(a, out, old_sum == new_sum ? 0 : 1, engine::checksum_verdict(old_sum, new_sum));
    out.write("Old File: " + engine::checksum_text(old_sum) + "\n");
    out.write("New File: " + engine::checksum_text(new_sum) + "\n");
    return reported(a, finish(out, old_sum == new_sum ? 0 : 1), engine::checksum_verdict(old_sum, new_sum));
}

// Hex with --brief: the files' bytes, up to the first that differs.
int run_brief_hex(const Arguments& a)
{
    int which = 0;
    int error = 0;
    const int differ = cli::bytes_differ(a.old_name, a.new_name, which, error);
    if (differ < 0) {
        engine::LoadResult failed;
        failed.failure = which == 0 ? engine::LoadFailure::old_file : engine::LoadFailure::new_file;
        failed.error_number = error;
        failed.out_of_memory = error == ENOMEM;
        return load_failure(a, failed);
    }
    cli::Output out;
    return brief(a, out, differ, engine::hex_verdict(true, 0));
}

int run(const Arguments& a)
{
    // Byte-identical files have no text result line without -a: the sizes and one pass
    // over the bytes answer at once. Only they are identical: text mode passes over blank
    // lines and, with its options, spaces and line ends. (Hex mode shows the row at the
    // end of the files also then, and tells identical files itself.)
    engine::Sameness sameness =
        a.mode == Mode::text ? engine::same_files(a.old_name, a.new_name) : engine::Sameness::unknown;
    if (sameness == engine::Sameness::same && !a.show_all) {
        cli::Output out;
        return reported(a, finish(out, 0), engine::text_verdict(0, 0, true));
    }
    if (a.brief && a.mode == Mode::hex)
        return run_brief_hex(a);
    if (a.mode != Mode::text && engine::read_in_windows(a.old_name, a.new_name))
        return run_windowed(a);

    std::atomic<bool> stop{false};
    engine::LoadResult loaded = engine::load_files(a.old_name, a.new_name, engine::LoadMethod::map_large);
    if (!loaded.ok())
        return load_failure(a, loaded);

    // A mapped file that shrinks meanwhile reads as zeros past its new end: the
    // comparison stops at the first fault, what was printed before stands, and the
    // status says that the rest is missing.
    const engine::map_guard::Watch guards[2] = {loaded.old_file.guard(), loaded.new_file.guard()};
    for (const engine::map_guard::Watch g : guards)
        engine::map_guard::raise_on_damage(g, &stop);
    const auto check_maps = [&](int status) {
        const FileState files[2] = {{0, guards[0] != 0 && engine::map_guard::damaged(guards[0])},
                                    {0, guards[1] != 0 && engine::map_guard::damaged(guards[1])}};
        return checked(a, files, status);
    };
    cli::Output out;
    switch (a.mode) {
    case Mode::text: {
        const engine::TextOptions o = text_options(a);
        // Pipes and other files of no known size are told apart in memory.
        if (sameness == engine::Sameness::unknown)
            sameness = engine::same_bytes(loaded.old_file.data(), loaded.old_file.length(), loaded.new_file.data(),
                                          loaded.new_file.length())
                           ? engine::Sameness::same
                           : engine::Sameness::different;
        if (sameness == engine::Sameness::same && !a.show_all)
            return reported(a, finish(out, 0), engine::text_verdict(0, 0, true));
        if (a.brief) {
            const bool differ = text_differs(a, o, loaded, stop);
            if (stop_reason == StopReason::no_memory)
                return no_memory();
            return brief(a, out, check_maps(differ ? 1 : 0), engine::text_verdict(0, 0, false));
        }
        if (a.unified) {
            if (binary(loaded.old_file) || binary(loaded.new_file)) {
                const bool same = loaded.old_file.length() == loaded.new_file.length() &&
                                  std::memcmp(loaded.old_file.data(), loaded.new_file.data(),
                                              static_cast<std::size_t>(loaded.old_file.length())) == 0;
                if (!same)
                    out.write(std::string("Binary files ") + a.old_name + " and " + a.new_name + " differ\n");
                return check_maps(finish(out, same ? 0 : 1));
            }
            engine::UnifiedDiff diff(cli::unified_label(a.old_name), cli::unified_label(a.new_name), a.context,
                                     cli::colour_wanted(a.colour), out.buffer(), [&] {
                                         out.written();
                                         if (out.closed() || out.error() != 0)
                                             stop.store(true);
                                     });
            engine::AlignOptions align;
            align.line_ends_count = true;
            const engine::TextEnd end = engine::align_best_match(std::move(loaded.old_file), std::move(loaded.new_file),
                                                                 o, diff, stop, nullptr, align);
            if (end == engine::TextEnd::no_memory) {
                out.flush();
                return no_memory();
            }
            const int status = finish(out, diff.differ() ? 1 : 0);
            return reported(a, status == 2 ? 2 : check_maps(status),
                            engine::text_verdict(diff.deleted(), diff.inserted(), false));
        }
        PrintingSink sink(out, stop, cli::colour_wanted(a.colour));
        const engine::TextEnd end = engine::compare_text(std::move(loaded.old_file), std::move(loaded.new_file), o,
                                                         sink, stop, engine::LookAhead::indexed);
        if (end == engine::TextEnd::no_memory) {
            out.flush();
            return no_memory();
        }
        const int status = finish(out, sink.deleted + sink.inserted > 0 ? 1 : 0);
        return reported(a, status == 2 ? 2 : check_maps(status),
                        engine::text_verdict(sink.deleted, sink.inserted, sameness == engine::Sameness::same));
    }
    case Mode::hex: {
        PrintingProvider provider(out, stop);
        engine::HexOptions o;
        o.show_all = a.show_all;
        o.batch_size = a.rows;
        const engine::HexResult r =
            engine::compare_hex(std::move(loaded.old_file), std::move(loaded.new_file), o, provider, stop);
        if (r.end == engine::HexEnd::no_memory) {
            std::fputs("verodyne-cli: not enough memory for the hex rows\n", stderr);
            return 2;
        }
        const int status = finish(out, r.identical ? 0 : 1);
        return reported(a, status == 2 ? 2 : check_maps(status), engine::hex_verdict(r.identical, provider.differing));
    }
    case Mode::checksum: {
        // The two sums are independent: the Old File's is made beside the New File's.
        std::uint32_t old_sum = 0;
        std::thread worker([&] { old_sum = engine::checksum(loaded.old_file.data(), loaded.old_file.length()); });
        const std::uint32_t new_sum = engine::checksum(loaded.new_file.data(), loaded.new_file.length());
        worker.join();
        if (const int status = check_maps(0); status != 0)
            return status;
        return put_sums(a, out, old_sum, new_sum);
    }
    }
    return 2;
}

// Large files are mapped, not copied; one that shrinks under a running comparison takes
// its lost pages with it. That is trouble, said plainly, not a crash.
extern "C" void file_shrank(int)
{
    static const char message[] = "verodyne-cli: a file shrank while it was compared\n";
    [[maybe_unused]] const ssize_t n = ::write(2, message, sizeof message - 1);
    ::_exit(2);
}

// -r once took a number of rows, also within a group of letters ("-xr5"); a group with
// other letters after the r ("-rs") is -r and the rest, parted here for getopt.
std::vector<std::string> parted_groups(int argc, char** argv)
{
    std::vector<std::string> args(argv, argv + argc);
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--" || arg.size() < 2 || arg[0] != '-')
            break;
        if (arg[1] == '-') {
            // A long option's value given apart is not an option.
            const std::string name = arg.substr(2);
            if (name.find('=') == std::string::npos && !name.empty())
                for (const char* takes : {"tabs", "rows", "exclude"})
                    if (std::string_view(takes).substr(0, name.size()) == name) {
                        ++i;
                        break;
                    }
            continue;
        }
        const std::size_t r = arg.find('r');
        const std::size_t u = arg.find('U'); // takes the rest, or the next word
        if (u != std::string::npos && (r == std::string::npos || u < r)) {
            i += u + 1 == arg.size() ? 1 : 0;
            continue;
        }
        if (r == std::string::npos)
            continue;
        if (r + 1 == arg.size()) {
            ++i; // perhaps a number of rows after it: looked at once all is parsed
            if (i < args.size() && !all_digits(args[i].c_str()))
                --i;
            continue;
        }
        if (arg[r + 1] >= '0' && arg[r + 1] <= '9')
            continue;
        args.insert(args.begin() + static_cast<std::ptrdiff_t>(i) + 1, "-" + arg.substr(r + 1));
        args[i].resize(r + 1);
    }
    return args;
}

} // namespace

int main(int argc, char** argv)
{
    // A reader that goes away ends the program by the broken pipe signal, as it ends
    // diff and cmp; where that signal is ignored, the write error ends it with status 2.
    struct sigaction bus {};
    bus.sa_handler = file_shrank;
    sigaction(SIGBUS, &bus, nullptr);
    std::vector<std::string> args = parted_groups(argc, argv);
    std::vector<char*> pointers;
    for (std::string& arg : args)
        pointers.push_back(arg.data());
    pointers.push_back(nullptr);
    Arguments a;
    const int status = parse(static_cast<int>(args.size()), pointers.data(), a);
    if (status >= 0)
        return status;
    try {
        if (a.recursive) {
            cli::FolderArguments f;
            f.old_name = a.old_name;
            f.new_name = a.new_name;
            f.report_identical = a.report;
            f.unified = a.unified;
            f.context = a.context;
            f.exclude = a.exclude;
            return cli::compare_folders(f);
        }
        return run(a);
    } catch (const std::bad_alloc&) {
        return no_memory();
    }
}
