// SPDX-License-Identifier: GPL-3.0-or-later
// A file saved whole or not at all: the new bytes under the old permissions, a link's
// target written, and the old file left as it was, with the reason, when the save fails.
#include "engine/file_save.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

namespace verodyne::engine {
namespace {

namespace fs = std::filesystem;

// Saves `bytes` into `name`: the reason of a failure, empty when it was saved.
std::string save(const std::string& name, const std::string& bytes)
{
    std::string reason;
    if (save_through_temporary(name, [&](int fd) { return write_all(fd, bytes.data(), bytes.size()); }, reason))
        return {};
    return reason.empty() ? "failed without a reason" : reason;
}

class FileSaveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_ = fs::temp_directory_path() / ("verodyne-save-" + std::to_string(::getpid()));
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }
    std::string path(const char* name) const { return (folder_ / name).string(); }
    static std::string read(const std::string& name)
    {
        std::ifstream f(name, std::ios::binary);
        return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
    }
    static void write(const std::string& name, const std::string& bytes)
    {
        std::ofstream(name, std::ios::binary) << bytes;
    }
    std::size_t entries() const { return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder_), {})); }
    fs::path folder_;
};

TEST_F(FileSaveTest, TheNewBytesKeepTheOldPermissions)
{
    const std::string name = path("kept.txt");
    write(name, "old\n");
    ASSERT_EQ(::chmod(name.c_str(), 0640), 0);
    EXPECT_EQ(save(name, "new\r\nbytes"), "");
    EXPECT_EQ(read(name), "new\r\nbytes");
    struct stat st {};
    ASSERT_EQ(::stat(name.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(entries(), 1u) << "no temporary file is left behind";
}

TEST_F(FileSaveTest, ALinkWritesTheFileItPointsTo)
{
    const std::string target = path("target.txt");
    const std::string link = path("link.txt");
    write(target, "old\n");
    fs::create_symlink(target, link);
    EXPECT_EQ(save(link, "new\n"), "");
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(read(target), "new\n");
}

TEST_F(FileSaveTest, AFailedSaveLeavesTheOldFileWithTheReason)
{
    EXPECT_EQ(save(path("missing/x.txt"), "new\n"), std::strerror(ENOENT));
    const std::string name = path("whole.txt");
    write(name, "old\n");
    std::string reason;
    // The bytes written fail half way: nothing of them reaches the file.
    EXPECT_FALSE(save_through_temporary(
        name,
        [](int fd) {
            static_cast<void>(write_all(fd, "half", 4));
            return EIO;
        },
        reason));
    EXPECT_EQ(reason, std::strerror(EIO));
    EXPECT_EQ(read(name), "old\n");
    EXPECT_EQ(entries(), 1u) << "the temporary file is gone";
    EXPECT_EQ(save(folder_.string(), "x"), std::strerror(EISDIR)) << "a folder is never replaced";
}

} // namespace
} // namespace verodyne::engine
