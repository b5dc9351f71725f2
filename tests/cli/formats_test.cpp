// SPDX-License-Identifier: GPL-3.0-or-later
// The command line's other formats: Best Match's result lines, unified diffs that patch
// turns back into the New File and that read as diff -u writes them, --brief in every
// mode, and colour.

#include "../engine/fixtures.hpp"
#include "run_process.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace verodyne::test {
namespace {

// Runs the command-line program on small files and checks its result lines, unified diffs, --brief
// answers and colours against fixed strings or against what diff writes for the same files.
// Unified diffs are also proved by use: patch has to rebuild the New File from the Old File and
// the output, byte for byte. The fixture's file() writes the bytes into a temporary folder and
// returns the path that goes on the command line. run() puts the program under test in front, so
// diff and patch are started through run_process() directly.
const std::string cli = VERODYNE_CLI_PATH;

ProcessResult run(std::vector<std::string> args)
{
    args.insert(args.begin(), cli);
    return run_process(args);
}

// Binary mode keeps CR LF as it stands in the file. A file that cannot be opened reads as an empty
// string, without an error.
std::string read_file(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

class Formats : public ::testing::Test {
protected:
    std::string file(const std::string& name, const std::string& bytes) { return dir_.write(name, bytes); }
    TempDir dir_;
};

TEST_F(Formats, BestMatchListsTheFewestChangedLines)
{
    const std::string o = file("old", "alpha\r\nbeta\r\ngamma\r\n\r\ndelta\r\n");
    const std::string n = file("new", "alpha\r\ngamma\r\nomega\r\ndelta\r\nepsilon\r\n");
    ProcessResult r = run({"--best-match", o, n});
    EXPECT_EQ(r.out, "Del(#0001) beta \nDel(#0003)  \nIns(#0002) omega \nIns(#0004) epsilon \n");
    EXPECT_EQ(r.status, 1);
    // -B takes the blank line out of the list and out of the count, so one deletion is left; the
    // count goes to the error stream and leaves the result lines clear.
    r = run({"--best-match", "-B", "-s", o, n});
    EXPECT_EQ(r.out, "Del(#0001) beta \nIns(#0002) omega \nIns(#0004) epsilon \n");
    EXPECT_EQ(r.err, "verodyne-cli: 1 deleted, 2 inserted\n");
    EXPECT_EQ(run({"--best-match", o, o}).status, 0);
}

std::string lines(int from, int to, const std::string& end = "\n")
{
    std::string s;
    for (int i = from; i < to; ++i)
        s += "line " + std::to_string(i) + end;
    return s;
}

struct Pair {
    const char* name;
    std::string old_bytes;
    std::string new_bytes;
};

// Inputs for the patch test, picked for places where a unified diff is easily wrong: a final line
// without its line end on one side or both, CR LF, an empty side, hunks far apart and repeated
// lines.
std::vector<Pair> pairs()
{
    // The first long lines differ only in a "z" after 100000 equal bytes, so a line cut short in
    // comparing or in writing would show up.
    const std::string longer(100000, 'x');
    return {
        {"a changed line in the middle", lines(0, 20), lines(0, 9) + "changed\n" + lines(10, 20)},
        {"changes far apart make two hunks", lines(0, 40), "first\n" + lines(1, 39) + "last\n"},
        {"no final line end in the Old File", "a\nb\nc", "a\nb\nc\n"},
        {"no final line end in the New File", "a\nb\nc\n", "a\nb\nc"},
        {"no final line end in either", "a\nb\nc", "a\nB\nc"},
        {"the same last line without a line end", lines(0, 10) + "end", "new\n" + lines(0, 10) + "end"},
        {"CR LF line ends", lines(0, 12, "\r\n"), lines(0, 5, "\r\n") + "x\r\n" + lines(6, 12, "\r\n")},
        {"CR LF against LF", lines(0, 6, "\r\n"), lines(0, 6)},
        {"an empty Old File", "", lines(0, 3)},
        {"an empty New File", lines(0, 3), ""},
        {"a file of one line without a line end against an empty one", "x", ""},
        {"long lines", longer + "\n" + longer + "y\n", longer + "z\n" + longer + "y"},
        {"blank lines and spaces", "a\n\n\n b\n\t\n", "a\n\n b \n\n\t\n\n"},
        {"all different", lines(0, 5), lines(5, 9)},
        {"repeated lines", "x\nx\ny\nx\n", "y\nx\nx\nx\ny\n"},
    };
}

TEST_F(Formats, PatchMakesTheNewFileFromTheUnifiedDiff)
{
    // Numbers the rounds, 15 pairs with four settings making 60, so that files, patches and
    // results of different rounds do not share a name.
    int n = 0;
    for (const Pair& p : pairs())
        for (const std::vector<std::string>& options :
             {std::vector<std::string>{"-u"}, {"-U", "0"}, {"--unified=1"}, {"-U", "8"}}) {
            const std::string tag = std::to_string(n++);
            const std::string o = file("old" + tag, p.old_bytes);
            const std::string nw = file("new" + tag, p.new_bytes);
            std::vector<std::string> args = options;
            args.push_back(o);
            args.push_back(nw);
            const ProcessResult r = run(args);
            // The two sides differ in every pair of the present table, which makes 1 the status
            // due; the other branch serves a pair of equal sides, should one be added.
            ASSERT_EQ(r.status, p.old_bytes == p.new_bytes ? 0 : 1) << p.name << r.err;
            const std::string patch = file("patch" + tag, r.out);
            const std::string out = (dir_.path() / ("out" + tag)).string();
            // --binary keeps patch from altering CRs, and -o writes the result elsewhere so the
            // Old File stays as it was. Naming the input outright means the names in the headers
            // do not decide which file is patched.
            const ProcessResult applied = run_process({"/usr/bin/patch", "--binary", "-s", "-o", out, "-i", patch, o});
            ASSERT_EQ(applied.status, 0) << p.name << " " << options[0] << "\n" << r.out << applied.out << applied.err;
            EXPECT_EQ(read_file(out), p.new_bytes) << p.name << " " << options[0];
        }
}

TEST_F(Formats, UnifiedDiffsReadAsDiffWritesThem)
{
    // Pairs where the fewest changes can be put only one way.
    const Pair same_as_diff[] = {
        {"a changed line", lines(0, 20), lines(0, 9) + "changed\n" + lines(10, 20)},
        {"two hunks", lines(0, 40), "first\n" + lines(1, 39) + "last\n"},
        {"context that joins two changes", lines(0, 12), lines(0, 3) + "x\n" + lines(4, 9) + "y\n" + lines(10, 12)},
        {"no final line end", "a\nb\nc", "a\nB\nc"},
        {"one file empty", "", lines(0, 3)},
        {"the other empty", lines(0, 3), ""},
    };
    // In the pair with "x" and "y" five equal lines lie between the changes. With 3 or 5 lines of
    // context the two sides reach across them (3 + 3 covers 5) and one hunk results; with 0 or 1
    // there are two.
    for (const Pair& p : same_as_diff)
        for (const char* context : {"0", "1", "3", "5"}) {
            // The names are used again in the next round, so both programs must run before the
            // files are rewritten. They read the same files, and the times in the headers agree as
            // well.
            const std::string o = file("old", p.old_bytes);
            const std::string n = file("new", p.new_bytes);
            const ProcessResult ours = run({"-U", context, o, n});
            const ProcessResult diff = run_process({"/usr/bin/diff", "-U", context, o, n});
            EXPECT_EQ(ours.out, diff.out) << p.name << " -U " << context;
            EXPECT_EQ(ours.status, diff.status) << p.name;
        }
}

// Names in the headers as diff writes them: in double quotes with C's escapes where they
// hold a space, a tab, a byte that is not ASCII, a quote or a backslash; the same with and
// without -r, and in the heading of each file of a tree.
TEST_F(Formats, UnifiedHeadersQuoteNamesAsDiffDoes)
{
    if (::access("/usr/bin/diff", X_OK) != 0)
        GTEST_SKIP() << "GNU diff is not installed";
    ::setenv("LC_ALL", "C", 1);
    // The flag tells whether the name must come out in quotes, so quoting is checked on its own as
    // well as through diff. The bytes c3 a9 are a letter in UTF-8, while a lone e9 is not valid
    // there; both count as not ASCII.
    const struct {
        std::string name;
        bool quoted;
    } names[] = {
        {"plain", false},   {"a b", true},        {"tab\there", true},   {"caf\xc3\xa9", true},
        {"a \t\xe9", true}, {"say \"hi\"", true}, {"back\\slash", true},
    };
    for (const auto& [name, quoted] : names) {
        SCOPED_TRACE(name);
        std::filesystem::create_directories(dir_.path() / "old");
        std::filesystem::create_directories(dir_.path() / "new");
        const std::string o = file("old/" + name, "one\ntwo\n");
        const std::string n = file("new/" + name, "one\nthree\n");
        const ProcessResult ours = run({"-u", o, n});
        const ProcessResult diff = run_process({"/usr/bin/diff", "-u", o, n});
        EXPECT_EQ(ours.out, diff.out);
        EXPECT_EQ(ours.status, diff.status);
        // The temporary path is absolute, so an unquoted header goes straight on with a slash and
        // a quoted one has the quote before it. This needs a temporary path that calls for no
        // quoting itself, or "plain" would be quoted too.
        EXPECT_EQ(ours.out.rfind(quoted ? "--- \"" : "--- /", 0), 0u) << ours.out;
        const ProcessResult tree = run({"-r", "-u", (dir_.path() / "old").string(), (dir_.path() / "new").string()});
        // The tree form is compared with -N, as the program's -r -u treats files that only one
        // side has as diff does under that option.
        const ProcessResult diff_tree =
            run_process({"/usr/bin/diff", "-ruN", (dir_.path() / "old").string(), (dir_.path() / "new").string()});
        EXPECT_EQ(tree.out, diff_tree.out);
        EXPECT_EQ(tree.status, diff_tree.status);
        // Clears both folders so that the next round's tree holds only its own pair.
        std::filesystem::remove_all(dir_.path() / "old");
        std::filesystem::remove_all(dir_.path() / "new");
    }
}

TEST_F(Formats, UnifiedWithIgnoreOptionsShowsEveryLineButMatchesUnderThem)
{
    const std::string o = file("old", "a\r\nb  \r\n\r\nc\r\n");
    const std::string n = file("new", "a\nb\nc\nd\n");
    const ProcessResult r = run({"-u", "--strip-trailing-cr", "-t", "-B", o, n});
    // The lines as they stand in the files (CRs and spaces kept); the blank line, out of
    // the comparison, is shown deleted inside the hunk of a real change.
    const std::string hunk = r.out.substr(r.out.find("@@"));
    // Three matching lines and the deleted blank make 4 old lines; the same three and "d" make 4
    // new ones. Matching lines come from the Old File, hence " b  \r\n" where the New File has a
    // bare "b". The headers are cut off beforehand because they carry paths and times.
    EXPECT_EQ(hunk, "@@ -1,4 +1,4 @@\n a\r\n b  \r\n-\r\n c\r\n+d\n");
    EXPECT_EQ(r.status, 1);
    // Blank lines alone make no hunk with Ignore Blank Lines.
    const std::string blanks = file("blanks", "a\n\nb\n");
    // Without their blank lines both files are just a and b. The last of the three runs drops -B
    // and shows that the blanks do count otherwise.
    const std::string plain = file("plain", "a\nb\n\n\n");
    EXPECT_EQ(run({"-u", "-B", blanks, plain}).out, "");
    EXPECT_EQ(run({"-u", "-B", blanks, plain}).status, 0);
    EXPECT_EQ(run({"-u", blanks, plain}).status, 1);
}

TEST_F(Formats, UnifiedGoesOnlyWithText)
{
    const std::string o = file("old", "a\n");
    // Both names are the same file, so status 2 can come only from the refused pair of options and
    // not from a difference.
    for (const char* mode : {"-x", "-c"}) {
        const ProcessResult r = run({mode, "-u", o, o});
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find("not with --hex or --checksum"), std::string::npos);
    }
    const ProcessResult bad = run({"--unified=x", o, o});
    EXPECT_EQ(bad.status, 2);
    // Only the first line of the error text is held to the wording.
    EXPECT_EQ(bad.err.substr(0, bad.err.find('\n')),
              "verodyne-cli: option '--unified' wants a number from 0 to 1000000000, not 'x'");
    // The length of 4 keeps the NUL and what follows it in the string. With that byte in the
    // files, -u answers with diff's sentence on binary files instead of hunks.
    const std::string zero = file("zero", std::string("a\0b\n", 4));
    const std::string other = file("other", std::string("a\0c\n", 4));
    EXPECT_EQ(run({"-u", zero, other}).out, "Binary files " + zero + " and " + other + " differ\n");
    EXPECT_EQ(run({"-u", zero, zero}).out, "");
}

TEST_F(Formats, BriefTellsOnlyWhetherTheFilesDifferInEveryMode)
{
    const std::string a = file("a", "x\ny\n");
    const std::string b = file("b", "x\nz\n");
    // The lines of "a" with an empty one between them: equal under -B for the text formats, but
    // different for Best Match without -B and for -x.
    const std::string blank = file("blank", "x\n\ny\n");
    const std::string differ = "Files " + a + " and " + b + " differ\n";
    const OutCase cases[] = {
        {{"-q", a, b}, differ, 1},
        {{"--brief", a, a}, "", 0},
        {{"-q", "-x", a, b}, differ, 1},
        {{"-q", "-x", a, a}, "", 0},
        {{"-q", "-c", a, b}, differ, 1},
        {{"-q", "-c", a, a}, "", 0},
        {{"-q", "--best-match", a, b}, differ, 1},
        {{"-q", "-u", a, b}, differ, 1},
        {{"-q", "-u", "-a", a, b}, differ, 1},
        // What the options make equal is not a difference.
        {{"-q", "-B", "--best-match", a, blank}, "", 0},
        {{"-q", "-B", "-u", a, blank}, "", 0},
        {{"-q", "--best-match", a, blank}, "Files " + a + " and " + blank + " differ\n", 1},
        {{"-q", "-x", a, blank}, "Files " + a + " and " + blank + " differ\n", 1},
    };
    for (const OutCase& c : cases) {
        SCOPED_TRACE(c);
        const ProcessResult r = run(c.args);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.status, c.status);
    }
    // A file that cannot be opened is trouble even under -q: status 2, a message on the error
    // stream, and no "differ" on standard output.
    const ProcessResult missing = run({"-q", "-x", a, (dir_.path() / "none").string()});
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.out, "");
    EXPECT_NE(missing.err.find("verodyne-cli: Unable to open New File"), std::string::npos);
    EXPECT_EQ(run({"-q", "-s", a, a}).err, "verodyne-cli: The files are identical\n");
}

TEST_F(Formats, ColourOnlyWhenAskedForOrOnATerminal)
{
    const std::string a = file("a", "x\ny\n");
    const std::string b = file("b", "x\nz\n");
    // 32 is green for insertions and 31 red for deletions; the reset comes before the line end, so
    // no colour runs on into the next line. The default format gives the insertion first here,
    // while -u puts the deletion first.
    EXPECT_EQ(run({"--color=always", a, b}).out, "\033[32mIns(#0001) z \033[0m\n\033[31mDel(#0001) y \033[0m\n");
    const std::string u = run({"--color=always", "-u", a, b}).out;
    // The hunk's heading is cyan (36), and the unchanged line " x" carries no codes at all.
    EXPECT_NE(u.find("\033[36m@@ -1,2 +1,2 @@\033[0m\n x\n\033[31m-y\033[0m\n\033[32m+z\033[0m\n"), std::string::npos);
    // Standard output is a pipe here: auto gives no colour.
    for (const char* choice : {"--color", "--color=auto", "--color=never"}) {
        // The bare option must act as auto does, and both must give the same plain text as never.
        EXPECT_EQ(run({choice, a, b}).out, "Ins(#0001) z \nDel(#0001) y \n") << choice;
        EXPECT_EQ(run({choice, "-u", a, b}).out.find('\033'), std::string::npos) << choice;
    }
    EXPECT_EQ(run({"--color=sometimes", a, b}).status, 2);
}

// In text mode --brief reads the lines only up to the first that counts; its answer is
// the whole comparison's (the exit status without -q), under the walk, Best Match and the
// diff formats, and with -s the verdict of a comparison that found nothing.
TEST_F(Formats, BriefTextAnswersAsTheWholeComparison)
{
    const std::string lines = file("lines", "int x;\nint y;\nreturn x;\n");
    // One blank line after the first line and three after the second. The plain walk passes over a
    // single blank, as in one_blank, but not over the three, which is why these two files differ
    // in status below.
    const std::string blank = file("blank", "int x;\n\nint y;\n\n\n\nreturn x;\n");
    const std::string one_blank = file("one_blank", "int x;\n\nint y;\nreturn x;\n");
    const std::string last = file("last", "int x;\nint y;\nreturn y;\n");
    // Differs from "lines" in case, in doubled and added spaces and in a CR at the end, so the
    // options can be tried against it one by one. The row with -i, -w and -u expects 0 without
    // --strip-trailing-cr: -w passes over that CR as well.
    const std::string spaced = file("spaced", "INT  x;\nint y ;\nreturn x;\r\n");
    const std::string copy = file("copy", "int x;\nint y;\nreturn x;\n");
    const struct {
        std::vector<std::string> options;
        std::string old_name;
        std::string new_name;
        int status;
    } cases[] = {
        {{"-B"}, lines, blank, 0},
        {{"-B", "--best-match"}, lines, blank, 0},
        {{"-B", "-u"}, lines, blank, 0},
        {{"-B", "-y"}, blank, lines, 0},
        {{}, lines, one_blank, 0}, // the walk passes one blank line of a step
        {{}, lines, blank, 1},
        {{"-u"}, lines, one_blank, 1},
        {{}, lines, last, 1},
        {{"-B", "-w"}, lines, last, 1},
        {{"--normal"}, last, lines, 1},
        {{"-w", "-i", "--strip-trailing-cr"}, lines, spaced, 0},
        {{"-i", "-b", "-u"}, lines, spaced, 1}, // "y ;" against "y;"
        {{"-i", "-w", "-u"}, lines, spaced, 0},
        {{"-i"}, lines, spaced, 1},
        {{}, lines, copy, 0},
    };
    for (const auto& c : cases) {
        // Both argument lists come from the same options, and both runs must give the table's
        // status. So a row fails if --brief stops reading too soon, and also if the whole
        // comparison itself changes its answer.
        std::vector<std::string> whole = c.options;
        whole.insert(whole.end(), {c.old_name, c.new_name});
        std::vector<std::string> brief = c.options;
        brief.insert(brief.end(), {"-q", "-s", c.old_name, c.new_name});
        SCOPED_TRACE(shown(brief));
        EXPECT_EQ(run(whole).status, c.status);
        const ProcessResult r = run(brief);
        EXPECT_EQ(r.status, c.status);
        // -s tells files that compare equal as diff -q -s does, on standard output.
        EXPECT_EQ(r.out, "Files " + c.old_name + " and " + c.new_name +
                             (c.status == 1 ? " differ\n" : " are identical\n"));
        // Standard output says "identical" for any pair that compares equal; the error stream is
        // finer. Only "copy" has the same bytes as its partner, so the other rows with status 0
        // must get the sentence about what is passed over.
        EXPECT_EQ(r.err, c.status == 1       ? ""
                         : c.new_name == copy ? "verodyne-cli: The files are identical\n"
                                              : "verodyne-cli: No differing lines (the files differ only in what is "
                                                "passed over)\n");
    }
}

} // namespace
} // namespace verodyne::test
