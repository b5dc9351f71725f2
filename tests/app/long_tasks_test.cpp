// SPDX-License-Identifier: GPL-3.0-or-later
// The long tasks of the results (Find, Save Differences As, Print, Copy) through the real
// actions: the same bytes whether they run at once or on the worker, Stop midway leaves
// the old file whole, the window's event loop turns while one runs, and Print Preview
// and the system's print dialog.
#include "program.hpp"

#include "app/dialogs/file_dialog.hpp"
#include "app/dialogs/message_box.hpp"
#include "app/dialogs/print_dialogs.hpp"
#include "app/results/hex_table.hpp"
#include "app/results/printed_pages.hpp"
#include "app/results/side_by_side_view.hpp"
#include "app/results/text_results.hpp"
#include "app/window/find_bar.hpp"
#include "app/window/result_browser.hpp"
#include "app/window/result_tasks.hpp"
#include "app/window/status_panel.hpp"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>

namespace verodyne::test {
namespace {

std::string read(const std::string& name)
{
    std::ifstream f(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// Two files whose every few lines differ; `lines` lines each.
std::pair<std::string, std::string> pair_of(int lines)
{
    std::string o;
    std::string n;
    for (int i = 0; i < lines; ++i) {
        const std::string line = "line " + std::to_string(i) + " of the pair\n";
        o += line;
        n += i % 7 == 3 ? "changed " + line : line;
    }
    return {o, n};
}

enum class View { list, side_by_side, hex };

const char* name_of(View v)
{
    return v == View::list ? "the list" : v == View::side_by_side ? "Side by Side" : "the hex table";
}

// The program on a pair, compared in the view asked for.
struct Shown {
    Shown(const Sandbox& box, View view, int lines = 3000) : Shown(view, start(box, view, lines)) {}
    // On files made already.
    Shown(View view, const std::vector<std::string>& names) : v(view), p(names)
    {
        if (view == View::side_by_side) {
            EXPECT_TRUE(p.choose(CommandId::side_by_side));
        }
        EXPECT_TRUE(p.compare_and_wait());
    }
    static std::vector<std::string> start(const Sandbox& box, View view, int lines)
    {
        if (view == View::hex)
            store_hex_mode(box, 10);
        const auto [o, n] = pair_of(lines);
        return {box.file("old", o), box.file("new", n)};
    }
    [[nodiscard]] app::MainWindow& w() const { return p.window(); }
    [[nodiscard]] app::LongTask& runner() const { return w().tasks().runner(); }
    // Every row (or line) of the view selected.
    void select_all() const
    {
        if (v == View::list)
            w().text_view()->selectAll();
        else if (v == View::hex)
            w().hex_view()->table()->selectAll();
        else
            w().side_by_side_view()->select_all();
    }
    QWidget* copy_target() const
    {
        if (v == View::list)
            return w().text_view();
        if (v == View::hex)
            return w().hex_view()->table();
        return w().side_by_side_view()->pane(engine::FileSide::new_file);
    }
    bool wait_for_task() const
    {
        return wait_until([this] { return !runner().running(); });
    }
    View v;
    Running p;
};

// What each task gives, run on the window thread and then on the worker.
struct Outcome {
    std::string saved, printed, copied, find_text;
    std::optional<int> found_row;
};

Outcome run_tasks(const Sandbox& box, Shown& s, const std::string& tag)
{
    Outcome out;
    const std::string target = box.path("saved-" + tag);
    app::file_dialog::set_next_file_name(QString::fromStdString(target));
    EXPECT_TRUE(s.p.choose(CommandId::save_as));
    EXPECT_TRUE(s.wait_for_task());
    out.saved = read(target);

    EXPECT_TRUE(s.p.choose(CommandId::print));
    EXPECT_TRUE(s.wait_for_task());
    out.printed = box.printed();

    QGuiApplication::clipboard()->clear();
    s.select_all();
    QTest::keyClick(s.copy_target(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(s.wait_for_task());
    out.copied = QGuiApplication::clipboard()->text().toStdString();

    EXPECT_TRUE(s.p.choose(CommandId::find));
    app::FindBar* bar = s.w().browser().find_bar();
    bar->entry()->setText(s.v == View::hex ? QStringLiteral("65 64 20") : QStringLiteral("changed line 1998"));
    EXPECT_TRUE(s.p.choose(CommandId::find_next));
    EXPECT_TRUE(s.wait_for_task());
    out.find_text = bar->result().toStdString();
    if (s.v == View::side_by_side) {
        if (const auto row = s.w().side_by_side_view()->current_row())
            out.found_row = static_cast<int>(*row);
    } else {
        const QAbstractItemView* view =
            s.v == View::list ? static_cast<QAbstractItemView*>(s.w().text_view()) : s.w().hex_view()->table();
        if (view->currentIndex().isValid())
            out.found_row = view->currentIndex().row();
    }
    bar->close();
    return out;
}

// Each run in a window of its own, from the same start: at once on the window thread,
// then with every task of a line or more on the worker.
TEST(LongTasks, EachTaskGivesTheSameBytesOnTheWorkerAsAtOnce)
{
    for (const View view : {View::list, View::side_by_side, View::hex}) {
        SCOPED_TRACE(name_of(view));
        // The same files for both: the diff's labels name them with their times.
        Sandbox box;
        const std::vector<std::string> names = Shown::start(box, view, 3000);
        std::optional<Outcome> at_once;
        for (const bool beside : {false, true}) {
            Shown s(view, names);
            // Hex Pairs (kept in the profile from the first run): found in the texts as the
            // table shows them.
            if (view == View::hex && !s.p.checked(CommandId::hex_pairs)) {
                ASSERT_TRUE(s.p.choose(CommandId::hex_pairs));
            }
            if (beside)
                s.runner().set_at_once_units(1);
            int started = 0;
            QObject::connect(&s.runner(), &app::LongTask::started, [&started] { ++started; });
            const Outcome got = run_tasks(box, s, beside ? "beside" : "at-once");
            EXPECT_TRUE(s.p.idle());
            if (!beside) {
                EXPECT_EQ(started, 0);
                ASSERT_FALSE(got.saved.empty());
                ASSERT_GT(got.printed.size(), got.saved.size()) << "a heading and a carriage return a line";
                ASSERT_FALSE(got.copied.empty());
                ASSERT_TRUE(got.found_row.has_value()) << got.find_text;
                at_once = got;
                continue;
            }
            EXPECT_EQ(started, 4) << "each task ran on the worker";
            EXPECT_EQ(got.saved, at_once->saved);
            EXPECT_EQ(got.printed, at_once->printed);
            EXPECT_EQ(got.copied, at_once->copied);
            EXPECT_EQ(got.find_text, at_once->find_text);
            EXPECT_EQ(got.found_row, at_once->found_row);
        }
    }
}

// The worker waits, inside its first progress, until the window's event loop has turned
// a few times: the window answers while the task runs, and every command that would
// change what the task reads is off meanwhile (Stop is on).
TEST(LongTasks, TheWindowGoesOnWhileATaskRunsAndTheResultsStayAsTheyAre)
{
    Sandbox box;
    Shown s(box, View::side_by_side, 20000);
    s.runner().set_at_once_units(1);
    std::mutex m;
    std::condition_variable turned;
    int turns = 0;
    std::atomic<bool> held{false};
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        if (!held)
            return;
        const std::lock_guard lock(m);
        ++turns;
        turned.notify_all();
    });
    ticker.start(0);
    bool checked = false;
    QObject::connect(&s.runner(), &app::LongTask::started, [&] {
        // On the window thread, with the task under way.
        checked = true;
        EXPECT_FALSE(s.p.enabled(CommandId::compare));
        EXPECT_FALSE(s.p.enabled(CommandId::refresh));
        EXPECT_FALSE(s.p.enabled(CommandId::save_as));
        EXPECT_FALSE(s.p.enabled(CommandId::print));
        EXPECT_TRUE(s.p.enabled(CommandId::stop));
        EXPECT_FALSE(s.w().side_by_side_view()->editable());
        EXPECT_TRUE(s.w().status().stop_button()->isVisible());
    });
    QObject::connect(
        &s.runner(), &app::LongTask::progressed, &s.runner(),
        [&] {
            // On the worker: the first progress waits for five turns of the window's loop.
            if (held.exchange(true))
                return;
            std::unique_lock lock(m);
            turned.wait(lock, [&] { return turns >= 5; });
        },
        Qt::DirectConnection);
    const std::string target = box.path("held.diff");
    app::file_dialog::set_next_file_name(QString::fromStdString(target));
    ASSERT_TRUE(s.p.choose(CommandId::save_as));
    ASSERT_TRUE(s.wait_for_task());
    ticker.stop();
    EXPECT_TRUE(checked);
    EXPECT_TRUE(held) << "the task told its progress";
    EXPECT_GE(turns, 5);
    EXPECT_TRUE(s.p.enabled(CommandId::save_as));
    EXPECT_TRUE(s.w().side_by_side_view()->editable());
    EXPECT_FALSE(s.w().status().stop_button()->isVisible());
    EXPECT_FALSE(read(target).empty());
}

// Stop, asked for by the worker's first progress (so that it comes midway whatever the
// machine's speed), through the real command: the file of that name is as it was, no
// temporary file is left beside it, and the status bar says so. Find stopped selects
// nothing and tells nothing.
TEST(LongTasks, StopMidwayLeavesTheOldFileWhole)
{
    for (const View view : {View::list, View::hex}) {
        SCOPED_TRACE(name_of(view));
        Sandbox box;
        Shown s(box, view, 60000);
        s.runner().set_at_once_units(1);
        const std::string target = box.file("target", "the old file\n");
        QObject::connect(
            &s.runner(), &app::LongTask::progressed, &s.runner(), [&] { s.runner().stop(); }, Qt::DirectConnection);
        app::message_box::set_next_answer(QMessageBox::Yes); // replace it
        app::file_dialog::set_next_file_name(QString::fromStdString(target));
        ASSERT_TRUE(s.p.choose(CommandId::save_as));
        app::message_box::set_next_answer(std::nullopt);
        ASSERT_TRUE(s.wait_for_task());
        EXPECT_TRUE(s.runner().stopped());
        EXPECT_EQ(read(target), "the old file\n");
        for (const auto& e : std::filesystem::directory_iterator(box.path("")))
            EXPECT_TRUE(e.path().filename() == "target" ||
                        e.path().filename().string().find("target") == std::string::npos)
                << "a temporary file is left: " << e.path();
        EXPECT_EQ(s.w().status().message().toStdString(), "The save was stopped: " + target + " is as it was.");

        QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
        s.select_all();
        QTest::keyClick(s.copy_target(), Qt::Key_C, Qt::ControlModifier);
        ASSERT_TRUE(s.wait_for_task());
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
    }
}

// Stop through the Stop command (Esc) while a task runs: the worker is held in its first
// progress until Stop has been chosen.
TEST(LongTasks, TheStopCommandStopsATask)
{
    Sandbox box;
    Shown s(box, View::list, 60000);
    s.runner().set_at_once_units(1);
    std::mutex m;
    std::condition_variable stopped;
    bool chosen = false;
    QObject::connect(&s.runner(), &app::LongTask::started, [&] {
        EXPECT_TRUE(s.p.choose(CommandId::stop));
        const std::lock_guard lock(m);
        chosen = true;
        stopped.notify_all();
    });
    QObject::connect(
        &s.runner(), &app::LongTask::progressed, &s.runner(),
        [&] {
            std::unique_lock lock(m);
            stopped.wait(lock, [&] { return chosen; });
        },
        Qt::DirectConnection);
    ASSERT_TRUE(s.p.choose(CommandId::print));
    ASSERT_TRUE(s.wait_for_task());
    EXPECT_TRUE(s.runner().stopped());
    EXPECT_EQ(s.w().status().message().toStdString(), "Printing was stopped.");
}

// The pages of the printout as the system's printers get them.
int pdf_pages(const std::string& pdf)
{
    int pages = 0;
    for (std::size_t at = pdf.find("/Type /Page"); at != std::string::npos; at = pdf.find("/Type /Page", at + 1))
        if (pdf.compare(at, 12, "/Type /Pages") != 0)
            ++pages;
    return pages;
}

// The lines of the printout a page holds, on the printer's first page size.
int lines_a_page()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(std::string(std::getenv("VERODYNE_PRN")) + ".grid.pdf"));
    app::PagePainter pages(printer, app::printout_font());
    EXPECT_TRUE(pages.begin());
    const int lines = pages.grid().lines;
    pages.end();
    return lines;
}

TEST(PrintDialog, TheSystemsPrinterGetsThePagesAndCopiesChosen)
{
    Sandbox box;
    const int per_page = lines_a_page();
    ASSERT_GT(per_page, 10);
    // Three pages: the heading's two lines and a result line for each line of the Old File.
    std::string o;
    for (int i = 0; i < 3 * per_page - 2; ++i)
        o += "gone " + std::to_string(i) + "\n";
    Running p({box.file("old", o), box.file("new", "")});
    ASSERT_TRUE(p.compare_and_wait());
    const std::string prn = box.printer_file();
    ::unsetenv("VERODYNE_PRN");
    struct Case {
        const char* what;
        int from, to, copies;
        int pages;
    };
    const Case cases[] = {
        {"all", 0, 0, 1, 3}, {"pages 2 to 3", 2, 3, 1, 2}, {"page 2", 2, 2, 1, 1}, {"two copies", 0, 0, 2, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string pdf = box.path(std::string("out-") + c.what + ".pdf");
        const int asked = app::print_dialog::asked();
        app::print_dialog::set_next_answer([&](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(QString::fromStdString(pdf));
            printer.setFromTo(c.from, c.to);
            printer.setCopyCount(c.copies);
        });
        ASSERT_TRUE(p.choose(CommandId::print));
        ASSERT_TRUE(wait_until([&] { return !p.window().tasks().runner().running(); }));
        EXPECT_EQ(app::print_dialog::asked(), asked + 1);
        const std::string made = read(pdf);
        ASSERT_EQ(made.substr(0, 5), "%PDF-");
        EXPECT_EQ(pdf_pages(made), c.pages);
    }
    // Cancel prints nothing.
    app::print_dialog::set_next_answer(nullptr);
    ASSERT_TRUE(p.choose(CommandId::print));
    EXPECT_FALSE(p.window().tasks().runner().running());
    ::setenv("VERODYNE_PRN", prn.c_str(), 1);
    EXPECT_EQ(box.printed(), "") << "the printer device is not the system's printer";
}

TEST(PrintDialog, PagesFollowTheLinesAPageHolds)
{
    Sandbox box;
    const int per_page = lines_a_page();
    // The heading's two lines and one result line a line of the Old File (deleted).
    struct Case {
        int old_lines;
        int pages;
    };
    for (const Case& c : {Case{1, 1}, Case{per_page - 2, 1}, Case{per_page - 1, 2}, Case{3 * per_page - 2, 3}}) {
        SCOPED_TRACE(c.old_lines);
        std::string o;
        for (int i = 0; i < c.old_lines; ++i)
            o += "gone " + std::to_string(i) + "\n";
        Running p({box.file("old", o), box.file("new", "")});
        ASSERT_TRUE(p.compare_and_wait());
        ASSERT_EQ(p.line_count(), static_cast<std::size_t>(c.old_lines));
        ASSERT_TRUE(p.choose(CommandId::print_preview));
        ASSERT_TRUE(wait_until([&] { return p.window().tasks().preview() != nullptr; }));
        QPrintPreviewDialog* preview = p.window().tasks().preview();
        ASSERT_TRUE(wait_until([&] { return preview->isVisible(); }));
        const auto* pages = preview->findChild<QPrintPreviewWidget*>();
        ASSERT_NE(pages, nullptr);
        EXPECT_EQ(pages->pageCount(), c.pages);
        EXPECT_EQ(preview->windowTitle(), QStringLiteral("Print Preview"));
        EXPECT_EQ(box.printed(), "") << "a preview prints nothing";
        preview->close();
        ASSERT_TRUE(wait_until([&] { return p.window().tasks().preview() == nullptr; }));
    }
}

// A printout longer than a preview holds: its first pages, made on the worker, and the
// title says so.
TEST(PrintDialog, APreviewOfALargePrintoutShowsItsFirstPages)
{
    Sandbox box;
    Shown s(box, View::list, 100000);
    s.runner().set_at_once_units(1);
    ASSERT_GT(s.p.line_count(), app::ResultTasks::preview_lines);
    ASSERT_TRUE(s.p.choose(CommandId::print_preview));
    ASSERT_TRUE(wait_until([&] { return s.w().tasks().preview() != nullptr; }));
    QPrintPreviewDialog* preview = s.w().tasks().preview();
    ASSERT_TRUE(wait_until([&] { return preview->isVisible(); }));
    const int pages = preview->findChild<QPrintPreviewWidget*>()->pageCount();
    const int per_page = lines_a_page();
    EXPECT_EQ(pages, (static_cast<int>(app::ResultTasks::preview_lines) + per_page - 1) / per_page);
    EXPECT_EQ(preview->windowTitle(), QStringLiteral("Print Preview: the first %1 pages of the printout").arg(pages));
    // The preview's own Print prints the whole printout, on the worker.
    const std::string pdf = box.path("from-preview.pdf");
    preview->printer()->setOutputFormat(QPrinter::PdfFormat);
    preview->printer()->setOutputFileName(QString::fromStdString(pdf));
    int started = 0;
    QObject::connect(&s.runner(), &app::LongTask::started, [&started] { ++started; });
    preview->findChild<QPrintPreviewWidget*>()->print();
    ASSERT_TRUE(s.wait_for_task());
    preview->close();
    EXPECT_EQ(started, 1);
    const int lines = static_cast<int>(s.p.line_count()) + 2;
    EXPECT_EQ(pdf_pages(read(pdf)), (lines + per_page - 1) / per_page);
}

} // namespace
} // namespace verodyne::test
