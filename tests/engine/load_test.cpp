// SPDX-License-Identifier: GPL-3.0-or-later
// Loading both files whole: buffers, names, and every way a file can fail.

#include "engine/load.hpp"
#include "engine/memory.hpp"
#include "fixtures.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace verodyne::test {
namespace {

using engine::LoadFailure;

std::string bytes_of(const engine::FileBuffer& b, bool with_appended = true)
{
    return {reinterpret_cast<const char*>(b.data()), static_cast<std::size_t>(b.length() + (with_appended ? 1 : 0))};
}

TEST(Load, BuffersHoldTheFileAndOneLineFeedMore)
{
    TempDir dir;
    const struct {
        std::string bytes;
    } cases[] = {{""}, {"abc"}, {"line\r\n"}, {std::string("\0\0\n\0", 4)}};
    for (const auto& c : cases) {
        const std::string name = dir.write("f", c.bytes);
        engine::LoadResult r = engine::load_files(name.c_str(), name.c_str());
        ASSERT_TRUE(r.ok());
        EXPECT_EQ(r.old_file.length(), c.bytes.size());
        EXPECT_EQ(bytes_of(r.old_file), c.bytes + "\n");
        EXPECT_EQ(bytes_of(r.new_file), c.bytes + "\n");
    }
}

TEST(Load, OldFileIsReportedFirst)
{
    TempDir dir;
    const std::string present = dir.write("present", "x");
    const std::string missing = (dir.path() / "missing").string();
    const struct {
        std::string old_name, new_name;
        LoadFailure failure;
    } cases[] = {
        {missing, missing, LoadFailure::old_file},
        {missing, present, LoadFailure::old_file},
        {present, missing, LoadFailure::new_file},
        {dir.path().string(), present, LoadFailure::old_file}, // a directory cannot be opened
        {present, dir.path().string(), LoadFailure::new_file},
        {"", present, LoadFailure::old_file},
    };
    for (const auto& c : cases) {
        engine::LoadResult r = engine::load_files(c.old_name.c_str(), c.new_name.c_str());
        EXPECT_EQ(r.failure, c.failure) << c.old_name << " / " << c.new_name;
        EXPECT_NE(r.error_number, 0);
        EXPECT_FALSE(r.out_of_memory);
        EXPECT_FALSE(r.old_file.allotted());
        EXPECT_FALSE(r.new_file.allotted());
    }
}

TEST(Load, AFileThatCannotBeReadCountsAsNotOpened)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads a file whatever its mode";
    TempDir dir;
    const std::string locked = dir.write("locked", "secret");
    ::chmod(locked.c_str(), 0);
    EXPECT_EQ(engine::load_files(locked.c_str(), locked.c_str()).failure, LoadFailure::old_file);
}

TEST(Load, AReadErrorCountsAsNotOpened)
{
    // Reading /proc/self/mem from offset 0 fails (nothing is mapped there).
    TempDir dir;
    const std::string fine = dir.write("fine", "x");
    engine::LoadResult r = engine::load_files(fine.c_str(), "/proc/self/mem");
    EXPECT_EQ(r.failure, LoadFailure::new_file);
    EXPECT_EQ(r.error_number, EIO);
    EXPECT_FALSE(r.old_file.allotted());
}

TEST(Load, PipesAndSizelessFilesLoadWhole)
{
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    std::string sent;
    for (int i = 0; i < 50000; ++i)
        sent += "line " + std::to_string(i) + "\n"; // several pipe buffers' worth
    std::thread writer([&] {
        std::size_t done = 0;
        while (done < sent.size()) {
            const ssize_t n = ::write(fds[1], sent.data() + done, sent.size() - done);
            if (n <= 0)
                break;
            done += static_cast<std::size_t>(n);
        }
        ::close(fds[1]);
    });
    const std::string pipe_name = "/dev/fd/" + std::to_string(fds[0]);
    engine::LoadResult r = engine::load_files(pipe_name.c_str(), "/proc/self/status");
    writer.join();
    ::close(fds[0]);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(bytes_of(r.old_file), sent + "\n");
    EXPECT_GT(r.new_file.length(), 0u);
    EXPECT_EQ(r.new_file.data()[r.new_file.length()], '\n');
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.new_file.data()), 5), "Name:");
}

TEST(Load, LargeFilesMayBeMappedWithTheSameBytes)
{
    TempDir dir;
    // One size ends on a page boundary, the other does not.
    for (std::size_t size : {std::size_t{17} << 20, (std::size_t{17} << 20) + 123}) {
        std::string bytes(size, '\0');
        for (std::size_t i = 0; i < size; i += 4093)
            bytes[i] = static_cast<char>(i / 4093);
        const std::string name = dir.write("big", bytes);
        const std::string small = dir.write("small", "tiny\n");
        engine::LoadResult r = engine::load_files(name.c_str(), small.c_str(), engine::LoadMethod::map_large);
        ASSERT_TRUE(r.ok());
        EXPECT_TRUE(r.old_file.mapped());
        EXPECT_FALSE(r.new_file.mapped()) << "small files are read";
        EXPECT_TRUE(bytes_of(r.old_file) == bytes + "\n");
        EXPECT_EQ(bytes_of(r.new_file), "tiny\n\n");
        engine::LoadResult again = engine::load_files(name.c_str(), name.c_str());
        EXPECT_FALSE(again.old_file.mapped()) << "reading is the default";
        EXPECT_TRUE(bytes_of(again.new_file) == bytes + "\n");
    }
}

TEST(Load, AMappedFileThatShrinksReadsAsZerosAndIsReported)
{
    TempDir dir;
    const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    const std::string name = dir.write("shrinks", std::string(8 * page, 'a'));
    const int fd = ::open(name.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    engine::FileBuffer b;
    ASSERT_TRUE(b.map(fd, 8 * page));
    ::close(fd);
    const engine::map_guard::Watch guard = b.guard();
    ASSERT_NE(guard, 0u);
    EXPECT_FALSE(engine::map_guard::damaged(guard));
    ASSERT_EQ(::truncate(name.c_str(), 2 * page), 0);
    // The pages the file lost read as zeros instead of ending the program.
    unsigned sum = 0;
    for (std::size_t i = 0; i < 8 * page; i += 512)
        sum += b.data()[i];
    EXPECT_EQ(sum, 2 * page / 512 * 'a');
    EXPECT_TRUE(engine::map_guard::damaged(guard));
    b.release();
    EXPECT_TRUE(engine::map_guard::damaged(guard)) << "still told after the buffer is gone";

    // A file that keeps its size is not reported.
    const std::string stays = dir.write("stays", std::string(3 * page, 'b'));
    const int fd2 = ::open(stays.c_str(), O_RDONLY);
    engine::FileBuffer c;
    ASSERT_TRUE(c.map(fd2, 3 * page));
    ::close(fd2);
    EXPECT_EQ(c.data()[3 * page - 1], 'b');
    EXPECT_FALSE(engine::map_guard::damaged(c.guard()));
}

// Far more mappings at once than any fixed table would hold: each one has a watch of
// its own, and damage to one is told for that one alone.
TEST(Load, ThousandsOfMappingsAtOnceAreEachGuarded)
{
    TempDir dir;
    const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    const std::string name = dir.write("many", std::string(2 * page, 'm'));
    const int fd = ::open(name.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    std::vector<engine::FileBuffer> buffers(2000);
    for (engine::FileBuffer& b : buffers)
        ASSERT_TRUE(b.map(fd, 2 * page));
    ::close(fd);
    std::vector<engine::map_guard::Watch> guards;
    for (const engine::FileBuffer& b : buffers)
        guards.push_back(b.guard());
    std::sort(guards.begin(), guards.end());
    EXPECT_NE(guards.front(), 0u);
    EXPECT_EQ(std::adjacent_find(guards.begin(), guards.end()), guards.end()) << "no two alike";
    // Slots freed along the way are taken again and still guard.
    buffers[10].release();
    buffers[1500].release();
    const std::string other = dir.write("other", std::string(3 * page, 'o'));
    const int fd2 = ::open(other.c_str(), O_RDONLY);
    engine::FileBuffer late;
    ASSERT_TRUE(late.map(fd2, 3 * page));
    ::close(fd2);
    ASSERT_EQ(::truncate(other.c_str(), page), 0);
    EXPECT_EQ(late.data()[2 * page], 0);
    EXPECT_TRUE(engine::map_guard::damaged(late.guard()));
    EXPECT_FALSE(engine::map_guard::damaged(buffers.back().guard()));
}

TEST(Load, ABufferThatCannotBeAllottedIsAFailureOfItsOwn)
{
    engine::FileBuffer b;
    EXPECT_FALSE(b.allot(std::uint64_t{1} << 62));
    EXPECT_FALSE(b.allotted());
    EXPECT_TRUE(b.allot(3));
    EXPECT_FALSE(b.reserve(std::uint64_t{1} << 62));
    EXPECT_TRUE(b.allotted()) << "a failed growth keeps what was there";
}

// What does not fit in the memory that the system has is not read at all; a file that
// does not end is read until half of that memory is taken.
TEST(Load, FilesThatDoNotFitInAvailableMemoryAreOutOfMemory)
{
    TempDir dir;
    const std::string small = dir.write("small", "x\n");
    const std::string big = dir.write("big", std::string(1 << 20, 'b'));
    engine::Probe probe;
    probe.available_memory = std::uint64_t{1} << 20;
    for (const auto& [old_name, new_name, which] :
         {std::tuple{big, small, engine::LoadFailure::old_file}, std::tuple{small, big, engine::LoadFailure::new_file},
          std::tuple{std::string("/dev/zero"), small, engine::LoadFailure::old_file}}) {
        const engine::LoadResult r =
            engine::load_files(old_name.c_str(), new_name.c_str(), engine::LoadMethod::read, nullptr, &probe);
        EXPECT_EQ(r.failure, which) << old_name;
        EXPECT_TRUE(r.out_of_memory) << old_name;
        EXPECT_EQ(r.error_number, ENOMEM);
    }
    probe.available_memory = 0;
    EXPECT_TRUE(engine::load_files(big.c_str(), small.c_str(), engine::LoadMethod::read, nullptr, &probe).ok());
}

// With a stop given, a FIFO is waited for without blocking: its writer may come later,
// and a stop ends the wait.
TEST(Load, AFifoIsWaitedForUntilItsWriterComesOrTheStop)
{
    TempDir dir;
    const std::string fifo = (dir.path() / "fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string small = dir.write("small", "x\n");

    std::atomic<bool> stop{false};
    engine::LoadResult r;
    std::thread loader([&] { r = engine::load_files(fifo.c_str(), small.c_str(), engine::LoadMethod::read, &stop); });
    // Opening for writing waits until the loader has opened the FIFO for reading.
    const int w = ::open(fifo.c_str(), O_WRONLY);
    ASSERT_GE(w, 0);
    ASSERT_EQ(::write(w, "a\nb\n", 4), 4);
    ::close(w);
    loader.join();
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.old_file.data()), r.old_file.length()), "a\nb\n");

    // No writer ever comes: only the stop ends the load.
    std::thread stopped_loader(
        [&] { r = engine::load_files(small.c_str(), fifo.c_str(), engine::LoadMethod::read, &stop); });
    stop = true;
    stopped_loader.join();
    EXPECT_EQ(r.failure, engine::LoadFailure::stopped);
    EXPECT_FALSE(r.old_file.allotted());
}

// Bytes that reach a pipe after its read was stopped stay in the pipe: a stopped
// comparison still waiting on it takes nothing from the reader that comes next.
TEST(Load, BytesThatComeAfterTheStopAreLeftInThePipe)
{
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    std::atomic<bool> stop{false};
    std::int64_t got = 0;
    unsigned char to[16] = {};
    int error = 0;
    std::thread reader([&] { got = engine::read_fully(ends[0], to, sizeof to, error, &stop); });
    // The reader waits in poll() for most of this; the bytes come once it is stopped.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    stop = true;
    ASSERT_EQ(::write(ends[1], "late", 4), 4);
    reader.join();
    EXPECT_EQ(got, engine::read_stopped);
    ::fcntl(ends[0], F_SETFL, O_NONBLOCK);
    char left[8] = {};
    EXPECT_EQ(::read(ends[0], left, sizeof left), 4) << "the bytes are still in the pipe";
    EXPECT_EQ(std::string(left, 4), "late");
    ::close(ends[0]);
    ::close(ends[1]);
}

TEST(Load, AStopEndsTheReadOfAnEndlessFile)
{
    std::atomic<bool> stop{false};
    engine::LoadResult r;
    std::thread loader([&] { r = engine::load_files("/dev/zero", "/dev/zero", engine::LoadMethod::read, &stop); });
    stop = true;
    loader.join();
    EXPECT_EQ(r.failure, engine::LoadFailure::stopped);
}

} // namespace
} // namespace verodyne::test
