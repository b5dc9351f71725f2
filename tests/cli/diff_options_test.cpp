// SPDX-License-Identifier: GPL-3.0-or-later
// diff's own options on the command line, run beside GNU diff on the same pairs: the
// text options (-i -w -b -I) in the unified format and in --brief, Best Match's and the
// walk's result lines under -I, and diff's other formats (--normal, -y with -W and
// --suppress-common-lines, -p and -F in the headers of -u, --label, -N), two folders
// without -r, standard input against itself, -s, and the time of standard input in a
// unified header.

#include "../engine/fixtures.hpp"
#include "run_process.hpp"

#include <gtest/gtest.h>

#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <regex>
#include <sys/stat.h>
#include <unistd.h>

namespace verodyne::test {
namespace {

const std::string cli = VERODYNE_CLI_PATH;
const std::string gnu_diff = "/usr/bin/diff";

ProcessResult run(std::vector<std::string> args)
{
    args.insert(args.begin(), cli);
    return run_process(args);
}

struct Pair {
    const char* name;
    std::string old_bytes;
    std::string new_bytes;
};

// Pairs whose differences lie in case, white space and comment lines, each put only one
// way by the fewest changes.
const Pair text_pairs[] = {
    {"case", "Alpha\nbeta\nGAMMA\ndelta\n", "alpha\nbeta\ngamma\nDelta\n"},
    {"spaces inside lines", "a b\nc  d\ne\tf\nkeep\n", "a  b\ncd\ne f\nkeep\n"},
    {"spaces at the ends", "  lead\ntrail  \nmid\n", "lead\ntrail\n mid \n"},
    {"carriage returns", "one\r\ntwo\r\nthree\n", "one\ntwo \r\nthree\r\n"},
    {"tabs against spaces", "\tx = 1;\n\ty = 2;\nend\n", "        x = 1;\n    y  =  2;\nEnd\n"},
    {"comments changed", "int a;\n# first\nint b;\n# second\nint c;\n", "int a;\n# 1st\nint b;\n# 2nd\nint C;\n"},
    {"a comment beside a real change", "x\n# note\ny\n", "x\n# other note\nY\n"},
    {"comments near other changes",
     "1\n2\n3\n4\n5\n# a\n6\n7\n8\n9\n10\n11\n12\n# b\n13\n14\n",
     "1\n2\nthree\n4\n5\n# A\n6\n7\n8\n9\nten\n11\n12\n# B\n13\n14\n"},
    {"only comments differ", "a\n# old\nb\n#\n", "a\n# new\nb\n# more\n"},
    {"lines added and removed", "keep\n# drop me\nkeep 2\n", "keep\nkeep 2\n# added\n"},
    {"no final line end", "Last", "last"},
};

const std::vector<std::vector<std::string>> text_options = {
    {"-i"},
    {"--ignore-case"},
    {"-w"},
    {"-b"},
    {"--ignore-space-change"},
    {"-I", "^#"},
    {"--ignore-matching-lines=^# [0-9a-z]*$"},
    {"-I", "^#", "-I", "[A-Z]"},
    {"-I", "^# \\(old\\|new\\|more\\)\\?$"},
    {"-iw"},
    {"-b", "-I", "^#"},
    {"-i", "-I", "^#"},
};

class DiffOptions : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (::access(gnu_diff.c_str(), X_OK) != 0)
            GTEST_SKIP() << "GNU diff is not installed";
    }
    // A file in the test's folder, in the folders its name gives (made as needed).
    std::string file(const std::string& name, const std::string& bytes)
    {
        std::filesystem::create_directories((dir_.path() / name).parent_path());
        return dir_.write(name, bytes);
    }

    // Runs both programs with the same options on every pair and compares what they write
    // and their status.
    void beside_diff(const Pair* pairs, std::size_t n, const std::vector<std::vector<std::string>>& options,
                     const std::vector<std::string>& format)
    {
        for (std::size_t k = 0; k < n; ++k) {
            const Pair& p = pairs[k];
            const std::string o = file("old", p.old_bytes);
            const std::string nw = file("new", p.new_bytes);
            for (const std::vector<std::string>& opts : options) {
                std::vector<std::string> args = format;
                args.insert(args.end(), opts.begin(), opts.end());
                args.push_back(o);
                args.push_back(nw);
                const ProcessResult ours = run(args);
                args.insert(args.begin(), gnu_diff);
                const ProcessResult diff = run_process(args);
                EXPECT_EQ(ours.out, diff.out) << p.name << ": " << shown(args);
                EXPECT_EQ(ours.status, diff.status) << p.name << ": " << shown(args) << "\n" << ours.err;
            }
        }
    }

    TempDir dir_;
};

TEST_F(DiffOptions, TextOptionsInUnifiedDiffsAsDiffHasThem)
{
    for (const char* context : {"0", "1", "3"})
        beside_diff(text_pairs, std::size(text_pairs), text_options, {"-U", context});
}

TEST_F(DiffOptions, TextOptionsInBriefAsDiffHasThem)
{
    beside_diff(text_pairs, std::size(text_pairs), text_options, {"-q"});
}

// A change whose lines all match -I is left out of the result lines of the walk and of
// Best Match; one with a line that does not match is shown whole, its matching lines too.
TEST_F(DiffOptions, MatchedChangesLeaveTheResultLines)
{
    const std::string o = file("old", "a\n# one\nb\n# two\nc\n");
    const std::string n = file("new", "a\n# 1\nb\n# 2\nC\nd\n");
    const std::pair<const char*, const char*> ways[] = {
        {"--nearest", "Ins(#0003) # 2 \nIns(#0004) C \nIns(#0005) d \nDel(#0003) # two \nDel(#0004) c \n"},
        {"--best-match", "Del(#0003) # two \nDel(#0004) c \nIns(#0003) # 2 \nIns(#0004) C \nIns(#0005) d \n"},
    };
    for (const auto& [how, lines] : ways) {
        ProcessResult r = run({how, "-I", "^#", o, n});
        EXPECT_EQ(r.out, lines) << how;
        EXPECT_EQ(r.status, 1) << how;
        r = run({how, "-I", "^#", "-I", "^[a-dC]$", "-s", o, n});
        EXPECT_EQ(r.out, "Files " + o + " and " + n + " are identical\n") << how;
        EXPECT_EQ(r.status, 0) << how;
    }
    // Without -I the same files differ in every changed line.
    EXPECT_EQ(run({"--best-match", o, n}).out,
              "Del(#0001) # one \nIns(#0001) # 1 \nDel(#0003) # two \nDel(#0004) c \nIns(#0003) # 2 \n"
              "Ins(#0004) C \nIns(#0005) d \n");
}

// Best Match changes no more lines than diff on generated pairs of tens of thousands of
// lines, large enough that the search is cut at anchors: reversed, shuffled, blocks
// moved, and a few or many lines changed.
TEST_F(DiffOptions, BestMatchChangesNoMoreLinesThanDiffOnGeneratedShapes)
{
    static const char* const frequent[] = {"", "}", "{", "    return 0;", "        break;", "    }"};
    std::mt19937 rng(41);
    std::vector<std::string> lines;
    for (int i = 0; i < 30000; ++i)
        lines.push_back(rng() % 100 < 35 ? frequent[rng() % std::size(frequent)]
                                         : "    value" + std::to_string(rng() % 9000) + " = f(" +
                                               std::to_string(rng() % 50) + ");");
    const auto joined = [](const std::vector<std::string>& ls) {
        std::string s;
        for (const std::string& l : ls)
            s += l + "\n";
        return s;
    };
    const auto changed = [&](int percent) {
        std::vector<std::string> c = lines;
        for (std::string& l : c)
            if (static_cast<int>(rng() % 100) < percent)
                l = "changed " + std::to_string(rng());
        return c;
    };
    const auto moved = [&] {
        std::vector<std::string> c = lines;
        for (int m = 0; m < 10; ++m) {
            const std::size_t from = rng() % (c.size() - 300);
            std::vector<std::string> block(c.begin() + static_cast<std::ptrdiff_t>(from),
                                           c.begin() + static_cast<std::ptrdiff_t>(from + 300));
            c.erase(c.begin() + static_cast<std::ptrdiff_t>(from), c.begin() + static_cast<std::ptrdiff_t>(from + 300));
            c.insert(c.begin() + static_cast<std::ptrdiff_t>(rng() % c.size()), block.begin(), block.end());
        }
        return c;
    };
    std::vector<std::string> reversed(lines.rbegin(), lines.rend());
    std::vector<std::string> shuffled = lines;
    std::shuffle(shuffled.begin(), shuffled.end(), rng);
    const std::pair<const char*, std::vector<std::string>> shapes[] = {
        {"reversed", reversed}, {"shuffled", shuffled}, {"moved", moved()},
        {"1 % changed", changed(1)}, {"20 % changed", changed(20)},
    };
    const std::string o = file("old", joined(lines));
    for (const auto& [name, shape] : shapes) {
        const std::string n = file("new", joined(shape));
        const ProcessResult ours = run({"--best-match", o, n});
        const ProcessResult diff = run_process({gnu_diff, o, n});
        ASSERT_EQ(ours.status, 1) << name << ours.err;
        const auto count = [](const std::string& out, bool marked) {
            std::size_t k = 0;
            for (std::size_t at = 0; at < out.size(); at = out.find('\n', at) + 1) {
                if (!marked || out[at] == '<' || out[at] == '>')
                    ++k;
                if (out.find('\n', at) == std::string::npos)
                    break;
            }
            return k;
        };
        EXPECT_LE(count(ours.out, false), count(diff.out, true)) << name;
    }
}

// Two folders with -r: pairs that differ only in what the options leave out are the same,
// in what is written and in the status, as diff -rq has them.
TEST_F(DiffOptions, FoldersCompareTheirFilesUnderTheTextOptions)
{
    file("old/case", "Alpha\n");
    file("new/case", "alpha\n");
    file("old/sub/space", "a b\n");
    file("new/sub/space", "a  b \n");
    file("old/comment", "x\n# one\n");
    file("new/comment", "x\n# two\n");
    file("old/only", "z\n");
    const std::string o = (dir_.path() / "old").string();
    const std::string n = (dir_.path() / "new").string();
    const std::vector<std::vector<std::string>> options = {
        {"-rq"}, {"-rq", "-i"}, {"-rq", "-b"}, {"-rq", "-w", "-i", "-I", "^#"}, {"-rqs", "-b", "-I", "#"},
    };
    for (const std::vector<std::string>& opts : options) {
        std::vector<std::string> args = opts;
        args.push_back(o);
        args.push_back(n);
        const ProcessResult ours = run(args);
        args.insert(args.begin(), gnu_diff);
        const ProcessResult diff = run_process(args);
        EXPECT_EQ(ours.out, diff.out) << shown(args);
        EXPECT_EQ(ours.status, diff.status) << shown(args);
    }
}

// Pairs for the formats: tabs and long lines for the columns of -y, carriage returns, a
// last line without a line end on either side, functions before the hunks.
const Pair format_pairs[] = {
    {"C functions",
     "int main(void)\n{\n\tint a;\n\tint b;\n\treturn 0;\n}\n\nstatic void f(int x)\n{\n  x++;\n  x--;\n"
     "  y;\n  z;\n  w;\n}\n",
     "int main(void)\n{\n\tint a;\n\tlong b;\n\treturn 0;\n}\n\nstatic void f(int x)\n{\n  x++;\n  x -= 1;\n"
     "  y;\n  z;\n  w;\n}\ntail"},
    {"tabs and long lines",
     "a\tb\tc\n" + std::string(150, 'x') + "\n\t\t\t\t\t\t\t\tdeep\nsame\n",
     "a b c\n" + std::string(70, 'y') + "\tz\n\t\t\t\t\t\t\t\tdeep\nsame\nadded\n"},
    {"deleted, inserted and changed", "one\ntwo\nthree\nfour\nfive\n", "zero\none\nthree\nFOUR\nfive\nsix\n"},
    {"carriage returns", "a\r\nb\r\nc\n", "a\r\nB\r\nc\r\n"},
    {"no final line end on the left", "a\nb", "a\nc\n"},
    {"no final line end on the right", "a\nb\n", "a\nc"},
    {"no final line end on either", "a\nb", "a\nc"},
    {"an empty Old File", "", "x\ny\n"},
    {"control characters", "a\bb\fc\x01d\n", "a\bb\vc\x02d\n"},
};

TEST_F(DiffOptions, FormatsAsDiffWritesThem)
{
    const std::vector<std::vector<std::string>> formats = {
        {"--normal"},
        {"--normal", "-i", "-I", "^$"},
        {"-y"},
        {"--side-by-side", "--width=60"},
        {"-y", "-W", "31"},
        {"-y", "-W7"},
        {"-y", "-W", "200", "--suppress-common-lines"},
        {"-y", "-b", "-I", "x"},
        {"-u", "-p"},
        {"-U", "1", "--show-c-function"},
        {"-u", "-F", "^static"},
        {"-U0", "--show-function-line=^[a-z]", "-F", "}"},
        {"-u", "--label", "old name", "--label=new"},
    };
    beside_diff(format_pairs, std::size(format_pairs), formats, {});
}

// -N: a file that is not there compares as an empty one, in every format.
TEST_F(DiffOptions, AnAbsentFileIsEmptyWithNewFile)
{
    const std::string there = file("there", "a\nb\n");
    const std::string gone = (dir_.path() / "gone").string();
    for (const std::vector<std::string>& format :
         std::vector<std::vector<std::string>>{{"-u"}, {"--normal"}, {"-y"}, {"-q"}})
        for (const auto& [o, n] : {std::pair{there, gone}, std::pair{gone, there}}) {
            std::vector<std::string> args = format;
            args.insert(args.end(), {"-N", o, n});
            const ProcessResult ours = run(args);
            args.insert(args.begin(), gnu_diff);
            const ProcessResult diff = run_process(args);
            EXPECT_EQ(ours.out, diff.out) << shown(args);
            EXPECT_EQ(ours.status, diff.status) << shown(args);
        }
    // Without -N, or with neither file there, it is trouble.
    EXPECT_EQ(run({"-u", there, gone}).status, 2);
    EXPECT_EQ(run({"-N", gone, gone + "2"}).status, 2);
}

TEST_F(DiffOptions, OneOutputFormatAtATime)
{
    const std::string o = file("old", "a\n");
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"-u", "-y"}, {"--normal", "-U", "2"}, {"-y", "--normal"}}) {
        std::vector<std::string> a = args;
        a.insert(a.end(), {o, o});
        const ProcessResult r = run(a);
        EXPECT_EQ(r.status, 2) << shown(a);
        EXPECT_NE(r.err.find("conflicting output style options"), std::string::npos) << r.err;
    }
    EXPECT_EQ(run({"--label", "a", "--label", "b", "--label", "c", o, o}).status, 2);
}

TEST_F(DiffOptions, AnExpressionThatIsNoneIsRefused)
{
    const std::string o = file("old", "a\n");
    const ProcessResult r = run({"-I", "x[", o, o});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("option '-I' wants a basic regular expression: 'x['"), std::string::npos) << r.err;
}

// Runs both programs with the same words and compares what they write on standard output
// and their status.
void expect_as_diff(const std::vector<std::string>& words)
{
    std::vector<std::string> args = words;
    const ProcessResult ours = run(args);
    args.insert(args.begin(), gnu_diff);
    const ProcessResult diff = run_process(args);
    EXPECT_EQ(ours.out, diff.out) << shown(args) << "\n" << ours.err;
    EXPECT_EQ(ours.status, diff.status) << shown(args) << "\n" << ours.err;
}

// Two folders without -r: their entries only, in every format, as diff compares them.
TEST_F(DiffOptions, TwoFoldersWithoutRecursionAsDiffComparesThem)
{
    file("old/changed", "a\nb\n");
    file("new/changed", "a\nc\n");
    file("old/same", "same\n");
    file("new/same", "same\n");
    file("old/spaces", "a b\nEnd\n");
    file("new/spaces", "a  b\nend\n");
    file("old/binary", std::string("\0x", 2));
    file("new/binary", std::string("\0y", 2));
    file("old/only old", "q\n");
    file("new/only-new", "r\n");
    file("old/sub/deeper", "1\n");
    file("new/sub/deeper", "2\n");
    file("old/lone/x", "1\n");
    file("old/kind", "file\n");
    std::filesystem::create_directory(dir_.path() / "new" / "kind");
    const std::string o = (dir_.path() / "old").string();
    const std::string n = (dir_.path() / "new").string();
    const std::vector<std::vector<std::string>> options = {
        {"-q"},
        {"-q", "-s"},
        {"-s", "--normal"},
        {"-s", "-b", "--normal"},
        {"-s", "-b", "-i", "-u"},
        {"-u"},
        {"-U1", "-s"},
        {"--normal", "-w"},
        {"-y", "-W", "40"},
        {"-y", "--suppress-common-lines"},
        {"-N", "--normal"},
        {"-N", "-q"},
        {"-i", "--normal", "--"},
        {"--exclude=s*", "-q"},
    };
    for (const std::vector<std::string>& opts : options) {
        std::vector<std::string> args = opts;
        args.insert(args.end(), {o, n});
        expect_as_diff(args);
    }
    // The program's own result lines for each pair of files that differ, each headed as
    // diff heads it; a pair that differs only in what is passed over is the same.
    file("new/spaces", "a b\n\nEnd\n");
    std::filesystem::remove(dir_.path() / "old" / "binary");
    std::filesystem::remove(dir_.path() / "new" / "binary");
    const ProcessResult r = run({o, n});
    EXPECT_EQ(r.out, "diff " + o + "/changed " + n + "/changed\nIns(#0001) c \nDel(#0001) b \n"
                     "File " + o + "/kind is a regular file while file " + n + "/kind is a directory\n"
                     "Only in " + o + ": lone\nOnly in " + o + ": only old\nOnly in " + n + ": only-new\n"
                     "Common subdirectories: " + o + "/sub and " + n + "/sub\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "");
    // Only folders in common, and files the same: status 0.
    file("same-a/f", "x\n");
    file("same-b/f", "x\n");
    file("same-a/d/1", "1\n");
    file("same-b/d/1", "2\n");
    expect_as_diff({(dir_.path() / "same-a").string(), (dir_.path() / "same-b").string()});
    expect_as_diff({"-s", (dir_.path() / "same-a").string(), (dir_.path() / "same-b").string()});
}

// Standard input named twice is the same as itself, read or not.
TEST_F(DiffOptions, StandardInputAgainstItself)
{
    const std::string in = file("in", "a\nb\n");
    const auto piped = [&](const std::string& program, const std::string& options) {
        return run_process({"/bin/sh", "-c", "cat \"$1\" | \"$0\" " + options + " - -", program, in});
    };
    for (const char* options : {"", "-s", "-q", "-q -s", "-u", "-s -u", "-y -W 20", "-s -y -W 20", "-b -s"}) {
        const ProcessResult diff = piped(gnu_diff, options);
        const ProcessResult ours = piped(cli, options);
        EXPECT_EQ(ours.status, diff.status) << options;
        EXPECT_EQ(ours.out, diff.out) << options;
    }
    // What is shown of the same file twice: every line, every row, the two sums.
    const OutCase cases[] = {
        {{"-a"}, "0000/0000 a \n0001/0001 b \n", 0},
        {{"-c"}, "Old File: 3300\nNew File: 3300\n", 0},
        {{"-x"},
         "000000 6060                         a b  6060                         a b \n"
         "       1a2a                              1a2a            \n",
         0},
    };
    for (const OutCase& c : cases) {
        SCOPED_TRACE(c);
        const ProcessResult r = piped(cli, c.args[0]);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.status, c.status);
    }
}

// -s says "Files A and B are identical" on standard output wherever diff says it: files
// the same byte for byte, and files that the text options compare equal.
TEST_F(DiffOptions, ReportIdenticalFilesAsDiffHasThem)
{
    for (const std::vector<std::string>& format :
         std::vector<std::vector<std::string>>{{"-s", "-q"}, {"-s", "-U", "1"}, {"-s", "--normal"}})
        beside_diff(text_pairs, std::size(text_pairs), text_options, format);
    const std::string o = file("same-old", "a\n");
    const std::string n = file("same-new", "a\n");
    for (const std::vector<std::string>& opts :
         std::vector<std::vector<std::string>>{{"-s"}, {"-s", "-u"}, {"-s", "-q"}, {"-s", "-y"}, {"-s", "-b"}}) {
        std::vector<std::string> args = opts;
        args.insert(args.end(), {o, n});
        expect_as_diff(args);
    }
}

// The time of a unified header, "YYYY-MM-DD HH:MM:SS.NNNNNNNNN +ZZZZ", as seconds since
// the epoch; -1 when it has another form.
long long header_time(const std::string& line, const std::string& name)
{
    static const std::regex form(R"((\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)\.\d{9} ([+-]\d{4}))");
    std::smatch m;
    const std::string prefix = "--- " + name + "\t";
    if (line.rfind(prefix, 0) != 0)
        return -1;
    const std::string when = line.substr(prefix.size());
    if (!std::regex_match(when, m, form))
        return -1;
    std::tm t{};
    if (::strptime((m[1].str() + " " + m[2].str()).c_str(), "%Y-%m-%d %H:%M:%S %z", &t) == nullptr)
        return -1;
    return static_cast<long long>(::timegm(&t)) - t.tm_gmtoff;
}

// Standard input in a unified header has the time of now, as diff gives it, whether it
// is a pipe or a file (a file of long ago here).
TEST_F(DiffOptions, StandardInputHasTheTimeOfNowInAUnifiedHeader)
{
    const std::string in = file("in", "a\nb\n");
    const std::string other = file("other", "a\nc\n");
    const timespec long_ago[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, in.c_str(), long_ago, 0), 0);
    for (const char* how : {"cat \"$1\" | \"$0\" -u - \"$2\"", "\"$0\" -u - \"$2\" < \"$1\""}) {
        const long long before = std::time(nullptr);
        const ProcessResult diff = run_process({"/bin/sh", "-c", how, gnu_diff, in, other});
        const ProcessResult ours = run_process({"/bin/sh", "-c", how, cli, in, other});
        const long long after = std::time(nullptr);
        const std::size_t line_end = ours.out.find('\n');
        ASSERT_NE(line_end, std::string::npos) << how << ours.err;
        const long long when = header_time(ours.out.substr(0, line_end), "-");
        EXPECT_GE(when, before) << ours.out;
        EXPECT_LE(when, after) << ours.out;
        EXPECT_GE(header_time(diff.out.substr(0, diff.out.find('\n')), "-"), before) << diff.out;
        EXPECT_EQ(ours.out.substr(line_end), diff.out.substr(diff.out.find('\n'))) << how;
        EXPECT_EQ(ours.status, diff.status);
    }
}

} // namespace
} // namespace verodyne::test
