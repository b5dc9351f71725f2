// SPDX-License-Identifier: GPL-3.0-or-later
// verodyne_task_bench: the window thread's worst stall while a task of the results runs
// (Find, Save Differences As, Print, Print to a PDF file, Copy) on a large comparison.
//
//   verodyne_task_bench OLD NEW --mode side-by-side|list|hex --task find|save|print|pdf|preview|copy
//                       [--out FILE] [--needle TEXT] [--runs N]
//
// The program runs in this process as a user would start it, with a profile of its own
// (Side by Side or the result list chosen, or hex mode at the first run's batch size); it compares OLD and
// NEW through File > Compare and waits for the end. Then each run chooses the task
// through its real action (the find bar's text and F3; File > Save Differences As with
// --out as the name; File > Print to the printer file VERODYNE_PRN (--out); File > Print
// with the system's dialog answered with a PDF file (--out); File > Print Preview until its
// pages are drawn; every row selected and Ctrl+C) and waits until it has ended. Meanwhile a precise 10 ms timer records
// the time between its firings: a gap of 10 ms means the window thread answered at once, 10 + x ms that an event waited
// x ms.
//
// One line per run on standard output, tab-separated:
//   run  task  seconds  held_ms  worst_gap_ms  output_bytes
// (held_ms: how long choosing the task kept the window thread; output_bytes: the file
// written, or the clipboard's text in UTF-8 bytes). Exit status 0 when every run ended and
// no message box was shown.

#include "app/commands/commands.hpp"
#include "app/dialogs/file_dialog.hpp"
#include "app/dialogs/message_box.hpp"
#include "app/dialogs/print_dialogs.hpp"
#include "app/program.hpp"
#include "app/results/hex_results.hpp"
#include "app/results/hex_table.hpp"
#include "app/results/side_by_side_view.hpp"
#include "app/results/text_results.hpp"
#include "app/settings/settings.hpp"
#include "app/window/find_bar.hpp"
#include "app/window/main_window.hpp"
#include "app/window/result_browser.hpp"
#include "app/window/result_tasks.hpp"
#include "profile_folder.hpp"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

using Clock = std::chrono::steady_clock;
using verodyne::app::CommandId;

double ms_between(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

struct Options {
    std::string old_name, new_name;
    bool hex = false;
    bool list = false; // text mode's result list rather than Side by Side
    std::string task = "find";
    std::string out = "/tmp/verodyne-task-bench.out";
    std::string needle = "no such text in either file";
    int runs = 3;
};

// Whether a task chosen still runs beside the window (or, for Print Preview, its dialog
// has not drawn its pages yet).
bool task_running(verodyne::app::MainWindow& w)
{
    if (w.tasks().runner().running())
        return true;
    QPrintPreviewDialog* preview = w.tasks().preview();
    if (preview == nullptr)
        return false;
    if (!preview->isVisible())
        return true;
    preview->close();
    return false;
}

class Bench {
public:
    Bench(const Options& o, verodyne::app::MainWindow& w) : options_(o), window_(w)
    {
        probe_.setTimerType(Qt::PreciseTimer);
        probe_.setInterval(10);
        QObject::connect(&probe_, &QTimer::timeout, [this] { on_probe(); });
        QObject::connect(&wait_, &QTimer::timeout, [this] {
            if (window_.comparing())
                return;
            wait_.stop();
            QTimer::singleShot(300, [this] { begin_run(); });
        });
        wait_.setInterval(50);
        QTimer::singleShot(200, [this] {
            window_.action(CommandId::compare)->trigger();
            wait_.start();
        });
    }
    [[nodiscard]] bool ok() const { return ok_; }

private:
    void choose()
    {
        const std::string& t = options_.task;
        if (t == "find") {
            if (window_.browser().find_bar() == nullptr)
                window_.action(CommandId::find)->trigger();
            window_.browser().find_bar()->entry()->setText(QString::fromStdString(options_.needle));
            window_.action(CommandId::find_next)->trigger();
        } else if (t == "save") {
            verodyne::app::file_dialog::set_next_file_name(QString::fromStdString(options_.out));
            window_.action(CommandId::save_as)->trigger();
        } else if (t == "print") {
            ::setenv("VERODYNE_PRN", options_.out.c_str(), 1);
            window_.action(CommandId::print)->trigger();
        } else if (t == "preview") {
            window_.action(CommandId::print_preview)->trigger();
        } else if (t == "pdf") {
            ::unsetenv("VERODYNE_PRN");
            const QString name = QString::fromStdString(options_.out);
            verodyne::app::print_dialog::set_next_answer([name](QPrinter& printer) {
                printer.setOutputFormat(QPrinter::PdfFormat);
                printer.setOutputFileName(name);
            });
            window_.action(CommandId::print)->trigger();
        } else {
            QWidget* target = nullptr;
            if (options_.hex) {
                window_.hex_view()->table()->selectAll();
                target = window_.hex_view()->table();
            } else if (options_.list) {
                window_.text_view()->selectAll();
                target = window_.text_view();
            } else {
                window_.side_by_side_view()->select_all();
                target = window_.side_by_side_view()->pane(verodyne::engine::FileSide::new_file);
            }
            QKeyEvent press(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier);
            QApplication::sendEvent(target, &press);
        }
    }

    void begin_run()
    {
        QGuiApplication::clipboard()->clear();
        std::error_code ec;
        std::filesystem::remove(options_.out, ec);
        worst_gap_ = 0;
        last_probe_ = Clock::now();
        probe_.start();
        t0_ = Clock::now();
        choose();
        held_ms_ = ms_between(t0_, Clock::now());
        // The gap the choice itself held the window thread is a gap of the run.
        on_probe();
    }

    void on_probe()
    {
        const auto now = Clock::now();
        worst_gap_ = std::max(worst_gap_, ms_between(last_probe_, now));
        last_probe_ = now;
        if (task_running(window_))
            return;
        probe_.stop();
        std::error_code ec;
        const auto size = options_.task == "copy"
                              ? static_cast<std::uintmax_t>(QGuiApplication::clipboard()->text().toUtf8().size())
                          : options_.task == "find" ? 0
                                                    : std::filesystem::file_size(options_.out, ec);
        std::printf("%d\t%s\t%.3f\t%.2f\t%.2f\t%ju\n", run_ + 1, options_.task.c_str(), ms_between(t0_, now) / 1000.0,
                    held_ms_, worst_gap_, ec ? 0 : size);
        std::fflush(stdout);
        if (++run_ >= options_.runs) {
            QTimer::singleShot(0, [] { QApplication::quit(); });
            return;
        }
        QTimer::singleShot(300, [this] { begin_run(); });
    }

    Options options_;
    verodyne::app::MainWindow& window_;
    QTimer probe_, wait_;
    Clock::time_point t0_, last_probe_;
    double held_ms_ = 0, worst_gap_ = 0;
    int run_ = 0;
    bool ok_ = true;
};

int usage()
{
    std::fputs("usage: verodyne_task_bench OLD NEW --mode side-by-side|list|hex --task find|save|print|pdf|preview|copy "
               "[--out FILE] [--needle TEXT] [--runs N]\n",
               stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (argc < 3)
        return usage();
    options.old_name = argv[1];
    options.new_name = argv[2];
    for (int i = 3; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        const std::string v = argv[i + 1];
        if (a == "--mode" && (v == "hex" || v == "side-by-side" || v == "list")) {
            options.hex = v == "hex";
            options.list = v == "list";
        }
        else if (a == "--task" &&
                 (v == "find" || v == "save" || v == "print" || v == "pdf" || v == "preview" || v == "copy"))
            options.task = v;
        else if (a == "--out")
            options.out = v;
        else if (a == "--needle")
            options.needle = v;
        else if (a == "--runs")
            options.runs = std::max(1, std::atoi(v.c_str()));
        else
            return usage();
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int app_argc = 1;
    char app_name[] = "verodyne";
    char* app_argv[] = {app_name, nullptr};
    QApplication app(app_argc, app_argv);
    verodyne::app::LiveSettings settings;
    verodyne::app::select_only(settings, options.hex ? verodyne::app::Mode::hex : verodyne::app::Mode::text);
    settings.hexdisp_cnt = 10;
    const verodyne::bench::ProfileFolder profile("verodyne-taskbench", settings,
                                                 {{QStringLiteral("VERODYNE/SideBySide"), !options.hex && !options.list}});
    ::setenv("VERODYNE_PRN", options.out.c_str(), 1);
    const verodyne::bench::AnsweredBoxes boxes;

    const char* program_argv[] = {"verodyne", options.old_name.c_str(), options.new_name.c_str()};
    verodyne::app::Program program(3, program_argv);
    Bench bench(options, program.window());
    QApplication::exec();
    program.finish();
    const bool quiet = boxes.quiet("verodyne_task_bench");
    return bench.ok() && quiet ? 0 : 1;
}
