// SPDX-License-Identifier: GPL-3.0-or-later
// A file replaced whole or not at all: the new bytes under the old permissions, a link's
// target written, and the old file left as it was when the replacement fails or is not
// committed.
#include "engine/file_replacement.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

namespace verodyne::engine {
namespace {

namespace fs = std::filesystem;

// Checks replace_file and FileReplacement on real files in a folder that SetUp creates and
// TearDown removes with its contents. The process id in the folder's name keeps test processes
// running at once apart. Each test writes an old file, replaces it or leaves the replacement
// uncommitted, then reads the bytes back. Since the folder holds only the test's own files,
// entries() also reveals a leftover temporary file.
class FileReplacementTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_ = fs::temp_directory_path() / ("verodyne-replace-" + std::to_string(::getpid()));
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
        // The unnamed stream is destroyed at the end of the statement, so the bytes are flushed
        // and the file closed before the test goes on.
        std::ofstream(name, std::ios::binary) << bytes;
    }
    std::size_t entries() const { return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder_), {})); }
    fs::path folder_;
};

TEST_F(FileReplacementTest, TheNewBytesKeepTheOldPermissions)
{
    const std::string name = path("kept.txt");
    write(name, "old\n");
    // Set explicitly because the mode of a newly created file depends on the umask.
    ASSERT_EQ(::chmod(name.c_str(), 0640), 0);
    EXPECT_EQ(replace_file(name, "new\r\nbytes"), 0);
    EXPECT_EQ(read(name), "new\r\nbytes");
    struct stat st {};
    ASSERT_EQ(::stat(name.c_str(), &st), 0);
    // The mask drops the file type bits and keeps the permission, set-id and sticky bits.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(entries(), 1u) << "no temporary file is left behind";
}

TEST_F(FileReplacementTest, ALinkWritesTheFileItPointsTo)
{
    const std::string target = path("target.txt");
    const std::string link = path("link.txt");
    write(target, "old\n");
    fs::create_symlink(target, link);
    EXPECT_EQ(replace_file(link, "new\n"), 0);
    // Renaming a new file over the link's own name would leave a regular file here and the target
    // unchanged.
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(read(target), "new\n");
}

TEST_F(FileReplacementTest, AFailedOrUncommittedReplacementLeavesTheOldFile)
{
    EXPECT_EQ(replace_file(path("missing/x.txt"), "new\n"), ENOENT) << "the reason is told";
    const std::string name = path("whole.txt");
    write(name, "old\n");
    {
        // The inner block ends without a commit, so the destructor runs before the checks below
        // look at the folder.
        FileReplacement r(name);
        ASSERT_GE(r.fd(), 0);
        ASSERT_TRUE(r.write("half"));
    }
    EXPECT_EQ(read(name), "old\n");
    EXPECT_EQ(entries(), 1u) << "the temporary file is gone";
}

} // namespace
} // namespace verodyne::engine
