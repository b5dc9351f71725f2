// SPDX-License-Identifier: GPL-3.0-or-later
// The memory bound: what the system has, what the control group leaves, and what the
// address space limit leaves, read from a made-up tree of /proc and cgroup files.

#include "engine/load.hpp"
#include "engine/memory.hpp"
#include "fixtures.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace verodyne::test {
namespace {

constexpr std::uint64_t mib = std::uint64_t{1} << 20;

// A fake root: files written at their paths below a temporary folder, read as the
// system's by the memory queries given its probe.
class FakeRoot {
public:
    explicit FakeRoot(const std::vector<std::pair<std::string, std::string>>& files)
    {
        for (const auto& [path, text] : files) {
            // The leading slash has to go: joining a folder with an absolute path would drop the
            // folder and name the real system file.
            const std::filesystem::path p = dir_.path() / path.substr(1);
            std::filesystem::create_directories(p.parent_path());
            // The name is turned back into one relative to the temporary folder, the form in which
            // the other tests call write().
            dir_.write(std::filesystem::relative(p, dir_.path()).string(), text);
        }
        root_ = dir_.path().string();
        // The probe keeps a bare pointer into root_, so root_ must not change after this and must
        // live as long as the probe is used.
        probe_.memory_root = root_.c_str();
    }
    // A copied probe_ would still point into the root_ of the object it was copied from, and would
    // dangle once that one is gone.
    FakeRoot(const FakeRoot&) = delete;
    FakeRoot& operator=(const FakeRoot&) = delete;

    // Valid only while this FakeRoot lives, so callers keep the object in a named variable and
    // pass the pointer straight on.
    [[nodiscard]] const engine::Probe* probe() const noexcept { return &probe_; }

private:
    TempDir dir_;
    std::string root_;
    engine::Probe probe_;
};

// The amount is written in kB and rounded down, so whole MiB come back exactly: 3000 MiB becomes
// 3072000 kB. MemFree is a fixed, different number, so a query that read the wrong line would give
// a wrong result.
std::string meminfo(std::uint64_t available)
{
    return "MemTotal:       65536000 kB\nMemFree:         1000000 kB\nMemAvailable:   " +
           std::to_string(available / 1024) + " kB\n";
}

// The fourth field is the part of the hierarchy that the mount shows, the fifth is where it is
// mounted, and the file system type follows the lone dash.
const char* const v2_mount = "25 1 0:22 / /sys/fs/cgroup rw,nosuid - cgroup2 cgroup2 rw,nsdelegate\n";
// The cpu hierarchy comes first on purpose: taking the first cgroup mount without looking for the
// memory option would lead to the wrong folder.
const char* const v1_mounts = "30 25 0:26 / /sys/fs/cgroup/cpu rw - cgroup cgroup rw,cpu,cpuacct\n"
                              "31 25 0:27 / /sys/fs/cgroup/memory rw,relatime - cgroup cgroup rw,memory\n";

// Each group leaves its limit less its use, with inactive file pages taken off the use: 512 - (200
// - 50) = 362 MiB in the first v2 case. The v1 case counts total_inactive_file, not inactive_file:
// 256 - (56 - 10) = 210 MiB. The smallest result wins, parents and MemAvailable included.
TEST(MemoryBound, TheLeastOfWhatTheSystemAndEachControlGroupLeave)
{
    using Files = std::vector<std::pair<std::string, std::string>>;
    const struct {
        const char* description;
        Files files;
        // In bytes. Where use exceeds the limit, as with 65 MiB used of 64, the result must be 0
        // and not a difference that wraps around to a huge number. In the namespace case the
        // mount's root equals the group's path, so the files lie directly in the mount point.
        std::uint64_t expected;
    } cases[] = {
        {"only MemAvailable", {{"/proc/meminfo", meminfo(3000 * mib)}}, 3000 * mib},
        {"v2: limit less use, inactive file pages count as free",
         {{"/proc/meminfo", meminfo(8000 * mib)},
          {"/proc/self/cgroup", "0::/user.slice/app.scope\n"},
          {"/proc/self/mountinfo", v2_mount},
          {"/sys/fs/cgroup/user.slice/app.scope/memory.max", std::to_string(512 * mib) + "\n"},
          {"/sys/fs/cgroup/user.slice/app.scope/memory.current", std::to_string(200 * mib) + "\n"},
          {"/sys/fs/cgroup/user.slice/app.scope/memory.stat", "anon 1000\nfile 5000\ninactive_file " +
                                                                   std::to_string(50 * mib) + "\nactive_file 7\n"},
          {"/sys/fs/cgroup/user.slice/memory.max", "max\n"},
          {"/sys/fs/cgroup/user.slice/memory.current", std::to_string(900 * mib) + "\n"}},
         362 * mib},
        {"v2: a parent group's limit is the tighter one",
         {{"/proc/meminfo", meminfo(8000 * mib)},
          {"/proc/self/cgroup", "0::/a/b\n"},
          {"/proc/self/mountinfo", v2_mount},
          {"/sys/fs/cgroup/a/b/memory.max", "max\n"},
          {"/sys/fs/cgroup/a/b/memory.current", std::to_string(100 * mib) + "\n"},
          {"/sys/fs/cgroup/a/memory.max", std::to_string(300 * mib) + "\n"},
          {"/sys/fs/cgroup/a/memory.current", std::to_string(250 * mib) + "\n"}},
         50 * mib},
        {"v2: no limit anywhere",
         {{"/proc/meminfo", meminfo(700 * mib)},
          {"/proc/self/cgroup", "0::/a\n"},
          {"/proc/self/mountinfo", v2_mount},
          {"/sys/fs/cgroup/a/memory.max", "max\n"},
          {"/sys/fs/cgroup/a/memory.current", "1000\n"}},
         700 * mib},
        {"v2: a group at its limit leaves nothing",
         {{"/proc/meminfo", meminfo(700 * mib)},
          {"/proc/self/cgroup", "0::/a\n"},
          {"/proc/self/mountinfo", v2_mount},
          {"/sys/fs/cgroup/a/memory.max", std::to_string(64 * mib) + "\n"},
          {"/sys/fs/cgroup/a/memory.current", std::to_string(65 * mib) + "\n"}},
         0},
        {"v1: the memory controller's hierarchy, found through mountinfo",
         {{"/proc/meminfo", meminfo(8000 * mib)},
          {"/proc/self/cgroup", "5:cpu,cpuacct:/x\n4:memory:/docker/abc\n0::/\n"},
          {"/proc/self/mountinfo", std::string(v2_mount).replace(std::string(v2_mount).find("/sys/fs/cgroup"), 14,
                                                                  "/sys/fs/cgroup/unified") +
                                       v1_mounts},
          {"/sys/fs/cgroup/memory/docker/abc/memory.limit_in_bytes", std::to_string(256 * mib) + "\n"},
          {"/sys/fs/cgroup/memory/docker/abc/memory.usage_in_bytes", std::to_string(56 * mib) + "\n"},
          {"/sys/fs/cgroup/memory/docker/abc/memory.stat",
           "cache 0\ninactive_file 1\ntotal_inactive_file " + std::to_string(10 * mib) + "\n"},
          {"/sys/fs/cgroup/memory/docker/memory.limit_in_bytes", "9223372036854771712\n"},
          {"/sys/fs/cgroup/memory/docker/memory.usage_in_bytes", std::to_string(4000 * mib) + "\n"}},
         210 * mib},
        {"v1: a namespace whose mount shows the group at its root",
         {{"/proc/meminfo", meminfo(8000 * mib)},
          {"/proc/self/cgroup", "4:memory:/kube/pod1\n"},
          {"/proc/self/mountinfo", "31 25 0:27 /kube/pod1 /sys/fs/cgroup/memory ro - cgroup cgroup rw,memory\n"},
          {"/sys/fs/cgroup/memory/memory.limit_in_bytes", std::to_string(128 * mib) + "\n"},
          {"/sys/fs/cgroup/memory/memory.usage_in_bytes", std::to_string(28 * mib) + "\n"}},
         100 * mib},
        {"v1: no mountinfo, the usual place",
         {{"/proc/meminfo", meminfo(8000 * mib)},
          {"/proc/self/cgroup", "4:memory:/g\n"},
          {"/sys/fs/cgroup/memory/g/memory.limit_in_bytes", std::to_string(64 * mib) + "\n"},
          {"/sys/fs/cgroup/memory/g/memory.usage_in_bytes", std::to_string(32 * mib) + "\n"}},
         32 * mib},
        {"unreadable numbers count as no limit",
         {{"/proc/meminfo", meminfo(900 * mib)},
          {"/proc/self/cgroup", "0::/a\n"},
          {"/proc/self/mountinfo", v2_mount},
          {"/sys/fs/cgroup/a/memory.max", "garbage\n"},
          {"/sys/fs/cgroup/a/memory.current", "\n"}},
         900 * mib},
    };
    for (const auto& c : cases) {
        // A new root for each case, so that no group file of an earlier case can lower the bound
        // of a later one.
        const FakeRoot root(c.files);
        EXPECT_EQ(engine::available_memory(root.probe()), c.expected) << c.description;
    }
    {
        const FakeRoot nothing({});
        // The largest value stands for no bound, so that every size fits; 0 would mean that no
        // memory is left.
        EXPECT_EQ(engine::available_memory(nothing.probe()), ~std::uint64_t{0}) << "nothing readable: no bound";
    }
}

// The group leaves 512 - 510 = 2 MiB while the system has 8000 MiB, so the group alone can cause
// the refusal. The big file of 4 MiB is over that, and /dev/zero passes any bound because it never
// ends.
TEST(MemoryBound, AGroupNearItsLimitRefusesTheLoad)
{
    TempDir files;
    const std::string big = files.write("big", std::string(4 * mib, 'b'));
    const std::string small = files.write("small", "x\n");
    const FakeRoot root({{"/proc/meminfo", meminfo(8000 * mib)},
                         {"/proc/self/cgroup", "0::/a\n"},
                         {"/proc/self/mountinfo", v2_mount},
                         {"/sys/fs/cgroup/a/memory.max", std::to_string(512 * mib) + "\n"},
                         {"/sys/fs/cgroup/a/memory.current", std::to_string(510 * mib) + "\n"}});
    for (const std::string& old_name : {big, std::string("/dev/zero")}) {
        const engine::LoadResult r =
            engine::load_files(old_name.c_str(), small.c_str(), engine::LoadMethod::read, nullptr, root.probe());
        // The new file is tiny and would fit, so the failure must name the old one.
        EXPECT_EQ(r.failure, engine::LoadFailure::old_file) << old_name;
        EXPECT_TRUE(r.out_of_memory) << old_name;
    }
    // Under the same root a small file still loads: the bound is weighed against what the files
    // need, and a group near its limit does not refuse everything.
    EXPECT_TRUE(engine::load_files(small.c_str(), small.c_str(), engine::LoadMethod::read, nullptr, root.probe()).ok());
}

// The sanitizers reserve more address space than such a limit allows.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VERODYNE_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
// The test of __has_feature is nested in its own #if, because a preprocessor that lacks it could
// not parse the call even behind a defined() and an &&.
#define VERODYNE_SANITIZED 1
#endif
#endif

#ifndef VERODYNE_SANITIZED
// The address space limit is the process's own: it is lowered in a child.
TEST(MemoryBoundDeathTest, ALoweredAddressSpaceLimitIsTheBound)
{
    // In this style the child starts the test program anew and runs just this test, instead of
    // going on from a fork that may have copied locks held by other threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Runs in the child, where a failed EXPECT would not reach the parent's results. Each check
    // therefore leaves with an exit code of its own, 10 to 14, which tells the parent's report
    // which one failed.
    const auto child = [] {
        long pages = 0;
        std::FILE* statm = std::fopen("/proc/self/statm", "re");
        // The first number in statm is the size of the whole address space in pages, the same
        // quantity that RLIMIT_AS limits.
        if (statm == nullptr || std::fscanf(statm, "%ld", &pages) != 1)
            std::_Exit(10);
        std::fclose(statm);
        const std::uint64_t mapped = static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
        // The limit is set relative to what is already mapped, so that about 96 MiB are left
        // however large the test program is. The hard limit is lowered too, which an ordinary
        // process cannot undo.
        const rlimit limit{mapped + 96 * mib, mapped + 96 * mib};
        if (::setrlimit(RLIMIT_AS, &limit) != 0)
            std::_Exit(11);
        const std::uint64_t available = engine::available_memory();
        // At most the 96 MiB just granted can be left. The lower edge of 64 MiB allows for up to
        // 32 MiB that may be mapped between the measurement and the query.
        if (available > 96 * mib || available < 64 * mib)
            std::_Exit(12);
        // 100 MiB is above the 96 MiB left and must be refused; 1 MiB is well below the 64 MiB
        // checked above and must fit.
        if (engine::fits_in_memory(100 * mib) || !engine::fits_in_memory(mib))
            std::_Exit(13);
        // A file that never ends is read until the bound, then refused: never a crash.
        const engine::LoadResult r = engine::load_files("/dev/zero", "/dev/null");
        if (r.failure != engine::LoadFailure::old_file || !r.out_of_memory)
            std::_Exit(14);
        // _Exit ends the child at once, without exit handlers or static destructors that would
        // have to run under the lowered limit.
        std::_Exit(0);
    };
    EXPECT_EXIT(child(), testing::ExitedWithCode(0), "");
}
#endif

} // namespace
} // namespace verodyne::test
