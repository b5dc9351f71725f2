// SPDX-License-Identifier: GPL-3.0-or-later
// Text comparisons in the window, worked through the real menu: the results and the
// order they arrive in, the comparing and idle states, Stop, Exit, the failure boxes,
// and printing.

#include "program.hpp"

#include "app/dialogs/message_box.hpp"
#include "app/window/status_panel.hpp"
#include "app/results/hex_results.hpp"
#include "app/results/text_results.hpp"
#include "engine/memory.hpp"
#include "engine/verdict.hpp"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QTranslator>

#include <gtest/gtest.h>

#include <dirent.h>
#include <filesystem>
#include <sched.h>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace verodyne::test {
namespace {

using Lines = std::vector<std::string>;

const std::string example_old = "alpha\r\nbeta\r\ngamma\r\n\r\ndelta\r\n";
const std::string example_new = "alpha\r\ngamma\r\nomega\r\ndelta\r\nepsilon\r\n";

TEST(Compare, TheResultLinesArriveInOrder)
{
    Sandbox box;
    Running p({box.file("old", example_old), box.file("new", example_new)});
    ASSERT_TRUE(p.compare_and_wait());
    EXPECT_EQ(p.lines(), (Lines{"Del(#0001) beta ", "Ins(#0002) omega ", "Ins(#0004) epsilon "}));
    ASSERT_TRUE(p.choose(CommandId::ascii_show_all));
    ASSERT_TRUE(p.compare_and_wait());
    const Lines all{"0000/0000 alpha ",  "Del(#0001) beta ", "0002/0001 gamma ",
                    "Ins(#0002) omega ", "0004/0003 delta ", "Ins(#0004) epsilon "};
    Lines expected{"Del(#0001) beta ", "Ins(#0002) omega ", "Ins(#0004) epsilon "};
    expected.insert(expected.end(), all.begin(), all.end());
    EXPECT_EQ(p.lines(), expected) << "a second run appends behind the first";
    EXPECT_EQ(p.window().text_view()->model()->rowCount(), 9) << "the view knows every line";
    ASSERT_TRUE(p.choose(CommandId::refresh));
    EXPECT_TRUE(p.lines().empty());
}

// A translator for the ends of comparisons: the status bar shows the translated text with
// the counts put in.
class EndTranslator : public QTranslator {
public:
    EndTranslator() { QCoreApplication::installTranslator(this); }
    ~EndTranslator() override { QCoreApplication::removeTranslator(this); }
    EndTranslator(const EndTranslator&) = delete;
    EndTranslator& operator=(const EndTranslator&) = delete;
    [[nodiscard]] bool isEmpty() const override { return false; }
    [[nodiscard]] QString translate(const char* context, const char* source, const char* /*disambiguation*/,
                                    int /*n*/) const override
    {
        if (QLatin1String(context) == QLatin1String("verodyne::app") &&
            QLatin1String(source) == QLatin1String("%1 deleted, %2 inserted"))
            return QStringLiteral("%2 neu, %1 weg");
        return {};
    }
};

TEST(Compare, TheVerdictIsShownTranslated)
{
    Sandbox box;
    Running p({box.file("old", example_old), box.file("new", example_new)});
    ASSERT_TRUE(p.compare_and_wait());
    EXPECT_EQ(p.window().status().message(), QStringLiteral("1 deleted, 2 inserted"));
    const EndTranslator translator;
    ASSERT_TRUE(p.compare_and_wait());
    EXPECT_EQ(p.window().status().message(), QStringLiteral("2 neu, 1 weg"));
}

TEST(Compare, BytesThatAreNotUtf8AreShownByteForByte)
{
    Sandbox box;
    Running p({box.file("old", "caf\xc3\xa9\n\xff\xfe\n"), box.file("new", "")});
    ASSERT_TRUE(p.compare_and_wait());
    const QAbstractItemModel* m = p.window().text_view()->model();
    ASSERT_EQ(m->rowCount(), 2);
    EXPECT_EQ(m->data(m->index(0, 0)).toString(), QString::fromUtf8("Del(#0000) caf\xc3\xa9 "));
    EXPECT_EQ(m->data(m->index(1, 0)).toString(), QString::fromLatin1("Del(#0001) \xff\xfe "));
}

TEST(Compare, FilesThatCannotBeOpenedAreReported)
{
    Sandbox box;
    const std::string present = box.file("present", "x\n");
    std::filesystem::create_directory(box.path("folder"));
    const struct {
        std::string old_name, new_name;
        std::pair<std::string, std::string> message;
    } cases[] = {
        {box.path("gone"), box.path("gone too"), {"Unable to open Old File", "Old File Error"}},
        {present, box.path("gone"), {"Unable to open New File", "New File Error"}},
        {present, "", {"Unable to open New File", "New File Error"}},
        {box.path("folder"), present, {"Unable to open Old File", "Old File Error"}},
    };
    for (const auto& c : cases) {
        BoxWatch boxes;
        Running p({c.old_name, c.new_name});
        ASSERT_TRUE(p.choose(CommandId::compare));
        EXPECT_TRUE(wait_until([&] { return boxes.count() > 0; }));
        pump();
        EXPECT_TRUE(p.idle()) << "no comparison runs";
        EXPECT_FALSE(p.enabled(CommandId::refresh)) << "Refresh and Print still wait for results";
        EXPECT_FALSE(p.enabled(CommandId::print));
        EXPECT_FALSE(p.enabled(CommandId::stop));
        EXPECT_EQ(boxes.texts_and_titles(), (std::vector{c.message}));
        EXPECT_TRUE(boxes.all_warnings_with_cancel());
    }
}

TEST(Compare, ANameTooLongToOpenIsReportedAndNothingIsOpened)
{
    Sandbox box;
    const std::string present = box.file("present", "x\n");
    // A file whose name is the first part of the long one must not be compared instead.
    const std::string long_name = present + "/" + std::string(4100, 'z');
    BoxWatch boxes;
    Running p({present, long_name});
    // Refused at start: the field stays empty.
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.texts_and_titles()[0].second, "New File Error");
    EXPECT_NE(boxes.texts_and_titles()[0].first.find("longer than 4095 bytes"), std::string::npos);
    EXPECT_TRUE(p.window().new_entry()->text().isEmpty());
    ASSERT_TRUE(p.compare_and_wait());
    EXPECT_EQ(p.line_count(), 0u);
}

TEST(Compare, TheMenuFollowsTheComparingAndIdleStates)
{
    Sandbox box;
    // Long enough that the states can be read while it runs, on any machine.
    const auto [o, n] = box.long_files(1000000);
    Running p({o, n});
    ASSERT_TRUE(p.choose(CommandId::compare));
    EXPECT_TRUE(p.enabled(CommandId::stop));
    for (CommandId id : {CommandId::options_menu, CommandId::old_file, CommandId::new_file, CommandId::refresh,
                         CommandId::compare, CommandId::print, CommandId::ascii_show_all, CommandId::speed_slow})
        EXPECT_FALSE(p.enabled(id)) << static_cast<int>(id);
    for (CommandId id : {CommandId::type_menu, CommandId::ascii_text, CommandId::hex, CommandId::checksum,
                         CommandId::exit, CommandId::help_menu, CommandId::about})
        EXPECT_TRUE(p.enabled(id)) << static_cast<int>(id);
    EXPECT_FALSE(p.window().old_entry()->isEnabled());
    EXPECT_FALSE(p.window().new_entry()->isEnabled());
    // Under the flood of lines the window thread still answers its other events: a timer
    // set now fires while the comparison goes on, with lines arriving between firings.
    std::vector<std::size_t> seen_at;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        if (!p.idle())
            seen_at.push_back(p.line_count());
    });
    tick.start(0);
    ASSERT_TRUE(wait_until([&] { return p.idle(); }, 120000));
    tick.stop();
    ASSERT_GE(seen_at.size(), 2u);
    EXPECT_LT(seen_at.front(), seen_at.back()) << "lines arrived while the window answered its timer";
    for (CommandId id : {CommandId::options_menu, CommandId::old_file, CommandId::new_file, CommandId::refresh,
                         CommandId::compare, CommandId::print})
        EXPECT_TRUE(p.enabled(id)) << static_cast<int>(id);
    EXPECT_FALSE(p.enabled(CommandId::stop));
    EXPECT_TRUE(p.window().old_entry()->isEnabled());
    EXPECT_TRUE(p.window().new_entry()->isEnabled());
    EXPECT_EQ(p.line_count(), 2000000u);
    EXPECT_EQ(p.window().text_view()->model()->rowCount(), 2000000);
}

TEST(Compare, StopEndsALongRunKeepingWhatWasFound)
{
    // Text results are not held back for a window that does not take them, so a fast
    // worker may finish before the Stop arrives: then the same is tried on longer files.
    Sandbox box;
    int lines = 300000;
    std::unique_ptr<Running> run;
    for (int attempt = 0; attempt < 3; ++attempt, lines *= 3) {
        run.reset();
        const auto [o, n] = box.long_files(lines);
        run = std::make_unique<Running>(std::vector<std::string>{o, n});
        ASSERT_TRUE(run->choose(CommandId::compare));
        ASSERT_TRUE(wait_until([&] { return run->line_count() > 100; }));
        ASSERT_TRUE(run->choose(CommandId::stop));
        ASSERT_TRUE(wait_until([&] { return run->idle(); }));
        if (run->window().status().message().startsWith(QStringLiteral("Stopped after ")))
            break;
    }
    Running& p = *run;
    ASSERT_TRUE(p.window().status().message().startsWith(QStringLiteral("Stopped after ")))
        << p.window().status().message().toStdString();
    const std::size_t kept = p.line_count();
    EXPECT_LT(kept, 2u * static_cast<std::size_t>(lines));
    EXPECT_GT(kept, 100u);
    QTest::qWait(200);
    EXPECT_EQ(p.line_count(), kept) << "nothing arrives after the end";
    const std::string first = p.lines()[0];
    ASSERT_TRUE(p.choose(CommandId::compare)); // a new run after a stop starts afresh
    ASSERT_TRUE(wait_until([&] { return p.line_count() > kept; }));
    ASSERT_TRUE(p.choose(CommandId::stop));
    ASSERT_TRUE(wait_until([&] { return p.idle(); }));
    EXPECT_EQ(p.lines()[kept], first);
}

// A results list that outgrows the memory bound stops taking lines and ends the
// comparison as a Stop would, with a status that says so; the window goes on working.
TEST(Compare, AResultsListThatOutgrowsMemoryStopsTakingLines)
{
    Sandbox box;
    const auto [o, n] = box.long_files(20000);
    engine::Probe probe;
    Running p({o, n});
    p.window().text_results().set_probe(&probe);
    // Room for a dozen rows above what the list leaves free.
    const std::uint64_t usable = app::TextResultsModel::headroom + 12 * app::TextResultsModel::bytes_per_row + 64;
    probe.available_memory = usable + usable / 7 + 8;
    ASSERT_TRUE(p.choose(CommandId::compare));
    ASSERT_TRUE(wait_until([&] { return p.idle(); }, 20000));
    const std::size_t kept = p.line_count();
    EXPECT_LT(kept, 40000u);
    EXPECT_EQ(p.window().status().message(),
              QStringLiteral("Results stopped at %1 lines: not enough memory")
                  .arg(QString::fromStdString(engine::grouped(kept))));
    QTest::qWait(100);
    EXPECT_EQ(p.line_count(), kept) << "nothing arrives after the end";
    // With memory again, Refresh and Compare give the whole result.
    probe.available_memory = 0;
    ASSERT_TRUE(p.choose(CommandId::refresh));
    ASSERT_TRUE(p.compare_and_wait());
    EXPECT_EQ(p.line_count(), 40000u);
}

// The threads of this process that run in the idle-time class.
int idle_time_threads()
{
    int count = 0;
    DIR* tasks = ::opendir("/proc/self/task");
    if (tasks == nullptr)
        return -1;
    while (const dirent* e = ::readdir(tasks)) {
        const int tid = std::atoi(e->d_name);
        if (tid > 0 && ::sched_getscheduler(tid) == SCHED_IDLE)
            ++count;
    }
    ::closedir(tasks);
    return count;
}

TEST(Compare, SlowRunsTheWorkerInTheIdleTimeClass)
{
    // In hex mode, where the worker waits once it is a lead of batches ahead of the
    // window, so that it is still there to be looked at.
    Sandbox box;
    const auto [o, n] = box.long_files(300000);
    Running p({o, n, "h"});
    for (const auto& [speed, want] : {std::pair{CommandId::speed_slow, 1}, std::pair{CommandId::speed_regular, 0}}) {
        ASSERT_TRUE(p.choose(speed));
        ASSERT_TRUE(p.choose(CommandId::compare));
        ASSERT_TRUE(wait_until([&] { return p.window().hex_results().count() > 0; }));
        EXPECT_EQ(idle_time_threads(), want);
        ASSERT_TRUE(p.choose(CommandId::stop));
        ASSERT_TRUE(wait_until([&] { return p.idle(); }));
        // The worker may still be on its way out; the window thread keeps its class.
        EXPECT_NE(::sched_getscheduler(0), SCHED_IDLE);
    }
}

TEST(Compare, ExitDuringAComparisonEndsCleanly)
{
    Sandbox box;
    const auto [o, n] = box.long_files(300000);
    for (const bool by_command : {true, false}) {
        {
            Running p({o, n});
            ASSERT_TRUE(p.choose(CommandId::speed_slow));
            ASSERT_TRUE(p.choose(CommandId::compare));
            ASSERT_TRUE(wait_until([&] { return p.line_count() > 0; }));
            if (by_command)
                ASSERT_TRUE(p.choose(CommandId::exit));
            else
                p.window().close(); // the window's close control
            EXPECT_FALSE(p.window().isVisible());
            EXPECT_EQ(p.finish(), 0);
        }
        std::vector<unsigned char> record = box.stored_record();
        ASSERT_EQ(record.size(), 40u) << "the settings were written";
        EXPECT_EQ(record[36], 1) << "Slow";
    }
}

TEST(Compare, ResultsKeepArrivingWhileAModalBoxIsOpen)
{
    Sandbox box;
    const auto [o, n] = box.long_files(200000);
    Running p({o, n});
    ASSERT_TRUE(p.choose(CommandId::compare));
    std::size_t when_opened = 0;
    std::size_t when_closed = 0;
    bool idle_while_open = false;
    // A real modal box, closed from inside its own event loop once the comparison has
    // ended behind it.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* open = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (open == nullptr)
            return;
        if (when_opened == 0)
            when_opened = p.line_count() + 1;
        if (p.idle()) {
            idle_while_open = true;
            when_closed = p.line_count();
            open->done(QMessageBox::Ok);
        }
    });
    poll.start(5);
    app::message_box::set_next_answer(std::nullopt);
    QTimer::singleShot(0, [&] {
        app::message_box::show(&p.window(), QMessageBox::Information, "Wait", "Comparing behind this box",
                               QMessageBox::Ok);
    });
    ASSERT_TRUE(wait_until([&] { return when_closed > 0; }, 120000));
    app::message_box::set_next_answer(QMessageBox::NoButton);
    pump();
    EXPECT_TRUE(idle_while_open) << "the end arrived while the box was open";
    EXPECT_GT(when_closed, when_opened) << "lines arrived while the box was open";
    EXPECT_EQ(p.line_count(), 400000u);
}

TEST(Compare, AFifoWithoutAWriterHoldsNeitherTheWindowNorStopNorExit)
{
    Sandbox box;
    const std::string fifo = box.path("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string other = box.file("other", "a\n");
    {
        BoxWatch boxes;
        Running p({fifo, other});
        ASSERT_TRUE(p.choose(CommandId::compare));
        QTest::qWait(50);
        EXPECT_FALSE(p.idle()) << "the open waits for a writer, off the window thread";
        ASSERT_TRUE(p.choose(CommandId::stop));
        ASSERT_TRUE(wait_until([&] { return p.idle(); }));
        // A load that the stop ended is a stop, not a file that could not be opened.
        EXPECT_EQ(p.window().status().message(), QStringLiteral("Stopped after 0 lines"));
        EXPECT_EQ(boxes.count(), 0u);
        ASSERT_TRUE(p.choose(CommandId::compare));
        QTest::qWait(20);
        ASSERT_TRUE(p.choose(CommandId::exit));
        EXPECT_EQ(p.finish(), 0);
    }
    EXPECT_EQ(box.stored_record().size(), 40u);
    // With a writer, the FIFO's bytes are compared like a file's.
    Running p({fifo, other});
    ASSERT_TRUE(p.choose(CommandId::compare));
    std::thread writer([&] {
        FILE* f = std::fopen(fifo.c_str(), "w");
        std::fputs("a\nb\n", f);
        std::fclose(f);
    });
    ASSERT_TRUE(wait_until([&] { return p.idle(); }));
    writer.join();
    EXPECT_EQ(p.lines(), (Lines{"Del(#0001) b "}));
}

// Another program waiting on the same FIFO is left alone by a Stop: its read gets the
// writer's bytes later, not an end of file.
TEST(Menu, StopOnAFifoLeavesAnotherReaderWaiting)
{
    Sandbox box;
    const std::string fifo = box.path("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string out = box.path("cat.out");
    const pid_t cat = ::fork();
    ASSERT_GE(cat, 0);
    if (cat == 0) {
        const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(fd, 1);
        ::execl("/bin/cat", "cat", fifo.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    struct Reaper {
        pid_t pid;
        ~Reaper()
        {
            if (::waitpid(pid, nullptr, WNOHANG) == 0) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, nullptr, 0);
            }
        }
    } reaper{cat};
    for (const char* mode : {"t", "h", "c"}) {
        BoxWatch boxes;
        Running p({fifo, box.file("other", "a\n"), mode});
        ASSERT_TRUE(p.choose(CommandId::compare));
        QTest::qWait(100);
        ASSERT_FALSE(p.idle()) << mode;
        ASSERT_TRUE(p.choose(CommandId::stop));
        ASSERT_TRUE(wait_until([&] { return p.idle(); })) << mode;
        pump();
        EXPECT_EQ(boxes.count(), 0u) << mode;
        ASSERT_TRUE(p.choose(CommandId::exit));
        EXPECT_EQ(p.finish(), 0);
        QTest::qWait(50);
        int status = 0;
        EXPECT_EQ(::waitpid(cat, &status, WNOHANG), 0) << mode << ": cat still waits for its writer";
    }
    FILE* writer = std::fopen(fifo.c_str(), "w");
    ASSERT_NE(writer, nullptr);
    std::fputs("for cat\n", writer);
    std::fclose(writer);
    ASSERT_TRUE(wait_until([&] { return std::filesystem::file_size(out) > 0; }, 5000));
    std::ifstream got(out);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(got), {}), "for cat\n");
}

TEST(Menu, RefreshAndPrintInChecksumMode)
{
    Sandbox box;
    Running p({box.file("old", example_old), box.file("new", example_new)});
    ASSERT_TRUE(p.compare_and_wait());
    ASSERT_EQ(p.line_count(), 3u);
    ASSERT_TRUE(p.choose(CommandId::checksum));
    ASSERT_TRUE(p.choose(CommandId::print)); // nothing in checksum mode
    EXPECT_FALSE(std::filesystem::exists(box.printer_file()));
    ASSERT_TRUE(p.choose(CommandId::refresh)); // clears the text list
    EXPECT_EQ(p.line_count(), 0u);
}

TEST(Print, WritesTheHeadingAndEveryItemLessItsLastCharacter)
{
    Sandbox box;
    const std::string o = box.file("Old.Txt", example_old);
    const std::string n = box.file("new.txt", "alpha\r\ngamma\r\n");
    // The heading names the files as typed, small letters and capitals alike.
    const std::string heading = "Old File: " + o + "\nNew File: " + n + "\n";
    Running p({o, n});
    ASSERT_TRUE(p.compare_and_wait()); // Refresh and Print are enabled once a run has ended
    ASSERT_TRUE(p.choose(CommandId::refresh));
    ASSERT_TRUE(p.choose(CommandId::print));
    EXPECT_EQ(box.printed(), heading) << "an empty list prints the heading";
    ASSERT_TRUE(p.compare_and_wait());
    ASSERT_TRUE(p.choose(CommandId::print));
    const std::string one_run = "Del(#0001) beta\n\rDel(#0003) \n\rDel(#0004) delta\n\r";
    EXPECT_EQ(box.printed(), heading + one_run);
    ASSERT_TRUE(p.compare_and_wait());
    ASSERT_TRUE(p.choose(CommandId::print));
    EXPECT_EQ(box.printed(), heading + one_run + one_run);
}

TEST(Print, ALineLongerThan65535BytesIsPrintedWhole)
{
    Sandbox box;
    const std::string long_line(70000, 'x');
    Running p({box.file("long", long_line + "\n"), box.file("empty", "")});
    ASSERT_TRUE(p.compare_and_wait());
    ASSERT_EQ(p.lines(), Lines{"Del(#0000) " + long_line + " "});
    ASSERT_TRUE(p.choose(CommandId::print));
    const std::string printed = box.printed();
    const std::string item = "Del(#0000) " + long_line + "\n\r";
    ASSERT_GE(printed.size(), item.size());
    EXPECT_EQ(printed.substr(printed.size() - item.size()), item);
}

TEST(Print, ADeviceThatCannotBeOpenedIsReported)
{
    Sandbox box;
    const std::string o = box.file("old", example_old);
    ::setenv("VERODYNE_PRN", box.path("no such folder/out").c_str(), 1);
    BoxWatch boxes;
    Running p({o, o});
    ASSERT_TRUE(p.compare_and_wait());
    ASSERT_TRUE(p.choose(CommandId::print));
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.texts_and_titles()[0].second, "Print Error");
    EXPECT_NE(boxes.texts_and_titles()[0].first.find("cannot be opened"), std::string::npos);
}

} // namespace
} // namespace verodyne::test
