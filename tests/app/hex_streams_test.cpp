// SPDX-License-Identifier: GPL-3.0-or-later
// Hex mode in the window on FIFOs and devices, read a window at a time with the shown rows
// kept in the temporary folder: the rows, texts and verdicts of the same bytes in regular
// files; Stop on streams that never end; and a temporary folder that is not there.

#include "program.hpp"

#include "app/results/hex_results.hpp"
#include "app/settings/settings.hpp"
#include "app/window/result_browser.hpp"
#include "app/window/status_panel.hpp"
#include "engine/verdict.hpp"

#include <QtGlobal>

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace verodyne::test {
namespace {

using Row = std::array<std::string, 5>;

// What the window shows of a hex comparison.
struct Shown {
    std::vector<Row> rows;
    std::string copied; // the text of Copy and Save As
    std::string printed; // less the heading, which names the files
    std::string status;
    bool operator==(const Shown&) const = default;
};

Shown shown(const Running& p, const Sandbox& box)
{
    Shown s;
    const app::HexResultsModel& m = p.window().hex_results();
    for (std::size_t i = 0; i < m.count(); ++i) {
        const engine::HexRow made = m.row(i);
        const engine::HexRowTexts t = made.texts();
        s.rows.push_back({t.offset, t.old_hex, t.old_chars, t.new_hex, t.new_chars});
    }
    s.copied = app::hex_rows_text(m, 0, m.count());
    // The rows as printed, under the heading of the two names.
    s.printed = box.printed();
    for (int heading = 0; heading < 2; ++heading)
        s.printed.erase(0, s.printed.find('\n') + 1);
    s.status = p.window().status().message().toStdString();
    return s;
}

// $TMPDIR set to `folder` while it lives, as it was before afterwards.
class TempFolderSet {
public:
    explicit TempFolderSet(const std::string& folder)
    {
        if (qEnvironmentVariableIsSet("TMPDIR"))
            before_ = qgetenv("TMPDIR");
        qputenv("TMPDIR", folder.c_str());
    }
    ~TempFolderSet()
    {
        if (before_)
            qputenv("TMPDIR", *before_);
        else
            qunsetenv("TMPDIR");
    }
    TempFolderSet(const TempFolderSet&) = delete;
    TempFolderSet& operator=(const TempFolderSet&) = delete;

private:
    std::optional<QByteArray> before_;
};

std::string pattern(std::size_t n, unsigned seed)
{
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>(((i + seed) * 2654435761u) >> 11);
    return s;
}

struct FifoCase {
    const char* name;
    std::string old_bytes, new_bytes;
    bool show_all = false;
    int batch = 10;
};

TEST(HexStreams, TwoFifosShowTheRowsOfTheSameBytesInRegularFiles)
{
    const std::string bytes = pattern(40000, 1);
    std::string changed = bytes + pattern(13, 2);
    for (const std::size_t at : {0u, 17u, 4095u, 4096u, 39999u})
        changed[at] = static_cast<char>(changed[at] ^ 0x11);
    const FifoCase cases[] = {
        {"differing rows, the New File longer", bytes, changed},
        {"show all, the Old File longer", changed, bytes, true, 7},
        {"identical, show all", bytes, bytes, true, 1000},
        {"identical", bytes, bytes},
        {"an empty Old File", "", "AB"},
    };
    for (const FifoCase& c : cases) {
        SCOPED_TRACE(c.name);
        Shown from_files, from_fifos;
        {
            Sandbox box;
            store_hex_mode(box, c.batch, c.show_all);
            Running p({box.file("old", c.old_bytes), box.file("new", c.new_bytes)});
            ASSERT_TRUE(p.compare_and_wait());
            ASSERT_TRUE(p.choose(CommandId::print));
            from_files = shown(p, box);
        }
        {
            Sandbox box;
            store_hex_mode(box, c.batch, c.show_all);
            const std::string old_fifo = box.path("old.fifo");
            const std::string new_fifo = box.path("new.fifo");
            ASSERT_EQ(::mkfifo(old_fifo.c_str(), 0600), 0);
            ASSERT_EQ(::mkfifo(new_fifo.c_str(), 0600), 0);
            Running p({old_fifo, new_fifo});
            std::thread old_writer = write_to_fifo(old_fifo, c.old_bytes);
            std::thread new_writer = write_to_fifo(new_fifo, c.new_bytes);
            const bool ended = p.compare_and_wait();
            old_writer.join();
            new_writer.join();
            ASSERT_TRUE(ended);
            ASSERT_TRUE(p.choose(CommandId::print));
            from_fifos = shown(p, box);
        }
        EXPECT_FALSE(from_fifos.rows.empty());
        EXPECT_TRUE(from_fifos.rows == from_files.rows);
        EXPECT_EQ(from_fifos.copied, from_files.copied);
        EXPECT_EQ(from_fifos.printed, from_files.printed);
        EXPECT_EQ(from_fifos.status, from_files.status);
    }
}

// Streams that never end run until Stop, which ends them soon; the rows shown until then
// stay, drawn from the store. A device's reads may wait in the system: the window lets its
// worker go at once.
TEST(HexStreams, StopEndsStreamsThatNeverEnd)
{
    enum class Pair { fifos, device_and_fifo, device_twice };
    for (const Pair pair : {Pair::fifos, Pair::device_and_fifo, Pair::device_twice}) {
        SCOPED_TRACE(pair == Pair::fifos ? "two FIFOs" : pair == Pair::device_and_fifo ? "/dev/zero and a FIFO"
                                                                                       : "/dev/zero twice");
        Sandbox box;
        store_hex_mode(box, 100, true);
        std::optional<EndlessFifo> old_fifo, new_fifo;
        if (pair == Pair::fifos)
            old_fifo.emplace(box.path("old.fifo"));
        if (pair != Pair::device_twice)
            new_fifo.emplace(box.path("new.fifo"));
        const std::string zero = "/dev/zero";
        Running p({old_fifo ? old_fifo->name() : zero, new_fifo ? new_fifo->name() : zero});
        ASSERT_TRUE(p.choose(CommandId::compare));
        const app::HexResultsModel& m = p.window().hex_results();
        // Past the rows the store holds in memory, so that rows are read back from its file.
        ASSERT_TRUE(wait_until([&] { return m.count() > 3 * engine::HexRowStore::tail_rows; }));
        ASSERT_TRUE(p.choose(CommandId::stop));
        ASSERT_TRUE(wait_until([&] { return p.idle(); }));
        pump();
        const std::size_t kept = m.count();
        EXPECT_EQ(p.window().status().message().toStdString(),
                  "Stopped after " + engine::grouped(kept) + " rows");
        const std::string zeros = std::string(16, '0') + "\n" + std::string(16, '0');
        for (const std::size_t i : {std::size_t{0}, kept / 2, kept - 1}) {
            const engine::HexRow made = m.row(i);
            const engine::HexRowTexts t = made.texts();
            EXPECT_EQ(m.row_number(i), i);
            EXPECT_EQ(std::string(t.old_hex), zeros) << i;
            EXPECT_EQ(std::string(t.new_hex), zeros) << i;
        }
        ASSERT_TRUE(p.choose(CommandId::exit));
        EXPECT_EQ(p.finish(), 0);
    }
}

TEST(HexStreams, ATemporaryFolderThatIsNotThereIsToldInTheStatusBar)
{
    Sandbox box;
    store_hex_mode(box, 10, false);
    const TempFolderSet missing(box.path("missing"));
    const EndlessFifo old_fifo(box.path("old.fifo"));
    const EndlessFifo new_fifo(box.path("new.fifo"));
    BoxWatch boxes;
    Running p({old_fifo.name(), new_fifo.name()});
    ASSERT_TRUE(p.compare_and_wait());
    EXPECT_EQ(p.window().status().message().toStdString(),
              "Stopped after 0 rows: the rows cannot be kept in the temporary folder (No such file or directory)");
    EXPECT_EQ(p.window().hex_results().count(), 0u);
    EXPECT_EQ(boxes.count(), 0u);
    EXPECT_TRUE(p.enabled(CommandId::compare));
}

} // namespace
} // namespace verodyne::test
