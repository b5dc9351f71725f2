// SPDX-License-Identifier: GPL-3.0-or-later
// diff's own options on the command line, run beside GNU diff on the same pairs: the
// text options (-i -w -b -I) in the unified format and in --brief, and Best Match's and
// the walk's result lines under -I.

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
