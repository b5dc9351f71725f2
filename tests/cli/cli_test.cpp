// verodyne-cli as scripts use it: output bytes, exit status, and trouble.

#include "../engine/fixtures.hpp"
#include "run_process.hpp"
#include "verodyne/version.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace verodyne::test {
namespace {

const std::string cli = VERODYNE_CLI_PATH;

ProcessResult run(std::vector<std::string> args)
{
    args.insert(args.begin(), cli);
    return run_process(args);
}

class Cli : public ::testing::Test {
protected:
    std::string file(const std::string& name, const std::string& bytes) { return dir_.write(name, bytes); }
    std::string missing(const std::string& name) { return (dir_.path() / name).string(); }
    std::string folder() { return dir_.path().string(); }

private:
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
    const std::string a = file("a", "x\n  y\n");
    const std::string b = file("b", "x\ny  \n");
    const struct {
        std::vector<std::string> options;
        std::string out;
        int status;
    } cases[] = {
        {{}, "Ins(#0001) y   \nDel(#0001)   y \n", 1},
        {{"-l"}, "Ins(#0001) y   \nDel(#0001)   y \n", 1},
        {{"-l", "-t"}, "", 0},
        {{"--ignore-leading", "--ignore-trailing", "-a"}, "0000/0000 x \n0001/0001   y \n", 0},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.options;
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

TEST_F(Cli, HexPrintsTwoLinesPerShownRow)
{
    const std::string sp14(14, ' ');
    ProcessResult r = run({"-x", file("ab", "AB"), file("ac", "AC")});
    EXPECT_EQ(r.out, "000000 44" + sp14 + " " + sp14 + "AB 44" + sp14 + " " + sp14 + "AC\n" + "       12" + sp14 +
                         " " + std::string(16, ' ') + " 13" + sp14 + "\n");
    EXPECT_EQ(r.status, 1);

    const std::string twenty = file("twenty", "ABCDEFGHIJKLMNOPQRST");
    r = run({"--hex", twenty, twenty});
    EXPECT_EQ(r.out.substr(0, 7), "000010 ");
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 2);
    EXPECT_EQ(r.status, 0) << "the last row is shown, but the files are the same";

    r = run({"-x", "-a", "-r", "1", twenty, twenty});
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 4);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(run({"-x", file("short", "ABCDEFGHIJKLMNOPQRS"), twenty}).status, 1);
}

TEST_F(Cli, ChecksumShowsBothSums)
{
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
    const struct {
        std::string old_name, new_name, err_start;
    } cases[] = {
        {missing("gone"), missing("gone2"), "Unable to open Old File: " + missing("gone") + ": No such file or directory\n"},
        {present, missing("gone"), "Unable to open New File: " + missing("gone") + ": No such file or directory\n"},
        {present, folder(), "Unable to open New File: " + folder() + ": Is a directory\n"},
    };
    for (const auto& c : cases)
        for (const char* mode : {"-x", "-c", "-a"}) {
            const ProcessResult r = run({mode, c.old_name, c.new_name});
            EXPECT_EQ(r.err, c.err_start);
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(r.status, 2);
        }
}

TEST_F(Cli, BadCommandLinesAreTrouble)
{
    const std::string f = file("f", "x");
    const std::vector<std::vector<std::string>> bad = {
        {}, {f}, {f, f, f}, {"-q", f, f}, {"--bogus", f, f}, {"-r", "0", "-x", f, f},
        {"-r", "1001", f, f}, {"-r", "ten", f, f}, {"-r"},
    };
    for (const auto& args : bad) {
        const ProcessResult r = run(args);
        EXPECT_EQ(r.status, 2) << (args.empty() ? "(none)" : args[0]);
        EXPECT_NE(r.err.find("verodyne-cli:"), std::string::npos);
        EXPECT_EQ(r.out, "");
    }
    ProcessResult r = run({"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind("Usage: verodyne-cli", 0), 0u);
    r = run({"--version"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "verodyne-cli " VERODYNE_VERSION "\n");
    EXPECT_EQ(run({"-r", "1000", "-x", f, f}).status, 0);
}

TEST_F(Cli, AClosedPipeEndsItQuietly)
{
    std::string many;
    for (int i = 0; i < 200000; ++i)
        many += "line " + std::to_string(i) + "\n";
    const std::string big = file("big", many);
    const std::string empty = file("empty", "");
    const ProcessResult r = run_process({cli, big, empty}, 100);
    EXPECT_EQ(r.err, "");
    EXPECT_GE(r.status, 0) << "ended by a signal";
}

TEST_F(Cli, ReadsPipesAndProcessSubstitution)
{
    const ProcessResult r =
        run_process({"/bin/bash", "-c", cli + " <(printf 'a\\nb\\n') <(printf 'a\\nc\\n')"});
    EXPECT_EQ(r.out, "Ins(#0001) c \nDel(#0001) b \n");
    EXPECT_EQ(r.status, 1);
}

} // namespace
} // namespace verodyne::test
