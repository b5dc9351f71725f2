// SPDX-License-Identifier: GPL-3.0-or-later
// Byte-identical files told before a comparison: sizes, then the bytes block by block.

#include "engine/identical.hpp"

#include "fixtures.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace verodyne::test {
namespace {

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

} // namespace
} // namespace verodyne::test
