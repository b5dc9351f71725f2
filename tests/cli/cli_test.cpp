// SPDX-License-Identifier: GPL-3.0-or-later
// verodyne-cli as scripts use it: output bytes, exit status, and trouble.

#include "../engine/fixtures.hpp"
#include "engine/checksum.hpp"
#include "run_process.hpp"
#include "verodyne/version.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>

namespace verodyne::test {
namespace {

// Every command line here starts this program: run puts it in front as the first argument, and the
// tests that need a shell build it into the command text or pass it as $0.
const std::string cli = VERODYNE_CLI_PATH;

// args is taken by value, so putting the program in front changes only this copy and a case table
// can be run again. The result carries standard output, standard error and status apart.
ProcessResult run(std::vector<std::string> args)
{
    args.insert(args.begin(), cli);
    return run_process(args);
}

class Cli : public ::testing::Test {
protected:
    std::string file(const std::string& name, const std::string& bytes) { return dir_.write(name, bytes); }
    // Only forms the path and creates nothing, so the name stays free to stand for a file that is
    // not there.
    std::string missing(const std::string& name) { return (dir_.path() / name).string(); }
    // An empty folder: a folder paired with a file compares the file of that name in it,
    // and this one holds none.
    std::string folder()
    {
        // A folder that already exists is no error here, so the call can be repeated within a test
        // and gives the same path each time; one table row below calls it twice.
        std::filesystem::create_directories(dir_.path() / "folder");
        return (dir_.path() / "folder").string();
    }

private:
    // GoogleTest builds a new fixture object for each test, so each test has its own TempDir and
    // may use plain names such as "old" again.
    TempDir dir_;
};

TEST_F(Cli, TextResultsAreTheResultLines)
{
    const std::string o = file("old", "alpha\r\nbeta\r\ngamma\r\n\r\ndelta\r\n");
    const std::string n = file("new", "alpha\r\ngamma\r\nomega\r\ndelta\r\nepsilon\r\n");
    ProcessResult r = run({o, n});
    EXPECT_EQ(r.out, "Del(#0001) beta \nIns(#0002) omega \nIns(#0004) epsilon \n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 1);

    r = run({"--show-all", o, n});
    EXPECT_EQ(r.out, "0000/0000 alpha \nDel(#0001) beta \n0002/0001 gamma \nIns(#0002) omega \n"
                     "0004/0003 delta \nIns(#0004) epsilon \n");
    EXPECT_EQ(r.status, 1);
}

TEST_F(Cli, ExitStatusTellsWhetherTheFilesCompareEqual)
{
    // The y lines differ in leading spaces on one side and trailing spaces on the other, so -l
    // alone still leaves a difference and only -l with -t gives status 0. An equal line is then
    // printed with the old file's text, "  y". Each result line ends in one space of its own,
    // which is why the inserted "y  " shows three.
    const std::string a = file("a", "x\n  y\n");
    const std::string b = file("b", "x\ny  \n");
    const OutCase cases[] = {
        // the options before the two files
        {{}, "Ins(#0001) y   \nDel(#0001)   y \n", 1},
        {{"-l"}, "Ins(#0001) y   \nDel(#0001)   y \n", 1},
        {{"-l", "-t"}, "", 0},
        {{"--ignore-leading", "--ignore-trailing", "-a"}, "0000/0000 x \n0001/0001   y \n", 0},
    };
    for (const OutCase& c : cases) {
        SCOPED_TRACE(c);
        // The table is const and the file names exist only at run time, so each case extends its
        // own copy.
        std::vector<std::string> args = c.args;
        args.push_back(a);
        args.push_back(b);
        const ProcessResult r = run(args);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.status, c.status);
    }
    const std::string same = file("same", "x\n");
    EXPECT_EQ(run({same, same}).status, 0);
    EXPECT_EQ(run({"-a", same, same}).out, "0000/0000 x \n");
    EXPECT_EQ(run({"-a", same, same}).status, 0);
}

// A command line, the start of what it writes on standard error, and its status.
struct ErrCase {
    std::vector<std::string> args;
    std::string err;
    int status;
    friend std::ostream& operator<<(std::ostream& os, const ErrCase& c)
    {
        return os << shown(c.args) << ": standard error from \"" << c.err << "\", status " << c.status;
    }
};

TEST_F(Cli, ReportIdenticalFilesTellsTheVerdictOnStandardError)
{
    // y is deleted and w and v are inserted, hence 1 deleted, 2 inserted. In hex mode the 6 and 8
    // bytes both fit in the 16 bytes of one row, hence 1 row differs.
    const std::string a = file("a", "x\ny\nz\n");
    const std::string b = file("b", "x\nw\nz\nv\n");
    // 3 MiB is a multiple of 16, so the three bytes at the end form a row of their own, and the
    // changed last byte makes that the only row that differs.
    const std::string big_a = file("big-a", std::string(3 << 20, 'q') + "abc");
    const std::string big_b = file("big-b", std::string(3 << 20, 'q') + "abd");
    const std::string lf = file("lf", "one\ntwo\nthree\n");
    const std::string crlf = file("crlf", "one\r\ntwo\r\nthree\r\n");
    // TWO differs by more than its line end, so the verdict about line ends no longer holds. The
    // verdict falls back to the counts, in which all three lines differ because of their CR.
    const std::string crlf_changed = file("crlf-changed", "one\r\nTWO\r\nthree\r\n");
    const ErrCase cases[] = {
        {{"-s", a, a}, "verodyne-cli: The files are identical\n", 0},
        {{"--report-identical-files", a, b}, "verodyne-cli: 1 deleted, 2 inserted\n", 1},
        {{"-s", "-a", a, b}, "verodyne-cli: 1 deleted, 2 inserted\n", 1},
        {{"-sx", a, a}, "verodyne-cli: The files are identical\n", 0},
        {{"-s", "-x", a, b}, "verodyne-cli: 1 row differs\n", 1},
        {{"-s", "-x", "-a", big_a, big_b}, "verodyne-cli: 1 row differs\n", 1}, // read a window at a time
        {{"-s", "-c", a, a}, "verodyne-cli: The sums are equal\n", 0},
        {{"-s", "-c", a, b}, "verodyne-cli: The sums differ\n", 1},
        {{"-s", lf, crlf}, "verodyne-cli: The files differ only in their line ends: LF and CR LF\n", 1},
        {{"-s", crlf, lf}, "verodyne-cli: The files differ only in their line ends: CR LF and LF\n", 1},
        {{"-s", "-u", lf, crlf}, "verodyne-cli: The files differ only in their line ends: LF and CR LF\n", 1},
        {{"-s", lf, crlf_changed}, "verodyne-cli: 3 deleted, 3 inserted\n", 1},
        {{"-s", "--strip-trailing-cr", lf, crlf},
         "verodyne-cli: No differing lines (the files differ only in what is passed over)\n", 0},
        {{a, b}, "", 1}, // off by default
        {{"-s", a, file("missing-dir/none", "")}, "verodyne-cli: Unable to open New File", 2},
    };
    for (const ErrCase& c : cases) {
        SCOPED_TRACE(c);
        const ProcessResult r = run(c.args);
        // Only the start is compared, since the text after "Unable to open New File" goes on with
        // a path that changes from run to run.
        EXPECT_EQ(r.err.substr(0, c.err.size()), c.err);
        EXPECT_EQ(r.status, c.status);
    }
    // The results on standard output stay as they are.
    EXPECT_EQ(run({"-s", a, b}).out, run({a, b}).out);
}

// A command line, its standard output and the start of its standard error.
struct OutputsCase {
    std::vector<std::string> args;
    std::string out, err;
    friend std::ostream& operator<<(std::ostream& os, const OutputsCase& c)
    {
        return os << shown(c.args) << ": \"" << c.out << "\", standard error from \"" << c.err << "\"";
    }
};

TEST_F(Cli, OnlyByteIdenticalFilesAreIdentical)
{
    // Text mode passes over blank lines (and with its options spaces and line ends):
    // no differing line, status 0 as diff -B gives, but not identical files.
    const std::string a = file("a", "a\nb\n");
    const std::string blank = file("blank", "a\n\nb\n");
    // Each option in its row is needed: -l for the spaces before a, -t for those after b, and
    // --strip-trailing-cr for the CR that ends the second line.
    const std::string spaced = file("spaced", "  a\nb  \r\n");
    // A second file with the same bytes, so that the verdict has to come from the content and not
    // from both names being the same path.
    const std::string copy = file("copy", "a\nb\n");
    const std::string passed_over = "verodyne-cli: No differing lines (the files differ only in what is passed over)\n";
    const std::string identical = "verodyne-cli: The files are identical\n";
    // Files that compare equal are told so on standard output first, as diff -s tells them.
    const auto same = [](const std::string& x, const std::string& y) {
        return "Files " + x + " and " + y + " are identical\n";
    };
    const std::string empty_b = file("empty-b", "");
    const std::string empty_c = file("empty-c", "");
    const OutputsCase cases[] = {
        {{"-s", a, blank}, same(a, blank), passed_over},
        {{"-s", "-l", "-t", "--strip-trailing-cr", a, spaced}, same(a, spaced), passed_over},
        {{"-s", "-a", a, blank}, "0000/0000 a \n0001/0002 b \n" + same(a, blank), passed_over},
        {{"-s", a, copy}, same(a, copy), identical},
        {{"-s", "-a", a, copy}, "0000/0000 a \n0001/0001 b \n" + same(a, copy), identical},
        {{"-s", a, file("empty-a", "")}, "Del(#0000) a \nDel(#0001) b \n", "verodyne-cli: 2 deleted, 0 inserted\n"},
        {{"-s", empty_b, empty_c}, same(empty_b, empty_c), identical},
    };
    for (const OutputsCase& c : cases) {
        SCOPED_TRACE(c);
        const ProcessResult r = run(c.args);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err.substr(0, c.err.size()), c.err);
    }
    // Read from pipes, whose size is not known before: told apart in memory.
    for (const auto& [other, err] : {std::pair{blank, passed_over}, std::pair{copy, identical}}) {
        // The words after the script become $0, $1 and $2, so no path has to be quoted inside it.
        // The file behind $2 arrives on standard input as the Old File and a is the New File,
        // hence the order of names in the expected line. exec makes the shell's status the
        // program's own.
        const ProcessResult r = run_process({"/bin/sh", "-c", "exec \"$0\" -s /dev/stdin \"$1\" < \"$2\"", cli, a, other});
        EXPECT_EQ(r.out, same("/dev/stdin", a));
        EXPECT_EQ(r.err, err);
        EXPECT_EQ(r.status, 0);
    }
}

TEST_F(Cli, TextOptionsForBlankLinesTabsLineEndsAndTheTieBreak)
{
    // Without --strip-trailing-cr, "a" and "a" with a CR differ although they print alike. Of the
    // two blank lines in a row, the expected output without -B names only the second, #0002. With
    // --tabs 4 the tab before b equals the four spaces of the new file; with --tabs 0 it does not.
    const std::string o = file("old", "a\r\n\r\n\r\n\tb\r\n");
    const std::string n = file("new", "a\n    b\n");
    const std::string red = file("red", "red\ngreen\nred\n");
    const std::string blue = file("blue", "blue\ngreen\nred\n");
    const std::string nearest = "Ins(#0000) blue \nIns(#0001) green \nDel(#0001) green \nDel(#0002) red \n";
    const OutCase cases[] = {
        {{o, n}, "Del(#0000) a \nDel(#0002)  \nIns(#0000) a \nIns(#0001)     b \nDel(#0003) \tb \n", 1},
        {{"-B", o, n}, "Ins(#0000) a \nIns(#0001)     b \nDel(#0000) a \nDel(#0003) \tb \n", 1},
        {{"--ignore-blank-lines", "--strip-trailing-cr", o, n}, "Ins(#0001)     b \nDel(#0003) \tb \n", 1},
        {{"--tabs", "4", "--strip-trailing-cr", o, n}, "Del(#0002)  \n", 1},
        {{"-B", "--tabs=4", "--strip-trailing-cr", "-a", o, n}, "0000/0000 a \n0003/0001     b \n", 0},
        {{"--tabs", "0", "-B", "--strip-trailing-cr", o, n}, "Ins(#0001)     b \nDel(#0003) \tb \n", 1},
        {{red, blue}, "Ins(#0000) blue \nDel(#0000) red \n", 1},
        {{"-n", red, blue}, nearest, 1},
        {{"--nearest", red, blue}, nearest, 1},
    };
    for (const OutCase& c : cases) {
        SCOPED_TRACE(c);
        const ProcessResult r = run(c.args);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.status, c.status);
    }
}

TEST_F(Cli, HexPrintsTwoLinesPerShownRow)
{
    // Digits of a byte stand one above the other: A is 41 and B is 42, so the upper line has 44
    // and the lower 12. Each field is 16 columns wide, so two bytes leave 14 spaces; they follow
    // the digits but come before the characters.
    const std::string sp14(14, ' ');
    ProcessResult r = run({"-x", file("ab", "AB"), file("ac", "AC")});
    EXPECT_EQ(r.out, "000000 44" + sp14 + " " + sp14 + "AB 44" + sp14 + " " + sp14 + "AC\n" + "       12" + sp14 + " " +
                         std::string(16, ' ') + " 13" + sp14 + "\n");
    EXPECT_EQ(r.status, 1);

    // Twenty bytes make a full row at 000000 and one of four bytes at 000010. For equal files only
    // that last row is shown, as two lines; with -a both rows are, as four.
    const std::string twenty = file("twenty", "ABCDEFGHIJKLMNOPQRST");
    r = run({"--hex", twenty, twenty});
    EXPECT_EQ(r.out.substr(0, 7), "000010 ");
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 2);
    EXPECT_EQ(r.status, 0) << "the last row is shown, but the files are the same";

    r = run({"-x", "-a", "-r", "1", twenty, twenty});
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 4);
    EXPECT_EQ(r.status, 0);
    // The first 19 bytes are the same, so the length alone has to give status 1.
    EXPECT_EQ(run({"-x", file("short", "ABCDEFGHIJKLMNOPQRS"), twenty}).status, 1);
}

TEST_F(Cli, ChecksumShowsBothSums)
{
    // The sums are written out as literals, so a change to the checksum itself fails here. The
    // test on large files takes its expected sums from the engine and would move along with such a
    // change.
    const std::string abc = file("abc", "abc");
    ProcessResult r = run({"-c", abc, file("ba", "ba")});
    EXPECT_EQ(r.out, "Old File: 4537\nNew File: 2841\n");
    EXPECT_EQ(r.status, 1);
    r = run({"--checksum", abc, abc});
    EXPECT_EQ(r.out, "Old File: 4537\nNew File: 4537\n");
    EXPECT_EQ(r.status, 0);
}

TEST_F(Cli, FilesThatCannotBeOpenedAreTrouble)
{
    const std::string present = file("present", "x\n");
    // When both files are missing, only the old one is reported, so the message does not depend on
    // the second name.
    const struct {
        std::string old_name, new_name, err;
    } cases[] = {
        {missing("gone"), missing("gone2"),
         "verodyne-cli: Unable to open Old File: " + missing("gone") + ": No such file or directory\n"},
        {present, missing("gone"), "verodyne-cli: Unable to open New File: " + missing("gone") + ": No such file or directory\n"},
        {present, folder(), "verodyne-cli: Unable to open New File: " + folder() + ": Is a directory\n"},
    };
    for (const auto& c : cases)
        for (const char* mode : {"-x", "-c", "-a"}) {
            const std::vector<std::string> args{mode, c.old_name, c.new_name};
            SCOPED_TRACE(shown(args));
            const ProcessResult r = run(args);
            EXPECT_EQ(r.err, c.err);
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(r.status, 2);
        }
}

TEST_F(Cli, BadCommandLinesAreTroubleThatNamesTheOptionAsTyped)
{
    const std::string f = file("f", "x");
    // Messages repeat what was typed: in "-xk" the x is accepted and '-k' is named, and
    // "--bogus=1" is named without its value. A long name may be cut short while it stays unique:
    // --ro is taken as --rows, but --he fits both --help and --hex. A missing value is told before
    // missing file names, and the range of -r is checked without -x too.
    const struct {
        std::vector<std::string> args;
        std::string message;
    } bad[] = {
        {{}, "two file names are needed: OLD NEW"},
        {{f}, "two file names are needed: OLD NEW"},
        {{f, f, f}, "too many file names"},
        {{"-k", f, f}, "unknown option '-k'"},
        {{"-xk", f, f}, "unknown option '-k'"},
        {{"--bogus", f, f}, "unknown option '--bogus'"},
        {{"--bogus=1", f, f}, "unknown option '--bogus'"},
        {{"--he", f, f}, "option '--he' is ambiguous"},
        {{"--hex=foo", f, f}, "option '--hex' takes no value"},
        {{"--hex", "-k", f, f}, "unknown option '-k'"},
        {{"-r", "0", "-x", f, f}, "option '-r' wants a number from 1 to 1000, not '0'"},
        {{"-r", "1001", f, f}, "option '-r' wants a number from 1 to 1000, not '1001'"},
        {{"--rows=ten", f, f}, "option '--rows' wants a number from 1 to 1000, not 'ten'"},
        {{"-r"}, "option '-r' needs a value"},
        {{"-x", "-r"}, "option '-r' needs a value"},
        {{"--rows"}, "option '--rows' needs a value"},
        {{"--ro=0", f, f}, "option '--ro' wants a number from 1 to 1000, not '0'"},
        {{"--tabs", "11", f, f}, "option '--tabs' wants a number from 0 to 10, not '11'"},
        {{"--tabs=-1", f, f}, "option '--tabs' wants a number from 0 to 10, not '-1'"},
        {{"--ta", "four", f, f}, "option '--ta' wants a number from 0 to 10, not 'four'"},
        {{"--tabs"}, "option '--tabs' needs a value"},
        {{"--strip-trailing-cr=1", f, f}, "option '--strip-trailing-cr' takes no value"},
        {{"--ignore", f, f}, "option '--ignore' is ambiguous"},
        {{"-Bk", f, f}, "unknown option '-k'"},
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(c.args.empty() ? "(no arguments)" : shown(c.args));
        const ProcessResult r = run(c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, "verodyne-cli: " + c.message + "\nTry 'verodyne-cli --help' for more information.\n");
        EXPECT_EQ(r.out, "");
    }
    ProcessResult r = run({"--help"});
    EXPECT_EQ(r.status, 0);
    // With a start position of 0, rfind can match only at the very beginning, so this tests for a
    // prefix without searching the rest.
    EXPECT_EQ(r.out.rfind("Usage: verodyne-cli", 0), 0u);
    r = run({"--version"});
    EXPECT_EQ(r.status, 0);
    // The parts are joined as adjacent string literals, so both macros have to stay literals and
    // cannot become variables.
    EXPECT_EQ(r.out, "verodyne-cli " VERODYNE_VERSION "\n" VERODYNE_VERSION_NOTICE);
    EXPECT_NE(r.out.find("\nLicense GPL-3.0-or-later: GNU GPL version 3 or later"), std::string::npos);
    EXPECT_NE(r.out.find("\nThere is NO WARRANTY, to the extent permitted by law.\n"), std::string::npos);
    // 1 and 1000 are themselves allowed; the table above holds the refused neighbours 0 and 1001.
    EXPECT_EQ(run({"-r", "1000", "-x", f, f}).status, 0);
    EXPECT_EQ(run({"--rows", "1", "-x", f, f}).status, 0);
}

// Output that cannot be written is trouble with the reason, whatever was to be written.
TEST_F(Cli, WriteErrorsAreTroubleWithAMessage)
{
    const std::string a = file("a", "x\n");
    const std::string b = file("b", "y\n");
    // The commands cover the help and version texts and all three modes. {"-a", a, a} and {"-c",
    // a, a} would end with 0 if the output could be written, so the 2 shows that the write error
    // outranks the verdict.
    const std::vector<std::vector<std::string>> commands = {
        {"--help"}, {"--version"}, {a, b}, {"-a", a, a}, {"-x", a, b}, {"-c", a, a},
    };
    for (const auto& args : commands) {
        std::string line = "exec " + cli;
        for (const std::string& arg : args)
            line += " '" + arg + "'";
        SCOPED_TRACE(shown(args));
        // Each write to /dev/full fails with "No space left on device". These outputs are short,
        // so a program that buffers them may meet the error only at its last flush, and that has
        // to be checked as well.
        const ProcessResult r = run_process({"/bin/bash", "-c", line + " >/dev/full"});
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, "verodyne-cli: write error: No space left on device\n");
    }
}

// Every message on standard error starts with the program's name, as GNU programs'
// do, whatever the trouble or the verdict told; only the hint after a bad command
// line stands apart.
TEST_F(Cli, EveryMessageOnStandardErrorStartsWithTheProgramsName)
{
    const std::string a = file("a", "x\n");
    const std::string b = file("b", "y\n");
    const std::string gone = missing("gone");
    const std::string hint = "Try 'verodyne-cli --help' for more information.";
    // Each command has to write something on standard error, since the loop refuses an empty one.
    // In the row with -r the folder's path is taken as the option's value and refused as not a
    // number. Rows with -q make sure that trouble and the -s verdict are still told.
    const std::vector<std::vector<std::string>> commands = {
        {a, gone},         {"-x", gone, b},    {"-c", a, folder()}, {"-q", "-x", gone, b}, {"-s", a, a},
        {"-s", a, b},      {"-s", "-x", a, b}, {"-s", "-c", a, b},  {"-q", "-s", a, a},    {"-r", folder(), gone},
        {"--bogus", a, b}, {a},                {"-s", "-", "-"},    {"-u", "-x", a, b},
    };
    for (const auto& args : commands) {
        SCOPED_TRACE(shown(args));
        const ProcessResult r = run(args);
        ASSERT_FALSE(r.err.empty());
        // The loop below relies on this: without a final line feed, find would return npos, end +
        // 1 would wrap to 0 and the loop would start over forever.
        ASSERT_EQ(r.err.back(), '\n');
        for (std::size_t at = 0; at < r.err.size();) {
            const std::size_t end = r.err.find('\n', at);
            const std::string line = r.err.substr(at, end - at);
            if (line != hint) {
                EXPECT_EQ(line.rfind("verodyne-cli: ", 0), 0u) << line;
            }
            at = end + 1;
        }
    }
}

// A reader that goes away leaves the comparison without a verdict: never 0 or 1.
TEST_F(Cli, AClosedPipeGivesNoVerdict)
{
    // This comes to about 2.2 MB, far more than a pipe holds by default, so the program is still
    // writing when the reader leaves.
    std::string many;
    for (int i = 0; i < 200000; ++i)
        many += "line " + std::to_string(i) + "\n";
    // Equal files (status 0 if it ran to the end) and files that differ only at the end
    // (status 1), in both modes that write much.
    const std::string big = file("big", many);
    const std::string big_changed = file("changed", many + "last\n");
    const std::vector<std::vector<std::string>> commands = {
        {"-a", big, big},
        {"-a", big, big_changed},
        {"-x", "-a", big, big},
        {"-x", "-a", big, big_changed},
    };
    for (const auto& args : commands) {
        SCOPED_TRACE(shown(args));
        std::vector<std::string> argv{cli};
        argv.insert(argv.end(), args.begin(), args.end());
        // With this limit the reader goes away after about 100 bytes instead of reading to the
        // end.
        ProcessResult r = run_process(argv, 100);
        EXPECT_EQ(r.signal, SIGPIPE) << "ended as diff and cmp are";
        EXPECT_EQ(r.err, "");

        // Where the signal is ignored, the write error ends it, and is told.
        std::string line = "trap '' PIPE; exec " + cli;
        for (const std::string& arg : args)
            line += " '" + arg + "'";
        // An ignored signal stays ignored across exec, so the program is not killed; its write
        // fails with "Broken pipe" instead, and it has to report that itself with status 2.
        r = run_process({"/bin/bash", "-c", line}, 100);
        EXPECT_EQ(r.status, 2) << line;
        EXPECT_EQ(r.err, "verodyne-cli: write error: Broken pipe\n");
    }
}

TEST_F(Cli, ReadsPipesAndProcessSubstitution)
{
    // Process substitution is a bash feature, so /bin/sh would not do. The doubled backslashes
    // leave \n for printf to turn into line feeds.
    const ProcessResult r = run_process({"/bin/bash", "-c", cli + " <(printf 'a\\nb\\n') <(printf 'a\\nc\\n')"});
    EXPECT_EQ(r.out, "Ins(#0001) c \nDel(#0001) b \n");
    EXPECT_EQ(r.status, 1);
}

TEST_F(Cli, LargeFilesGiveTheSameHexRowsAndSumsAsTheEngine)
{
    // Files of a few MiB are read a window at a time; what is printed is what the engine
    // makes of the files loaded whole.
    std::string a(3 << 20, '\0');
    // The bytes come from fixed arithmetic, so they vary along the file but are the same in every
    // run and a failure can be repeated.
    for (std::size_t i = 0; i < a.size(); ++i)
        a[i] = static_cast<char>((i * 2654435761u) >> 13);
    // Cutting 5 bytes makes the last row partial on this side and full on the other. The loop then
    // flips one bit at the start, at 1 MiB, 7 bytes after that and at the end; the two in the
    // middle share a row, so three rows differ: 000000, 100000 and 2FFFF0.
    std::string b = a.substr(0, a.size() - 5);
    for (std::size_t at : {std::size_t{0}, std::size_t{1} << 20, std::size_t{(1 << 20) + 7}, b.size() - 1})
        b[at] = static_cast<char>(b[at] ^ 1);
    const std::string o = file("old", a);
    const std::string n = file("new", b);

    // The expected text is built from the two strings in memory: compare_rows hands its rows to
    // the provider, and the engine's own function turns each one into its two printed lines.
    RecordingProvider rows;
    compare_rows(a, b, rows);
    std::string printed;
    for (const Row& row : rows.rows) {
        // t is filled with pointers into row's strings, so it is used within the same pass of the
        // loop, while row is unchanged.
        const engine::HexRowTexts t{row.offset.c_str(), row.old_hex.c_str(), row.old_chars.c_str(), row.new_hex.c_str(),
                                    row.new_chars.c_str()};
        engine::append_hex_print_lines(t, printed);
    }
    ProcessResult r = run({"-x", o, n});
    EXPECT_EQ(r.out, printed);
    EXPECT_EQ(r.status, 1);

    const auto sum = [](const std::string& s) {
        return engine::checksum_text(
            engine::checksum_reference(reinterpret_cast<const unsigned char*>(s.data()), s.size()));
    };
    r = run({"-c", o, n});
    EXPECT_EQ(r.out, "Old File: " + sum(a) + "\nNew File: " + sum(b) + "\n");
    EXPECT_EQ(r.status, 1);
    r = run({"-c", o, o});
    EXPECT_EQ(r.status, 0);
    // n is 3145728 - 5 = 3145723 bytes long, which is 2FFFFB in hex, so its last row starts at
    // 2FFFF0 and holds 11 bytes.
    r = run({"-x", n, n});
    EXPECT_EQ(r.out.substr(0, 7), "2FFFF0 "); // identical: only the closing row
    EXPECT_EQ(r.status, 0);
}

// How a file reaches standard input.
enum class Feed { piped, redirected };

// A scoped enum has no output of its own; this lets the trace of a failure name the way the file
// was fed.
std::ostream& operator<<(std::ostream& os, Feed how)
{
    return os << (how == Feed::piped ? "piped" : "redirected");
}

// The command line with `feed` on standard input: through a pipe, or redirected from
// the file itself.
ProcessResult run_fed(const std::vector<std::string>& args, const std::string& feed, Feed how)
{
    // Names are put in single quotes, so none may contain one. The program is the last command of
    // the pipeline, so the shell's status is the program's in both forms.
    std::string line = "exec '" + cli + "'";
    for (const std::string& arg : args)
        line += " '" + arg + "'";
    line = how == Feed::piped ? "cat '" + feed + "' | " + line : line + " < '" + feed + "'";
    return run_process({"/bin/sh", "-c", line});
}

// "-" is standard input, for either file or both: the results are those of the file
// named, whether standard input is a pipe or a redirected file.
TEST_F(Cli, ADashNamesStandardInputForOneOfTheFiles)
{
    const std::string o = file("old", "alpha\nbeta\ngamma\n");
    const std::string n = file("new", "alpha\ngamma\ndelta\n");
    const struct {
        std::vector<std::string> args;   // with "-" for standard input
        std::vector<std::string> named;  // the same with the file named
        std::string feed;
    } cases[] = {
        {{"-", n}, {o, n}, o},
        {{o, "-"}, {o, n}, n},
        {{"-x", "-", n}, {"-x", o, n}, o},
        {{"-c", o, "-"}, {"-c", o, n}, n},
        {{"-s", "-", o}, {"-s", o, o}, o},
        {{"-", n, "-x"}, {"-x", o, n}, o}, // an option after the names
        {{"--", o, "-"}, {o, n}, n},       // after --, - is still standard input
    };
    for (const auto& c : cases) {
        // Run once for each case, since both ways of feeding the file have to give this same
        // result.
        const ProcessResult want = run(c.named);
        for (const Feed how : {Feed::piped, Feed::redirected}) {
            SCOPED_TRACE(testing::Message() << shown(c.args) << ", " << c.feed << " " << how);
            const ProcessResult got = run_fed(c.args, c.feed, how);
            EXPECT_EQ(got.status, want.status);
            // -s names the files as they were given.
            std::string out = want.out;
            // Only the first name is replaced, because the one row with -s has its dash first. The
            // 6 is the length of "Files ". Outputs without that line are compared unchanged.
            if (const std::size_t at = out.find("Files " + o + " and "); at != std::string::npos)
                out.replace(at, 6 + o.size(), "Files -");
            EXPECT_EQ(got.out, out);
            EXPECT_EQ(got.err, want.err);
        }
    }
    // Both: standard input against itself, the same, as diff takes it.
    for (const Feed how : {Feed::piped, Feed::redirected}) {
        const ProcessResult both = run_fed({"-s", "-", "-"}, o, how);
        EXPECT_EQ(both.status, 0);
        EXPECT_EQ(both.out, "Files - and - are identical\n");
        EXPECT_EQ(both.err, "verodyne-cli: The files are identical\n");
        // Standard input can be read only once through a pipe, yet both sides must hold it.
        // Showing all three lines proves that neither side came out empty, which the verdict alone
        // would not.
        EXPECT_EQ(run_fed({"-a", "-", "-"}, o, how).out, "0000/0000 alpha \n0001/0001 beta \n0002/0002 gamma \n");
    }
}

// Options may come after the names, as GNU programs take them, until "--", after which
// every word is a name.
TEST_F(Cli, OptionsMayFollowTheNamesUntilDoubleDash)
{
    const std::string o = file("old", "alpha\n  beta\ngamma\t\n");
    const std::string n = file("new", "alpha\nbeta\ngamma    \n");
    const struct {
        std::vector<std::string> args;
        std::vector<std::string> usual; // the same, options first
    } cases[] = {
        {{o, n, "-x"}, {"-x", o, n}},
        {{o, "-c", n}, {"-c", o, n}},
        {{o, n, "-l", "--tabs", "4"}, {"--tabs", "4", "-l", o, n}},
        {{o, n, "-lt"}, {"-l", "-t", o, n}},
        {{o, n, "-x", "--rows=1"}, {"-x", "--rows", "1", o, n}},
        {{o, n, "-x", "-r", "1", "-a"}, {"-x", "-a", "-r", "1", o, n}},
        {{o, n, "--ignore-l", "-a"}, {"--ignore-leading", "-a", o, n}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(shown(c.args));
        const ProcessResult want = run(c.usual);
        const ProcessResult got = run(c.args);
        // If both orders were refused with the same message, the comparisons below would pass and
        // prove nothing.
        ASSERT_NE(want.status, 2) << testing::PrintToString(want);
        EXPECT_EQ(got.status, want.status);
        EXPECT_EQ(got.out, want.out);
        EXPECT_EQ(got.err, want.err);
    }
    // After -- a word that starts with a dash is a name.
    ProcessResult r = run({o, "--", "-x"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    // Here -x is opened as the New File, so the trouble is a missing file and not a missing second
    // name. The name is relative, so the directory the test runs in must hold no file called -x.
    EXPECT_NE(r.err.find("-x: No such file or directory"), std::string::npos) << r.err;
    r = run({"--", o, n, "-x"});
    // After the leading -- all three words are names, so -x counts as a third one.
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "verodyne-cli: too many file names\nTry 'verodyne-cli --help' for more information.\n");
    // An option after the names is still checked as one.
    r = run({o, n, "--tabs", "11"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err.rfind("verodyne-cli: option '--tabs' wants a number from 0 to 10", 0), 0u) << r.err;
}

} // namespace
} // namespace verodyne::test
