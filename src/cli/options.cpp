// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/options.hpp"

#include "engine/folder_compare.hpp"

#include "cli/output.hpp"
#include "verodyne/version.hpp"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <getopt.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

namespace verodyne::cli {

namespace {

// The adjoining literals form one string that --help writes in a single piece. The limits and
// defaults told here are copies: 1 to 1000 rows, 0 to 10 tabs and width 130 are set by row_limits,
// tab_limits and the Options defaults, so a change there must be made here too.
constexpr const char* usage_text =
    "Usage: verodyne-cli [OPTION]... OLD NEW\n"
    "  or:  verodyne-cli --merge [OPTION]... MINE OLDER YOURS\n"
    "Compare the Old File OLD with the New File NEW.\n"
    "Two folders: their entries, as diff compares them; with -r, all below them too.\n"
    "With --merge, merge MINE and YOURS, two versions of OLDER, as git merge-file\n"
    "does (its options: verodyne-cli --merge --help).\n"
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
    "  -i, --ignore-case      text: upper and lower case letters compare equal\n"
    "  -w, --ignore-all-space  text: white space takes no part\n"
    "  -b, --ignore-space-change  text: a run of white space compares equal to any\n"
    "                         other, and none at a line's end\n"
    "  -I, --ignore-matching-lines=RE  text: pass over the changes whose every line\n"
    "                         matches the basic regular expression RE (may be given\n"
    "                         more than once)\n"
    "  -n, --nearest          text: choose between deletion and insertion by the\n"
    "                         nearer match (better on large or much-changed files)\n"
    "      --best-match       text: the fewest deleted and inserted lines (as diff finds\n"
    "                         them) in place of the look-ahead walk\n"
    "  -u, --unified[=N]      text: a unified diff with N lines of context (default\n"
    "                         3) from Best Match, as diff -u writes it\n"
    "  -U N                   the same as --unified=N\n"
    "  -p, --show-c-function  with -u: each hunk's header shows the nearest line\n"
    "                         before it that starts with a letter, $ or _\n"
    "  -F, --show-function-line=RE  with -u: the same with lines that match RE\n"
    "      --normal           text: diff's default format (\"2,3c2\", \"< \", \"---\",\n"
    "                         \"> \") from Best Match\n"
    "  -y, --side-by-side     text: the two files side by side, as diff -y writes them\n"
    "  -W, --width=N          with -y: N columns in all (default 130)\n"
    "      --suppress-common-lines  with -y: only the lines that differ\n"
    "      --label=LABEL      the name of a file in the headers of -u (twice: the\n"
    "                         Old File's, then the New File's)\n"
    "  -N, --new-file         a file that is not there compares as an empty file\n"
    "  -q, --brief            only tell whether the files differ: \"Files OLD and NEW\n"
    "                         differ\" and the exit status\n"
    "      --color[=WHEN]     colour deleted lines red, inserted lines green and hunk\n"
    "                         lines cyan; WHEN is auto (the default: only on a\n"
    "                         terminal), always or never\n"
    "      --rows N           hex: records per batch, 1 to 1000 (default 10); also\n"
    "                         -r N before two names of files that are not folders\n"
    "  -s, --report-identical-files  write \"Files OLD and NEW are identical\" when\n"
    "                         they compare equal, as diff -s does, then tell on\n"
    "                         standard error what was found: that the files are\n"
    "                         identical, or the counts of differences; with -r,\n"
    "                         list identical files as diff -s does\n"
    "  -r, --recursive        compare two folders and all below them as diff -rq\n"
    "                         does (a link stands for the file or folder it leads\n"
    "                         to); a folder and a file: the file of that name in\n"
    "                         the folder; with -u, a patch of the whole tree, new\n"
    "                         and removed files included, as diff -ruN writes it\n"
    "      --exclude=PATTERN  folders: leave out names that match the shell\n"
    "                         PATTERN (may be given more than once)\n"
    "      --no-dereference   with -r: compare links by their targets, never\n"
    "                         follow them\n"
    "      --help             show this help and exit\n"
    "      --version          show the version, the licence and exit\n"
    "\n"
    "A name of - is standard input (named twice, it is compared with itself).\n"
    "Options may come before or after the names; -- ends them, for a name that\n"
    "starts with -.\n"
    "\n"
    "Letters that mean something else than in diff and cmp: -x (diff: exclude),\n"
    "-c (diff: context format), -a (diff: all as text), -l (diff: paginate; cmp:\n"
    "list bytes), -t (diff: expand tabs), -n (diff: RCS format; cmp: byte limit),\n"
    "-s (cmp: silent).\n"
    "\n"
    "Exit status is 0 if the files compare equal, 1 if they differ, 2 on trouble.\n";

// Returns the exit status 2 so that a caller can refuse the command line in one statement, return
// usage_error(...). number() drops that status and gives false instead, so its callers return the
// 2 themselves.
int usage_error(const std::string& message)
{
    tell(message);
    std::fputs("Try 'verodyne-cli --help' for more information.\n", stderr);
    return 2;
}

// The values of long options without a letter.
constexpr int rows_option = 256;
// Values from 256 up lie outside the range of a char, so in the switch over getopt's result they
// cannot clash with the letter of an option.
constexpr int normal_option = 257;
constexpr int suppress_option = 258;
constexpr int label_option = 259;

// Each flag field is null, so getopt_long returns the val field itself. T, C, M, K, R, E, D, h and
// V are missing from the short option string, which makes them long-only: -h is refused while
// --help works. 'R' is kept apart from 'r' so that --recursive never takes a number. The row of
// nulls at the end stops getopt_long as well as the loops over this table.
const option long_options[] = {
    {"hex", no_argument, nullptr, 'x'},
    {"checksum", no_argument, nullptr, 'c'},
    {"show-all", no_argument, nullptr, 'a'},
    {"ignore-leading", no_argument, nullptr, 'l'},
    {"ignore-trailing", no_argument, nullptr, 't'},
    {"ignore-blank-lines", no_argument, nullptr, 'B'},
    {"tabs", required_argument, nullptr, 'T'},
    {"strip-trailing-cr", no_argument, nullptr, 'C'},
    {"ignore-case", no_argument, nullptr, 'i'},
    {"ignore-all-space", no_argument, nullptr, 'w'},
    {"ignore-space-change", no_argument, nullptr, 'b'},
    {"ignore-matching-lines", required_argument, nullptr, 'I'},
    {"nearest", no_argument, nullptr, 'n'},
    {"best-match", no_argument, nullptr, 'M'},
    {"unified", optional_argument, nullptr, 'u'},
    {"brief", no_argument, nullptr, 'q'},
    {"color", optional_argument, nullptr, 'K'},
    {"rows", required_argument, nullptr, rows_option},
    {"show-c-function", no_argument, nullptr, 'p'},
    {"show-function-line", required_argument, nullptr, 'F'},
    {"normal", no_argument, nullptr, normal_option},
    {"side-by-side", no_argument, nullptr, 'y'},
    {"width", required_argument, nullptr, 'W'},
    {"suppress-common-lines", no_argument, nullptr, suppress_option},
    {"label", required_argument, nullptr, label_option},
    {"new-file", no_argument, nullptr, 'N'},
    {"recursive", no_argument, nullptr, 'R'},
    {"exclude", required_argument, nullptr, 'E'},
    {"no-dereference", no_argument, nullptr, 'D'},
    {"report-identical-files", no_argument, nullptr, 's'},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {nullptr, 0, nullptr, 0},
};

// The name of the option that getopt refused, as it was typed: "-q", "--bogus" (without
// any "=value"), "--he" (which names more than one).
std::string refused_option(char** argv)
{
    // getopt moves optind on only when it is done with a word. For a bad letter inside a group
    // this is therefore the word before: with "--color=never -Zx" it is "--color=never" while
    // optopt is 'Z'. That is why a leading "--" alone does not prove that a long option was
    // refused.
    const std::string arg = argv[optind - 1];
    if (arg.rfind("--", 0) == 0) {
        const std::string name = arg.substr(0, arg.find('='));
        // A long option with a value that it does not take reports the option's letter;
        // a short option after a long one reports its own.
        bool long_refused = optopt == 0;
        // Finds the case of a value that was not wanted: "--hex=1" sets optopt to 'x', the table's
        // entry with that value is named hex, and the word has a "=", so "--hex" is reported
        // rather than "-x".
        for (const option* o = long_options; o->name != nullptr; ++o)
            if (o->val == optopt && name == std::string("--") + o->name && arg.find('=') != std::string::npos)
                long_refused = true;
        if (long_refused)
            return name;
    }
    // Reached for a refused letter, which optopt holds even when it stands in the middle of a
    // group.
    return std::string("-") + static_cast<char>(optopt);
}

// The option whose value getopt has just given, as it was typed: "-r", "--rows",
// "--ta" (abbreviated), without any "=value".
std::string typed_option(char** argv, bool is_long, char letter)
{
    if (!is_long)
        return std::string("-") + letter;
    // Compares pointers, not text. For "--rows 5" optarg is the whole last word, so the option is
    // two words before optind; for "--rows=5" optarg points into the last word, which holds the
    // option itself. Must be called before the next getopt_long call moves optind, and only when
    // optarg is set or is_long is false.
    const bool value_apart = optarg == argv[optind - 1];
    const std::string arg = argv[optind - (value_apart ? 2 : 1)];
    return arg.substr(0, arg.find('='));
}

// Tells a possible row count after -r from a file name or another option. parted_groups and the
// 'r' case both ask it, so they agree on which word belongs to -r. Signs and spaces do not count
// as digits, and the range is not looked at.
bool all_digits(const char* text) noexcept
{
    // Without this test the loop below would run zero times and an empty word would pass as a
    // number.
    if (*text == '\0')
        return false;
    for (; *text != '\0'; ++text)
        if (*text < '0' || *text > '9')
            return false;
    return true;
}

// Both ends belong to the range: with tab_limits 0 and 10 are accepted and 11 is refused.
struct Limits {
    long low;
    long high;
};
constexpr Limits row_limits{1, 1000};
constexpr Limits tab_limits{0, 10};
// The upper ends are small enough for the casts to unsigned, uint32_t and uint64_t in
// parse_arguments to keep the value, since number() has checked the range before them.
constexpr Limits width_limits{1, 1000000};

// The number that `option` was given; false (after the message) when it is not one in
// the limits.
bool number(const char* text, const std::string& option, Limits limits, long& n)
{
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so a value left from an
    // earlier call would make a good number look bad.
    errno = 0;
    n = std::strtol(text, &end, 10);
    // Each test catches another case: errno a number too large for long, end == text a word
    // without digits, *end a tail as in "5s", and the limits the rest. n has been written even
    // when the result is false, so callers must not use it then.
    if (errno == 0 && end != text && *end == '\0' && n >= limits.low && n <= limits.high)
        return true;
    usage_error("option '" + option + "' wants a number from " + std::to_string(limits.low) + " to " +
                std::to_string(limits.high) + ", not '" + text + "'");
    return false;
}

// Takes the words one by one through getopt_long, then settles what depends on the names, and last
// refuses combinations that do not go together. The result is -1 to go on, else an exit status.
// Options may be partly filled when a status is returned. Text from argv must be copied into
// strings here, since the words belong to parse() and end with it.
int parse_arguments(int argc, char** argv, Options& a)
{
    // Silences getopt's own messages; the ':' and default cases below word them instead.
    opterr = 0;
    // The word of digits typed after a lone -r, kept until the names show whether it is a row
    // count or a name.
    const char* rows_after_r = nullptr;
    long number_given = 0;
    for (;;) {
        // getopt_long writes the index only for a long option, so it must start at -1 on each
        // turn: long_index >= 0 is how the cases below know which way the option was typed.
        int long_index = -1;
        // The leading ':' makes a missing value come back as ':' instead of '?'. "r::" takes a
        // number only when it is joined on, as in -r5. A short u takes none, so the count of
        // context lines needs -U N or --unified=N.
        const int c = getopt_long(argc, argv, ":xcaltBnsr::uU:qiwbI:pF:yW:N", long_options, &long_index);
        if (c == -1)
            break;
        switch (c) {
        case 'x':
            a.mode = engine::Mode::hex;
            break;
        case 'c':
            a.mode = engine::Mode::checksum;
            break;
        case 'a':
            a.text.show_all = true;
            a.hex.show_all = true;
            break;
        case 'l':
            a.text.ignore_leading = true;
            break;
        case 't':
            a.text.ignore_trailing = true;
            break;
        case 'B':
            a.text.ignore_blank_lines = true;
            break;
        case 'C':
            a.text.ignore_line_ends = true;
            break;
        case 'i':
            a.text.ignore_case = true;
            break;
        case 'w':
            a.text.ignore_all_space = true;
            break;
        case 'b':
            a.text.ignore_space_change = true;
            break;
        case 'I': {
            // The filter is made at the first -I and later ones add to the same one. add() gives
            // an empty string when it took the expression, else the reason to show.
            if (!a.ignore_lines)
                a.ignore_lines = std::make_shared<engine::LineFilter>();
            const std::string why = a.ignore_lines->add(optarg);
            if (!why.empty())
                return usage_error("option '" + typed_option(argv, long_index >= 0, 'I') +
                                   "' wants a basic regular expression: '" + optarg + "': " + why);
            // A plain pointer into the filter that a.ignore_lines owns. Copies of Options share
            // that filter, so the pointer holds as long as one of them lives; replacing
            // a.ignore_lines would need this set again.
            a.text.ignore_lines = a.ignore_lines.get();
            break;
        }
        case 'n':
            a.text.nearest_match = true;
            break;
        case 'M':
            a.text.best_match = true;
            break;
        case 'q':
            a.brief = true;
            break;
        case 'K':
            // Set first so that --color without a value means auto. With a value, parse_colour
            // overwrites it or the command line is refused.
            a.colour = ColourChoice::automatic;
            if (optarg != nullptr && !parse_colour(optarg, a.colour))
                return usage_error("option '" + typed_option(argv, true, 'K') + "' wants auto, always or never, not '" +
                                   optarg + "'");
            break;
        case 'u':
            a.unified = true;
            // Without a number the context is left alone: it stays 3, or what an earlier option
            // set, so "-U 5 -u" still gives 5 lines.
            if (optarg == nullptr)
                break;
            [[fallthrough]];
        case 'U': {
            char* end = nullptr;
            errno = 0;
            const unsigned long long n = std::strtoull(optarg, &end, 10);
            constexpr unsigned long long most = 1000000000;
            // strtoull accepts a minus sign and wraps the value round to a huge one, so the sign
            // is tested by itself. An empty value fails at end == optarg, and "3x" at *end.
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
        case 'D':
            a.no_dereference = true;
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
        case rows_option:
        case 'W':
        case 'T': {
            // Only a joined number such as -r5 gets here with 'r', perhaps from a group like
            // "-xr5", so the name is spelt out. rows_option has no letter, but it can only be
            // typed as a long option, and then typed_option reads the word and ignores the letter.
            const std::string name = c == 'r' ? "-r" : typed_option(argv, long_index >= 0, static_cast<char>(c));
            if (!number(optarg, name, c == 'T' ? tab_limits : c == 'W' ? width_limits : row_limits, number_given))
                return 2;
            if (c == 'T')
                a.text.tab_count = static_cast<unsigned>(number_given);
            else if (c == 'W')
                a.width = static_cast<std::uint64_t>(number_given);
            else
                a.hex.batch_size = static_cast<std::uint32_t>(number_given);
            break;
        }
        case 'p':
        case 'F': {
            // -p and -F fill one filter between them, so both may be given and each may be
            // repeated.
            if (!a.function_lines)
                a.function_lines = std::make_shared<engine::LineFilter>();
            // diff's -p: a line that starts with a letter, a dollar sign or an underscore.
            const std::string pattern = c == 'p' ? "^[[:alpha:]$_]" : optarg;
            const std::string why = a.function_lines->add(pattern);
            if (!why.empty())
                return usage_error("option '" + typed_option(argv, long_index >= 0, 'F') +
                                   "' wants a basic regular expression: '" + pattern + "': " + why);
            break;
        }
        case normal_option:
            a.normal = true;
            break;
        case 'y':
            a.side_by_side = true;
            break;
        case suppress_option:
            a.suppress_common = true;
            break;
        case label_option:
            // The headers have two files to name, so a third label is refused instead of replacing
            // an earlier one.
            if (a.labels.size() == 2)
                return usage_error("option '--label' may be given only twice");
            a.labels.emplace_back(optarg);
            break;
        case 'N':
            a.new_file = true;
            break;
        // Help and version end the parse where they stand: a mistake typed before them is still
        // reported, while whatever follows them is not looked at.
        case 'h': {
            Output out;
            out.write(usage_text);
            return finish(out, 0);
        }
        case 'V': {
            Output out;
            out.write("verodyne-cli " VERODYNE_VERSION "\n" VERODYNE_VERSION_NOTICE);
            return finish(out, 0);
        }
        case ':': {
            // An option that takes a value, short or long (perhaps abbreviated).
            const std::string arg = argv[optind - 1];
            // A value can only be missing at the end of the command line, so the last word holds
            // the option. A long one is shown as typed; in a group such as "-xW" only optopt tells
            // which letter wanted the value.
            return usage_error("option '" +
                               (arg.rfind("--", 0) == 0 ? arg : std::string("-") + static_cast<char>(optopt)) +
                               "' needs a value");
        }
        default: {
            const std::string name = refused_option(argv);
            // optopt is 0 for a long name that is unknown or ambiguous. When it is set, the option
            // exists and was refused for its "=value".
            if (name.rfind("--", 0) == 0 && optopt != 0)
                return usage_error("option '" + name + "' takes no value");
            // Counts the long options that start with what was typed: "--no" fits --normal and
            // --no-dereference, so it is ambiguous, while "--bogus" fits none and is unknown. The
            // size test keeps short options such as "-Z" and a bare "--" out of the count.
            std::size_t matches = 0;
            for (const option* o = long_options; o->name != nullptr; ++o)
                matches += name.size() > 2 && std::string("--").append(o->name).rfind(name, 0) == 0 ? 1 : 0;
            if (matches > 1)
                return usage_error("option '" + name + "' is ambiguous");
            return usage_error("unknown option '" + name + "'");
        }
        }
    }
    // By now getopt has moved the options and their values in front of the names, so the words
    // before optind are the switches even when they were typed after a name: "OLD -u NEW" gives
    // "-u". A group that parted_groups split shows in its split form, "-r -s" for "-rs".
    for (int i = 1; i < optind; ++i)
        a.switches.append(i > 1 ? " " : "").append(argv[i]);
    std::vector<char*> names(argv + optind, argv + argc);
    if (rows_after_r != nullptr) {
        // The digits count rows only when two names remain without them and neither is a folder:
        // "-r 5 a.bin b.bin" sets batches of 5 records.
        if (names.size() == 2 && !engine::is_folder(names[0]) && !engine::is_folder(names[1])) {
            // The range is checked only here, because as a name any digits will do: "-r 2000 NEW"
            // compares a file or folder called 2000.
            if (!number(rows_after_r, "-r", row_limits, number_given))
                return 2;
            a.hex.batch_size = static_cast<std::uint32_t>(number_given);
        } else {
            // Otherwise -r was the recursive one and the digits were a name. "-r 5 NEW" leaves one
            // name, so 5 goes in front of it and becomes OLD. With two folders after the number
            // there are now three names, and the count below refuses them.
            a.recursive = true;
            names.insert(names.begin(), const_cast<char*>(rows_after_r));
        }
    }
    // Must come after the digits have been settled, since that can add a name.
    if (names.size() != 2)
        return usage_error(names.size() < 2 ? "two file names are needed: OLD NEW" : "too many file names");
    // Counts the styles asked for, not the options: the same one given twice still adds up to 1.
    if (int(a.unified) + int(a.normal) + int(a.side_by_side) > 1)
        return usage_error("conflicting output style options");
    // With -r a unified diff is let through in hex and checksum mode too; --normal and
    // --side-by-side are refused with -r whatever the mode.
    if (a.unified && a.mode != engine::Mode::text && !a.recursive)
        return usage_error("a unified diff is made of text lines: not with --hex or --checksum");
    if ((a.normal || a.side_by_side) && (a.mode != engine::Mode::text || a.recursive))
        return usage_error(std::string("option '") + (a.normal ? "--normal" : "--side-by-side") +
                           "' is for two text files: not with --hex, --checksum or -r");
    // Copies the text: the pointers in names lead into words that are gone once parse() returns.
    a.old_name = names[0];
    a.new_name = names[1];
    return -1;
}

// -r once took a number of rows, also within a group of letters ("-xr5"); a group with
// other letters after the r ("-rs") is -r and the rest, parted here for getopt.
std::vector<std::string> parted_groups(int argc, char** argv)
{
    // Works on a copy, so the caller's argv stays as it is and the list can grow. The loop starts
    // at 1 to leave out the program's name.
    std::vector<std::string> args(argv, argv + argc);
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Options may follow the names (getopt takes them in any order) until "--".
        if (arg == "--")
            break;
        // A lone "-" is the name of standard input, not a group of letters.
        if (arg.size() < 2 || arg[0] != '-')
            continue;
        if (arg[1] == '-') {
            // A long option's value given apart is not an option.
            const std::string name = arg.substr(2);
            // Skips the next word when it is the value of this option, so that the value in
            // "--exclude -rs" is not parted. Names may be abbreviated, hence the comparison by
            // prefix: "--exc" fits "exclude". The list must hold each long option with a required
            // value; those with an optional one take it only after "=", so they are not in it.
            if (name.find('=') == std::string::npos && !name.empty())
                for (const char* takes :
                     {"tabs", "rows", "exclude", "ignore-matching-lines", "show-function-line", "width", "label"})
                    if (std::string_view(takes).substr(0, name.size()) == name) {
                        ++i;
                        break;
                    }
            continue;
        }
        const std::size_t r = arg.find('r');
        const std::size_t u = arg.find_first_of("UIFW"); // takes the rest, or the next word
        if (u != std::string::npos && (r == std::string::npos || u < r)) {
            i += u + 1 == arg.size() ? 1 : 0;
            continue;
        }
        if (r == std::string::npos)
            continue;
        if (r + 1 == arg.size()) {
            ++i; // perhaps a number of rows after it: looked at once all is parsed
            // Digits after the r are stepped over as its possible number. Any other word is
            // stepped back to, so that the loop looks at it next: in "-r -rs" the second group
            // still needs parting.
            if (i < args.size() && !all_digits(args[i].c_str()))
                --i;
            continue;
        }
        // A digit right after the r stays joined for getopt's optional value: "-xr5" gives 5 rows.
        // "-r5s" is kept whole as well and is later refused, since "5s" is not a number.
        if (arg[r + 1] >= '0' && arg[r + 1] <= '9')
            continue;
        // "-xrs" becomes "-xr" and "-s". The loop comes to the new word next, so a further r in it
        // is parted too. The new word is built before the insertion, which can move the strings
        // and leave arg dangling; the line after it must therefore use args[i] and not arg.
        args.insert(args.begin() + static_cast<std::ptrdiff_t>(i) + 1, "-" + arg.substr(r + 1));
        args[i].resize(r + 1);
    }
    return args;
}

} // namespace

// Parts the groups first, then hands getopt an array of its own to reorder, so the caller's argv
// keeps its order. The scan relies on getopt's global optind standing at its starting value, so a
// second call in the same process would need it reset.
int parse(int argc, char** argv, Options& options)
{
    std::vector<std::string> args = parted_groups(argc, argv);
    std::vector<char*> pointers;
    // getopt_long wants writable char pointers. They lead into the strings of args, so args must
    // not grow or change from here until the parse is done.
    for (std::string& arg : args)
        pointers.push_back(arg.data());
    // Ends the array with a null as argv does. It is not counted in the argc passed below, which
    // is the size of args because parting can add words.
    pointers.push_back(nullptr);
    return parse_arguments(static_cast<int>(args.size()), pointers.data(), options);
}

} // namespace verodyne::cli
