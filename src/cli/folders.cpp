// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/folders.hpp"

#include "cli/output.hpp"
#include "engine/compare_files.hpp"
#include "engine/folder_compare.hpp"
#include "engine/unified_diff.hpp"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <malloc.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace verodyne::cli {
namespace {

using engine::EntryKind;
using engine::EntrySide;
using engine::FolderRecord;
using engine::PairStatus;

// The words diff uses for the type of a file.
const char* type_words(const EntrySide& s) noexcept
{
    switch (s.kind) {
    case EntryKind::regular:
        return s.size == 0 ? "regular empty file" : "regular file";
    case EntryKind::folder:
        return "directory";
    case EntryKind::link:
        return "symbolic link";
    case EntryKind::fifo:
        return "fifo";
    case EntryKind::socket:
        return "socket";
    case EntryKind::char_device:
        return "character special file";
    case EntryKind::block_device:
        return "block special file";
    case EntryKind::none:
    case EntryKind::other:
        break;
    }
    return "weird file";
}

class Writer final : public engine::FolderSink {
public:
    Writer(const FolderArguments& a, Output& out, std::atomic<bool>& stop) : a_(a), out_(out), stop_(stop) {}

    void put(const FolderRecord& r) override
    {
        put(r, engine::joined(a_.old_name, r.path), engine::joined(a_.new_name, r.path));
    }

    // A record with the names of its two sides as they are written; `named` for the two
    // files named on the command line, whose hunks come without a heading, as diff's do.
    void put(const FolderRecord& r, const std::string& o, const std::string& n, bool named = false)
    {
        switch (r.status) {
        case PairStatus::identical:
            if (a_.report_identical && !r.folders())
                line("Files " + o + " and " + n + " are identical");
            break;
        case PairStatus::differ:
            if (r.old_side.kind == EntryKind::link)
                line("Symbolic links " + o + " and " + n + " differ");
            else if (a_.unified)
                patch(r, o, n, named);
            else
                line("Files " + o + " and " + n + " differ");
            break;
        case PairStatus::only_old:
        case PairStatus::only_new: {
            const bool in_old = r.status == PairStatus::only_old;
            const EntrySide& side = in_old ? r.old_side : r.new_side;
            if (a_.unified && side.kind == EntryKind::regular) {
                patch(r, o, n, named);
            } else if (!(a_.unified && side.kind == EntryKind::folder)) {
                const std::string& root = in_old ? a_.old_name : a_.new_name;
                const std::size_t slash = r.path.rfind('/');
                const std::string folder =
                    slash == std::string::npos ? root : engine::joined(root, std::string_view(r.path).substr(0, slash));
                line("Only in " + folder + ": " + std::string(r.name()));
            }
            break;
        }
        case PairStatus::types_differ:
        case PairStatus::special:
            line(std::string("File ") + o + " is a " + type_words(r.old_side) + " while file " + n + " is a " +
                 type_words(r.new_side));
            break;
        case PairStatus::trouble:
            complain(r.error_new ? n : o, r.error);
            break;
        }
    }

    void complain(const std::string& name, int error)
    {
        // What came before goes out first, so the message stands where it belongs.
        out_.flush();
        tell(name + ": " + std::strerror(error));
        trouble = true;
    }

    bool trouble = false;

private:
    void line(const std::string& text)
    {
        std::string& b = out_.buffer();
        b.append(text);
        b.push_back('\n');
        written();
    }
    void written()
    {
        out_.written();
        if (out_.closed() || out_.error() != 0)
            stop_.store(true);
    }

    // The hunks that make the New side's file of the Old side's; a missing side is empty,
    // with the time of the epoch (what tells patch to create or remove the file). The
    // pair goes through the engine's one comparison, which maps or reads each file once,
    // and the hunks go out as they are made.
    void patch(const FolderRecord& r, const std::string& o, const std::string& n, bool named)
    {
        const bool present[2] = {r.old_side.kind != EntryKind::none, r.new_side.kind != EntryKind::none};
        const std::string* names[2] = {&o, &n};
        const EntrySide* sides[2] = {&r.old_side, &r.new_side};
        std::string labels[2];
        for (int i = 0; i < 2; ++i)
            labels[i] = present[i]
                            ? engine::unified_label(*names[i], sides[i]->mtime_seconds, sides[i]->mtime_nanoseconds)
                            : engine::unified_label(*names[i], 0, 0);
        // Each file's part of a tree starts as diff -ruN starts it, for the tools that look
        // for that; only a part with hunks gets its heading, put in front of its first hunk.
        const std::string heading = named ? "" : "diff -ruN " + engine::diff_name(o) + " " + engine::diff_name(n);
        std::string& b = out_.buffer();
        const std::size_t start = b.size();
        bool headed = false;
        engine::UnifiedDiff diff(labels[0], labels[1], a_.context, false, b, [&] {
            if (!headed && !heading.empty())
                b.insert(start, heading + "\n");
            headed = true;
            written();
        });
        engine::CompareRequest request;
        request.mode = engine::Mode::text;
        request.old_name = present[0] ? o.c_str() : "/dev/null";
        request.new_name = present[1] ? n.c_str() : "/dev/null";
        request.align.line_ends_count = true;
        request.text_files_only = true;
        engine::CompareReceivers receivers;
        receivers.blocks = &diff;
        const engine::CompareOutcome c = engine::compare_files(request, receivers, {.stop = stop_});
        const std::string& failed = c.file == engine::WhichFile::old_file ? o : n;
        switch (c.end) {
        case engine::CompareEnd::open_failed:
        case engine::CompareEnd::read_failed:
            complain(failed, c.error_number);
            return;
        case engine::CompareEnd::no_memory:
            complain(failed, ENOMEM);
            return;
        case engine::CompareEnd::stopped:
            return;
        case engine::CompareEnd::completed:
            break;
        }
        if (c.changed()) {
            out_.flush();
            tell((c.old_file_changed ? o : n) + ": the file shrank while it was compared");
            trouble = true;
            return;
        }
        // As diff 3.8 writes it: no heading before a binary pair's verdict.
        if (c.binary)
            line("Binary files " + o + " and " + n + " differ");
    }

    const FolderArguments& a_;
    Output& out_;
    std::atomic<bool>& stop_;
};

int finished(Output& out, const Writer& w, int status)
{
    return finish(out, w.trouble ? 2 : status);
}

} // namespace

int compare_folders(const FolderArguments& a)
{
    // The large blocks of one pair's comparison go back to the system when it ends. Left
    // to itself, the C library raises its threshold for such blocks to the largest one
    // given back, and those of the pairs after it are then kept in the heap once freed:
    // over a tree of large files, the peak would grow to several pairs' tables.
    ::mallopt(M_MMAP_THRESHOLD, 1 << 20);
    Output out;
    std::atomic<bool> stop{false};
    Writer writer(a, out, stop);
    int old_error = 0;
    int new_error = 0;
    const bool old_folder = engine::is_folder(a.old_name, &old_error);
    const bool new_folder = engine::is_folder(a.new_name, &new_error);
    if (old_error != 0 || new_error != 0) {
        writer.complain(old_error != 0 ? a.old_name : a.new_name, old_error != 0 ? old_error : new_error);
        return 2;
    }
    if (old_folder && new_folder) {
        engine::FolderOptions options;
        options.exclude = a.exclude;
        options.walk_lone_folders = a.unified;
        const engine::FolderResult r =
            engine::compare_folders(a.old_name.c_str(), a.new_name.c_str(), options, writer, stop);
        if (r.end == engine::FolderEnd::old_error || r.end == engine::FolderEnd::new_error) {
            writer.complain(r.end == engine::FolderEnd::old_error ? a.old_name : a.new_name, r.error);
            return finished(out, writer, 2);
        }
        return finished(out, writer, r.differences() > 0 ? 1 : 0);
    }
    // A folder and a file: the file against the one of its name in the folder.
    const engine::NamedPair pair = engine::resolve_pair(a.old_name, a.new_name);
    if (!pair.missing.empty()) {
        writer.complain(pair.missing, pair.error);
        return finished(out, writer, 2);
    }
    const FolderRecord r = engine::compare_entries(pair.old_name.c_str(), pair.new_name.c_str(), stop);
    writer.put(r, pair.old_name, pair.new_name, true);
    const bool differs = r.status != PairStatus::identical && r.status != PairStatus::trouble;
    return finished(out, writer, differs ? 1 : 0);
}

} // namespace verodyne::cli
