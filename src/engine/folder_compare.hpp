// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Two folders compared entry by entry.
//
// Both folders are walked together, their names sorted bytewise in each folder, and the
// entries of the same relative path are paired. Every pair gets a status. Regular files
// of different sizes differ without being read; files of the same size are read a window
// at a time up to their first difference: large ones several pairs at once on a small
// pool of threads, small ones by the walk itself until it has met many pairs, and then,
// where there is more than one CPU, on the pool too, each of its threads with a table of
// descriptors of its own (the threads of one table wait for each other at every open and
// close). Symbolic links are followed as diff
// follows them (a link to a file is that file, a link to a folder that folder, a folder
// met again below itself a loop that is never entered), or, when asked, compared by their
// targets and never followed; FIFOs,
// sockets and devices are never opened. The records reach the sink in path order: a
// folder's record, then its entries, then the entries after it.
//
// The walk holds the names of the folders from the top down to the one it is in, never
// the whole tree; folders are opened by their names relative to the one above, so no
// length of path or depth of tree is too much for it.

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace verodyne::engine {

enum class EntryKind : std::uint8_t {
    none, // no such entry on this side
    regular,
    folder,
    link,
    fifo,
    socket,
    char_device,
    block_device,
    other,
};

enum class PairStatus : std::uint8_t {
    identical,    // same bytes, same link target; or two folders (their entries follow)
    differ,       // files or link targets that differ
    only_old,     // an entry of the Old folder only
    only_new,     // an entry of the New folder only
    types_differ, // a file in one folder, a folder or link or special file in the other
    special,      // two FIFOs, sockets or devices: never opened, not compared
    trouble,      // an entry that could not be read (see `error`)
};
inline constexpr int pair_status_count = 7;

struct EntrySide {
    EntryKind kind = EntryKind::none;
    std::uint64_t size = 0;
    std::int64_t mtime_seconds = 0;
    std::uint32_t mtime_nanoseconds = 0;
};

struct FolderRecord {
    // The path below both folders, names joined by '/', the bytes the system gives (not
    // necessarily UTF-8; never empty).
    std::string path;
    std::uint32_t depth = 0; // 0 for the entries of the two folders themselves
    PairStatus status = PairStatus::identical;
    EntrySide old_side;
    EntrySide new_side;
    int error = 0;           // trouble: the system's reason (errno)
    bool error_new = false;  // trouble: in the New folder (else the Old)
    int new_error = 0;       // trouble in both folders: the New folder's reason (`error` the Old's)
    bool loop = false;       // trouble: a folder that is one of the folders above it (ELOOP)

    [[nodiscard]] bool folders() const noexcept
    {
        return old_side.kind == EntryKind::folder && new_side.kind == EntryKind::folder;
    }
    // The last name of the path.
    [[nodiscard]] std::string_view name() const noexcept
    {
        const std::size_t slash = path.rfind('/');
        return slash == std::string::npos ? std::string_view(path) : std::string_view(path).substr(slash + 1);
    }
};

// Receives the records in path order, on the thread that called compare_folders.
class FolderSink {
public:
    virtual ~FolderSink() = default;
    virtual void put(const FolderRecord& record) = 0;
};

struct FolderOptions {
    // Names (not paths) that match one of these shell patterns (fnmatch) are left out
    // on both sides, with whatever they hold.
    std::vector<std::string> exclude;
    // A folder found on one side only is walked too, its entries reported one by one
    // (for a patch that creates or removes them); else only the folder is reported.
    bool walk_lone_folders = false;
    // Folders below the two given are walked too; else a pair of them is reported (as
    // identical) and not entered, and the comparison ends at the top level.
    bool recursive = true;
    // An entry of one folder only (not walked) is looked at for its kind, size and time;
    // else, where the folder's listing tells its kind, it is only named: its kind is the
    // listing's, its size and time 0, and it is reported as it is listed even should it
    // go before it is reached (as diff names such entries, without a look).
    bool look_at_lone = true;
    // Links stand for what they lead to, as diff takes them unless told not to; else a
    // link is an entry of its own, compared by its target.
    bool follow_links = false;
    // Threads that read files; 0: as many as the CPUs the process may run on, at most 8.
    // With one, the walk reads every file itself.
    unsigned threads = 0;
};

// How far the walk has got, for a reader on another thread.
struct FolderProgress {
    std::atomic<std::uint64_t> entries{0}; // records delivered
    std::atomic<std::uint64_t> bytes{0};   // bytes of both folders read so far
};

enum class FolderEnd {
    completed,
    stopped,   // the stop request ended it; the records delivered stand
    old_error, // the Old folder could not be opened or read (error)
    new_error, // the New folder
};

struct FolderResult {
    FolderEnd end = FolderEnd::completed;
    int error = 0;
    std::uint64_t counts[pair_status_count] = {}; // records by status
    // Entries the patterns left out, a name in both folders once (not what a folder left
    // out holds); of the folders walked.
    std::uint64_t left_out = 0;
    [[nodiscard]] std::uint64_t count(PairStatus s) const noexcept { return counts[static_cast<int>(s)]; }
    // Records that tell of a difference (all but identical and trouble).
    [[nodiscard]] std::uint64_t differences() const noexcept;
};

// Walks the two folders and reports every pair to `sink`. `stop` is looked at between
// entries and between the windows of a file; the sink may raise it. Folders are named
// as they are (a symbolic link to a folder given here is followed; those below it as
// `options.follow_links` says).
FolderResult compare_folders(const char* old_folder, const char* new_folder, const FolderOptions& options,
                             FolderSink& sink, const std::atomic<bool>& stop, FolderProgress* progress = nullptr);

// Two entries named by their paths (links followed), settled as the walk settles a
// pair that is not two folders (two folders give trouble: EISDIR).
[[nodiscard]] FolderRecord compare_entries(const char* old_path, const char* new_path,
                                           const std::atomic<bool>& stop);

// Why a record is trouble, as diff words it: "recursive directory loop", or the system's
// text for `error` (for the New folder's reason where both failed, `new_error`).
[[nodiscard]] const char* trouble_text(const FolderRecord& record, int error) noexcept;

// The one word for a status, as a printout shows it: "identical", "differ", "only-old",
// "only-new", "types", "special", "trouble".
[[nodiscard]] const char* status_word(PairStatus status) noexcept;

// Whether `name` is a folder (a link to one too); where it cannot be looked at, false
// with the reason in `error` when one is asked for (else 0 there).
[[nodiscard]] bool is_folder(const std::string& name, int* error = nullptr) noexcept;

// `folder` and `file` as diff pairs them: the file of the same last name in the folder.
[[nodiscard]] std::string same_name_in(const std::string& folder, const std::string& file);

// The two names that a comparison of the two names given compares: where one names a
// folder and the other does not, the folder's entry of the other's last name (as diff
// pairs them) takes the folder's place. Two folders, or two names neither of which is a
// folder, stay as they are.
struct NamedPair {
    std::string old_name;
    std::string new_name;
    // A folder that holds no entry of the file's name: the path looked for. The names
    // above are then those given, and the folder is refused where a file is read (as a
    // directory); a walk of folders names this path as missing.
    std::string missing;
    int error = 0; // why `missing` could not be looked at (errno)
};
[[nodiscard]] NamedPair resolve_pair(const std::string& old_name, const std::string& new_name);

// `folder` and a path below it joined with one '/' (none added after a folder that ends
// in one).
[[nodiscard]] std::string joined(std::string_view folder, std::string_view path);

} // namespace verodyne::engine
