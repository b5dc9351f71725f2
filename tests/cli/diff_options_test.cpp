// SPDX-License-Identifier: GPL-3.0-or-later
// diff's own options on the command line, run beside GNU diff on the same pairs: the
// text options (-i -w -b -I) in the unified format and in --brief, Best Match's and the
// walk's result lines under -I, and diff's other formats (--normal, -y with -W and
// --suppress-common-lines, -p and -F in the headers of -u, --label, -N).

#include "../engine/fixtures.hpp"
#include "run_process.hpp"

#include <gtest/gtest.h>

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
    std::string file(const std::string& name, const std::string& bytes) { return dir_.write(name, bytes); }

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
        EXPECT_EQ(r.out, "") << how;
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

} // namespace
} // namespace verodyne::test
