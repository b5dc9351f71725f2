// SPDX-License-Identifier: GPL-3.0-or-later
// verodyne-cli inside a control group whose memory limit is smaller than a comparison
// needs: refused with its message and status 2, never killed by the kernel; with room
// enough the same command runs to its result.

#include "../engine/fixtures.hpp"
#include "run_process.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <random>
#include <unistd.h>

namespace verodyne::test {
namespace {

const std::string cli = VERODYNE_CLI_PATH;

bool write_text(const std::filesystem::path& file, const std::string& text)
{
    std::ofstream out(file);
    out << text;
    return static_cast<bool>(out.flush());
}

// A memory control group of this test's own (v2 where its controller may be given to a
// group, else v1), removed at the end; empty when none can be made here.
class ControlGroup {
public:
    ControlGroup()
    {
        namespace fs = std::filesystem;
        const std::string name = "verodyne-test-" + std::to_string(getpid());
        std::error_code e;
        const fs::path v2 = "/sys/fs/cgroup";
        if (fs::exists(v2 / "cgroup.controllers", e) && access((v2 / "cgroup.subtree_control").c_str(), W_OK) == 0) {
            std::ifstream controllers(v2 / "cgroup.controllers");
            std::string words((std::istreambuf_iterator<char>(controllers)), std::istreambuf_iterator<char>());
            if (words.find("memory") != std::string::npos && fs::create_directory(v2 / name, e)) {
                path_ = v2 / name;
                limit_file_ = "memory.max";
                return;
            }
        }
        const fs::path v1 = "/sys/fs/cgroup/memory";
        if (fs::is_directory(v1, e) && fs::create_directory(v1 / name, e)) {
            path_ = v1 / name;
            limit_file_ = "memory.limit_in_bytes";
        }
    }
    ~ControlGroup()
    {
        if (!path_.empty())
            rmdir(path_.c_str());
    }
    ControlGroup(const ControlGroup&) = delete;
    ControlGroup& operator=(const ControlGroup&) = delete;

    bool made() const { return !path_.empty(); }

    // Sets the limit of memory (and of swap with it, where the group counts swap).
    bool limit(std::uint64_t bytes) const
    {
        const std::string value = std::to_string(bytes);
        const std::filesystem::path swap_v1 = path_ / "memory.memsw.limit_in_bytes";
        const std::filesystem::path swap_v2 = path_ / "memory.swap.max";
        // v1 takes a memory and swap limit no lower than the memory limit: lowered after
        // it, raised before it.
        std::error_code e;
        const bool v1_swap = std::filesystem::exists(swap_v1, e);
        if (v1_swap)
            (void)write_text(swap_v1, value);
        if (!write_text(path_ / limit_file_, value))
            return false;
        if (v1_swap)
            return write_text(swap_v1, value);
        if (std::filesystem::exists(swap_v2, e))
            return write_text(swap_v2, "0");
        return true;
    }

    // The command run inside the group (it joins the group before it starts the program).
    ProcessResult run(std::vector<std::string> args) const
    {
        args.insert(args.begin(), {"/bin/sh", "-c", "echo $$ > \"$0/cgroup.procs\" && exec \"$@\"", path_.string(), cli});
        return run_process(args);
    }

private:
    std::filesystem::path path_;
    std::string limit_file_;
};

// Lines of 20 bytes, numbered; `changed_every` lines of the copy changed.
std::string numbered_lines(std::size_t count, unsigned seed, std::size_t changed_every)
{
    std::mt19937 rng(seed);
    std::string text;
    text.reserve(count * 20);
    char line[32];
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned long long r = rng() % 10000000000ULL;
        const bool changed = changed_every != 0 && i % changed_every == changed_every / 2;
        std::snprintf(line, sizeof line, changed ? "%08zu X%09llu\n" : "%08zu %010llu\n", i,
                      changed ? r % 1000000000ULL : static_cast<unsigned long long>(i) * 7919ULL % 10000000000ULL);
        text += line;
    }
    return text;
}

TEST(MemoryLimit, AComparisonThatDoesNotFitIsRefusedNotKilled)
{
    const ControlGroup group;
    if (!group.made())
        GTEST_SKIP() << "no memory control group can be made here (it needs root or a delegated group)";
    // Made outside the group: their pages in the cache are not the group's.
    TempDir dir;
    const std::size_t lines = 1'000'000;
    const std::string older = dir.write("older", numbered_lines(lines, 1, 0));
    const std::string mine = dir.write("mine", numbered_lines(lines, 1, 199));
    const std::string yours = dir.write("yours", numbered_lines(lines, 1, 211));

    struct Case {
        std::vector<std::string> args;
        std::string refusal;
    };
    const Case cases[] = {
        {{"--best-match", older, mine}, "Not enough memory to compare the files"},
        {{"-u", older, mine}, "Not enough memory to compare the files"},
        {{"--merge", "-o", (dir.path() / "merged").string(), mine, older, yours}, "Not enough memory to merge the files"},
    };
    // 28 MiB holds each table the comparison makes, one at a time, but not all of them:
    // a check of each request against the room left let the kernel kill the program.
    for (const Case& c : cases) {
        SCOPED_TRACE(shown(c.args));
        ASSERT_TRUE(group.limit(28u << 20));
        const ProcessResult small = group.run(c.args);
        EXPECT_EQ(small.signal, 0) << ::testing::PrintToString(small);
        EXPECT_EQ(small.status, 2) << ::testing::PrintToString(small);
        EXPECT_NE(small.err.find(c.refusal), std::string::npos) << ::testing::PrintToString(small);
        ASSERT_TRUE(group.limit(std::uint64_t{1} << 30));
        const ProcessResult roomy = group.run(c.args);
        EXPECT_EQ(roomy.signal, 0) << ::testing::PrintToString(roomy);
        EXPECT_TRUE(roomy.status == 0 || roomy.status == 1) << ::testing::PrintToString(roomy);
    }
}

} // namespace
} // namespace verodyne::test
