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
    // Only a regular file's words depend on its size. The kinds none and other leave the switch
    // for the words at the end.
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
        // A record's path is relative to both folders, so each root is put before it. A comparison
        // of one pair calls the other put() itself, with names it has already worked out.
        put(r, engine::joined(a_.old_name, r.path), engine::joined(a_.new_name, r.path));
    }

    // A record with the names of its two sides as they are written; `named` for the two
    // files named on the command line, whose hunks come without a heading, as diff's do.
    void put(const FolderRecord& r, const std::string& o, const std::string& n, bool named = false)
    {
        if (!a_.recursive && top_level(r, o, n))
            return;
        switch (r.status) {
        case PairStatus::identical:
            if (a_.report_identical && !r.folders())
                line("Files " + o + " and " + n + " are identical");
            break;
        case PairStatus::differ:
            if (r.old_side.kind != EntryKind::link && !a_.unified && !differ_as_text(o, n)) {
                ++same_as_text;
                if (a_.report_identical)
                    line("Files " + o + " and " + n + " are identical");
            } else if (r.old_side.kind == EntryKind::link)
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
            complain(r.error_new ? n : o, engine::trouble_text(r, r.error));
            if (r.new_error != 0)
                complain(n, engine::trouble_text(r, r.new_error));
            break;
        }
    }

    void complain(const std::string& name, int error) { complain(name, std::strerror(error)); }
    void complain(const std::string& name, const char* reason)
    {
        // What came before goes out first, so the message stands where it belongs.
        out_.flush();
        tell(name + ": " + reason);
        trouble = true;
    }

    bool trouble = false;
    // Pairs whose bytes differ that the text options compare the same.
    std::uint64_t same_as_text = 0;
    // Without -r: the entries that differ, as their comparisons found.
    std::uint64_t top_differences = 0;

private:
    // An entry of two folders compared without -r: true when it is told here (a pair of
    // folders, a pair of files), else it is told as -r tells it.
    bool top_level(const FolderRecord& r, const std::string& o, const std::string& n)
    {
        const bool compared = r.status == PairStatus::identical || r.status == PairStatus::differ;
        const bool lone = r.status == PairStatus::only_old || r.status == PairStatus::only_new;
        const EntrySide& side = r.status == PairStatus::only_new ? r.new_side : r.old_side;
        // With -N, a folder on one side only is one with an empty folder of its name.
        if ((compared && r.folders()) || (lone && a_.new_file && side.kind == EntryKind::folder)) {
            line("Common subdirectories: " + o + " and " + n);
            return true;
        }
        if ((compared && r.old_side.kind == EntryKind::regular) ||
            (lone && a_.new_file && side.kind == EntryKind::regular)) {
            // What came before goes out first: the pair's comparison writes for itself.
            out_.flush();
            const int status = a_.compare_pair(o, n);
            trouble = trouble || status == 2;
            top_differences += status == 1 ? 1 : 0;
            return true;
        }
        top_differences += r.status != PairStatus::identical && r.status != PairStatus::trouble ? 1 : 0;
        return false;
    }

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
        // The comparison and the line alignment share this flag, so neither has to run to its end
        // for output that nobody can receive.
        if (out_.closed() || out_.error() != 0)
            stop_.store(true);
    }

    // Whether two files whose bytes differ still differ as the text options compare
    // lines (always without such options); trouble reading them counts as a difference.
    bool differ_as_text(const std::string& o, const std::string& n)
    {
        return !engine::compares_as_text(a_.text) || engine::differ_as_text(o.c_str(), n.c_str(), a_.text, stop_);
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
        request.text = a_.text;
        diff.ignore_matching(a_.text.ignore_lines);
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

// Trouble outranks the result: differences found beside one unreadable file still end in 2, not 1.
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
        // Entries of one folder only are told by their names alone, but where a patch or
        // -N reads them.
        options.look_at_lone = a.unified || a.new_file;
        options.follow_links = a.follow_links;
        options.recursive = a.recursive;
        const engine::FolderResult r =
            engine::compare_folders(a.old_name.c_str(), a.new_name.c_str(), options, writer, stop);
        if (r.end == engine::FolderEnd::old_error || r.end == engine::FolderEnd::new_error) {
            writer.complain(r.end == engine::FolderEnd::old_error ? a.old_name : a.new_name, r.error);
            return finished(out, writer, 2);
        }
        const bool differ = a.recursive ? r.differences() > writer.same_as_text : writer.top_differences > 0;
        return finished(out, writer, differ ? 1 : 0);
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
