// SPDX-License-Identifier: GPL-3.0-or-later
// Two folders compared entry by entry: the records of small trees, bad input, stops.

#include "engine/folder_compare.hpp"
#include "fixtures.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace verodyne::test {
namespace {

using engine::PairStatus;

// One entry of a tree: "name/" a folder, "name@target" a link, "name|" a FIFO, else a
// file with the bytes after '='.
void build(const std::filesystem::path& root, const std::vector<std::string>& entries)
{
    std::filesystem::create_directories(root);
    for (const std::string& e : entries) {
        // The order of these checks is part of the notation. A '@' anywhere makes a link, so a
        // file's bytes must not hold one, nor may they end in '/' or '|'. An entry must not be
        // empty, as back() needs a character.
        if (e.back() == '/') {
            std::filesystem::create_directories(root / e);
        } else if (const std::size_t at = e.find('@'); at != std::string::npos) {
            // The target is stored as text and need not exist, which is how dangling and looping
            // links are made. Links and FIFOs do not get their parent folder made, so "k/" has to
            // stand before "k/link@t". A failed ASSERT leaves build, not the test that called it.
            ASSERT_EQ(::symlink(e.substr(at + 1).c_str(), (root / e.substr(0, at)).c_str()), 0) << e;
        } else if (e.back() == '|') {
            ASSERT_EQ(::mkfifo((root / e.substr(0, e.size() - 1)).c_str(), 0644), 0) << e;
        } else {
            // The first '=' splits name from bytes, so the bytes may hold more of them. "e=" and a
            // name without '=' both give an empty file, and "sub/x=1" makes the folder sub on the
            // way.
            const std::size_t eq = e.find('=');
            const std::filesystem::path p = root / e.substr(0, eq);
            std::filesystem::create_directories(p.parent_path());
            std::ofstream(p, std::ios::binary) << (eq == std::string::npos ? std::string() : e.substr(eq + 1));
        }
    }
}

// '-' stands for a side that has no entry, as in "only-new - f added". Kinds without a letter of
// their own give '?', so an unexpected one shows up in the compared line.
const char* kind_letter(engine::EntryKind k)
{
    switch (k) {
    case engine::EntryKind::none:
        return "-";
    case engine::EntryKind::regular:
        return "f";
    case engine::EntryKind::folder:
        return "d";
    case engine::EntryKind::link:
        return "l";
    case engine::EntryKind::fifo:
        return "p";
    default:
        return "?";
    }
}

// A record as one line: "differ f f a/b" (status, kinds, path), trouble with its reason.
std::string text_of(const engine::FolderRecord& r)
{
    std::string s = std::string(engine::status_word(r.status)) + " " + kind_letter(r.old_side.kind) + " " +
                    kind_letter(r.new_side.kind) + " " + r.path;
    if (r.status == PairStatus::trouble) {
        // `error` belongs to the side that `error_new` names, while `new_error` is set when the
        // new side failed besides the old one. A link that dangles in both trees therefore reads
        // "(old: No such file or directory, new: No such file or directory)".
        s += std::string(" (") + (r.error_new ? "new: " : "old: ") + engine::trouble_text(r, r.error);
        if (r.new_error != 0)
            s += std::string(", new: ") + engine::trouble_text(r, r.new_error);
        s += ")";
    }
    return s;
}

// Keeps the records as text in the order they arrive. The hook runs after the line is stored, so
// lines.size() already counts the record it is given; tests use it to change the tree or to stop
// in the middle of a walk.
struct Lines final : engine::FolderSink {
    void put(const engine::FolderRecord& r) override
    {
        lines.push_back(text_of(r));
        if (on_put)
            on_put(r);
    }
    std::vector<std::string> lines;
    std::function<void(const engine::FolderRecord&)> on_put;
};

// GoogleTest makes a new fixture object for each test, so each test starts with an empty temporary
// folder. The roots "old" and "new" do not exist until trees() makes them.
class Folders : public ::testing::Test {
protected:
    std::string old_root() const { return (dir_.path() / "old").string(); }
    std::string new_root() const { return (dir_.path() / "new").string(); }
    void trees(const std::vector<std::string>& old_entries, const std::vector<std::string>& new_entries)
    {
        build(old_root(), old_entries);
        build(new_root(), new_entries);
    }
    // Compares the fixture's two roots with a stop that stays false, so the walk runs to its own
    // end. Tests that need a hook on the sink or a stop call compare_folders themselves.
    std::vector<std::string> compare(const engine::FolderOptions& options = {}, engine::FolderResult* result = nullptr,
                                     engine::FolderProgress* progress = nullptr)
    {
        Lines sink;
        std::atomic<bool> stop{false};
        const engine::FolderResult r =
            engine::compare_folders(old_root().c_str(), new_root().c_str(), options, sink, stop, progress);
        if (result != nullptr)
            *result = r;
        return sink.lines;
    }
    const TempDir& dir() const { return dir_; }

private:
    TempDir dir_;
};

// Entries are in the notation of build, records in that of text_of and in the order the walk must
// give them.
struct TreeCase {
    const char* description;
    std::vector<std::string> old_entries;
    std::vector<std::string> new_entries;
    std::vector<std::string> records;
};

TEST_F(Folders, SmallTreesGiveTheirRecordsInPathOrder)
{
    // The order is bytewise by name within a folder, and a folder's contents follow it directly.
    // 'B' is a smaller byte than 'a', so B comes first. "a" comes before "a.txt", and a/x follows
    // a, although sorting whole paths would put "a.txt" ahead of "a/x", since '.' is a smaller
    // byte than '/'.
    const TreeCase cases[] = {
        {"files the same, differing at the same size, differing in size, empty",
         {"a=one", "b=two", "c=three", "e="},
         {"a=one", "b=TWO", "c=three!", "e="},
         {"identical f f a", "differ f f b", "differ f f c", "identical f f e"}},
        {"only in one folder; a lone folder is one record",
         {"gone=x", "lone/inner=y"},
         {"added=z"},
         {"only-new - f added", "only-old f - gone", "only-old d - lone"}},
        {"nested folders come before the names after them, bytewise",
         {"a/x=1", "a/y/z=2", "a.txt=3", "B=4"},
         {"a/x=1", "a/y/z=3", "a.txt=3", "B=4"},
         {"identical f f B", "identical d d a", "identical f f a/x", "identical d d a/y", "differ f f a/y/z",
          "identical f f a.txt"}},
        {"types: file, folder, link",
         {"fd=1", "fl=1", "dl/", "empty="},
         {"fd/", "fl@x", "dl@x", "empty/"},
         {"types d l dl", "types f d empty", "types f d fd", "types f l fl"}},
        {"links by their targets, never followed, dangling or looping",
         {"t/", "t/x=1", "same@t", "other@t", "dangling@nowhere", "loop@loop", "up@.."},
         {"t/", "t/x=1", "same@t", "other@u", "dangling@nowhere", "loop@loop", "up@.."},
         {"identical l l dangling", "identical l l loop", "differ l l other", "identical l l same", "identical d d t",
          "identical f f t/x", "identical l l up"}},
        {"FIFOs are never opened",
         {"p|", "q|"},
         {"p|", "q=data"},
         {"special p p p", "types p f q"}},
        {"names with spaces, line ends and bytes that are not UTF-8",
         {"a b=1", "line\nend=2", "\xff\xfe=3", "caf\xc3\xa9/\x80=4"},
         {"a b=1", "line\nend=X", "\xff\xfe=3", "caf\xc3\xa9/\x80=5"},
         {"identical f f a b", "identical d d caf\xc3\xa9", "differ f f caf\xc3\xa9/\x80", "differ f f line\nend",
          "identical f f \xff\xfe"}},
    };
    for (const TreeCase& c : cases) {
        // The cases share the same EXPECT lines, so the trace is what tells which one failed.
        SCOPED_TRACE(c.description);
        // A folder for each case, made inside the loop, so that entries of one case cannot turn up
        // in the records of the next.
        TempDir d;
        build(d.path() / "old", c.old_entries);
        build(d.path() / "new", c.new_entries);
        Lines sink;
        std::atomic<bool> stop{false};
        const engine::FolderResult r = engine::compare_folders((d.path() / "old").c_str(), (d.path() / "new").c_str(),
                                                               {}, sink, stop);
        EXPECT_EQ(r.end, engine::FolderEnd::completed);
        EXPECT_EQ(sink.lines, c.records);
    }
}

TEST_F(Folders, FollowedLinksStandForWhatTheyLeadTo)
{
    // In the loop cases ".." leads from d back to the root of its tree. With M a link in the old
    // tree and an empty folder in the new one, the old root's entry d appears as d/M/d without a
    // partner. Lone folders are not walked in that case, so the walk goes no deeper there.
    const struct {
        TreeCase tree;
        bool walk_lone_folders;
    } cases[] = {
        {{"a link to a file is that file, read through the link",
          {"real=same", "lf@real", "lf2@r2", "r2=one", "lz@real"},
          {"real=same", "lf=same", "lf2@r2", "r2=two", "lz/"},
          {"identical f f lf", "differ f f lf2", "types f d lz", "differ f f r2", "identical f f real"}},
         false},
        {{"a link to a folder is that folder, walked",
          {"sub/f=x", "ld@sub", "same@sub"},
          {"sub/f=y", "ld@sub", "same/f=x"},
          {"identical d d ld", "differ f f ld/f", "identical d d same", "identical f f same/f", "identical d d sub",
           "differ f f sub/f"}},
         false},
        {{"links that lead nowhere: trouble on each side, a lone one only named",
          {"both@nowhere", "dd/", "lone@nowhere", "one@nowhere", "self@self"},
          {"both@nowhere", "dd@nowhere", "one=x", "self@self"},
          {"trouble l l both (old: No such file or directory, new: No such file or directory)",
           "trouble d l dd (new: No such file or directory)", "only-old l - lone",
           "trouble l f one (old: No such file or directory)",
           "trouble l l self (old: Too many levels of symbolic links, new: Too many levels of symbolic links)"}},
         false},
        {{"a lone link that leads nowhere is trouble where lone folders are walked",
          {"lone@nowhere", "ld@sub", "sub/f=1"},
          {"sub/f=1"},
          {"only-old d - ld", "only-old f - ld/f", "trouble l - lone (old: No such file or directory)",
           "identical d d sub", "identical f f sub/f"}},
         true},
        {{"a loop on both sides is trouble, never entered; on one side only, walked until the other ends",
          {"d/x=1", "d/L@..", "d/M@.."},
          {"d/x=2", "d/L@..", "d/M/"},
          {"identical d d d", "trouble d d d/L (old: recursive directory loop)", "identical d d d/M",
           "only-old d - d/M/d", "differ f f d/x"}},
         false},
        {{"a lone loop where lone folders are walked",
          {"d/", "d/L@.."},
          {"d/"},
          {"identical d d d", "trouble d - d/L (old: recursive directory loop)"}},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tree.description);
        TempDir d;
        build(d.path() / "old", c.tree.old_entries);
        build(d.path() / "new", c.tree.new_entries);
        Lines sink;
        std::atomic<bool> stop{false};
        engine::FolderOptions options;
        options.follow_links = true;
        options.walk_lone_folders = c.walk_lone_folders;
        // The expected order is that of the paths, and it has to hold with two threads as well.
        options.threads = 2;
        const engine::FolderResult r = engine::compare_folders((d.path() / "old").c_str(), (d.path() / "new").c_str(),
                                                               options, sink, stop);
        // Trouble with single entries does not end the walk: the cases whose records hold trouble
        // must complete too.
        EXPECT_EQ(r.end, engine::FolderEnd::completed);
        EXPECT_EQ(sink.lines, c.tree.records);
    }
}

TEST_F(Folders, CountsProgressAndSizesThatDifferAreNotRead)
{
    // The pairs are settled in different ways: big by its sizes, 5000 against 5001; same by
    // reading equal bytes; sub/x by reading, as both sides hold one byte; new by having no
    // partner.
    trees({"big=" + std::string(5000, 'a'), "same=" + std::string(3000, 'b'), "sub/x=1"},
          {"big=" + std::string(5001, 'a'), "same=" + std::string(3000, 'b'), "sub/x=2", "new=1"});
    engine::FolderResult r;
    engine::FolderProgress progress;
    compare({}, &r, &progress);
    EXPECT_EQ(r.count(PairStatus::differ), 2u);
    EXPECT_EQ(r.count(PairStatus::identical), 2u); // same, and the folder sub
    EXPECT_EQ(r.count(PairStatus::only_new), 1u);
    // The two that differ, big and sub/x, and the lone new.
    EXPECT_EQ(r.differences(), 3u);
    // These are big, new, same, sub and sub/x: a pair counts once, not once for each side.
    EXPECT_EQ(progress.entries.load(), 5u);
    // Only "same" (both sides) and "sub/x" were read.
    EXPECT_EQ(progress.bytes.load(), 2u * 3000 + 2);
}

TEST_F(Folders, ExcludedNamesAndLoneFoldersWalked)
{
    trees({"keep=1", "skip.o=1", "build/x=1", "lone/a=1", "lone/b/c=1"}, {"keep=2", "other.o=1"});
    engine::FolderOptions options;
    // The patterns are matched against names at any depth, as sub/y.o shows further down, and they
    // apply to folders as well as files.
    options.exclude = {"*.o", "build"};
    engine::FolderResult result;
    // Here a lone folder is one record, so nothing is said of lone/a or lone/b.
    EXPECT_EQ(compare(options, &result), (std::vector<std::string>{"differ f f keep", "only-old d - lone"}));
    EXPECT_EQ(result.left_out, 3u) << "skip.o, other.o and build; not what build holds";
    options.walk_lone_folders = true;
    EXPECT_EQ(compare(options), (std::vector<std::string>{"differ f f keep", "only-old d - lone", "only-old f - lone/a",
                                                          "only-old d - lone/b", "only-old f - lone/b/c"}));
    // A name left out in both folders counts once; so do those of the folders below.
    std::filesystem::remove_all(dir().path());
    // The folder removed above held both roots. build makes the whole path again, and the fixture
    // still removes it at the end because the path is the same.
    trees({"x.o=1", "sub/y.o=1", "sub/z=1"}, {"x.o=2", "sub/y.o=1", "sub/w.o=1", "sub/z=1"});
    options.walk_lone_folders = false;
    // compare assigns the whole result, so the count from the first run is not carried into this
    // one.
    compare(options, &result);
    EXPECT_EQ(result.left_out, 3u) << "x.o, sub/y.o, sub/w.o";
}

// Entries of one folder only, looked at or only named: the same statuses and kinds either
// way, with their sizes where they are looked at; a link that stands for what it leads to
// is looked at all the same.
TEST_F(Folders, LoneEntriesOnlyNamedKeepTheirStatusesAndKinds)
{
    // link leads to a file and new-link leads nowhere. When links are followed, just the first
    // changes its kind, from l to f; a lone link without a target keeps its l and is no trouble
    // here.
    trees({"both=1", "file=abc", "folder/", "folder/inner=1", "link@both", "pipe|", "sub/", "sub/deep=xy"},
          {"both=1", "new-file=12345", "new-link@nowhere", "sub/"});
    const std::vector<std::string> records = {
        "identical f f both", "only-old f - file",    "only-old d - folder",   "only-old l - link",
        "only-new - f new-file", "only-new - l new-link", "only-old p - pipe", "identical d d sub",
        "only-old f - sub/deep"};
    const std::vector<std::string> followed = {
        "identical f f both", "only-old f - file",    "only-old d - folder",   "only-old f - link",
        "only-new - f new-file", "only-new - l new-link", "only-old p - pipe", "identical d d sub",
        "only-old f - sub/deep"};
    for (const bool look : {true, false}) {
        for (const bool follow : {false, true}) {
            engine::FolderOptions options;
            options.look_at_lone = look;
            options.follow_links = follow;
            // Sums the sizes of records with a regular file on either side. Folders and FIFOs are
            // kept out, since the size a system reports for a folder depends on its file system.
            // The expected sums also need the missing side of a lone entry to report zero.
            std::uint64_t sizes = 0;
            Lines sink;
            sink.on_put = [&](const engine::FolderRecord& r) {
                if (r.old_side.kind == engine::EntryKind::regular || r.new_side.kind == engine::EntryKind::regular)
                    sizes += r.old_side.size + r.new_side.size;
            };
            std::atomic<bool> stop{false};
            engine::compare_folders(old_root().c_str(), new_root().c_str(), options, sink, stop);
            EXPECT_EQ(sink.lines, follow ? followed : records) << "look " << look << ", follow " << follow;
            // both (1 + 1), and where looked at, file (3), new-file (5), sub/deep (2) and,
            // followed, link (both's 1).
            EXPECT_EQ(sizes, look ? (follow ? 13u : 12u) : (follow ? 3u : 2u)) << "look " << look << ", follow " << follow;
        }
    }
}

TEST_F(Folders, LargeFilesAreComparedUpToTheirFirstDifferenceOnThePool)
{
    // Three mebibytes for each file, the same size on both sides, so the sizes cannot settle a
    // pair and the bytes have to be read.
    std::string bytes(3u << 20, 'z');
    std::vector<std::string> old_entries, new_entries;
    for (int i = 0; i < 12; ++i) {
        // Counting from 10 keeps the numbers at two digits, so f10 to f21 sort bytewise in the
        // order of the loop.
        const std::string name = "f" + std::to_string(10 + i) + "=";
        old_entries.push_back(name + bytes);
        std::string changed = bytes;
        // Files 0, 3, 6 and 9 differ in one byte, counted from the end by their number: the last
        // byte for 0, the tenth from the end for 9. A compare that gave up before the tail would
        // call them identical.
        if (i % 3 == 0)
            changed[changed.size() - 1 - static_cast<std::size_t>(i)] = 'y';
        new_entries.push_back(name + changed);
    }
    trees(old_entries, new_entries);
    for (unsigned threads : {1u, 3u, 0u}) {
        engine::FolderOptions options;
        options.threads = threads;
        const std::vector<std::string> lines = compare(options);
        // An ASSERT, because the loop below indexes twelve lines and must not run on a shorter
        // list.
        ASSERT_EQ(lines.size(), 12u);
        for (int i = 0; i < 12; ++i)
            EXPECT_EQ(lines[static_cast<std::size_t>(i)],
                      std::string(i % 3 == 0 ? "differ" : "identical") + " f f f" + std::to_string(10 + i));
    }
}

// Once there are many pairs the pool takes them whole, each worker opening their folders
// in a table of descriptors of its own: the records are those the walk alone gives, in
// path order, whatever the entries are.
TEST_F(Folders, ManyPairsGiveTheSameRecordsOnThePoolAsOnTheWalk)
{
    // The folder 0 has no entry of its own in the lists: build makes it as the parent of its
    // files. Its record still comes first, and "0" sorts before "k", so the mixed kinds added
    // below follow the numbered files.
    std::vector<std::string> old_entries, new_entries, expected = {"identical d d 0"};
    for (int i = 0; i < 600; ++i) {
        const std::string name = "0/p" + std::to_string(1000 + i);
        // Pair 5 has equal sizes and other letters, pair 7 is one byte longer on the new side, and
        // pair 1 is identical. For multiples of 35 both changes apply, so the sizes differ there
        // as well. The expected status is "differ" if either change was made.
        const bool same_size = i % 5 == 0;
        const bool longer = i % 7 == 0;
        old_entries.push_back(name + "=" + std::string(50 + i % 90, 'a'));
        new_entries.push_back(name + "=" + std::string(50 + i % 90, same_size ? 'b' : 'a') + (longer ? "!" : ""));
        expected.push_back(std::string(same_size || longer ? "differ" : "identical") + " f f " + name);
    }
    // "k/" stands first because build does not make a parent folder for the FIFO and the link.
    const std::vector<std::string> kinds_old = {"k/", "k/empty=", "k/fifo|", "k/folder=f", "k/link@t", "k/lone=x",
                                                "k/sub/inner=1", "k/t=1"};
    const std::vector<std::string> kinds_new = {"k/", "k/empty=", "k/fifo|", "k/folder/", "k/link@u", "k/sub/inner=2",
                                                "k/t=2"};
    old_entries.insert(old_entries.end(), kinds_old.begin(), kinds_old.end());
    new_entries.insert(new_entries.end(), kinds_new.begin(), kinds_new.end());
    // In walk order: k/sub comes before its inner file, and k/t after both. The FIFO is special
    // though both sides have one, and the links differ by their targets t and u.
    const std::vector<std::string> kinds_records = {
        "identical d d k",       "identical f f k/empty",  "special p p k/fifo",    "types f d k/folder",
        "differ l l k/link",     "only-old f - k/lone",    "identical d d k/sub",   "differ f f k/sub/inner",
        "differ f f k/t"};
    expected.insert(expected.end(), kinds_records.begin(), kinds_records.end());
    trees(old_entries, new_entries);
    // One list is expected of both runs, so a result that depended on the number of threads would
    // fail one of them.
    for (unsigned threads : {1u, 4u}) {
        engine::FolderOptions options;
        options.threads = threads;
        EXPECT_EQ(compare(options), expected) << threads << " threads";
    }
}

// A folder whose listing takes several reads of the system's listing: every name is
// met once, in order, those of one side only among them.
TEST_F(Folders, AFolderOfManyNamesIsListedWhole)
{
    std::vector<std::string> old_entries, new_entries, expected = {"identical d d big"};
    // Entries are made from the highest number down, so the order of making is the reverse of the
    // order the records must have.
    for (int i = 3000; i >= 0; --i) {
        const std::string name = "big/an-entry-with-a-name-long-enough-to-fill-blocks-" + std::to_string(10000 + i);
        const bool old_only = i % 97 == 0;
        // No number from 1 to 3000 is a multiple of both 97 and 89, whose product is 8633. Zero is
        // a multiple of both, and there the old side wins, so each name exists in at least one
        // folder.
        const bool new_only = i % 89 == 0 && !old_only;
        if (!new_only)
            old_entries.push_back(name + "=x");
        if (!old_only)
            new_entries.push_back(name + "=" + (i % 13 == 0 ? "y" : "x"));
    }
    // Built again in rising order, which is bytewise order because 10000 to 13000 all have five
    // digits. Testing 97 before 89 settles zero the same way as above: only-old.
    for (int i = 0; i <= 3000; ++i) {
        const std::string name = "big/an-entry-with-a-name-long-enough-to-fill-blocks-" + std::to_string(10000 + i);
        if (i % 97 == 0)
            expected.push_back("only-old f - " + name);
        else if (i % 89 == 0)
            expected.push_back("only-new - f " + name);
        else
            expected.push_back(std::string(i % 13 == 0 ? "differ" : "identical") + " f f " + name);
    }
    trees(old_entries, new_entries);
    engine::FolderOptions options;
    options.threads = 1;
    EXPECT_EQ(compare(options), expected);
}

// Pairs of files whose sizes mostly differ, then mostly agree, then differ again: the
// walk takes its files by whichever way suits the pairs met so far, and every pair gets
// the status its bytes give, with both sides' sizes, on the walk or on the pool.
TEST_F(Folders, SizesThatMostlyDifferOrAgreeGiveTheSameStatuses)
{
    struct Run {
        int pairs;
        int differ_every; // every n-th pair of a different size
    };
    // The figures give 660 pairs in all. In a run {80, 9} the pairs 0, 9, 18 and so on up to 72
    // differ in size, nine of them; in a run with 1 every pair does.
    const Run runs[] = {{60, 1}, {80, 9}, {40, 2}, {30, 1}, {50, 3}, {200, 1}, {100, 2}, {100, 9}};
    std::vector<std::string> old_entries, new_entries, expected = {"identical d d 0"};
    std::vector<std::pair<std::uint64_t, std::uint64_t>> sizes;
    int n = 0;
    for (const Run& run : runs) {
        // `i` starts again with each run and sets where sizes differ, while `n` goes on across the
        // runs and sets names, lengths and the other changes. The names thus keep rising from
        // f10000 to f10659.
        for (int i = 0; i < run.pairs; ++i, ++n) {
            const std::string name = "0/f" + std::to_string(10000 + n);
            const std::string bytes(20 + n % 11, 'a');
            // Pair 60 opens the second run and is sized: 25 bytes against 26. Pair 63 is changed:
            // 28 bytes on both sides with another first byte. Pair 102 would be both changed and
            // empty; empty is tested first, so both files are empty and the pair is identical.
            const bool sized = i % run.differ_every == 0;
            const bool changed = !sized && n % 3 == 0;
            const bool empty = !sized && n % 17 == 0;
            const std::string old_bytes = empty ? "" : bytes;
            const std::string new_bytes = empty ? "" : sized ? bytes + "!" : changed ? "b" + bytes.substr(1) : bytes;
            old_entries.push_back(name + "=" + old_bytes);
            new_entries.push_back(name + "=" + new_bytes);
            // Taken from the bytes themselves rather than from the flags, so overlapping cases
            // such as pair 102 come out right.
            expected.push_back(std::string(old_bytes == new_bytes ? "identical" : "differ") + " f f " + name);
            sizes.emplace_back(old_bytes.size(), new_bytes.size());
        }
    }
    trees(old_entries, new_entries);
    for (unsigned threads : {1u, 4u}) {
        Lines sink;
        std::size_t at = 0;
        sink.on_put = [&](const engine::FolderRecord& r) {
            // `sizes` holds file pairs alone, so the record of the folder 0 must not move `at`.
            if (r.folders())
                return;
            // Guards the index if there are more file records than pairs. It returns from the
            // hook, not from the test.
            ASSERT_LT(at, sizes.size());
            EXPECT_EQ(r.old_side.size, sizes[at].first) << r.path;
            EXPECT_EQ(r.new_side.size, sizes[at].second) << r.path;
            ++at;
        };
        engine::FolderOptions options;
        options.threads = threads;
        std::atomic<bool> stop{false};
        engine::compare_folders(old_root().c_str(), new_root().c_str(), options, sink, stop);
        EXPECT_EQ(sink.lines, expected) << threads << " threads";
        // Too few records would pass the checks inside the hook, so the count is compared here.
        EXPECT_EQ(at, sizes.size()) << threads << " threads";
    }
}

// Small files are read by the walk, large ones on the pool: interleaved, the records
// still come in path order with the same statuses, however many threads there are.
TEST_F(Folders, SmallAndLargeFilesInterleavedKeepTheirOrder)
{
    const std::string large(1u << 20, 'q');
    std::vector<std::string> old_entries, new_entries, expected;
    for (int i = 0; i < 24; ++i) {
        const std::string name = "f" + std::to_string(10 + i);
        // Nine of the 24 files are large: 0, 1, 5, 7, 9, 13, 14, 17 and 21. They stand next to
        // each other as well as between small ones, and 0, 9 and 21 of them differ.
        const bool big = i % 4 == 1 || i % 7 == 0;
        std::string bytes = big ? large : std::string(100 + static_cast<std::size_t>(i), 's');
        // The old side takes the bytes before the change below and the new side afterwards. One
        // byte in the middle is replaced, so the sizes stay equal and the contents must be read.
        old_entries.push_back(name + "=" + bytes);
        const bool differs = i % 3 == 0;
        if (differs)
            bytes[bytes.size() / 2] = 'x';
        new_entries.push_back(name + "=" + bytes);
        expected.push_back(std::string(differs ? "differ" : "identical") + " f f " + name);
    }
    trees(old_entries, new_entries);
    for (unsigned threads : {1u, 4u, 0u}) {
        engine::FolderOptions options;
        options.threads = threads;
        EXPECT_EQ(compare(options), expected) << threads << " threads";
    }
}

TEST_F(Folders, FoldersThatCannotBeOpenedEndTheWalk)
{
    // Empty lists still make both roots, so in each call below just one argument is at fault.
    trees({}, {});
    Lines sink;
    std::atomic<bool> stop{false};
    const std::string missing = (dir().path() / "missing").string();
    // The end tells which side could not be opened, and the error is the system's number: ENOENT
    // for a missing folder here, ENOTDIR for a file given as a folder below.
    engine::FolderResult r = engine::compare_folders(old_root().c_str(), missing.c_str(), {}, sink, stop);
    EXPECT_EQ(r.end, engine::FolderEnd::new_error);
    EXPECT_EQ(r.error, ENOENT);
    const std::string file = dir().write("file", "x");
    r = engine::compare_folders(file.c_str(), new_root().c_str(), {}, sink, stop);
    EXPECT_EQ(r.end, engine::FolderEnd::old_error);
    EXPECT_EQ(r.error, ENOTDIR);
}

TEST_F(Folders, AnEntryThatVanishesIsTrouble)
{
    trees({"d/x=1", "d/y=1", "e=1"}, {"d/x=1", "d/y=1", "e=1"});
    // The folder's record comes before its entries are looked at.
    Lines sink;
    // x is removed from the old tree while the record of d is being delivered. The expected record
    // has no old kind, yet it is trouble and not only-new: the name counts as met on the old side,
    // and looking at it failed. The walk then goes on with d/y and e.
    sink.on_put = [&](const engine::FolderRecord& r) {
        if (r.path == "d")
            std::filesystem::remove(std::filesystem::path(old_root()) / "d" / "x");
    };
    std::atomic<bool> stop{false};
    engine::compare_folders(old_root().c_str(), new_root().c_str(), {}, sink, stop);
    EXPECT_EQ(sink.lines, (std::vector<std::string>{"identical d d d", "trouble - f d/x (old: No such file or directory)",
                                                   "identical f f d/y", "identical f f e"}));
}

TEST_F(Folders, AStopEndsTheWalkAndWhatCameBeforeStands)
{
    std::vector<std::string> entries;
    for (int i = 0; i < 500; ++i)
        entries.push_back("f" + std::to_string(1000 + i) + "=x");
    // The same list on both sides, so the records are identical ones in number order and the tenth
    // is f1009.
    trees(entries, entries);
    Lines sink;
    std::atomic<bool> stop{false};
    sink.on_put = [&](const engine::FolderRecord&) {
        // The line is stored before the hook runs, so the size is 10 during the tenth record. The
        // stop is set there, and no eleventh record may follow, even if its pair had been compared
        // already.
        if (sink.lines.size() == 10)
            stop = true;
    };
    const engine::FolderResult r =
        engine::compare_folders(old_root().c_str(), new_root().c_str(), {}, sink, stop);
    EXPECT_EQ(r.end, engine::FolderEnd::stopped);
    EXPECT_EQ(sink.lines.size(), 10u);
    EXPECT_EQ(sink.lines.back(), "identical f f f1009");
}

// A chain of `depth` folders named "d" below `root`, made and removed by names relative
// to the folder above: its paths are far longer than the system allows one path to be.
void make_chain(const std::string& root, int depth, const std::string& last_file)
{
    // Each step works relative to this descriptor, so no path is longer than one name. The next
    // folder is opened before the current one closes, which keeps few descriptors open at any
    // depth.
    int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    for (int i = 0; i < depth; ++i) {
        ASSERT_EQ(::mkdirat(fd, "d", 0755), 0);
        // Levels 0, 1000 and so on up to 9000 get an "e", ten of them in a chain of 10000.
        if (i % 1000 == 0) {
            // A file after the folder: the walk comes back for it, to a folder it let go.
            const int e = ::openat(fd, "e", O_WRONLY | O_CREAT, 0644);
            ASSERT_GE(e, 0);
            ::close(e);
        }
        const int next = ::openat(fd, "d", O_RDONLY | O_DIRECTORY);
        ::close(fd);
        ASSERT_GE(next, 0);
        fd = next;
    }
    const int f = ::openat(fd, "file", O_WRONLY | O_CREAT, 0644);
    ASSERT_EQ(::write(f, last_file.data(), last_file.size()), static_cast<ssize_t>(last_file.size()));
    ::close(f);
    ::close(fd);
}

void remove_chain(const std::string& root)
{
    // fds[i] is the folder i levels below the root, or -1 once it has been closed to stay under
    // the limit. The root at index 0 stays open throughout the way down.
    std::vector<int> fds{::open(root.c_str(), O_RDONLY | O_DIRECTORY)};
    for (;;) {
        // Fails in the last folder, which has no "d"; that is how the end of the chain is found
        // without knowing its depth.
        const int next = ::openat(fds.back(), "d", O_RDONLY | O_DIRECTORY);
        if (next < 0)
            break;
        // The first to close is fds[1], when 901 are held, then fds[2] on the next round. What
        // stays open is the root and the deepest few hundred, those needed first on the way up.
        if (fds.size() > 900) { // fewer open at once than the limit
            ::close(fds[fds.size() - 900]);
            fds[fds.size() - 900] = -1;
        }
        fds.push_back(next);
    }
    ::unlinkat(fds.back(), "file", 0);
    // Back up by "..": each folder, now empty, goes.
    int fd = fds.back();
    for (std::size_t i = fds.size() - 1; i > 0; --i) {
        // ".." is looked up from `fd`, so the folder above has to be open before `fd` closes. The
        // "e" of a folder goes before the next round, since a folder that still holds a file
        // cannot be removed. Where there is no "e" that call fails and changes nothing.
        const int up = fds[i - 1] >= 0 ? fds[i - 1] : ::openat(fd, "..", O_RDONLY | O_DIRECTORY);
        ::close(fd);
        ::unlinkat(up, "d", AT_REMOVEDIR);
        ::unlinkat(up, "e", 0);
        fd = up;
    }
    ::close(fd);
}

TEST(DeepFolders, TenThousandLevels)
{
    // In memory where the system has it: a disk takes its time to remove so many folders.
    std::string root = std::filesystem::is_directory("/dev/shm") ? "/dev/shm/verodyne-deep-XXXXXX"
                                                                 : (std::filesystem::temp_directory_path() / "verodyne-deep-XXXXXX").string();
    // mkdtemp fills in the name inside `root`, so the paths of the two trees are formed after it.
    ASSERT_NE(::mkdtemp(root.data()), nullptr);
    const std::string old_root = root + "/old";
    const std::string new_root = root + "/new";
    ASSERT_EQ(::mkdir(old_root.c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(new_root.c_str(), 0755), 0);
    constexpr int depth = 10000;
    // "old" and "new" have the same length, so the one pair of files has to be read to be found
    // different.
    make_chain(old_root, depth, "old");
    make_chain(new_root, depth, "new");
    Lines sink;
    std::atomic<bool> stop{false};
    std::uint32_t deepest = 0;
    std::size_t path_size = 0;
    sink.on_put = [&](const engine::FolderRecord& r) {
        // Depth counts from 0 for entries of the root: the ten thousandth folder is at 9999 and
        // the file in it at 10000.
        deepest = std::max(deepest, r.depth);
        if (r.status == PairStatus::differ)
            path_size = r.path.size();
    };
    const engine::FolderResult r = engine::compare_folders(old_root.c_str(), new_root.c_str(), {}, sink, stop);
    EXPECT_EQ(r.end, engine::FolderEnd::completed);
    // The 10000 folders and the ten "e" files: 10010.
    EXPECT_EQ(r.count(PairStatus::identical), static_cast<std::uint64_t>(depth + depth / 1000));
    EXPECT_EQ(r.count(PairStatus::differ), 1u);
    EXPECT_EQ(deepest, static_cast<std::uint32_t>(depth));
    // "d/" ten thousand times and then "file": 20000 + 4 bytes.
    EXPECT_EQ(path_size, 2u * depth + 4);
    // The chains go first by relative names, which leaves two empty roots for remove_all.
    remove_chain(old_root);
    remove_chain(new_root);
    std::filesystem::remove_all(root);
}

// Runs `work` in a child process as the user nobody; its output comes back. Empty with
// `skipped` set where the test cannot drop to another user.
std::string as_other_user(const std::function<std::string()>& work, bool& skipped)
{
    skipped = false;
    // Permission bits do not hold root back, so just root needs the child. For another user the
    // work runs right here.
    if (::geteuid() != 0)
        return work();
    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0) {
        skipped = true;
        return {};
    }
    const pid_t pid = ::fork();
    // The child leaves by _exit on each path. Returning would run the rest of the tests a second
    // time and the destructors with them, and TempDir's would remove the tree the parent still
    // uses.
    if (pid == 0) {
        ::close(pipe_fds[0]);
        // The group changes first, because after setuid the process no longer has the right to
        // change it. 77 tells the parent that the user could not be changed.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(77);
        const std::string out = work();
        const ssize_t n = ::write(pipe_fds[1], out.data(), out.size());
        ::_exit(n == static_cast<ssize_t>(out.size()) ? 0 : 1);
    }
    ::close(pipe_fds[1]);
    // The parent has closed its copy of the writing end by now; with it open, the read below would
    // never see the end of the output.
    std::string out;
    char block[4096];
    // Read to the end before waiting: a child with more output than the pipe holds would block in
    // its write, and the wait would not return.
    for (ssize_t n; (n = ::read(pipe_fds[0], block, sizeof block)) > 0;)
        out.append(block, static_cast<std::size_t>(n));
    ::close(pipe_fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child ended by a signal counts as skipped, like 77. Exit code 1, an incomplete write, does
    // not, so the caller's check of the output decides.
    skipped = !WIFEXITED(status) || WEXITSTATUS(status) == 77;
    return out;
}

TEST_F(Folders, UnreadableEntriesAreTroubleWithTheReason)
{
    trees({"a=1", "closed=12", "locked=12", "shut/x=1", "z=1"}, {"a=1", "closed=123", "locked=13", "shut/x=1", "z=2"});
    // Known modes first, so that the umask does not decide what the other user may read. mkdtemp
    // makes its folder for the owner alone, hence the mode of the top folder is opened as well.
    // The three entries to be shut follow after this, or the loop would open them again.
    for (const auto& p : std::filesystem::recursive_directory_iterator(dir().path()))
        ::chmod(p.path().c_str(), p.is_directory() ? 0755 : 0644);
    ::chmod(dir().path().c_str(), 0755);
    const std::filesystem::path o = old_root();
    const std::filesystem::path n = new_root();
    ::chmod((o / "closed").c_str(), 0);
    ::chmod((o / "locked").c_str(), 0);
    ::chmod((n / "shut").c_str(), 0);
    bool skipped = false;
    // The work may run in a child whose memory is not shared, so the records come back as one
    // text, a line for each.
    const std::string out = as_other_user(
        [&] {
            std::string s;
            for (const std::string& line : compare())
                s += line + "\n";
            return s;
        },
        skipped);
    ::chmod((n / "shut").c_str(), 0755);
    // The mode of shut is given back before this return too: for a user other than root, TempDir
    // could not empty a folder it may not list.
    if (skipped)
        GTEST_SKIP() << "cannot run as another user here";
    // Files of different sizes differ unread; of the same size, one that cannot be
    // opened is trouble; a folder that cannot be listed too; the walk goes on.
    EXPECT_EQ(out, "identical f f a\ndiffer f f closed\ntrouble f f locked (old: Permission denied)\n"
                   "trouble d d shut (new: Permission denied)\ndiffer f f z\n");
}

TEST(SameNameIn, JoinsAsDiffDoes)
{
    // Just the last part of the second name is used, so "x/y/" drops out, and a slash already at
    // the end of the folder is not doubled.
    EXPECT_EQ(engine::same_name_in("dir", "x/y/file"), "dir/file");
    EXPECT_EQ(engine::same_name_in("dir/", "file"), "dir/file");
    // Several slashes at the end shrink to one, but the root keeps the slash that is its whole
    // name.
    EXPECT_EQ(engine::joined("a//", "b"), "a/b");
    EXPECT_EQ(engine::joined("/", "b"), "/b");
}

// The one rule for two names given: a folder and a file compare the folder's entry of the
// file's name, when it has one; anything else stays as given.
TEST(SameNameIn, AFolderAndAFileArePairedByTheFilesName)
{
    TempDir dir;
    const std::string folder = (dir.path() / "folder").string();
    // Made before the files, because dir.write does not make the folder that "folder/notes" needs.
    std::filesystem::create_directories(folder + "/sub");
    const std::string inside = dir.write("folder/notes", "a\n");
    const std::string notes = dir.write("notes", "b\n");
    const std::string lone = dir.write("lone", "c\n");
    ASSERT_EQ(::symlink("nowhere", (folder + "/dangling").c_str()), 0);
    const std::string dangling = dir.write("dangling", "d\n");
    const std::string sub = dir.write("sub", "e\n");
    const struct {
        const char* what;
        // `missing` is the path that was looked for in the folder and not found, and it is empty
        // when the pair stands.
        std::string old_name, new_name;
        std::string expected_old, expected_new, missing;
    } cases[] = {
        {"folder first", folder, notes, inside, notes, ""},
        {"file first", notes, folder + "/", notes, inside, ""},
        {"a link is an entry, dangling or not", folder, dangling, folder + "/dangling", dangling, ""},
        {"an entry that is a folder stands too", sub, folder, sub, folder + "/sub", ""},
        {"no such entry", lone, folder, lone, folder, folder + "/lone"},
        {"two folders", folder, folder + "/sub", folder, folder + "/sub", ""},
        {"two files", notes, lone, notes, lone, ""},
        {"a name that is not there", folder, "gone", folder, "gone", folder + "/gone"},
    };
    // Where the entry is missing both names come back as given: lone and folder stay, and
    // folder/lone is reported. A name that does not exist at all, "gone", is treated like a file's
    // name.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const engine::NamedPair pair = engine::resolve_pair(c.old_name, c.new_name);
        EXPECT_EQ(pair.old_name, c.expected_old);
        EXPECT_EQ(pair.new_name, c.expected_new);
        EXPECT_EQ(pair.missing, c.missing);
        // The error goes with `missing`: ENOENT when a path is reported there, 0 otherwise.
        EXPECT_EQ(pair.error, c.missing.empty() ? 0 : ENOENT);
    }
}

} // namespace
} // namespace verodyne::test
