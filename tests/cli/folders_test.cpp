// SPDX-License-Identifier: GPL-3.0-or-later
// verodyne-cli -r beside GNU diff on generated trees; -r -u applied by patch.

#include "../engine/fixtures.hpp"
#include "run_process.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace verodyne::test {
namespace {

namespace fs = std::filesystem;

// Runs the command-line program on folder trees and holds its output, error text and exit status
// against GNU diff or fixed strings. generate() fills an old and a new root from a seed, so a seed
// that fails can be replayed; run() then starts the program under test or, given another path, a
// reference tool. Tests that need diff or patch skip themselves where the tool cannot be executed.
// A tree patch is checked a second way too: patch applies it to a copy of the old tree, which must
// then compare equal to the new one.
const std::string cli = VERODYNE_CLI_PATH;
const std::string diff = "/usr/bin/diff";
const std::string patch = "/usr/bin/patch";

// The arguments come by value, so the program's path goes in front of a copy. Callers rely on
// that: they pass one list first to the program and then to diff.
ProcessResult run(std::vector<std::string> args, const std::string& program = cli)
{
    args.insert(args.begin(), program);
    return run_process(args);
}

// Parent folders come first because an ofstream makes none. Binary mode keeps the bytes as given,
// and the unnamed stream closes at the end of its statement, so the file is complete before a
// child process reads it.
void put(const fs::path& p, const std::string& bytes)
{
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

// Only 50 different lines can come out, so lines repeat within and between files and the
// comparison has to choose among equal ones.
std::string text_lines(std::mt19937& random, int lines)
{
    std::string s;
    for (int i = 0; i < lines; ++i)
        s += "line " + std::to_string(random() % 50) + "\n";
    return s;
}

// What generate() makes: the seed of its changes, and whether entries of odd kinds come too.
struct TreeShape {
    unsigned seed = 0;
    bool odd_kinds = false;
};

// Two trees alike but for what `changes` of their entries were given: files changed at
// the same size and not, removed, added, turned into folders, lone folders; with
// `odd_kinds`, links, FIFOs and names that are no text.
void generate(const fs::path& old_root, const fs::path& new_root, TreeShape shape)
{
    const bool odd_kinds = shape.odd_kinds;
    // One generator feeds every choice in turn: a draw added or taken away anywhere below changes
    // the rest of the tree for the same seed.
    std::mt19937 random(shape.seed);
    fs::create_directories(old_root);
    fs::create_directories(new_root);
    // The empty prefix puts files in the root itself, and "a b/" is the folder that the --exclude
    // case passes over.
    const char* folders[] = {"", "src/", "src/engine/", "doc/", "a b/", "a.b/", "z/y/x/"};
    for (int i = 0; i < 150; ++i) {
        const std::string folder = folders[random() % std::size(folders)];
        // The number keeps names apart, so no round overwrites an earlier one. Every fourth file
        // ends in .o (f0.o, f4.o) for --exclude=*.o to leave out.
        const std::string name = folder + "f" + std::to_string(i) + (i % 4 == 0 ? ".o" : ".txt");
        // Files 0, 17, 34 and so on are empty and take no draws for their text; the others get 1
        // to 40 lines.
        const std::string bytes = i % 17 == 0 ? std::string() : text_lines(random, static_cast<int>(random() % 40) + 1);
        put(old_root / name, bytes);
        // Values 0 to 3 alter the entry; the other eight of the twelve leave it alike on both
        // sides.
        unsigned change = random() % 12;
        // Value 3 counts as a removal too: the patch test deletes the folders that took a file's
        // place, and then the file is simply gone. Value 4 falls to the default branch.
        if (bytes.empty() && (change == 2 || change == 3))
            change = 4; // an empty file removed is no hunk: diff and patch leave it
        switch (change) {
        case 0: { // same size, one byte else
            // The "x" only gives the next line a byte to index; an empty file is written empty
            // again below and so stays unchanged.
            std::string changed = bytes.empty() ? "x" : bytes;
            changed[changed.size() / 2] = changed[changed.size() / 2] == 'q' ? 'r' : 'q';
            put(new_root / name, bytes.empty() ? std::string() : changed);
            break;
        }
        case 1:
            put(new_root / name, bytes + "more\n");
            break;
        case 2:
            break; // gone from the new tree
        case 3:
            fs::create_directories(new_root / name);
            // The name "inside" is the mark by which the patch test finds these folders again, so
            // both places must change together.
            put(new_root / name / "inside", "x\n");
            break;
        default:
            put(new_root / name, bytes);
        }
        if (random() % 15 == 0)
            put(new_root / (folder + "added" + std::to_string(i)), text_lines(random, 3));
    }
    // Folders that stand on one side only, two levels deep: diff -rq names just the topmost one,
    // while a diff with -N goes down to the file.
    put(old_root / "lone/deeper/file", "a\n");
    put(new_root / "fresh/sub/file", "b\n");
    if (odd_kinds) {
        put(old_root / "line\nend", "1\n");
        put(new_root / "line\nend", "2\n");
        // The bytes ff and fe occur nowhere in UTF-8. The space after them also ends the second
        // escape, which would otherwise take in any hex digits that followed.
        put(old_root / "\xff\xfe name", "1\n");
        put(new_root / "\xff\xfe name", "1\n");
        // A fatal assertion needs a void function and leaves only generate(); the calling test
        // goes on. Nothing writes to these pipes, so a program that opened one for plain reading
        // would wait without end.
        ASSERT_EQ(::mkfifo((old_root / "pipe").c_str(), 0644), 0);
        ASSERT_EQ(::mkfifo((new_root / "pipe").c_str(), 0644), 0);
        // mkfifo makes no parent folders, so old/src must already stand from the loop above. A
        // pipe against a regular file brings the "is a fifo while file" sentence that the -rq test
        // looks for.
        ASSERT_EQ(::mkfifo((old_root / "src/pipe2").c_str(), 0644), 0);
        put(new_root / "src/pipe2", "not a pipe\n");
        for (const fs::path& r : {old_root, new_root}) {
            // Targets are relative, so a link stays within its own tree. "loop" points at itself
            // and cannot be followed at all, which is why diff gets --no-dereference.
            fs::create_symlink("src", r / "to-src");
            fs::create_symlink("loop", r / "loop");
        }
        fs::create_symlink("f1.txt", old_root / "doc/link");
        fs::create_symlink("f2.txt", new_root / "doc/link");
        // A link need not lead anywhere to be made; here a dangling one stands against a regular
        // file.
        fs::create_symlink("nowhere", old_root / "doc/kind");
        put(new_root / "doc/kind", "file\n");
    }
}

// LC_ALL is set once for the suite, so programs that inherit the environment write untranslated
// messages and sort names by byte. The two roots are mere paths: they do not exist until a test
// creates them or puts a file below.
class Folders : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ::setenv("LC_ALL", "C", 1); }
    fs::path old_root() const { return dir_.path() / "old"; }
    fs::path new_root() const { return dir_.path() / "new"; }
    const TempDir& dir() const { return dir_; }

private:
    TempDir dir_;
};

TEST_F(Folders, RecursiveWritesWhatDiffRqWrites)
{
    if (::access(diff.c_str(), X_OK) != 0)
        GTEST_SKIP() << "GNU diff is not installed";
    for (unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        // A new folder per seed, since making a link or a pipe fails where one of that name
        // already stands.
        TempDir d;
        const fs::path o = d.path() / "old";
        const fs::path n = d.path() / "new";
        generate(o, n, {.seed = seed, .odd_kinds = true});
        // Our options beside the diff options that must give the same bytes: -r alone already
        // answers as -rq does, and --exclude is tried with its pattern attached and as a separate
        // argument.
        const struct {
            std::vector<std::string> ours, theirs;
        } cases[] = {
            {{"-r"}, {"-rq", "--no-dereference"}},
            {{"-rs"}, {"-rqs", "--no-dereference"}},
            {{"-rq"}, {"-rq", "--no-dereference"}},
            {{"--recursive", "--exclude=*.o", "--exclude", "a b"}, {"-rq", "--no-dereference", "--exclude=*.o", "--exclude=a b"}},
        };
        for (const auto& c : cases) {
            for (const char* slash : {"", "/"}) {
                std::vector<std::string> ours = c.ours;
                std::vector<std::string> theirs = c.theirs;
                for (auto* v : {&ours, &theirs}) {
                    // Only the old root gets the slash, which tests how a root's name is joined to
                    // the names below it.
                    v->push_back(o.string() + slash);
                    v->push_back(n.string());
                }
                const ProcessResult mine = run(ours);
                const ProcessResult reference = run(theirs, diff);
                SCOPED_TRACE(ours.front());
                EXPECT_EQ(mine.out, reference.out);
                EXPECT_EQ(mine.status, reference.status);
                EXPECT_EQ(mine.err, "");
                // Guards against two outputs that agree only because the odd entries were not
                // there. No exclude pattern covers src/pipe2, so the sentence is due in all four
                // cases.
                EXPECT_NE(mine.out.find("is a fifo while file"), std::string::npos);
            }
        }
    }
}

TEST_F(Folders, SameTreesAndTrouble)
{
    put(old_root() / "a/b", "same\n");
    put(new_root() / "a/b", "same\n");
    ProcessResult r = run({"-r", old_root().string(), new_root().string()});
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.status, 0);
    r = run({"-rs", old_root().string(), new_root().string()});
    EXPECT_EQ(r.out, "Files " + old_root().string() + "/a/b and " + new_root().string() + "/a/b are identical\n");
    EXPECT_EQ(r.status, 0);

    const std::string missing = (dir().path() / "missing").string();
    // Trouble is told apart from a difference by status 2 instead of 1, and its message goes to
    // the error stream alone.
    r = run({"-r", old_root().string(), missing});
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "verodyne-cli: " + missing + ": No such file or directory\n");
    EXPECT_EQ(r.status, 2);
}

TEST_F(Folders, AFolderAndAFileCompareTheFileOfThatName)
{
    put(old_root() / "notes", "one\n");
    const std::string file = dir().write("notes", "two\n");
    ProcessResult r = run({"-r", old_root().string(), file});
    EXPECT_EQ(r.out, "Files " + old_root().string() + "/notes and " + file + " differ\n");
    EXPECT_EQ(r.status, 1);
    // The bytes equal those of old/notes, yet this is trouble: the partner in the folder is sought
    // by name, not by content.
    const std::string other = dir().write("other", "one\n");
    r = run({"-r", old_root().string(), other});
    EXPECT_EQ(r.err, "verodyne-cli: " + old_root().string() + "/other: No such file or directory\n");
    EXPECT_EQ(r.status, 2);
    // Two files: as diff -rq.
    r = run({"-r", file, dir().write("same", "two\n")});
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.status, 0);
}

// The header lines of a unified diff ("--- " and "+++ ").
std::string headers(const std::string& out)
{
    std::string h;
    for (std::size_t at = 0; at < out.size();) {
        // Without a final line end find() gives npos; min() brings it down to the size, and the
        // step past it ends the loop.
        const std::size_t end = std::min(out.find('\n', at), out.size());
        const std::string line = out.substr(at, end - at);
        // A deleted line whose own text began with "-- " would pass as a header too; the files
        // compared here hold none.
        if (line.rfind("--- ", 0) == 0 || line.rfind("+++ ", 0) == 0)
            h += line + "\n";
        at = end + 1;
    }
    return h;
}

// A folder and a file, either way round, with and without -r: the file of that name in the
// folder is compared, as diff compares it. What both programs write alike is compared:
// the exit status always, the verdicts of -q and -rqs, and the headers of -u. (The default
// formats differ, and so does the message for a folder without such a file.)
TEST_F(Folders, AFolderAndAFileAreComparedAsDiffComparesThem)
{
    if (::access(diff.c_str(), X_OK) != 0)
        GTEST_SKIP() << "GNU diff is not installed";
    const fs::path folder = dir().path() / "folder";
    put(folder / "notes", "one\ntwo\n");
    put(folder / "same", "alike\n");
    const std::string notes = dir().write("notes", "one\nthree\n");
    const std::string same = dir().write("same", "alike\n");
    const std::string lone = dir().write("lone", "x\n");
    enum Compared { status_only, out, header_lines };
    const struct {
        std::vector<std::string> options;
        Compared compared;
    } formats[] = {
        {{}, status_only},
        {{"-q"}, out},
        {{"-u"}, header_lines},
        {{"-r"}, status_only},
        {{"-r", "-q"}, out},
        {{"-r", "-q", "-s"}, out},
        {{"-r", "-u"}, header_lines},
    };
    // Three files, seven formats and two orders make 42 comparisons. "notes" differs, "same" is
    // alike, and "lone" has no partner in the folder.
    for (const std::string& file : {notes, same, lone})
        for (const auto& f : formats)
            for (const bool folder_first : {true, false}) {
                std::vector<std::string> args = f.options;
                args.push_back(folder_first ? folder.string() : file);
                args.push_back(folder_first ? file : folder.string());
                SCOPED_TRACE(shown(args));
                const ProcessResult mine = run(args);
                const ProcessResult reference = run(args, diff);
                EXPECT_EQ(mine.status, reference.status);
                if (f.compared == out) {
                    EXPECT_EQ(mine.out, reference.out);
                } else if (f.compared == header_lines) {
                    EXPECT_EQ(headers(mine.out), headers(reference.out));
                    // Keeps two empty results from passing for agreement: headers are due for
                    // "notes" alone.
                    EXPECT_EQ(headers(mine.out).empty(), file != notes);
                }
            }
}

TEST_F(Folders, RowsAfterRStayForTwoFiles)
{
    const std::string a = dir().write("a", std::string(100, 'a'));
    const std::string b = dir().write("b", std::string(100, 'b'));
    // The long option's output is the reference for the short spellings below, so no hex text has
    // to be spelled out here; hence the fatal check.
    const ProcessResult rows = run({"-x", "--rows", "2", a, b});
    ASSERT_EQ(rows.status, 1);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"-x", "-r", "2", a, b}, {"-xr2", a, b}, {"-r", "2", "-x", a, b}})
        EXPECT_EQ(run(args).out, rows.out) << args[1];
    // Without a number, or before folders, -r is recursive.
    EXPECT_EQ(run({"-r", a, b}).out, "Files " + a + " and " + b + " differ\n");
    fs::create_directories(old_root());
    fs::create_directories(new_root());
    // Before folders -r takes no number, so "2" is left over as a third name.
    const ProcessResult r = run({"-r", "2", old_root().string(), new_root().string()});
    EXPECT_EQ(r.err, "verodyne-cli: too many file names\nTry 'verodyne-cli --help' for more information.\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(run({"-r", "0", a, b}).err,
              "verodyne-cli: option '-r' wants a number from 1 to 1000, not '0'\nTry 'verodyne-cli --help' for more "
              "information.\n");
}

TEST_F(Folders, UnifiedPatchOfTheTreeIsDiffsAndPatchAppliesIt)
{
    if (::access(diff.c_str(), X_OK) != 0 || ::access(patch.c_str(), X_OK) != 0)
        GTEST_SKIP() << "GNU diff and patch are not installed";
    for (unsigned seed : {4u, 5u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        TempDir d;
        const fs::path o = d.path() / "old";
        const fs::path n = d.path() / "new";
        generate(o, n, {.seed = seed, .odd_kinds = false});
        // Folders and files of one name on the two sides are no patch's business.
        std::vector<fs::path> turned;
        for (const auto& e : fs::recursive_directory_iterator(n))
            if (e.path().filename() == "inside")
                turned.push_back(e.path().parent_path());
        // Removed only after the walk has ended, so that the iterator does not lose folders it is
        // still to enter.
        for (const fs::path& p : turned)
            fs::remove_all(p);
        // Named from the folder that holds them, as a patch for -p1 is made.
        const fs::path was = fs::current_path();
        // Relative names give headers such as old/src/f1.txt, from which -p1 strips the first
        // part. The working folder belongs to the whole process, so it is put back before the
        // fatal assertion and before the temporary folder goes.
        fs::current_path(d.path());
        const ProcessResult mine = run({"-r", "-u", "old", "new"});
        // With -N diff treats a file absent on one side as empty, so added and removed files
        // become whole hunks. Our -r -u must do this unasked.
        const ProcessResult reference = run({"-ruN", "old", "new"}, diff);
        fs::current_path(was);
        EXPECT_EQ(mine.out, reference.out);
        EXPECT_EQ(mine.status, reference.status);
        // An empty patch would make the steps below prove nothing.
        ASSERT_EQ(mine.status, 1);

        const fs::path work = d.path() / "work";
        fs::copy(o, work, fs::copy_options::recursive);
        const std::string patch_file = d.write("tree.patch", mine.out);
        const ProcessResult applied = run({"-p1", "-s", "-d", work.string(), "-i", patch_file}, patch);
        EXPECT_EQ(applied.status, 0) << applied.out << applied.err;
        // No output also means no "Only in" lines: patch has to have removed lone/deeper/file
        // along with the folders that this left empty.
        const ProcessResult check = run({"-r", work.string(), n.string()});
        EXPECT_EQ(check.out, "");
        EXPECT_EQ(check.status, 0);
    }
}

TEST_F(Folders, UnifiedTreeWithABinaryPairIsDiffsByteForByte)
{
    if (::access(diff.c_str(), X_OK) != 0)
        GTEST_SKIP() << "GNU diff is not installed";
    TempDir d;
    fs::create_directories(d.path() / "old");
    fs::create_directories(d.path() / "new");
    // The length is given because a plain literal would end at the NUL; that byte is what makes
    // diff call the pair binary.
    d.write("old/bin", std::string("x\0y", 3));
    d.write("new/bin", std::string("x\0z", 3));
    d.write("old/text", "one\n");
    d.write("new/text", "two\n");
    const fs::path was = fs::current_path();
    fs::current_path(d.path());
    const ProcessResult mine = run({"-r", "-u", "old", "new"});
    const ProcessResult reference = run({"-ruN", "old", "new"}, diff);
    fs::current_path(was);
    EXPECT_EQ(mine.out, reference.out) << "no heading before a binary pair's verdict";
    EXPECT_EQ(mine.status, reference.status);
}

TEST_F(Folders, HelpTellsOfTheFolderOptions)
{
    // Only the options' own spellings are looked for, so the rest of the help may be reworded
    // freely.
    const ProcessResult r = run({"--help"});
    for (const char* option : {"-r, --recursive", "--rows N", "-r N", "-u, --unified", "--exclude=PATTERN"})
        EXPECT_NE(r.out.find(option), std::string::npos) << option;
}

} // namespace
} // namespace verodyne::test
