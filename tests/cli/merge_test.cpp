// SPDX-License-Identifier: GPL-3.0-or-later
// verodyne-cli --merge as git mergetool and scripts use it: the merged text, where it is
// written, the exit status, and trouble.

#include "../engine/fixtures.hpp"
#include "run_process.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace verodyne::test {
namespace {

// Runs verodyne-cli as a child process with --merge and checks its two outputs, its exit status
// and the files it leaves. The fixture writes the same small input files before each test; each
// test passes them in the order MINE OLDER YOURS and compares the captured result with the exact
// expected bytes where they are fixed. Status 0 stands for a merge with no conflict left, 1 for
// one with conflicts, 2 for trouble.
const std::string cli = VERODYNE_CLI_PATH;

// Takes the words by value so that the program's path can go in front: run_process starts argv[0]
// itself, with no shell between, so names with spaces arrive whole.
ProcessResult run(std::vector<std::string> args)
{
    args.insert(args.begin(), cli);
    return run_process(args);
}

// Read in binary so that line ends are compared as they are on disk. A file that cannot be opened
// gives an empty string, not a failure here.
std::string contents(const std::string& name)
{
    std::ifstream in(name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class CliMerge : public ::testing::Test {
protected:
    void SetUp() override
    {
        older = dir_.write("older", "a\nb\nc\nd\ne\n");
        clean = dir_.write("clean", "a\nb\nc\nd\nE\n");
        mine = dir_.write("mine", "a\nB\nc\nd\ne\n");
        theirs = dir_.write("theirs", "a\nb2\nc\nd\ne\n");
    }
    std::string file(const std::string& name, const std::string& bytes) { return dir_.write(name, bytes); }
    std::string in_dir(const std::string& name) { return (dir_.path() / name).string(); }

    std::string older, clean, mine, theirs;

private:
    TempDir dir_;
};

TEST_F(CliMerge, WritesTheMergedTextAndTellsConflictsByItsStatus)
{
    const std::string conflict = "a\n<<<<<<< M\nB\n=======\nb2\n>>>>>>> Y\nc\nd\ne\n";
    // --ours, --theirs and --union settle the conflict and so end with 0. -q silences the output
    // but not the status, which alone then tells a conflict.
    const OutCase cases[] = {
        {{"--merge", mine, older, clean}, "a\nB\nc\nd\nE\n", 0},
        {{mine, older, clean, "--merge"}, "a\nB\nc\nd\nE\n", 0},
        {{"--merge", "-L", "M", "-L", "O", "-L", "Y", mine, older, theirs}, conflict, 1},
        {{"--merge", "--diff3", "--marker-size=3", "-L", "M", "-L", "O", "-L", "Y", mine, older, theirs},
         "a\n<<< M\nB\n||| O\nb\n===\nb2\n>>> Y\nc\nd\ne\n", 1},
        {{"--merge", "--ours", mine, older, theirs}, "a\nB\nc\nd\ne\n", 0},
        {{"--merge", "--theirs", mine, older, theirs}, "a\nb2\nc\nd\ne\n", 0},
        {{"--merge", "--union", mine, older, theirs}, "a\nB\nb2\nc\nd\ne\n", 0},
        {{"--merge", "-q", mine, older, theirs}, "", 1},
        {{"--merge", "-q", mine, older, clean}, "", 0},
    };
    for (const OutCase& c : cases) {
        const ProcessResult r = run(c.args);
        EXPECT_EQ(r.out, c.out) << shown(c.args);
        // Conflicts are a result, not trouble: standard error stays empty with status 1 too.
        EXPECT_EQ(r.err, "") << shown(c.args);
        EXPECT_EQ(r.status, c.status) << shown(c.args);
    }
    // The labels default to the names as given.
    const ProcessResult r = run({"--merge", mine, older, theirs});
    EXPECT_NE(r.out.find("<<<<<<< " + mine + "\n"), std::string::npos);
    EXPECT_NE(r.out.find(">>>>>>> " + theirs + "\n"), std::string::npos);
}

TEST_F(CliMerge, OutputFileIsReplacedWholeAndKeepsItsPermissions)
{
    const std::string out = file("out", "old contents\n");
    // Set after the file is made, so the umask has no say. Under the usual umask of 022 a new file
    // would get 0644, so 0640 shows that the mode was carried over.
    ASSERT_EQ(::chmod(out.c_str(), 0640), 0);
    ProcessResult r = run({"--merge", "-o", out, mine, older, clean});
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.status, 0);
    // The merged text is 10 bytes and the old contents were 13, so writing over them without
    // cutting the file would leave a tail that shows here.
    EXPECT_EQ(contents(out), "a\nB\nc\nd\nE\n");
    struct stat st {};
    ASSERT_EQ(::stat(out.c_str(), &st), 0);
    // The mask drops the file type bits that st_mode also holds.
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    // Over MINE itself, as git merge-file writes it; conflicts still say 1.
    r = run({"--merge", "--output=" + mine, mine, older, theirs});
    // MINE is input and output at once, so it must be read before it is replaced. From here on it
    // holds conflict markers; the run below looks only at the failed write.
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(contents(mine).find("<<<<<<< "), std::string::npos);

    // A folder that cannot be written: trouble, and nothing is left behind.
    r = run({"--merge", "-o", in_dir("no-such-folder/out"), mine, older, clean});
    EXPECT_EQ(r.status, 2);
    // rfind from position 0 can match only at the start: this tests the beginning of the message
    // and leaves the rest open.
    EXPECT_EQ(r.err.rfind("verodyne-cli: cannot write ", 0), 0u) << r.err;
}

TEST_F(CliMerge, TroubleIsStatusTwoWithAMessage)
{
    // The length is given because a plain C string would end at the zero byte, leaving just "a".
    const std::string binary = file("binary", std::string("a\0b\n", 4));
    // A wrong command line gets a second line pointing to the help; files that cannot be read or
    // merged get the message alone.
    const struct {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"--merge", mine, older, binary}, "verodyne-cli: Cannot merge binary files: " + binary + "\n"},
        {{"--merge", mine, in_dir("missing"), clean},
         "verodyne-cli: Unable to open OLDER: " + in_dir("missing") + ": No such file or directory\n"},
        {{"--merge", mine, older}, "verodyne-cli: three file names are needed: MINE OLDER YOURS\n"
                                   "Try 'verodyne-cli --merge --help' for more information.\n"},
        {{"--merge", "-L", "1", "-L", "2", "-L", "3", "-L", "4", mine, older, clean},
         "verodyne-cli: too many labels: -L is given at most three times\n"
         "Try 'verodyne-cli --merge --help' for more information.\n"},
        {{"--merge", "--marker-size=0", mine, older, clean},
         "verodyne-cli: option '--marker-size' wants a number from 1 to 1024, not '0'\n"
         "Try 'verodyne-cli --merge --help' for more information.\n"},
        {{"--merge", "-x", mine, older, clean}, "verodyne-cli: unknown option '-x' with --merge\n"
                                                "Try 'verodyne-cli --merge --help' for more information.\n"},
        {{"--merge", "-", older, "-"}, "verodyne-cli: standard input (-) can be only one of the three files\n"
                                       "Try 'verodyne-cli --merge --help' for more information.\n"},
    };
    for (const auto& c : cases) {
        const ProcessResult r = run(c.args);
        EXPECT_EQ(r.err, c.err) << shown(c.args);
        EXPECT_EQ(r.out, "") << shown(c.args);
        EXPECT_EQ(r.status, 2) << shown(c.args);
    }
    // Help that was asked for is no trouble: it goes to standard output with status 0.
    const ProcessResult help = run({"--merge", "--help"});
    EXPECT_EQ(help.out.rfind("Usage: verodyne-cli --merge", 0), 0u);
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(run({"--help"}).out.find("--merge"), std::string::npos);
}

} // namespace
} // namespace verodyne::test
