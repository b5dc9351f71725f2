// SPDX-License-Identifier: GPL-3.0-or-later
// verodyne-cli on inputs that are unusual or wrong, in all three modes: every run ends
// with an answer or a clear message, never a crash, a hang or a wrong verdict.

#include "../engine/fixtures.hpp"
#include "engine/checksum.hpp"
#include "run_process.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace verodyne::test {
namespace {

const std::string cli = VERODYNE_CLI_PATH;
const char* const modes[] = {"text", "-x", "-c"};

ProcessResult run_mode(const char* mode, const std::string& old_name, const std::string& new_name)
{
    std::vector<std::string> argv{cli};
    if (std::string(mode) != "text")
        argv.emplace_back(mode);
    argv.emplace_back("--");
    argv.push_back(old_name);
    argv.push_back(new_name);
    return run_process(argv);
}

std::string checksum_lines(const std::string& a, const std::string& b)
{
    const auto sum = [](const std::string& s) {
        return engine::checksum_text(
            engine::checksum_reference(reinterpret_cast<const unsigned char*>(s.data()), s.size()));
    };
    return "Old File: " + sum(a) + "\nNew File: " + sum(b) + "\n";
}

std::string numbered_lines(int n, int changed_line = -1)
{
    std::string s;
    for (int i = 0; i < n; ++i)
        s += (i == changed_line ? std::string("changed") : std::to_string(i)) + "\n";
    return s;
}

struct ContentCase {
    const char* name;
    std::string old_bytes;
    std::string new_bytes;
    std::string text_out; // what text mode prints
};

// Files that are all readable: text mode prints these result lines; hex and checksum mode
// tell equal bytes from different ones, and checksum mode prints the sums.
TEST(CliBadInput, UnusualContentIsComparedInEveryMode)
{
    using namespace std::string_literals;
    const std::string long_line(100u << 20, 'x');
    const ContentCase cases[] = {
        {"empty", "", "", ""},
        {"empty against one line", "", "x\n", "Ins(#0000) x \n"},
        {"one byte", "a", "b", "Ins(#0000) b \nDel(#0000) a \n"},
        {"zero bytes end lines and line feeds still do", "a\0b\nDel(#0000) fake\n"s, "a\0c\n"s,
         "Ins(#0001) c \nDel(#0001) b \nDel(#0002) Del(#0000) fake \n"},
        {"only zero bytes", std::string(4096, '\0'), std::string(4096, '\0'), ""},
        {"no final line end", "a\nb", "a\nb\n", ""},
        {"carriage returns only do not end lines", "a\rb\r", "a\rc\r", "Ins(#0000) a\rc \nDel(#0000) a\rb \n"},
        {"mixed CR LF and LF", "a\r\nb\n", "a\nb\r\n", "Ins(#0000) a \nIns(#0001) b \nDel(#0000) a \nDel(#0001) b \n"},
        {"a 100 MB line", long_line + "\n", long_line + "\ny\n", "Ins(#0001) y \n"},
        {"10 million short lines", numbered_lines(10'000'000), numbered_lines(10'000'000, 5'000'000),
         "Ins(#5000000) changed \nDel(#5000000) 5000000 \n"},
        {"non-UTF-8 bytes", "\xff\xfe\x80\n", "\xff\xfe\x81\n", "Ins(#0000) \xff\xfe\x81 \nDel(#0000) \xff\xfe\x80 \n"},
    };
    TempDir dir;
    for (const ContentCase& c : cases) {
        const std::string o = dir.write("old", c.old_bytes);
        const std::string n = dir.write("new", c.new_bytes);
        const int same = c.old_bytes == c.new_bytes ? 0 : 1;
        for (const char* mode : modes) {
            SCOPED_TRACE(std::string(c.name) + ", " + mode);
            const ProcessResult r = run_mode(mode, o, n);
            EXPECT_EQ(r.err, "");
            if (std::string(mode) == "text") {
                EXPECT_EQ(r.out, c.text_out);
                EXPECT_EQ(r.status, c.text_out.empty() ? 0 : 1);
            } else if (std::string(mode) == "-c") {
                EXPECT_EQ(r.out, checksum_lines(c.old_bytes, c.new_bytes));
                EXPECT_EQ(r.status, same);
            } else {
                EXPECT_EQ(r.status, same);
                EXPECT_GT(r.out.size(), 0u) << "hex mode shows at least the last row";
                EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n') % 2, 0);
            }
        }
    }
}

// Names that are unusual but valid open their files; names and files that cannot be
// opened are trouble that names the file and the reason.
TEST(CliBadInput, NamesAndFilesThatCannotBeOpenedAreTroubleInEveryMode)
{
    TempDir dir;
    const std::string content = "same\n";
    const std::string plain = dir.write("plain", content);
    const std::string spaced = dir.write("a name with spaces", content);
    const std::string dashed = dir.write("-leading-dash", content);
    const std::string non_utf8 = dir.write("\xff\xfe-name", content);
    std::filesystem::path deep = dir.path();
    for (int i = 0; i < 3; ++i)
        deep /= std::string(99, static_cast<char>('a' + i));
    std::filesystem::create_directories(deep);
    const std::string long_name = (deep / "file").string();
    dir.write((deep / "file").lexically_relative(dir.path()).string(), content);
    ASSERT_GT(long_name.size(), 300u);

    for (const std::string& name : {plain, spaced, dashed, non_utf8, long_name})
        for (const char* mode : modes) {
            const ProcessResult r = run_mode(mode, name, plain);
            EXPECT_EQ(r.status, 0) << name << " " << mode;
            EXPECT_EQ(r.err, "") << name;
            const ProcessResult twice = run_mode(mode, name, name);
            EXPECT_EQ(twice.status, 0) << "the same file twice: " << name;
        }

    const std::string missing = (dir.path() / "missing").string();
    const std::string too_long = dir.path().string() + "/" + std::string(5000, 'n');
    const std::string socket_name = (dir.path() / "socket").string();
    // A folder that holds no file of the other's name (else that file is compared).
    const std::string empty_folder = (dir.path() / "folder").string();
    std::filesystem::create_directory(empty_folder);
    const int listening = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listening, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(socket_name.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, socket_name.c_str(), socket_name.size() + 1);
    ASSERT_EQ(::bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    const struct {
        std::string old_name, new_name, err;
    } trouble[] = {
        {missing, plain, "verodyne-cli: Unable to open Old File: " + missing + ": No such file or directory\n"},
        {plain, empty_folder, "verodyne-cli: Unable to open New File: " + empty_folder + ": Is a directory\n"},
        {"/proc/self/mem", plain, "verodyne-cli: Unable to open Old File: /proc/self/mem: Input/output error\n"},
        {too_long, plain, "verodyne-cli: Unable to open Old File: " + too_long + ": File name too long\n"},
        {missing, too_long, "verodyne-cli: Unable to open Old File: " + missing + ": No such file or directory\n"},
        {plain, socket_name, "verodyne-cli: Unable to open New File: " + socket_name + ": Is a socket\n"},
    };
    for (const auto& t : trouble)
        for (const char* mode : modes) {
            SCOPED_TRACE(testing::Message() << mode << " " << shown({t.old_name, t.new_name}));
            const ProcessResult r = run_mode(mode, t.old_name, t.new_name);
            EXPECT_EQ(r.status, 2);
            EXPECT_EQ(r.err, t.err);
            EXPECT_EQ(r.out, "");
        }
    ::close(listening);
}

// A file that changes while it is compared. The runs show every line or row, so output
// starts early; the change is made once the first output has arrived, while the pipe
// holds the program at a write near the start of the files. Shrinking is trouble (the
// rest of the file is gone); growing is not: the files are compared as they were opened.
TEST(CliBadInput, AFileThatShrinksWhileReadIsTroubleAndOneThatGrowsIsComparedAsOpened)
{
    TempDir dir;
    // Text files past 16 MiB are mapped; hex pairs past a megabyte are read in windows.
    std::string text;
    for (int i = 0; text.size() < (24u << 20); ++i)
        text += "line " + std::to_string(i) + "\n";
    std::string bytes(4u << 20, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>((i * 2654435761u) >> 13);
    const struct {
        const char* mode; // with -a
        const std::string& content;
    } modes_shown[] = {{"text", text}, {"-x", bytes}};
    for (const auto& m : modes_shown) {
        for (const bool shrink : {true, false}) {
            const std::string o = dir.write("old", m.content);
            const std::string n = dir.write("new", m.content);
            std::vector<std::string> argv{cli, "-a", o, n};
            if (std::string(m.mode) != "text")
                argv.insert(argv.begin() + 1, m.mode);
            const ProcessResult r = run_process(argv, 0, [&] {
                if (shrink) {
                    ASSERT_EQ(::truncate(n.c_str(), 512 * 1024), 0);
                } else {
                    std::ofstream grow(n, std::ios::binary | std::ios::app);
                    grow << m.content;
                }
            });
            if (shrink) {
                EXPECT_EQ(r.status, 2) << m.mode;
                EXPECT_NE(r.err.find("shrank while it was compared"), std::string::npos) << m.mode << ": " << r.err;
                // Hex rows end before the first one the file no longer has: every row
                // printed holds the same bytes on both sides, none a zero in place of a
                // lost byte, and none lies past the window read before the cut.
                if (std::string(m.mode) == "-x") {
                    std::uint64_t last = 0;
                    bool first_line = true;
                    for (std::size_t at = 0; at < r.out.size();) {
                        const std::size_t eol = r.out.find('\n', at);
                        ASSERT_NE(eol, std::string::npos);
                        const std::string line = r.out.substr(at, eol - at);
                        // The offset, high digits and characters of both files; then the low digits.
                        ASSERT_EQ(line.size(), first_line ? 74u : 57u) << line;
                        ASSERT_EQ(line.substr(7, 16), line.substr(41, 16)) << "a row of bytes the file lost: " << line;
                        if (first_line)
                            last = std::stoull(line.substr(0, 6), nullptr, 16);
                        first_line = !first_line;
                        at = eol + 1;
                    }
                    EXPECT_LT(last, std::uint64_t{1} << 20);
                }
            } else {
                EXPECT_EQ(r.status, 0) << m.mode << ": " << r.err;
                EXPECT_EQ(r.err, "") << m.mode;
            }
        }
    }
}

// A mapped text file cut short under the comparison: it stops at the first fault, the
// lines printed are all true ones from before the new end, and the status says that
// the rest is missing.
TEST(CliBadInput, AMappedFileThatShrinksEndsTheComparisonAtTheFirstFault)
{
    TempDir dir;
    std::string text;
    std::size_t lines_in_first_mib = 0;
    for (int i = 0; text.size() < (24u << 20); ++i) {
        text += "line " + std::to_string(i) + "\n";
        lines_in_first_mib += text.size() <= (1u << 20) ? 1 : 0;
    }
    for (const char* shrinking : {"old", "new"}) {
        const std::string o = dir.write("old", text);
        const std::string n = dir.write("new", text);
        const std::string& cut = std::string(shrinking) == "old" ? o : n;
        const ProcessResult r =
            run_process({cli, "-a", o, n}, 0, [&] { ASSERT_EQ(::truncate(cut.c_str(), 512 * 1024), 0); });
        EXPECT_EQ(r.status, 2) << shrinking;
        EXPECT_EQ(r.err, std::string("verodyne-cli: the ") + (cut == o ? "Old" : "New") +
                             " File shrank while it was compared: " + cut + "\n");
        std::size_t count = 0;
        for (std::size_t at = 0; at < r.out.size(); ++count) {
            const std::size_t eol = r.out.find('\n', at);
            ASSERT_NE(eol, std::string::npos);
            char expected[64];
            std::snprintf(expected, sizeof expected, "%04zu/%04zu line %zu ", count, count, count);
            ASSERT_EQ(r.out.substr(at, eol - at), expected) << shrinking << ": only the files' true lines";
            at = eol + 1;
        }
        EXPECT_LT(count, lines_in_first_mib) << shrinking << ": nothing past the fault";
    }
}

TEST(CliBadInput, FilesWithoutAReportedSizeAreReadToTheirEnd)
{
    TempDir dir;
    const std::string plain = dir.write("plain", "x\n");
    for (const char* mode : modes) {
        EXPECT_EQ(run_mode(mode, "/proc/version", "/proc/version").status, 0) << mode;
        EXPECT_EQ(run_mode(mode, "/proc/version", plain).status, 1) << mode;
    }
}

TEST(CliBadInput, AFifoWhoseWriterComesLaterIsWaitedFor)
{
    TempDir dir;
    const std::string fifo = (dir.path() / "fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string other = dir.write("other", "a\nc\n");
    for (const char* mode : modes) {
        // The program opens the FIFO and waits; the shell's open for writing waits for
        // that, then writes and closes.
        const std::string m = std::string(mode) == "text" ? "" : mode;
        const ProcessResult r = run_process({"/bin/bash", "-c",
                                             cli + " " + m + " '" + fifo + "' '" + other + "' & exec 3>'" + fifo +
                                                 "'; printf 'a\\nb\\n' >&3; exec 3>&-; wait $!"});
        EXPECT_EQ(r.status, 1) << mode;
        EXPECT_EQ(r.err, "") << mode;
        if (m.empty()) {
            EXPECT_EQ(r.out, "Ins(#0001) c \nDel(#0001) b \n");
        }
    }
}

// The sanitizers reserve more address space than such a limit allows.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VERODYNE_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define VERODYNE_SANITIZED 1
#endif
#endif

// An output with the names of -s's line ("Files A and B are identical") left out: the
// names a stream is given are not those of the files.
std::string without_names(std::string out)
{
    const std::size_t at = out.rfind("Files ");
    if (at != std::string::npos && (at == 0 || out[at - 1] == '\n') && out.ends_with(" are identical\n"))
        out.replace(at, out.size() - at, "Files are identical\n");
    return out;
}

// Pipes (process substitution, standard input) are streamed in hex and checksum mode:
// every output, status and verdict is that of the same bytes in regular files, whatever
// the lengths (ending inside a row, on a row's edge, one of them empty) and whether one
// side is a regular file.
TEST(CliBadInput, PipesGiveTheOutputOfRegularFilesInHexAndChecksumMode)
{
    TempDir dir;
    std::string large(1u << 20, '\0');
    for (std::size_t i = 0; i < large.size(); ++i)
        large[i] = static_cast<char>((i * 2654435761u) >> 13);
    std::string large_changed = large + "tail";
    large_changed[70000] = 'z';
    const struct {
        const char* name;
        std::string old_bytes, new_bytes;
    } pairs[] = {
        {"identical", "abcdefghijklmnopqrstuvwxyz", "abcdefghijklmnopqrstuvwxyz"},
        {"whole rows, one longer", std::string(32, 'a'), std::string(48, 'a')},
        {"differing in the last partial row", "0123456789abcdefXYZ", "0123456789abcdefXYz"},
        {"one empty", "", "some bytes\n"},
        {"both empty", "", ""},
        {"large, changed and longer", large, large_changed},
        {"large, identical", large, large},
    };
    const std::vector<std::vector<std::string>> option_sets = {{"-x"}, {"-x", "-a"}, {"-x", "-s"}, {"-c"}, {"-c", "-s"}};
    for (const auto& p : pairs) {
        const std::string o = dir.write("old", p.old_bytes);
        const std::string n = dir.write("new", p.new_bytes);
        for (const auto& options : option_sets) {
            std::string flags;
            for (const std::string& f : options)
                flags += f + " ";
            std::vector<std::string> argv{cli};
            argv.insert(argv.end(), options.begin(), options.end());
            argv.insert(argv.end(), {o, n});
            const ProcessResult regular = run_process(argv);
            const std::string q_old = "'" + o + "'";
            const std::string q_new = "'" + n + "'";
            for (const std::string& streamed :
                 {cli + " " + flags + "<(cat " + q_old + ") <(cat " + q_new + ")",
                  "cat " + q_old + " | " + cli + " " + flags + "- " + q_new,
                  cli + " " + flags + q_old + " <(cat " + q_new + ")"}) {
                const ProcessResult r = run_process({"/bin/bash", "-c", streamed});
                EXPECT_EQ(r.status, regular.status) << p.name << ": " << streamed;
                EXPECT_TRUE(without_names(r.out) == without_names(regular.out)) << p.name << ": " << streamed;
                EXPECT_EQ(r.err, regular.err) << p.name << ": " << streamed;
            }
        }
    }
}

#ifndef VERODYNE_SANITIZED
// Under a limit on the address space (the sanitizers need one of their own), an endless
// device fills what memory there is and then stops with a message in text mode. Hex and
// checksum mode stream it, in the memory of a window: rows come as long as it goes on,
// and a pipe longer than the limit allows is compared to its end.
TEST(CliBadInput, AnEndlessDeviceStopsAtTheMemoryBound)
{
    TempDir dir;
    const std::string plain = dir.write("plain", "x\n");
    for (const char* mode : {"text"}) {
        const std::string m = std::string(mode) == "text" ? "" : mode;
        for (const std::string& order : {"/dev/zero '" + plain + "'", "'" + plain + "' /dev/zero"}) {
            const ProcessResult r =
                run_process({"/bin/bash", "-c", "ulimit -v 1000000; exec " + cli + " " + m + " " + order});
            EXPECT_EQ(r.status, 2) << mode << " " << order;
            const char* which = order[0] == '/' ? "Old File" : "New File";
            EXPECT_EQ(r.err,
                      std::string("verodyne-cli: Not enough memory to load ") + which + ": /dev/zero: Cannot allocate memory\n")
                << mode;
            EXPECT_EQ(r.out, "");
        }
    }
    const std::string limit = "ulimit -v 1000000; exec " + cli;
    for (const std::string& order : {" -x /dev/zero '" + plain + "'", " -x '" + plain + "' /dev/zero"}) {
        const ProcessResult r = run_process({"/bin/bash", "-c", limit + order}, 4u << 20);
        EXPECT_EQ(r.signal, SIGPIPE) << order << ": ended by the reader that went away";
        EXPECT_EQ(r.err, "") << order;
        ASSERT_GE(r.out.size(), 4u << 20) << order;
        const std::size_t second_row = r.out.find("\n000010 ");
        ASSERT_NE(second_row, std::string::npos) << order;
        EXPECT_NE(r.out.find("\n010000 ", second_row), std::string::npos) << order << ": rows far past the file";
    }
    // 1200 MiB of zeros against a sparse file of that size: the same output as the
    // regular files give.
    const std::string sparse = dir.write("sparse", "");
    ASSERT_EQ(::truncate(sparse.c_str(), 1200 << 20), 0);
    for (const char* mode : {"-x", "-c"}) {
        const ProcessResult regular = run_process({cli, mode, sparse, sparse});
        ASSERT_EQ(regular.status, 0) << mode;
        const ProcessResult r = run_process(
            {"/bin/bash", "-c", limit + " " + mode + " <(head -c 1200M /dev/zero) '" + sparse + "'"});
        EXPECT_EQ(r.status, 0) << mode << ": " << r.err;
        EXPECT_EQ(r.out, regular.out) << mode;
        EXPECT_EQ(r.err, "") << mode;
    }
}

// A file of zero bytes is one line per byte: its line table may not fit, and that is a
// message, not an abort.
TEST(CliBadInput, LineTablesThatDoNotFitAreAMessage)
{
    TempDir dir;
    const std::string zeros = (dir.path() / "zeros").string();
    const std::string plain = dir.write("plain", "x\n");
    ASSERT_EQ(::truncate(dir.write("zeros", "").c_str(), 300 << 20), 0);
    const ProcessResult r =
        run_process({"/bin/bash", "-c", "ulimit -v 1000000; exec " + cli + " '" + zeros + "' '" + plain + "'"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "verodyne-cli: Not enough memory to compare the files\n");
    EXPECT_EQ(r.out, "");
}

// Two files of 2 million lines without one in common: the tables fit under the limit, the
// line index does not, and the walks that stand in for it end at their bound with what
// they found, in about a second (unbounded they would take hours).
TEST(CliBadInput, WalksWithoutTheIndexEndWithWhatTheyFound)
{
    TempDir dir;
    std::string zs, xs;
    for (int i = 0; i < 2'000'000; ++i) {
        zs += "z\n";
        xs += "x\n";
    }
    const std::string z = dir.write("z", zs);
    const std::string x = dir.write("x", xs);
    const ProcessResult r = run_process(
        {"/bin/bash", "-c", "ulimit -v 60000; exec timeout 60 " + cli + " '" + z + "' '" + x + "'"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "verodyne-cli: Not enough memory to compare the files\n");
    ASSERT_FALSE(r.out.empty());
    EXPECT_EQ(r.out.substr(0, 28), "Ins(#0000) x \nIns(#0001) x \n");
    EXPECT_EQ(r.out.back(), '\n');
}
#endif

} // namespace
} // namespace verodyne::test
