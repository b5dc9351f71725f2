// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/merge.hpp"

#include "cli/output.hpp"
#include "engine/file_save.hpp"
#include "engine/load.hpp"
#include "engine/merge.hpp"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <getopt.h>
#include <memory>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace verodyne::cli {

namespace {

// Runs the three-way merge of the command line, from its arguments to its exit status.
// asks_for_merge looks through the raw arguments first; run_merge then has parse_merge fill a
// MergeArguments, loads the three files and merges them through one lambda, whatever the
// destination. That destination is a MergeOutput: ToOutput for standard output or a temporary
// file, Nowhere for -q. Trouble is told where it is found and travels up as status 2, so the
// levels above must not tell it again.
constexpr const char* merge_usage_text =
    "Usage: verodyne-cli --merge [OPTION]... MINE OLDER YOURS\n"
    "Merge MINE and YOURS, two versions of OLDER (their common ancestor), as\n"
    "git merge-file and diff3 -m merge them, and write the merged text to\n"
    "standard output.\n"
    "\n"
    "  -o, --output=FILE      write the merged text to FILE instead (through a\n"
    "                         temporary file in FILE's folder, renamed over FILE)\n"
    "  -L, --label=LABEL      the names after the conflict markers, given up to\n"
    "                         three times: MINE's, OLDER's, YOURS' (default: the\n"
    "                         file names as given)\n"
    "      --diff3            also show OLDER's lines in each conflict, after a\n"
    "                         ||||||| marker\n"
    "      --marker-size=N    markers of N characters, 1 to 1024 (default 7)\n"
    "      --ours             resolve every conflict to MINE's lines\n"
    "      --theirs           resolve every conflict to YOURS' lines\n"
    "      --union            resolve every conflict to MINE's lines and then\n"
    "                         YOURS'\n"
    "  -q, --quiet            write nothing: only the exit status tells\n"
    "      --help             show this help and exit\n"
    "\n"
    "Lines are compared byte for byte. Files that hold a zero byte are not merged.\n"
    "A name of - is standard input (for one of the three only).\n"
    "\n"
    "Exit status is 0 if the files merged without a conflict, 1 if conflicts were\n"
    "written, 2 on trouble.\n";

// Gives back the trouble status, so that parse_merge can return the call's result directly.
int merge_usage_error(const std::string& message)
{
    tell(message);
    std::fputs("Try 'verodyne-cli --merge --help' for more information.\n", stderr);
    return 2;
}

// Labels are gathered apart from `markers` because options can come before the file names, and a
// label that is not given falls back to its name.
struct MergeArguments {
    engine::MergeMarkers markers;
    std::string output; // empty: standard output
    bool quiet = false;
    std::vector<std::string> labels;
    // In the order MINE, OLDER, YOURS, which is also how a MergeSide is cast to an index. A "-"
    // stays as it was typed, for messages and labels.
    std::string names[engine::merge_sides];
};

// Numbered from 256, above the value of a character, so that no long option is taken for 'o', 'L',
// 'q' or getopt's own ':' and '?'.
enum : int { opt_merge = 256, opt_diff3, opt_marker_size, opt_ours, opt_theirs, opt_union, opt_help };

const option merge_options[] = {
    {"merge", no_argument, nullptr, opt_merge},
    {"output", required_argument, nullptr, 'o'},
    {"label", required_argument, nullptr, 'L'},
    {"diff3", no_argument, nullptr, opt_diff3},
    {"marker-size", required_argument, nullptr, opt_marker_size},
    {"ours", no_argument, nullptr, opt_ours},
    {"theirs", no_argument, nullptr, opt_theirs},
    {"union", no_argument, nullptr, opt_union},
    {"quiet", no_argument, nullptr, 'q'},
    {"help", no_argument, nullptr, opt_help},
    {nullptr, 0, nullptr, 0},
};

// Reads the command line; -1 to go on, else the exit status.
int parse_merge(int argc, char** argv, MergeArguments& a)
{
    // getopt's own messages are turned off, as the cases below word them for this command; optind
    // is set so that the scan starts at the first argument.
    opterr = 0;
    optind = 1;
    for (;;) {
        // The leading colon makes getopt return ':' for a missing value, apart from the '?' of an
        // unknown option.
        const int c = getopt_long(argc, argv, ":o:L:q", merge_options, nullptr);
        if (c == -1)
            break;
        switch (c) {
        // Already acted on by asks_for_merge; it is in the table only so that getopt accepts it.
        case opt_merge:
            break;
        case 'o':
            a.output = optarg;
            if (a.output.empty())
                return merge_usage_error("option '-o' wants a file name");
            break;
        case 'L':
            if (a.labels.size() == 3)
                return merge_usage_error("too many labels: -L is given at most three times");
            a.labels.emplace_back(optarg);
            break;
        case opt_diff3:
            a.markers.diff3 = true;
            break;
        case opt_marker_size: {
            char* end = nullptr;
            // strtol sets errno on overflow but does not clear it. The test below also turns down
            // a value without digits, and one with something after them such as "7x".
            errno = 0;
            const long n = std::strtol(optarg, &end, 10);
            if (errno != 0 || end == optarg || *end != '\0' || n < 1 || n > 1024)
                return merge_usage_error(std::string("option '--marker-size' wants a number from 1 to 1024, not '") +
                                         optarg + "'");
            a.markers.marker_size = static_cast<unsigned>(n);
            break;
        }
        case opt_ours:
            // Each of the three choices overwrites the one before, so the last given holds.
            a.markers.favor = engine::MergeMarkers::Favor::ours;
            break;
        case opt_theirs:
            a.markers.favor = engine::MergeMarkers::Favor::theirs;
            break;
        case opt_union:
            a.markers.favor = engine::MergeMarkers::Favor::both;
            break;
        case 'q':
            a.quiet = true;
            break;
        // Help is written as soon as it is met, so options after it are not looked at and no file
        // names are needed.
        case opt_help: {
            Output out;
            out.write(merge_usage_text);
            return finish(out, 0);
        }
        case ':': {
            // The option whose value is missing is the last word. A short one can end a cluster,
            // so its letter comes from optopt: "-qo" is reported as "-o".
            const std::string arg = argv[optind - 1];
            return merge_usage_error("option '" +
                                     (arg.rfind("--", 0) == 0 ? arg.substr(0, arg.find('='))
                                                              : std::string("-") + static_cast<char>(optopt)) +
                                     "' needs a value");
        }
        default: {
            const std::string arg = argv[optind - 1];
            const std::string name =
                optopt == 0 || arg.rfind("--", 0) == 0 ? arg.substr(0, arg.find('=')) : std::string("-") + static_cast<char>(optopt);
            return merge_usage_error("unknown option '" + name + "' with --merge");
        }
        }
    }
    // getopt_long has moved the options to the front, so what is left from optind on is the file
    // names.
    const int names = argc - optind;
    if (names != 3)
        return merge_usage_error(names < 3 ? "three file names are needed: MINE OLDER YOURS" : "too many file names");
    int stdin_names = 0;
    for (int s = 0; s < engine::merge_sides; ++s) {
        a.names[s] = argv[optind + s];
        stdin_names += a.names[s] == "-" ? 1 : 0;
    }
    // Standard input can be read through only once, so a second "-" would find nothing left.
    if (stdin_names > 1)
        return merge_usage_error("standard input (-) can be only one of the three files");
    // Labels are taken by position: with -L a -L b, MINE is named "a", OLDER "b", and YOURS keeps
    // its file name.
    for (int s = 0; s < engine::merge_sides; ++s)
        a.markers.labels[s] = s < static_cast<int>(a.labels.size()) ? a.labels[static_cast<std::size_t>(s)] : a.names[s];
    return -1;
}

// The loader opens by path, so standard input is given one. The pointer can lead into `name`,
// which must outlive its use. A file really called "-" can be given as "./-".
const char* open_name(const std::string& name)
{
    return name == "-" ? "/dev/stdin" : name.c_str();
}

const char* side_word(engine::MergeSide side)
{
    switch (side) {
    case engine::MergeSide::mine:
        return "MINE";
    case engine::MergeSide::older:
        return "OLDER";
    case engine::MergeSide::yours:
        break;
    }
    return "YOURS";
}

// Lets the merge write to an Output, which is held by reference and must outlive this object.
class ToOutput final : public engine::MergeOutput {
public:
    explicit ToOutput(Output& out) : out_(out) {}
    void write(std::string_view bytes) override { out_.write(bytes); }

private:
    Output& out_;
};

// Counts conflicts and writes nothing (-q).
class Nowhere final : public engine::MergeOutput {
public:
    // The bytes are dropped here, but the MergeWriter in front still counts the conflicts, which
    // is what the exit status needs.
    void write(std::string_view) override {}
};

} // namespace

// Only the whole word counts, not an abbreviation of it. The search ends at "--", since what
// follows are names, even one spelled "--merge".
bool asks_for_merge(int argc, char** argv) noexcept
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--")
            return false;
        if (arg == "--merge")
            return true;
    }
    return false;
}

int run_merge(int argc, char** argv)
{
    MergeArguments a;
    if (const int status = parse_merge(argc, argv, a); status >= 0)
        return status;

    engine::MergeLoad load =
        engine::load_merge_files(open_name(a.names[0]), open_name(a.names[1]), open_name(a.names[2]));
    if (!load.ok) {
        // `failed` says which side could not be loaded and picks the name as the user gave it, not
        // the path that was opened.
        const std::string& name = a.names[static_cast<int>(load.failed)];
        tell(std::string(load.out_of_memory ? "Not enough memory to load " : "Unable to open ") +
             side_word(load.failed) + ": " + name + ": " + engine::reason_text(load.error_number));
        return 2;
    }

    // The merge wants a stop flag; nothing here sets it, so the merge is not cut short.
    std::atomic<bool> stop{false};
    engine::MergeOptions options;
    // The choice is needed twice: here for the merge itself, and in `markers` for the writer that
    // puts out the conflicts.
    options.diff3 = a.markers.diff3;

    // The merge into `out`: 0 or 1 as it had conflicts, 2 (told) when it could not be made.
    const auto merge_into = [&](engine::MergeOutput& out) {
        engine::MergeWriter writer(a.markers, out);
        const engine::MergeOutcome r =
            engine::merge_loaded(load.files[0], load.files[1], load.files[2], options, writer, stop);
        if (r.end == engine::MergeEnd::binary) {
            tell("Cannot merge binary files: " + a.names[static_cast<int>(r.binary_side)]);
            return 2;
        }
        // With the stop flag left false and binary files dealt with above, what remains is told as
        // a lack of memory.
        if (r.end != engine::MergeEnd::completed) {
            tell("Not enough memory to merge the files");
            return 2;
        }
        return writer.conflicts() > 0 ? 1 : 0;
    };

    // Tested before the output name, so with -q a file named by -o is neither made nor changed.
    if (a.quiet) {
        Nowhere nowhere;
        return merge_into(nowhere);
    }

    if (a.output.empty()) {
        Output out(1);
        ToOutput to(out);
        const int status = merge_into(to);
        // Trouble has been told already and goes straight back; otherwise `finish` settles the
        // status, as output can still fail at the end.
        return status == 2 ? 2 : finish(out, status);
    }
    // -o: the file is whole, old or new; a merge that cannot be made leaves it as it was.
    int status = 2;
    bool merged = false; // the merge ran (else the file could not even be begun)
    std::string reason;
    const bool saved = engine::save_through_temporary(
        a.output,
        [&](int fd) {
            Output out(fd);
            ToOutput to(out);
            status = merge_into(to);
            merged = true;
            // A result other than 0 tells the save to give up, so the temporary file does not take
            // the place of the old one. Status 1 goes on: a merge with conflicts is saved, markers
            // included.
            if (status == 2)
                return ECANCELED;
            // Flushed before the error is read, as a full disk may show only when the last
            // buffered bytes are written.
            out.flush();
            return out.error();
        },
        reason);
    // Told only if merge_into has not told it. A merge with conflicts that meets a full disk has
    // status 1 and gets this message; binary files left status 2 with `merged` set and get no
    // second one; a temporary file that could not be made leaves `merged` false and is told here.
    if (!saved && (!merged || status != 2)) {
        tell("cannot write " + a.output + ": " + reason);
        return 2;
    }
    return status;
}

} // namespace verodyne::cli
