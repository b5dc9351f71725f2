// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/folder_compare.hpp"

#include "engine/file_window.hpp"
#include "engine/identical.hpp"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstddef>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <memory>
#include <mutex>
#include <sched.h>
#include <set>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace verodyne::engine {

std::uint64_t FolderResult::differences() const noexcept
{
    std::uint64_t n = 0;
    for (int i = 0; i < pair_status_count; ++i)
        if (i != static_cast<int>(PairStatus::identical) && i != static_cast<int>(PairStatus::trouble))
            n += counts[i];
    return n;
}

const char* trouble_text(const FolderRecord& record, int error) noexcept
{
    return record.loop ? "recursive directory loop" : std::strerror(error);
}

const char* status_word(PairStatus status) noexcept
{
    switch (status) {
    case PairStatus::identical:
        return "identical";
    case PairStatus::differ:
        return "differ";
    case PairStatus::only_old:
        return "only-old";
    case PairStatus::only_new:
        return "only-new";
    case PairStatus::types_differ:
        return "types";
    case PairStatus::special:
        return "special";
    case PairStatus::trouble:
        return "trouble";
    }
    return "";
}

std::string joined(std::string_view folder, std::string_view path)
{
    while (folder.size() > 1 && folder.back() == '/')
        folder.remove_suffix(1);
    std::string s(folder);
    if (!s.empty() && s.back() != '/')
        s.push_back('/');
    s.append(path);
    return s;
}

std::string same_name_in(const std::string& folder, const std::string& file)
{
    std::string_view name = file;
    while (name.size() > 1 && name.back() == '/')
        name.remove_suffix(1);
    const std::size_t slash = name.rfind('/');
    if (slash != std::string_view::npos)
        name.remove_prefix(slash + 1);
    return joined(folder, name);
}

bool is_folder(const std::string& name, int* error) noexcept
{
    struct stat st {};
    const bool known = ::stat(name.c_str(), &st) == 0;
    if (error != nullptr)
        *error = known ? 0 : errno;
    return known && S_ISDIR(st.st_mode);
}

NamedPair resolve_pair(const std::string& old_name, const std::string& new_name)
{
    NamedPair pair{old_name, new_name, {}};
    const bool old_folder = is_folder(old_name);
    if (old_folder == is_folder(new_name))
        return pair;
    std::string& folder = old_folder ? pair.old_name : pair.new_name;
    const std::string inside = same_name_in(folder, old_folder ? new_name : old_name);
    struct stat st {};
    if (::lstat(inside.c_str(), &st) == 0)
        folder = inside;
    else {
        pair.missing = inside;
        pair.error = errno;
    }
    return pair;
}

namespace {

// The window in which two files of the same size are read and compared.
constexpr std::size_t compare_window = std::size_t{256} << 10;
// Files smaller than this are read by the walk itself: a read or two, which would cost
// less than handing them over to another thread (and the threads would contend for the
// process's table of open files). Larger ones go to the pool, which reads several at once.
constexpr std::uint64_t pool_from = compare_window;
// Pairs of files that the walk settles itself before the pool (where there are CPUs for
// one) takes the rest: a small tree is over before threads would pay. The pool then grows
// by a thread each time as many pairs again have been met, so that a tree of a thousand
// pairs or two wakes no more than a few.
constexpr std::uint64_t pool_after = 256;
// Records handed over together, and jobs a worker takes at once: the threads meet at the
// lock once a batch, not once a record.
constexpr std::size_t batch = 16;
// Records that may wait for their comparisons; bounds memory and open folders.
constexpr std::size_t pending_limit = 256;
// Folders of the walk held open on each side; deeper ones above them are let go and
// opened again when the walk comes back to them.
constexpr std::size_t open_frames = 32;

// A folder held open, shared by the walk and the comparisons that open its files.
struct Dir {
    explicit Dir(int descriptor) noexcept : fd(descriptor) {}
    ~Dir()
    {
        if (fd >= 0) // never the current folder (AT_FDCWD)
            ::close(fd);
    }
    Dir(const Dir&) = delete;
    Dir& operator=(const Dir&) = delete;
    int fd;
    dev_t dev = 0; // which folder it is
    ino_t ino = 0;
};
using DirRef = std::shared_ptr<Dir>;

EntryKind kind_of(mode_t mode) noexcept
{
    if (S_ISREG(mode))
        return EntryKind::regular;
    if (S_ISDIR(mode))
        return EntryKind::folder;
    if (S_ISLNK(mode))
        return EntryKind::link;
    if (S_ISFIFO(mode))
        return EntryKind::fifo;
    if (S_ISSOCK(mode))
        return EntryKind::socket;
    if (S_ISCHR(mode))
        return EntryKind::char_device;
    if (S_ISBLK(mode))
        return EntryKind::block_device;
    return EntryKind::other;
}

// The kind of an entry as its folder's listing gives it (DT_*); none where the listing
// does not tell, or tells of a link that stands for what it leads to.
EntryKind listed_kind(unsigned char type, bool follow_links) noexcept
{
    switch (type) {
    case DT_REG:
        return EntryKind::regular;
    case DT_DIR:
        return EntryKind::folder;
    case DT_LNK:
        return follow_links ? EntryKind::none : EntryKind::link;
    case DT_FIFO:
        return EntryKind::fifo;
    case DT_SOCK:
        return EntryKind::socket;
    case DT_CHR:
        return EntryKind::char_device;
    case DT_BLK:
        return EntryKind::block_device;
    default:
        return EntryKind::none;
    }
}

EntrySide side_of(const struct stat& st) noexcept
{
    EntrySide s;
    s.kind = kind_of(st.st_mode);
    s.size = st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
    s.mtime_seconds = st.st_mtim.tv_sec;
    s.mtime_nanoseconds = static_cast<std::uint32_t>(st.st_mtim.tv_nsec);
    return s;
}

// The names of one folder, sorted bytewise, each with the type that the folder's
// listing gives (DT_*), in one block of memory.
class Names {
public:
    [[nodiscard]] std::size_t size() const noexcept { return starts_.size(); }
    [[nodiscard]] const char* name(std::size_t i) const noexcept { return bytes_.data() + starts_[i]; }
    [[nodiscard]] unsigned char type(std::size_t i) const noexcept
    {
        return static_cast<unsigned char>(bytes_[starts_[i] - 1]);
    }

    // Reads the listing of the folder `fd`, just opened (read from its start), the names
    // that `exclude` leaves out into `left_out`. The listing is read from the descriptor
    // itself, with no stream of its own: no copy of the descriptor, no look at it and no
    // seek. False with errno on failure.
    bool read(int fd, const std::vector<std::string>& exclude, std::vector<std::string>& left_out)
    {
        alignas(struct dirent64) char block[32768];
        for (;;) {
            const ssize_t got = ::getdents64(fd, block, sizeof block);
            if (got < 0)
                return false;
            if (got == 0)
                break;
            for (std::size_t at = 0; at < static_cast<std::size_t>(got);) {
                unsigned short length = 0;
                unsigned char type = 0;
                ino64_t inode = 0;
                std::memcpy(&inode, block + at + offsetof(struct dirent64, d_ino), sizeof inode);
                std::memcpy(&length, block + at + offsetof(struct dirent64, d_reclen), sizeof length);
                std::memcpy(&type, block + at + offsetof(struct dirent64, d_type), sizeof type);
                const char* n = block + at + offsetof(struct dirent64, d_name);
                at += length;
                if (length == 0)
                    break;
                if (inode == 0) // a slot of no entry, which the system's reader passes over too
                    continue;
                if (n[0] == '.' && (n[1] == '\0' || (n[1] == '.' && n[2] == '\0')))
                    continue;
                if (std::any_of(exclude.begin(), exclude.end(),
                                [&](const std::string& p) { return ::fnmatch(p.c_str(), n, 0) == 0; })) {
                    left_out.emplace_back(n);
                    continue;
                }
                bytes_.push_back(static_cast<char>(type));
                starts_.push_back(static_cast<std::uint32_t>(bytes_.size()));
                bytes_.append(n);
                bytes_.push_back('\0');
            }
        }
        std::sort(starts_.begin(), starts_.end(),
                  [&](std::uint32_t a, std::uint32_t b) { return std::strcmp(bytes_.data() + a, bytes_.data() + b) < 0; });
        bytes_.shrink_to_fit();
        starts_.shrink_to_fit();
        return true;
    }
    void clear() noexcept
    {
        std::string().swap(bytes_);
        std::vector<std::uint32_t>().swap(starts_);
    }

private:
    std::string bytes_;
    std::vector<std::uint32_t> starts_;
};

// How many entries the patterns left out of one folder on both sides: a name left out on
// both counts once.
std::uint64_t left_out_entries(std::vector<std::string> (&names)[2])
{
    for (std::vector<std::string>& n : names)
        std::sort(n.begin(), n.end());
    std::uint64_t count = 0;
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < names[0].size() || j < names[1].size()) {
        const int c = i == names[0].size() ? 1 : j == names[1].size() ? -1 : names[0][i].compare(names[1][j]);
        i += c <= 0 ? 1 : 0;
        j += c >= 0 ? 1 : 0;
        ++count;
    }
    return count;
}

// One folder of the walk, on both sides.
struct Frame {
    std::string name;             // in the folder above ("" for the two folders given)
    std::size_t path_length = 0;  // of the walk's path up to and with this folder's '/'
    std::uint32_t depth = 0;      // of its entries
    bool present[2] = {false, false};
    DirRef dir[2];                // null where absent, or let go for now
    dev_t dev[2] = {0, 0};
    ino_t ino[2] = {0, 0};
    Names names[2];
    std::size_t at[2] = {0, 0};
};

// The folders above the one the walk is in, on each side, by their device and inode:
// where a followed link leads to one of them, the folder is a loop. Diff walks a folder
// that loops on one side only (the other side ends the walk), and tells of a loop where
// every side the pair has loops; so does the walk.
class Ancestors {
public:
    void add(const Frame& f)
    {
        for (int i = 0; i < 2; ++i)
            if (f.present[i])
                held_[i].emplace(f.dev[i], f.ino[i]);
    }
    void remove(const Frame& f)
    {
        for (int i = 0; i < 2; ++i)
            if (f.present[i])
                held_[i].erase(held_[i].find({f.dev[i], f.ino[i]}));
    }
    [[nodiscard]] bool loops(const Frame& f) const
    {
        bool any = false;
        for (int i = 0; i < 2; ++i) {
            if (!f.present[i])
                continue;
            if (held_[i].count({f.dev[i], f.ino[i]}) == 0)
                return false;
            any = true;
        }
        return any;
    }

private:
    std::multiset<std::pair<dev_t, ino_t>> held_[2];
};

// A record on its way to the sink, with what its comparison needs.
struct Slot {
    FolderRecord record;
    bool present[2] = {false, false};
    DirRef dir[2];
    // Its folders' descriptors in the table of the thread that settles it.
    int fds[2] = {-1, -1};
    std::string name;
    bool follow = false; // a pair named by the caller: links to files are followed
    bool follow_links = false;    // links of the walk stand for what they lead to
    bool lone_named_only = false; // an entry of one folder only is only named, not walked
    const char* paths[2] = {nullptr, nullptr}; // its names
    bool listed_regular = false; // both folders list it as a regular file (not a link)
    bool peek = false;           // such files are looked at by name before they are opened
    bool looked = false; // all but its files' contents settled
    bool returned = false; // a worker could not reach its folders: the walk settles it
    bool done = false;
    bool stopped = false;

    [[nodiscard]] const char* name_on(int side) const noexcept { return follow ? paths[side] : name.c_str(); }
};
void trouble(FolderRecord& r, bool in_new, int error) noexcept
{
    r.status = PairStatus::trouble;
    r.error = error;
    r.error_new = in_new;
}

// Links, as the walk takes them. Followed, a link stands for what it leads to: a file, a
// folder walked as any other, or trouble where it leads nowhere (dangling, or a chain of
// links too long). An entry of one folder only that is not walked is only named, so a
// link there that leads nowhere is the link itself, as diff names it. Not followed, a
// link is an entry of its own.

// Looks at each side the pair has; false with the record marked as trouble, in both
// folders where both fail, as diff tells of both. A link that leads nowhere still shows
// as a link.
bool look_at_sides(Slot& s, struct stat (&st)[2]) noexcept
{
    FolderRecord& r = s.record;
    EntrySide* sides[2] = {&r.old_side, &r.new_side};
    const bool follow = s.follow || s.follow_links;
    const bool named_only = s.lone_named_only && (!s.present[0] || !s.present[1]);
    bool seen = true;
    for (int i = 0; i < 2; ++i) {
        if (!s.present[i])
            continue;
        const int dir = s.fds[i];
        if (::fstatat(dir, s.name_on(i), &st[i], follow ? 0 : AT_SYMLINK_NOFOLLOW) == 0) {
            *sides[i] = side_of(st[i]);
            continue;
        }
        const int error = errno;
        struct stat link {};
        if (follow && ::fstatat(dir, s.name_on(i), &link, AT_SYMLINK_NOFOLLOW) == 0) {
            *sides[i] = side_of(link);
            if (named_only) {
                st[i] = link;
                continue;
            }
        }
        if (seen)
            trouble(r, i == 1, error);
        else
            r.new_error = error;
        seen = false;
    }
    return seen;
}

// The flags that open a folder of the walk by its name in the folder above.
int folder_open_flags(bool follow_links) noexcept
{
    return O_RDONLY | O_DIRECTORY | O_CLOEXEC | (follow_links ? 0 : O_NOFOLLOW);
}

// The two windows in which a thread reads the files it compares, kept from pair to pair.
struct Windows {
    FileWindow files[2] = {FileWindow(compare_window), FileWindow(compare_window)};
};

// The pair's status from the bytes of its two open files: identical, differing, trouble
// with the reason, or stopped.
void compare_opened(Slot& s, FileWindow (&files)[2], const std::atomic<bool>& stop, FolderProgress* progress)
{
    FolderRecord& r = s.record;
    const BytesResult same = compare_bytes(files[0], files[1], &stop, progress != nullptr ? &progress->bytes : nullptr);
    switch (same.end) {
    case BytesEnd::same:
        r.status = PairStatus::identical;
        return;
    case BytesEnd::differ:
    case BytesEnd::changed:
        r.status = PairStatus::differ;
        return;
    case BytesEnd::old_failed:
    case BytesEnd::new_failed:
        trouble(r, same.end == BytesEnd::new_failed, same.error);
        return;
    case BytesEnd::stopped:
        s.stopped = true;
        return;
    }
}

// Compares the contents of two regular files of the same size, each opened by its name in
// its folder. Should one have been replaced since it was looked at, the open still never
// waits for a FIFO's writer, follows a link or takes a terminal: what is not a regular
// file is trouble. A file that shrinks while it is read differs.
void read_contents(Slot& s, FileWindow (&files)[2], const std::atomic<bool>& stop, FolderProgress* progress)
{
    FolderRecord& r = s.record;
    for (int i = 0; i < 2; ++i) {
        int error = 0;
        if (!files[i].open_at(s.fds[i], s.name_on(i), s.follow || s.follow_links, error)) {
            trouble(r, i == 1, error);
            return;
        }
    }
    compare_opened(s, files, stop, progress);
}

void compare_contents(Slot& s, Windows& windows, const std::atomic<bool>& stop, FolderProgress* progress)
{
    read_contents(s, windows.files, stop, progress);
    windows.files[0].close();
    windows.files[1].close();
}

// A pair that both folders list as regular files, opened at once and looked at through
// the descriptors (the open's own look at the file): a call less for each file than a
// look by name before the open. With `peek`, where sizes have often differed, both are
// first looked at by name, as diff looks at them, and opened only where their sizes are
// the same: files of different sizes are then never opened. False, with nothing settled,
// where a file cannot be opened or looked at so (it is something else by now, or not
// there): the look by name then tells what it is. Files of `large` bytes or more of the
// same size are only looked at (the record's `looked`), their contents left to be
// compared.
bool settle_listed_files(Slot& s, Windows& windows, std::uint64_t large, const std::atomic<bool>& stop,
                         FolderProgress* progress, bool peek = false)
{
    FolderRecord& r = s.record;
    FileWindow (&files)[2] = windows.files;
    struct stat st[2] {};
    if (peek) {
        for (int i = 0; i < 2; ++i)
            if (::fstatat(s.fds[i], s.name.c_str(), &st[i], AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st[i].st_mode))
                return false;
        if (st[0].st_size != st[1].st_size) {
            r.old_side = side_of(st[0]);
            r.new_side = side_of(st[1]);
            r.status = PairStatus::differ;
            return true;
        }
    }
    for (int i = 0; i < 2; ++i) {
        int error = 0;
        if (!files[i].open_at(s.fds[i], s.name.c_str(), false, error, &st[i])) {
            files[0].close();
            return false;
        }
    }
    r.old_side = side_of(st[0]);
    r.new_side = side_of(st[1]);
    if (r.old_side.size != r.new_side.size) {
        r.status = PairStatus::differ;
    } else if (r.old_side.size == 0 || files[0].same_file(files[1])) {
        r.status = PairStatus::identical;
    } else if (r.old_side.size >= large) {
        s.looked = true;
    } else {
        compare_opened(s, files, stop, progress);
    }
    files[0].close();
    files[1].close();
    return true;
}

bool read_link(int dir, const char* name, std::string& target, int& error)
{
    std::size_t n = 256;
    for (;;) {
        target.resize(n);
        const ssize_t got = ::readlinkat(dir, name, target.data(), n);
        if (got < 0) {
            error = errno;
            return false;
        }
        if (static_cast<std::size_t>(got) < n) {
            target.resize(static_cast<std::size_t>(got));
            return true;
        }
        n *= 2;
    }
}

// Everything about a pair that is not a pair of folders but the reading of two files of
// the same size: the sides' kinds and sizes, and for two links, their comparison. True
// when the files' contents are still to be compared (the record's sizes tell how much).
bool look(Slot& s)
{
    FolderRecord& r = s.record;
    struct stat st[2] {};
    if (!look_at_sides(s, st))
        return false;
    if (!s.present[0] || !s.present[1]) {
        r.status = s.present[0] ? PairStatus::only_old : PairStatus::only_new;
        return false;
    }
    const EntryKind k = r.old_side.kind;
    if (k != r.new_side.kind) {
        r.status = PairStatus::types_differ;
        return false;
    }
    switch (k) {
    case EntryKind::regular:
        if (r.old_side.size != r.new_side.size)
            r.status = PairStatus::differ;
        else if (r.old_side.size == 0 || (st[0].st_dev == st[1].st_dev && st[0].st_ino == st[1].st_ino))
            r.status = PairStatus::identical; // nothing to read, or one file on both sides
        else
            return true;
        return false;
    case EntryKind::link: {
        std::string targets[2];
        for (int i = 0; i < 2; ++i) {
            int error = 0;
            if (!read_link(s.fds[i], s.name_on(i), targets[i], error)) {
                trouble(r, i == 1, error);
                return false;
            }
        }
        r.status = targets[0] == targets[1] ? PairStatus::identical : PairStatus::differ;
        return false;
    }
    case EntryKind::folder:
        // Listed as something else, a folder by now: not walked.
        trouble(r, false, EISDIR);
        return false;
    default:
        r.status = PairStatus::special;
        return false;
    }
}

void settle(Slot& s, Windows& windows, const std::atomic<bool>& stop, FolderProgress* progress)
{
    if (s.listed_regular && settle_listed_files(s, windows, UINT64_MAX, stop, progress, s.peek))
        return;
    if (look(s))
        compare_contents(s, windows, stop, progress);
}

#if defined(__SANITIZE_THREAD__)
constexpr bool thread_sanitized = true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
constexpr bool thread_sanitized = true;
#else
constexpr bool thread_sanitized = false;
#endif
#else
constexpr bool thread_sanitized = false;
#endif

// The folders of a worker of the pool that has a table of descriptors of its own: files
// opened and closed there take no lock that the other threads wait for, as they would in
// the process's one table. The worker opens the folders of its pairs itself, by their
// paths below the two folders given, and holds those of its last pair.
class OwnFolders {
public:
    // Makes the calling thread's table its own, with only the two folders given in it
    // (and standard input, output and error, where messages of the thread still go);
    // false (the process's table still shared) where the system cannot.
    bool take(const int (&top)[2]) noexcept
    {
        // ThreadSanitizer takes a descriptor's number for one file in every thread: in
        // tables of their own the same numbers stand for other files, which it would see
        // as races. Under it the threads share the process's table.
        if (thread_sanitized || ::unshare(CLONE_FILES) != 0)
            return false;
        top_[0] = top[0];
        top_[1] = top[1];
        const unsigned low = static_cast<unsigned>(std::min(top[0], top[1]));
        const unsigned high = static_cast<unsigned>(std::max(top[0], top[1]));
        constexpr unsigned first = 3;
        if (low > first)
            ::close_range(first, low - 1, 0);
        if (high > low + 1 && high - 1 >= first)
            ::close_range(std::max(low + 1, first), high - 1, 0);
        ::close_range(std::max(high + 1, first), ~0u, 0);
        return true;
    }
    ~OwnFolders() { let_go(); }
    OwnFolders() = default;
    OwnFolders(const OwnFolders&) = delete;
    OwnFolders& operator=(const OwnFolders&) = delete;

    // The folders of `s` in this table, where they are those the walk opened; false where
    // they cannot be reached so.
    bool reach(const Slot& s, int (&dirs)[2])
    {
        const std::string_view path = s.record.path;
        const std::size_t slash = path.rfind('/');
        const std::string_view folder = slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
        if (!held_ || folder != folder_) {
            let_go();
            folder_.assign(folder);
            for (int i = 0; i < 2; ++i) {
                if (!s.dir[i]) {
                    let_go();
                    return false;
                }
                fd_[i] = folder.empty() ? top_[i]
                                        : ::openat(top_[i], folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
                struct stat st {};
                if (fd_[i] < 0 || ::fstat(fd_[i], &st) != 0 || st.st_dev != s.dir[i]->dev ||
                    st.st_ino != s.dir[i]->ino) {
                    let_go();
                    return false;
                }
            }
            held_ = true;
        }
        dirs[0] = fd_[0];
        dirs[1] = fd_[1];
        return true;
    }

private:
    void let_go() noexcept
    {
        for (int& fd : fd_) {
            if (fd >= 0 && fd != top_[0] && fd != top_[1])
                ::close(fd);
            fd = -1;
        }
        held_ = false;
    }

    int top_[2] = {-1, -1};
    int fd_[2] = {-1, -1};
    std::string folder_;
    bool held_ = false;
};

// The threads there are CPUs for (those this process may run on), at most 8.
unsigned pool_size() noexcept
{
    cpu_set_t set;
    CPU_ZERO(&set);
    unsigned cpus = ::sched_getaffinity(0, sizeof set, &set) == 0 ? static_cast<unsigned>(CPU_COUNT(&set))
                                                                  : std::thread::hardware_concurrency();
    return std::min(8u, std::max(1u, cpus));
}


class Walk {
public:
    Walk(const FolderOptions& options, FolderSink& sink, const std::atomic<bool>& stop, FolderProgress* progress)
        : options_(options), sink_(sink), stop_(stop), progress_(progress),
          pool_(options.threads != 0 ? options.threads : pool_size())
    {
    }
    ~Walk()
    {
        {
            std::lock_guard lock(mutex_);
            closing_ = true;
        }
        work_ready_.notify_all();
        for (std::thread& t : workers_)
            t.join();
    }
    Walk(const Walk&) = delete;
    Walk& operator=(const Walk&) = delete;

    FolderResult run(const char* old_folder, const char* new_folder);

private:
    void work();
    void take_jobs(std::unique_lock<std::mutex>& lock, Windows& windows, OwnFolders* folders);
    bool stopped() const noexcept { return stop_.load(std::memory_order_relaxed); }
    void step(Frame& f);
    void folder_pair(Frame& f, std::unique_ptr<Slot> slot, bool listed_folders_both);
    bool listed_folders(Frame& f, std::unique_ptr<Slot>& slot);
    bool open_side(Slot& slot, int side, Frame& child);
    bool enter(Frame& f, Slot& slot, Frame& child);
    bool list(Frame& f, Slot& slot, Frame& child);
    void walk_into(Frame& f, std::unique_ptr<Slot> slot, Frame& child, bool ok);
    void queue(std::unique_ptr<Slot> slot, bool needs_work);
    void files_pair(std::unique_ptr<Slot> slot);
    void start_pool(unsigned wanted = UINT_MAX);
    void publish();
    void deliver(bool all);
    void hand_on(Slot& s);
    int reopen(std::size_t level, int side);
    void let_go_above();

    const FolderOptions& options_;
    FolderSink& sink_;
    const std::atomic<bool>& stop_;
    FolderProgress* progress_;
    FolderResult result_;
    std::deque<Frame> frames_;
    Ancestors ancestors_; // of the frames
    std::string path_;
    std::size_t held_from_ = 1; // frames above this one hold no open folder

    std::mutex mutex_;
    std::condition_variable work_ready_;
    std::condition_variable slot_done_;
    std::deque<Slot*> jobs_;
    std::deque<std::unique_ptr<Slot>> pending_;
    std::vector<std::unique_ptr<Slot>> staged_; // the walk's, not yet pending
    bool closing_ = false;
    unsigned idle_ = 0;          // workers waiting for a job
    bool walker_waits_ = false;  // for the first pending record
    std::unique_ptr<Windows> windows_; // the walk's own, for the files it reads
    unsigned pool_;                    // threads of the pool, started at the first large pair
    std::uint64_t pairs_ = 0;          // pairs of files met
    std::uint64_t sized_pairs_ = 0;    // pairs of listed files delivered
    std::uint64_t sizes_differ_ = 0;   // of those, the pairs of different sizes
    int top_fds_[2] = {-1, -1};        // the two folders given
    std::vector<std::thread> workers_;
};

void Walk::work()
{
    Windows windows;
    OwnFolders own;
    const bool own_table = own.take(top_fds_);
    std::unique_lock lock(mutex_);
    for (;;) {
        ++idle_;
        work_ready_.wait(lock, [&] { return closing_ || !jobs_.empty(); });
        --idle_;
        if (jobs_.empty())
            return;
        take_jobs(lock, windows, own_table ? &own : nullptr);
    }
}

// Settles the next jobs, the lock let go meanwhile: in the thread's own table of
// descriptors where it has `folders`, or, where those cannot be reached there, leaves
// them to the walk. Small pairs are taken a share of those waiting at a time, up to a
// batch; a pair of large files alone, so that the threads read large files side by side.
void Walk::take_jobs(std::unique_lock<std::mutex>& lock, Windows& windows, OwnFolders* folders)
{
    Slot* taken[batch];
    const std::size_t share = std::clamp<std::size_t>(jobs_.size() / std::max(1u, pool_), 1, batch);
    std::size_t n = 0;
    while (n < share && !jobs_.empty() && !(n > 0 && jobs_.front()->looked)) {
        taken[n++] = jobs_.front();
        jobs_.pop_front();
        if (taken[n - 1]->looked)
            break;
    }
    lock.unlock();
    for (std::size_t i = 0; i < n; ++i) {
        Slot* s = taken[i];
        if (folders != nullptr && !folders->reach(*s, s->fds)) {
            s->returned = true;
            continue;
        }
        if (s->looked)
            compare_contents(*s, windows, stop_, progress_);
        else
            settle(*s, windows, stop_, progress_);
        s->dir[0].reset();
        s->dir[1].reset();
    }
    lock.lock();
    bool front = false;
    for (std::size_t i = 0; i < n; ++i) {
        taken[i]->done = true;
        front = front || (walker_waits_ && taken[i] == pending_.front().get());
    }
    if (front)
        slot_done_.notify_one();
}

// Records go to the pending ones (and those with work to the pool's jobs): while the
// pool works, a batch at a time under one lock; before, each at once.
void Walk::queue(std::unique_ptr<Slot> slot, bool needs_work)
{
    slot->done = !needs_work;
    staged_.push_back(std::move(slot));
    if (staged_.size() >= batch || workers_.empty())
        publish();
}

void Walk::publish()
{
    if (!staged_.empty()) {
        std::lock_guard lock(mutex_);
        std::size_t jobs = 0;
        for (std::unique_ptr<Slot>& slot : staged_) {
            if (!slot->done) {
                jobs_.push_back(slot.get());
                ++jobs;
            }
            pending_.push_back(std::move(slot));
        }
        // As many threads as there are jobs for.
        for (unsigned woken = 0; woken < idle_ && woken < jobs; ++woken)
            work_ready_.notify_one();
    }
    staged_.clear();
    deliver(false);
}

// A pair that is not two folders: looked at here, and its files read here too unless
// they are large and there is more than one CPU to read them on.
void Walk::files_pair(std::unique_ptr<Slot> slot)
{
    slot->peek = slot->listed_regular && 3 * sizes_differ_ > sized_pairs_;
    // Once there are many pairs on both sides and CPUs for them, the pool takes them whole.
    if (pool_ > 1 && slot->present[0] && slot->present[1] && ++pairs_ > pool_after) {
        start_pool(static_cast<unsigned>(std::min<std::uint64_t>(pool_, pairs_ / pool_after)));
        queue(std::move(slot), true);
        return;
    }
    if (slot->listed_regular) {
        if (!windows_)
            windows_ = std::make_unique<Windows>();
        if (settle_listed_files(*slot, *windows_, pool_ > 1 ? pool_from : UINT64_MAX, stop_, progress_, slot->peek)) {
            if (slot->looked) {
                start_pool();
                queue(std::move(slot), true);
                return;
            }
            slot->dir[0].reset();
            slot->dir[1].reset();
            queue(std::move(slot), false);
            return;
        }
    }
    if (look(*slot)) {
        if (slot->record.old_side.size >= pool_from && pool_ > 1) {
            slot->looked = true;
            start_pool();
            queue(std::move(slot), true);
            return;
        }
        if (!windows_)
            windows_ = std::make_unique<Windows>();
        compare_contents(*slot, *windows_, stop_, progress_);
    }
    slot->dir[0].reset();
    slot->dir[1].reset();
    queue(std::move(slot), false);
}

// Starts threads of the pool up to `wanted` of them (at most the pool's size).
void Walk::start_pool(unsigned wanted)
{
    wanted = std::min(wanted, pool_);
    while (workers_.size() < wanted)
        workers_.emplace_back([this] { work(); });
}

// Hands the records whose work is done to the sink, in order. With `all`, waits for
// every one; else waits only while too many are waiting.
void Walk::deliver(bool all)
{
    std::vector<std::unique_ptr<Slot>> ready;
    std::unique_lock lock(mutex_);
    for (;;) {
        while (!pending_.empty() && pending_.front()->done) {
            while (!pending_.empty() && pending_.front()->done) {
                ready.push_back(std::move(pending_.front()));
                pending_.pop_front();
            }
            lock.unlock();
            for (std::unique_ptr<Slot>& s : ready)
                hand_on(*s);
            ready.clear();
            lock.lock();
        }
        const bool wait = !pending_.empty() && (all || pending_.size() >= pending_limit);
        if (!wait)
            return;
        if (!jobs_.empty()) {
            // Rather than wait, the walk lends a hand.
            if (!windows_)
                windows_ = std::make_unique<Windows>();
            take_jobs(lock, *windows_, nullptr);
            continue;
        }
        walker_waits_ = true;
        slot_done_.wait(lock, [&] { return pending_.front()->done; });
        walker_waits_ = false;
    }
}

// A record whose work is done to the sink (one left to the walk settled first).
void Walk::hand_on(Slot& s)
{
    if (s.returned && !stopped()) {
        if (!windows_)
            windows_ = std::make_unique<Windows>();
        if (s.looked)
            compare_contents(s, *windows_, stop_, progress_);
        else
            settle(s, *windows_, stop_, progress_);
        s.dir[0].reset();
        s.dir[1].reset();
    }
    if (s.stopped || stopped())
        return;
    if (s.listed_regular && s.record.old_side.kind == EntryKind::regular &&
        s.record.new_side.kind == EntryKind::regular) {
        ++sized_pairs_;
        sizes_differ_ += s.record.old_side.size != s.record.new_side.size ? 1 : 0;
    }
    ++result_.counts[static_cast<int>(s.record.status)];
    sink_.put(s.record);
    if (progress_ != nullptr)
        progress_->entries.fetch_add(1, std::memory_order_relaxed);
}

// The folder of frame `level` on `side` open again, opened by name from the nearest open
// folder above it. -1 with errno when it cannot be (it was removed or replaced).
int Walk::reopen(std::size_t level, int side)
{
    std::size_t from = level;
    while (!frames_[from].dir[side])
        --from; // the two folders given stay open
    for (std::size_t i = from + 1; i <= level; ++i) {
        Frame& f = frames_[i];
        const int fd = ::openat(frames_[i - 1].dir[side]->fd, f.name.c_str(), folder_open_flags(options_.follow_links));
        if (fd < 0)
            return -1;
        struct stat st {};
        if (::fstat(fd, &st) != 0 || st.st_dev != f.dev[side] || st.st_ino != f.ino[side]) {
            ::close(fd);
            errno = ENOENT;
            return -1;
        }
        f.dir[side] = std::make_shared<Dir>(fd);
        f.dir[side]->dev = st.st_dev;
        f.dir[side]->ino = st.st_ino;
    }
    held_from_ = std::min(held_from_, from + 1);
    // Only the deepest ones stay open.
    let_go_above();
    return frames_[level].dir[side]->fd;
}

void Walk::let_go_above()
{
    std::size_t i = std::max<std::size_t>(held_from_, 1);
    for (; i + open_frames < frames_.size(); ++i)
        for (DirRef& d : frames_[i].dir)
            d.reset();
    held_from_ = i;
}

// Opens the folder of `slot` on `side` as the child frame's, and looks at it through the
// descriptor; false with errno.
bool Walk::open_side(Slot& slot, int side, Frame& child)
{
    const int fd = ::openat(slot.dir[side]->fd, slot.name.c_str(), folder_open_flags(options_.follow_links));
    if (fd < 0)
        return false;
    child.dir[side] = std::make_shared<Dir>(fd);
    child.present[side] = true;
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return false;
    (side == 0 ? slot.record.old_side : slot.record.new_side) = side_of(st);
    child.dev[side] = child.dir[side]->dev = st.st_dev;
    child.ino[side] = child.dir[side]->ino = st.st_ino;
    return true;
}

// Opens and lists the folder of `slot` on each side it has; false with the record
// marked as trouble.
bool Walk::enter(Frame& f, Slot& slot, Frame& child)
{
    FolderRecord& r = slot.record;
    for (int i = 0; i < 2; ++i) {
        if (slot.present[i] && !open_side(slot, i, child)) {
            trouble(r, i == 1, errno);
            return false;
        }
    }
    return list(f, slot, child);
}

// Lists the child frame's folders, opened; false with the record marked as trouble.
bool Walk::list(Frame& f, Slot& slot, Frame& child)
{
    FolderRecord& r = slot.record;
    child.name = slot.name;
    child.path_length = f.path_length + slot.name.size() + 1;
    child.depth = f.depth + 1;
    if (ancestors_.loops(child)) {
        trouble(r, !child.present[0], ELOOP);
        r.loop = true;
        return false;
    }
    std::vector<std::string> left_out[2];
    for (int i = 0; i < 2; ++i) {
        if (!child.present[i])
            continue;
        if (!child.names[i].read(child.dir[i]->fd, options_.exclude, left_out[i])) {
            trouble(r, i == 1, errno);
            return false;
        }
    }
    result_.left_out += left_out_entries(left_out);
    return true;
}

// Two entries that both folders list as folders: opened at once, and looked at through
// the descriptors, with no look by name before. False, with nothing settled, where one
// cannot be opened so (it is something else by now, or cannot be opened at all): the
// look by name then tells what it is.
bool Walk::listed_folders(Frame& f, std::unique_ptr<Slot>& slot)
{
    Frame child;
    if (!open_side(*slot, 0, child) || !open_side(*slot, 1, child))
        return false;
    FolderRecord& r = slot->record;
    if (child.dev[0] == child.dev[1] && child.ino[0] == child.ino[1]) {
        // One folder on both sides: the same entries.
        r.status = PairStatus::identical;
        slot->dir[0].reset();
        slot->dir[1].reset();
        queue(std::move(slot), false);
        return true;
    }
    const bool ok = list(f, *slot, child);
    walk_into(f, std::move(slot), child, ok);
    return true;
}

// The record of a pair of folders (entered when `ok`) queued, and the walk in the child
// frame.
void Walk::walk_into(Frame& f, std::unique_ptr<Slot> slot, Frame& child, bool ok)
{
    FolderRecord& r = slot->record;
    const bool both = slot->present[0] && slot->present[1];
    if (ok)
        r.status = both ? PairStatus::identical : slot->present[0] ? PairStatus::only_old : PairStatus::only_new;
    slot->dir[0].reset();
    slot->dir[1].reset();
    queue(std::move(slot), false);
    if (!ok)
        return;
    path_.resize(f.path_length);
    path_.append(child.name);
    path_.push_back('/');
    ancestors_.add(child);
    frames_.push_back(std::move(child));
    let_go_above();
}

void Walk::folder_pair(Frame& f, std::unique_ptr<Slot> slot, bool listed_folders_both)
{
    if (listed_folders_both && options_.recursive && listed_folders(f, slot))
        return;
    FolderRecord& r = slot->record;
    struct stat st[2] {};
    // Folders are told from the rest here, by a look at each side.
    if (!look_at_sides(*slot, st)) {
        queue(std::move(slot), false);
        return;
    }
    const bool folder[2] = {r.old_side.kind == EntryKind::folder, r.new_side.kind == EntryKind::folder};
    const bool both = slot->present[0] && slot->present[1];
    const bool walked = both ? folder[0] && folder[1] : options_.walk_lone_folders && (folder[0] || folder[1]);
    if (!walked) {
        // Not a folder after all, or one folder only: settled by the rest of the checks.
        if (!both) {
            r.status = slot->present[0] ? PairStatus::only_old : PairStatus::only_new;
            queue(std::move(slot), false);
        } else if (!folder[0] && !folder[1]) {
            files_pair(std::move(slot));
        } else {
            r.status = PairStatus::types_differ;
            queue(std::move(slot), false);
        }
        return;
    }
    if (both && (!options_.recursive || (st[0].st_dev == st[1].st_dev && st[0].st_ino == st[1].st_ino))) {
        // Not entered, or one folder on both sides: the same entries.
        r.status = PairStatus::identical;
        queue(std::move(slot), false);
        return;
    }
    Frame child;
    const bool ok = enter(f, *slot, child);
    walk_into(f, std::move(slot), child, ok);
}

// Takes the next entry of the frame on top.
void Walk::step(Frame& f)
{
    const bool more[2] = {f.at[0] < f.names[0].size(), f.at[1] < f.names[1].size()};
    const char* a = more[0] ? f.names[0].name(f.at[0]) : nullptr;
    const char* b = more[1] ? f.names[1].name(f.at[1]) : nullptr;
    const int c = a == nullptr ? 1 : b == nullptr ? -1 : std::strcmp(a, b);
    auto slot = std::make_unique<Slot>();
    slot->present[0] = a != nullptr && c <= 0;
    slot->present[1] = b != nullptr && c >= 0;
    unsigned char types[2] = {DT_UNKNOWN, DT_UNKNOWN};
    for (int i = 0; i < 2; ++i) {
        if (!slot->present[i])
            continue;
        types[i] = f.names[i].type(f.at[i]);
        ++f.at[i];
    }
    slot->name = slot->present[0] ? a : b;
    slot->follow_links = options_.follow_links;
    slot->lone_named_only = !options_.walk_lone_folders;
    path_.resize(f.path_length);
    slot->record.path = path_ + slot->name;
    slot->record.depth = f.depth;
    const std::size_t level = frames_.size() - 1;
    for (int i = 0; i < 2; ++i) {
        if (!slot->present[i])
            continue;
        if (!f.dir[i] && reopen(level, i) < 0) {
            trouble(slot->record, i == 1, errno);
            queue(std::move(slot), false);
            return;
        }
        slot->dir[i] = f.dir[i];
        slot->fds[i] = f.dir[i]->fd;
    }
    if (!options_.look_at_lone && !options_.walk_lone_folders && slot->present[0] != slot->present[1]) {
        const int side = slot->present[0] ? 0 : 1;
        const EntryKind listed = listed_kind(types[side], options_.follow_links);
        if (listed != EntryKind::none) {
            (side == 0 ? slot->record.old_side : slot->record.new_side).kind = listed;
            slot->record.status = side == 0 ? PairStatus::only_old : PairStatus::only_new;
            slot->dir[0].reset();
            slot->dir[1].reset();
            queue(std::move(slot), false);
            return;
        }
    }
    const auto maybe_folder = [&](unsigned char t) {
        return t == DT_DIR || t == DT_UNKNOWN || (t == DT_LNK && options_.follow_links);
    };
    if ((slot->present[0] && maybe_folder(types[0])) || (slot->present[1] && maybe_folder(types[1]))) {
        folder_pair(f, std::move(slot), types[0] == DT_DIR && types[1] == DT_DIR);
        return;
    }
    slot->listed_regular = types[0] == DT_REG && types[1] == DT_REG;
    files_pair(std::move(slot));
}

FolderResult Walk::run(const char* old_folder, const char* new_folder)
{
    Frame top;
    const char* names[2] = {old_folder, new_folder};
    std::vector<std::string> left_out[2];
    for (int i = 0; i < 2; ++i) {
        const int fd = ::open(names[i], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        struct stat st {};
        if (fd < 0 || ::fstat(fd, &st) != 0) {
            result_.end = i == 0 ? FolderEnd::old_error : FolderEnd::new_error;
            result_.error = errno;
            if (fd >= 0)
                ::close(fd);
            return result_;
        }
        top.dir[i] = std::make_shared<Dir>(fd);
        top_fds_[i] = fd;
        top.present[i] = true;
        top.dev[i] = top.dir[i]->dev = st.st_dev;
        top.ino[i] = top.dir[i]->ino = st.st_ino;
        if (!top.names[i].read(fd, options_.exclude, left_out[i])) {
            result_.end = i == 0 ? FolderEnd::old_error : FolderEnd::new_error;
            result_.error = errno;
            return result_;
        }
    }
    if (top.dev[0] == top.dev[1] && top.ino[0] == top.ino[1])
        return result_; // one folder, compared with itself
    result_.left_out = left_out_entries(left_out);
    ancestors_.add(top);
    frames_.push_back(std::move(top));
    while (!frames_.empty() && !stopped()) {
        Frame& f = frames_.back();
        if (f.at[0] >= f.names[0].size() && f.at[1] >= f.names[1].size()) {
            ancestors_.remove(f);
            frames_.pop_back();
            held_from_ = std::min(held_from_, frames_.size());
            continue;
        }
        step(f);
    }
    publish();
    deliver(true);
    if (stopped())
        result_.end = FolderEnd::stopped;
    return result_;
}

} // namespace

FolderRecord compare_entries(const char* old_path, const char* new_path, const std::atomic<bool>& stop)
{
    Slot s;
    s.follow = true;
    s.paths[0] = old_path;
    s.paths[1] = new_path;
    s.present[0] = s.present[1] = true;
    s.dir[0] = s.dir[1] = std::make_shared<Dir>(AT_FDCWD);
    s.fds[0] = s.fds[1] = AT_FDCWD;
    s.record.path = new_path;
    Windows windows;
    settle(s, windows, stop, nullptr);
    return s.record;
}

FolderResult compare_folders(const char* old_folder, const char* new_folder, const FolderOptions& options,
                             FolderSink& sink, const std::atomic<bool>& stop, FolderProgress* progress)
{
    Walk walk(options, sink, stop, progress);
    return walk.run(old_folder, new_folder);
}

} // namespace verodyne::engine
