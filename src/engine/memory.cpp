// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/memory.hpp"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <sys/resource.h>
#include <unistd.h>

namespace verodyne::engine {

namespace {

constexpr std::uint64_t unbounded = ~std::uint64_t{0};

// A path under the root the files are read from ("" for the real one).
std::string under_root(std::string_view root, std::string_view path)
{
    std::string p(root);
    p.append(path);
    return p;
}

// The whole of a small file (the first 64 KiB), or false when it cannot be read.
bool read_small_file(const std::string& path, std::string& text)
{
    std::FILE* f = std::fopen(path.c_str(), "re");
    if (f == nullptr)
        return false;
    text.clear();
    char chunk[4096];
    std::size_t n = 0;
    while (text.size() < (1u << 16) && (n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
        text.append(chunk, n);
    std::fclose(f);
    return true;
}

// A file that holds one number ("max" counts as none): false when it holds none.
bool read_number(const std::string& path, std::uint64_t& value)
{
    std::string text;
    if (!read_small_file(path, text))
        return false;
    char* end = nullptr;
    errno = 0;
    const unsigned long long v = std::strtoull(text.c_str(), &end, 10);
    if (end == text.c_str() || errno != 0)
        return false;
    value = v;
    return true;
}

// The first line of `text` for which `take` answers true; false when none does.
template <class Take>
bool first_line(std::string_view text, Take&& take)
{
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t eol = text.find('\n', at);
        if (eol == std::string_view::npos)
            eol = text.size();
        const std::string_view line = text.substr(at, eol - at);
        at = eol + 1;
        if (take(line))
            return true;
    }
    return false;
}

// The number behind `key` (followed by a space or a colon) at the start of a line.
bool find_field(std::string_view text, std::string_view key, std::uint64_t& value)
{
    bool found = false;
    first_line(text, [&](std::string_view line) {
        if (line.size() <= key.size() || line.substr(0, key.size()) != key ||
            (line[key.size()] != ' ' && line[key.size()] != ':'))
            return false;
        const std::string number(line.substr(key.size() + 1));
        char* end = nullptr;
        const unsigned long long v = std::strtoull(number.c_str(), &end, 10);
        found = end != number.c_str();
        if (found)
            value = v;
        return true;
    });
    return found;
}

std::uint64_t mem_available(std::string_view root)
{
    std::string text;
    std::uint64_t kib = 0;
    if (!read_small_file(under_root(root, "/proc/meminfo"), text) || !find_field(text, "MemAvailable", kib))
        return unbounded;
    return kib * 1024;
}

// The fields of a line split at spaces.
std::size_t split(std::string_view line, std::string_view* fields, std::size_t most)
{
    std::size_t n = 0;
    std::size_t at = 0;
    while (n < most && at < line.size()) {
        const std::size_t space = line.find(' ', at);
        const std::size_t end = space == std::string_view::npos ? line.size() : space;
        if (end > at)
            fields[n++] = line.substr(at, end - at);
        at = end + 1;
    }
    return n;
}

// Where a control group hierarchy is mounted: the directory and the group at it.
struct Mount {
    std::string point;
    std::string group_root;
};

// A list of names with a comma before and after it, so that ",memory," finds a whole name.
std::string comma_list(std::string_view names)
{
    std::string list;
    list.reserve(names.size() + 2);
    list += ',';
    list += names;
    list += ',';
    return list;
}

// The mount of the cgroup2 hierarchy (v1 false) or of the v1 hierarchy that holds the
// memory controller, from /proc/self/mountinfo; false when there is none.
bool find_mount(std::string_view root, bool v1, Mount& mount)
{
    std::string text;
    if (!read_small_file(under_root(root, "/proc/self/mountinfo"), text))
        return false;
    return first_line(text, [&](std::string_view line) {
        std::string_view f[16];
        const std::size_t n = split(line, f, 16);
        // id parent major:minor root mount-point options [optional...] - type source super-options
        std::size_t dash = 6;
        while (dash < n && f[dash] != "-")
            ++dash;
        if (dash + 1 >= n)
            return false;
        const std::string_view type = f[dash + 1];
        bool ours = false;
        if (!v1) {
            ours = type == "cgroup2";
        } else if (type == "cgroup" && dash + 3 < n) {
            const std::string options = comma_list(f[dash + 3]);
            ours = options.find(",memory,") != std::string::npos;
        }
        if (ours) {
            mount.group_root = std::string(f[3]);
            mount.point = std::string(f[4]);
        }
        return ours;
    });
}

// The program's group in the cgroup2 hierarchy (v1 false) or in the v1 hierarchy of the
// memory controller, from /proc/self/cgroup.
bool find_group(std::string_view root, bool v1, std::string& group)
{
    std::string text;
    if (!read_small_file(under_root(root, "/proc/self/cgroup"), text))
        return false;
    return first_line(text, [&](std::string_view line) {
        const std::size_t c1 = line.find(':');
        const std::size_t c2 = c1 == std::string_view::npos ? c1 : line.find(':', c1 + 1);
        if (c2 == std::string_view::npos)
            return false;
        const std::string controllers = comma_list(line.substr(c1 + 1, c2 - c1 - 1));
        if (!(v1 ? controllers.find(",memory,") != std::string::npos : line.substr(0, c2) == "0:"))
            return false;
        group = std::string(line.substr(c2 + 1));
        return true;
    });
}

// The room left in one group's directory: its limit less what it uses, the inactive
// file pages (which the kernel takes back before it runs out) not counted.
std::uint64_t room_in_group(const std::string& dir, bool v1)
{
    std::uint64_t limit = 0;
    std::uint64_t usage = 0;
    if (!read_number(dir + (v1 ? "/memory.limit_in_bytes" : "/memory.max"), limit) ||
        !read_number(dir + (v1 ? "/memory.usage_in_bytes" : "/memory.current"), usage))
        return unbounded;
    // v1 reports "no limit" as the largest page-aligned number that fits a signed word.
    if (limit >= (std::uint64_t{1} << 62))
        return unbounded;
    std::string stat;
    std::uint64_t inactive = 0;
    if (read_small_file(dir + "/memory.stat", stat) &&
        (find_field(stat, v1 ? "total_inactive_file" : "inactive_file", inactive) ||
         find_field(stat, "inactive_file", inactive)))
        usage = usage > inactive ? usage - inactive : 0;
    return limit > usage ? limit - usage : 0;
}

// The least room of the program's group and the groups above it up to the mount.
std::uint64_t cgroup_room(std::string_view root, bool v1)
{
    std::string group;
    if (!find_group(root, v1, group))
        return unbounded;
    Mount mount;
    if (!find_mount(root, v1, mount))
        mount.point = v1 ? "/sys/fs/cgroup/memory" : "/sys/fs/cgroup";
    // The group as seen below the mount point.
    std::string relative = group;
    if (!mount.group_root.empty() && mount.group_root != "/") {
        if (relative.compare(0, mount.group_root.size(), mount.group_root) == 0)
            relative.erase(0, mount.group_root.size());
        else
            relative.clear(); // a group outside the mounted part: only the mount's own
    }
    while (!relative.empty() && relative.back() == '/')
        relative.pop_back();
    std::uint64_t least = unbounded;
    for (;;) {
        const std::uint64_t room = room_in_group(under_root(root, mount.point + relative), v1);
        least = room < least ? room : least;
        if (relative.empty())
            break;
        const std::size_t slash = relative.rfind('/');
        relative.erase(slash == std::string::npos ? 0 : slash);
    }
    return least;
}

// The address space left under RLIMIT_AS.
std::uint64_t address_space_room(std::string_view root)
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return unbounded;
    std::string statm;
    unsigned long long pages = 0;
    if (!read_small_file(under_root(root, "/proc/self/statm"), statm) ||
        std::sscanf(statm.c_str(), "%llu", &pages) != 1)
        return unbounded;
    const std::uint64_t mapped = pages * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
    const auto most = static_cast<std::uint64_t>(limit.rlim_cur);
    return most > mapped ? most - mapped : 0;
}

} // namespace

std::uint64_t available_memory(const Probe* probe) noexcept
{
    if (probe != nullptr && probe->available_memory != 0)
        return probe->available_memory;
    const std::string_view root = probe != nullptr && probe->memory_root != nullptr ? probe->memory_root : "";
    try {
        std::uint64_t least = mem_available(root);
        for (const std::uint64_t bound : {cgroup_room(root, false), cgroup_room(root, true), address_space_room(root)})
            least = bound < least ? bound : least;
        return least;
    } catch (...) {
        return 0; // not even the few bytes to read the files: nothing fits
    }
}

namespace {

// The last reading of the system's figures, and when it was taken (steady clock, in ns;
// 0 none).
std::atomic<std::uint64_t> last_available{0};
std::atomic<std::int64_t> last_read_at{0};
constexpr std::int64_t reading_kept_ns = 50'000'000;
constexpr std::uint64_t granted_unread = std::uint64_t{1} << 20;

std::int64_t now_ns() noexcept
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

namespace {

// The plan in force on this thread.
thread_local MemoryPlan* plan_in_force = nullptr;

// fits_in_memory() against the system's figures (or a probe's), whatever plan is in force.
bool fits_in_memory_unplanned(std::uint64_t bytes, const Probe* probe = nullptr) noexcept;

} // namespace

MemoryPlan::MemoryPlan(std::uint64_t bytes, Probe* probe) noexcept
    : bytes_(bytes), outer_(plan_in_force), probe_(outer_ == nullptr ? probe : nullptr)
{
    reserved_ = outer_ != nullptr ? outer_->draw(bytes) : fits_in_memory(bytes, probe);
    if (!reserved_)
        return;
    plan_in_force = this;
    if (probe_ != nullptr) {
        probe_->memory_planned.store(bytes, std::memory_order_relaxed);
        probe_->memory_drawn_most.store(0, std::memory_order_relaxed);
        probe_->memory_asked_most.store(0, std::memory_order_relaxed);
    }
}

MemoryPlan::~MemoryPlan()
{
    if (!reserved_)
        return;
    plan_in_force = outer_;
    if (outer_ != nullptr)
        outer_->give_back(bytes_);
}

bool MemoryPlan::draw(std::uint64_t bytes) noexcept
{
    if (bytes > bytes_ - drawn_)
        return false;
    drawn_ += bytes;
    if (probe_ != nullptr) {
        if (drawn_ > probe_->memory_drawn_most.load(std::memory_order_relaxed))
            probe_->memory_drawn_most.store(drawn_, std::memory_order_relaxed);
        if (bytes > probe_->memory_asked_most.load(std::memory_order_relaxed))
            probe_->memory_asked_most.store(bytes, std::memory_order_relaxed);
    }
    return true;
}

void MemoryPlan::give_back(std::uint64_t bytes) noexcept
{
    drawn_ -= bytes < drawn_ ? bytes : drawn_;
}

bool MemoryPlan::grow(std::uint64_t bytes) noexcept
{
    if (!reserved_)
        return false;
    if (bytes == 0)
        return true;
    bool granted = false;
    if (outer_ != nullptr) {
        granted = outer_->draw(bytes) || (outer_->grow(bytes) && outer_->draw(bytes));
    } else {
        // What is drawn is in the system's figures already (it has been allotted); what
        // is reserved and not drawn is not, and must stay free beside the growth.
        granted = probe_ != nullptr ? fits_in_memory_unplanned(bytes_ + bytes, probe_)
                                    : fits_in_memory_unplanned(bytes_ - drawn_ + bytes);
    }
    if (!granted)
        return false;
    bytes_ += bytes;
    if (probe_ != nullptr && bytes_ > probe_->memory_planned.load(std::memory_order_relaxed))
        probe_->memory_planned.store(bytes_, std::memory_order_relaxed);
    return true;
}

void MemoryPlan::trim() noexcept
{
    if (!reserved_ || bytes_ == drawn_)
        return;
    if (outer_ != nullptr)
        outer_->give_back(bytes_ - drawn_);
    bytes_ = drawn_;
}

bool memory_plan_holds(std::uint64_t bytes) noexcept
{
    MemoryPlan* const plan = plan_in_force;
    if (plan == nullptr)
        return true;
    const std::uint64_t undrawn = plan->bytes() - plan->drawn();
    return bytes <= undrawn || plan->grow(bytes - undrawn);
}

bool memory_plan_raised(std::uint64_t bytes) noexcept
{
    return plan_in_force == nullptr || plan_in_force->grow(bytes);
}

bool fits_in_memory_grown(std::uint64_t bytes) noexcept
{
    MemoryPlan* const plan = plan_in_force;
    if (plan == nullptr)
        return fits_in_memory(bytes);
    return memory_plan_holds(bytes) && plan->draw(bytes);
}

bool fits_in_memory_added(std::uint64_t bytes) noexcept
{
    MemoryPlan* const plan = plan_in_force;
    if (plan == nullptr)
        return fits_in_memory(bytes);
    return plan->grow(bytes) && plan->draw(bytes);
}

void memory_plan_trimmed() noexcept
{
    if (plan_in_force != nullptr)
        plan_in_force->trim();
}

void memory_given_back(std::uint64_t bytes) noexcept
{
    if (plan_in_force != nullptr)
        plan_in_force->give_back(bytes);
}

bool fits_in_memory(std::uint64_t bytes, const Probe* probe) noexcept
{
    if (plan_in_force != nullptr)
        return plan_in_force->draw(bytes);
    return fits_in_memory_unplanned(bytes, probe);
}

namespace {

bool fits_in_memory_unplanned(std::uint64_t bytes, const Probe* probe) noexcept
{
    // Reading the system's figures takes a few tenths of a millisecond (a dozen files of
    // /proc and of the control groups), and one comparison asks several times within a
    // few milliseconds. A request of at most a sixteenth of what was available at a
    // reading taken less than 50 ms before is answered from that reading; anything
    // larger, or later, reads the figures afresh. A probe's figures are always read. A
    // request of at most 1 MiB is granted without a reading: less than the program
    // itself takes to run.
    if (probe == nullptr && bytes <= granted_unread)
        return true;
    const std::int64_t now = probe == nullptr ? now_ns() : 0;
    if (probe == nullptr) {
        const std::int64_t at = last_read_at.load(std::memory_order_acquire);
        if (at != 0 && now - at < reading_kept_ns && bytes <= last_available.load(std::memory_order_relaxed) / 16)
            return true;
    }
    // An eighth of what is available stays for the rest of the program and the system.
    const std::uint64_t available = available_memory(probe);
    if (probe == nullptr) {
        last_available.store(available, std::memory_order_relaxed);
        last_read_at.store(now, std::memory_order_release);
    }
    return bytes <= available - available / 8;
}

} // namespace

} // namespace verodyne::engine
