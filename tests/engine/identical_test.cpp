// SPDX-License-Identifier: GPL-3.0-or-later
// Byte-identical files told before a comparison: sizes, then the bytes block by block;
// and the one byte-for-byte comparison of two open files beneath it.

#include "engine/identical.hpp"

#include "engine/file_window.hpp"
#include "engine/reader.hpp"

#include "fixtures.hpp"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <filesystem>
#include <memory>
#include <string>

namespace verodyne::test {
namespace {

using engine::BytesEnd;
using engine::Sameness;

// Each pair is checked on disk through same_files and in memory through same_bytes. The two part
// ways on the empty pair: same_files answers unknown there, while same_bytes has both lengths at
// hand and must say equal.
TEST(Identical, SizesThenBytesOfRegularFiles)
{
    TempDir dir;
    // Past one block (256 KiB), so that a difference in a later block is found too.
    const std::string big(700000, 'x');
    std::string big_late = big;
    // The size stays 700000, so nothing but the bytes can tell the pair apart. Two blocks of
    // 262144 bytes end at 524288, which puts the changed byte, at offset 699999, in the third
    // block.
    big_late[big.size() - 1] = 'y';
    const struct {
        const char* what;
        std::string old_bytes, new_bytes;
        Sameness expected;
    } cases[] = {
        {"same short", "a\nb\n", "a\nb\n", Sameness::same},
        {"a blank line more", "a\nb\n", "a\n\nb\n", Sameness::different},
        {"same size, one byte", "a\nb\n", "a\nc\n", Sameness::different},
        {"same over several blocks", big, big, Sameness::same},
        {"last byte of the last block", big, big_late, Sameness::different},
        {"empty files report no size: left to the comparison", "", "", Sameness::unknown},
    };
    for (const auto& c : cases) {
        const std::string o = dir.write("old", c.old_bytes);
        const std::string n = dir.write("new", c.new_bytes);
        EXPECT_EQ(engine::same_files(o.c_str(), n.c_str()), c.expected) << c.what;
        // The expected value comes from comparing the strings and not from c.expected, since
        // Sameness::unknown has no counterpart in a yes or no answer.
        EXPECT_EQ(engine::same_bytes(reinterpret_cast<const unsigned char*>(c.old_bytes.data()), c.old_bytes.size(),
                                     reinterpret_cast<const unsigned char*>(c.new_bytes.data()), c.new_bytes.size()),
                  c.old_bytes == c.new_bytes)
            << c.what;
    }
    const std::string o = dir.write("old", "a\n");
    EXPECT_EQ(engine::same_files(o.c_str(), o.c_str()), Sameness::same) << "one file under two names";
}

TEST(Identical, AnythingButTwoRegularFilesIsLeftToTheComparison)
{
    TempDir dir;
    const std::string file = dir.write("file", "a\n");
    const std::string fifo = (dir.path() / "fifo").string();
    // Without the FIFO its name would be just another missing file like "gone", and the case would
    // pass without testing anything, so a failure here ends the test.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_directory(dir.path() / "folder");
    const std::string folder = (dir.path() / "folder").string();
    const std::string gone = (dir.path() / "gone").string();
    // The FIFO is never opened: with no writer, an open for reading would wait, and a
    // reader that comes and goes would end a writer's wait.
    for (const std::string& other : {fifo, folder, gone, std::string("/dev/null"), std::string("/proc/self/status")}) {
        // Both orders are tried, because either side alone must be enough to give up.
        // /proc/self/status is a regular file by its mode but reports size 0 although it has
        // content, so a size of 0 cannot be taken for an empty file.
        EXPECT_EQ(engine::same_files(file.c_str(), other.c_str()), Sameness::unknown) << other;
        EXPECT_EQ(engine::same_files(other.c_str(), file.c_str()), Sameness::unknown) << other;
    }
    EXPECT_EQ(engine::same_files(nullptr, file.c_str()), Sameness::unknown);
}

TEST(Identical, AStopEndsTheCheckWithoutAnAnswer)
{
    TempDir dir;
    const std::string bytes(1 << 20, 'z');
    const std::string o = dir.write("old", bytes);
    const std::string n = dir.write("new", bytes);
    // The stop is set before the call, so the outcome does not hang on timing.
    std::atomic<bool> stop{true};
    EXPECT_EQ(engine::same_files(o.c_str(), n.c_str(), &stop), Sameness::unknown);
    stop = false;
    // The same two files with the flag lowered: the unknown above came from the stop and not from
    // the files.
    EXPECT_EQ(engine::same_files(o.c_str(), n.c_str(), &stop), Sameness::same);
}

// Files of any kind by name, as the brief hex mode compares them: regular files by their
// windows, pipes as streams to their end; the file that fails is named with its reason.
TEST(Identical, NamedFilesOfAnyKindAreComparedUpToTheirFirstDifference)
{
    TempDir dir;
    const std::string big(700000, 'x');
    std::string big_late = big;
    big_late.back() = 'y';
    const std::string file = dir.write("file", big);
    const std::string late = dir.write("late", big_late);
    const std::string shorter = dir.write("shorter", big.substr(1));
    const std::string empty = dir.write("empty", "");
    const std::string folder = (dir.path() / "folder").string();
    std::filesystem::create_directory(folder);
    const std::string gone = (dir.path() / "gone").string();
    const std::string socket_name = (dir.path() / "socket").string();
    const int listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socket_name.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    const struct {
        const char* what;
        std::string old_name, new_name; // "pipe:BYTES" is a pipe fed with the bytes
        BytesEnd end;
        int error;
    } cases[] = {
        {"one file twice", file, file, BytesEnd::same, 0},
        {"the last byte of several windows", file, late, BytesEnd::differ, 0},
        {"another length, not read", file, shorter, BytesEnd::differ, 0},
        {"a pipe with the same bytes", file, "pipe:" + big, BytesEnd::same, 0},
        {"a pipe that ends a byte short", "pipe:" + big.substr(1), file, BytesEnd::differ, 0},
        {"a pipe with a late difference", "pipe:" + big_late, "pipe:" + big, BytesEnd::differ, 0},
        {"an empty file and /dev/null", empty, "/dev/null", BytesEnd::same, 0},
        {"a missing Old File", gone, file, BytesEnd::old_failed, ENOENT},
        {"a folder as New File", file, folder, BytesEnd::new_failed, EISDIR},
        {"a socket", file, socket_name, BytesEnd::new_failed, engine::error_is_socket},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<PipeFeed> feeds[2];
        std::string names[2] = {c.old_name, c.new_name};
        for (int i = 0; i < 2; ++i)
            if (names[i].rfind("pipe:", 0) == 0) {
                feeds[i] = std::make_unique<PipeFeed>(names[i].substr(5));
                names[i] = feeds[i]->name();
            }
        const engine::BytesResult r = engine::compare_named(names[0].c_str(), names[1].c_str());
        EXPECT_EQ(r.end, c.end);
        EXPECT_EQ(r.error, c.error);
    }
    ::close(listening);
}

// A regular file that became shorter than it was when opened is told, not taken for its
// zeros; a stop ends the comparison; the bytes read are counted.
TEST(Identical, AShrunkFileAndAStopAreToldAndTheBytesCounted)
{
    TempDir dir;
    const std::string bytes(300000, 'q');
    const std::string o = dir.write("old", bytes);
    const std::string n = dir.write("new", bytes);
    int error = 0;
    {
        engine::FileWindow a(4096), b(4096);
        ASSERT_TRUE(a.open(o.c_str(), error) && b.open(n.c_str(), error));
        std::atomic<std::uint64_t> read{0};
        EXPECT_EQ(engine::compare_bytes(a, b, nullptr, &read).end, BytesEnd::same);
        EXPECT_EQ(read.load(), 2 * bytes.size());
    }
    {
        engine::FileWindow a(4096), b(4096);
        ASSERT_TRUE(a.open(o.c_str(), error) && b.open(n.c_str(), error));
        ASSERT_EQ(::truncate(n.c_str(), 100000), 0);
        EXPECT_EQ(engine::compare_bytes(a, b, nullptr).end, BytesEnd::changed);
    }
    {
        engine::FileWindow a(4096), b(4096);
        ASSERT_TRUE(a.open(o.c_str(), error) && b.open(o.c_str(), error));
        const std::atomic<bool> stop{true};
        EXPECT_EQ(engine::compare_bytes(a, b, &stop).end, BytesEnd::same) << "one file opened twice";
        PipeFeed pipe(bytes);
        engine::FileWindow c(4096);
        ASSERT_TRUE(c.open_stream(pipe.name().c_str(), error, nullptr));
        EXPECT_EQ(engine::compare_bytes(a, c, &stop).end, BytesEnd::stopped);
    }
}

} // namespace
} // namespace verodyne::test
