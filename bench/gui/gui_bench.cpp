// SPDX-License-Identifier: GPL-3.0-or-later
// verodyne_gui_bench: times a comparison in the window program, from choosing File >
// Compare until the window is idle again with every result row in its view, and
// measures how quickly the window thread answers events meanwhile.
//
//   verodyne_gui_bench OLD NEW EXPECTED_ROWS [--mode text|hex|folders] [--batch N] [--runs N]
//                      [--settle MS] [--show-all] [--anon-limit MIB]
//
// --mode folders: OLD and NEW are folders, EXPECTED_ROWS the records of their walk (the
// folder result's lines); the folders are watched while the result is shown.
// --show-all selects Show all data (hex mode); --anon-limit ends a run as failed once the
// process's anonymous memory passes MIB, after reporting it with the rows it got to.
//
// The program runs in this process as a user would start it (OLD and NEW on its
// command line), with a profile folder of its own that selects the mode and, for hex
// mode, the rows per batch (default 10, as a first run has it). Each run chooses
// Compare through the real menu action; a run ends once the window is idle and the
// view of the mode shows EXPECTED_ROWS rows. Between runs Refresh empties the results.
//
// Throughout a run a precise 10 ms timer records the time between its firings: a gap of
// 10 ms means the window thread answered at once, a gap of 10 + x ms that an event
// waited x ms. That covers loading too: both files are loaded off the window thread.
//
// One line per run on standard output, tab-separated:
//   run  platform  seconds  rows  probes  worst_gap_ms  p99_gap_ms  median_gap_ms
//   worst_gap_end_ms  peak_rss_mib  peak_anon_mib
// (peak_anon_mib: the largest anonymous memory, RssAnon, seen at the 10 ms timer and at
// the end of the run: memory of the program's own, the files' mapped pages not counted)
// Exit status 0 when every run finished with the expected count and no message box was
// shown, 1 otherwise.

#include "app/commands/commands.hpp"
#include "app/results/folder_results.hpp"
#include "app/results/hex_results.hpp"
#include "app/results/hex_table.hpp"
#include "app/window/main_window.hpp"
#include "app/dialogs/message_box.hpp"
#include "app/program.hpp"
#include "app/settings/settings.hpp"
#include "app/results/text_results.hpp"
#include "profile_folder.hpp"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QSettings>
#include <QTableView>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
using verodyne::app::CommandId;

constexpr int probe_interval_ms = 10;
constexpr auto run_limit = std::chrono::seconds(600);

double ms_between(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0.0;
    std::sort(v.begin(), v.end());
    // Nearest rank: the smallest value with at least p of the values at or below it.
    const auto rank = static_cast<std::size_t>(std::ceil(p * static_cast<double>(v.size())));
    return v[std::clamp<std::size_t>(rank, 1, v.size()) - 1];
}

// The process's anonymous memory now (RssAnon of /proc/self/status), 0 when unknown.
double rss_anon_mib()
{
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (f == nullptr)
        return 0.0;
    char line[256];
    double kib = 0.0;
    while (std::fgets(line, sizeof line, f) != nullptr)
        if (std::strncmp(line, "RssAnon:", 8) == 0) {
            kib = std::strtod(line + 8, nullptr);
            break;
        }
    std::fclose(f);
    return kib / 1024.0;
}

double peak_rss_mib()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_maxrss) / 1024.0;
}

struct Options {
    std::string old_name, new_name;
    std::size_t expected = 0;
    bool hex = false;
    bool folders = false;
    int batch = 10;
    int runs = 1;
    int settle_ms = 300;
    bool show_all = false;     // hex mode with Show all data
    double anon_limit_mib = 0; // a run whose anonymous memory passes this ends as failed (0: none)
};

class Bench {
public:
    Bench(const Options& o, verodyne::app::MainWindow& w) : options_(o), window_(w)
    {
        probe_.setTimerType(Qt::PreciseTimer);
        probe_.setInterval(probe_interval_ms);
        QObject::connect(&probe_, &QTimer::timeout, [this] { on_probe(); });
        QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                         [this] { check_done(); });
        QTimer::singleShot(options_.settle_ms, [this] { begin_run(); });
    }

    [[nodiscard]] bool all_ok() const { return ok_; }

private:
    std::size_t view_rows() const
    {
        if (options_.folders)
            return window_.folder_results().count();
        const QAbstractItemModel* m =
            options_.hex ? window_.hex_view()->table()->model() : window_.text_view()->model();
        return static_cast<std::size_t>(m->rowCount());
    }

    void begin_run()
    {
        gaps_.clear();
        running_ = true;
        last_probe_ = Clock::now();
        probe_.start();
        t0_ = Clock::now();
        QAction* compare = window_.action(CommandId::compare);
        if (!compare->isEnabled()) {
            std::fprintf(stderr, "verodyne_gui_bench: Compare cannot be chosen\n");
            finish(false);
            return;
        }
        compare->trigger();
    }

    void on_probe()
    {
        peak_anon_ = std::max(peak_anon_, rss_anon_mib());
        const auto now = Clock::now();
        if (running_)
            add_gap(last_probe_, now);
        last_probe_ = now;
        check_done();
        if (running_ && !verodyne::app::message_box::shown().empty()) {
            std::fprintf(stderr, "verodyne_gui_bench: run %d stopped: a message box was shown\n", run_ + 1);
            finish(false);
        } else if (running_ && options_.anon_limit_mib > 0 && peak_anon_ > options_.anon_limit_mib) {
            // Reported as a run of its own, with the rows it got to, before it ends.
            std::fprintf(stderr, "verodyne_gui_bench: run %d passed %.0f MiB of anonymous memory (%zu of %zu rows)\n",
                         run_ + 1, options_.anon_limit_mib, view_rows(), options_.expected);
            report(ms_between(t0_, now) / 1000.0);
            finish(false);
        } else if (running_ && now - t0_ > run_limit) {
            std::fprintf(stderr, "verodyne_gui_bench: run %d did not end in time (%zu of %zu rows)\n", run_ + 1,
                         view_rows(), options_.expected);
            finish(false);
        }
    }

    void check_done()
    {
        if (!running_ || window_.comparing() || view_rows() != options_.expected)
            return;
        const auto t1 = Clock::now();
        running_ = false;
        probe_.stop();
        peak_anon_ = std::max(peak_anon_, rss_anon_mib());
        // The stretch from the last probe to the end is a wait of its own.
        add_gap(last_probe_, t1);
        report(ms_between(t0_, t1) / 1000.0);
        ++run_;
        if (run_ >= options_.runs) {
            finish(true);
            return;
        }
        window_.action(CommandId::refresh)->trigger();
        QTimer::singleShot(options_.settle_ms, [this] { begin_run(); });
    }

    void add_gap(Clock::time_point from, Clock::time_point to)
    {
        const double gap = ms_between(from, to);
        if (gaps_.empty() || gap > worst_gap_) {
            worst_gap_ = gap;
            worst_gap_end_ = ms_between(t0_, to);
        }
        gaps_.push_back(gap);
    }

    void report(double seconds)
    {
        std::printf("%d\t%s\t%.4f\t%zu\t%zu\t%.2f\t%.2f\t%.2f\t%.1f\t%.1f\t%.1f\n", run_ + 1,
                    QGuiApplication::platformName().toUtf8().constData(), seconds, view_rows(), gaps_.size(),
                    worst_gap_, percentile(gaps_, 0.99), percentile(gaps_, 0.5), worst_gap_end_, peak_rss_mib(),
                    peak_anon_);
        std::fflush(stdout);
        worst_gap_ = 0.0;
        peak_anon_ = 0.0;
    }

    void finish(bool ok)
    {
        running_ = false;
        probe_.stop();
        ok_ = ok_ && ok;
        QTimer::singleShot(0, [] { QApplication::quit(); });
    }

    Options options_;
    verodyne::app::MainWindow& window_;
    QTimer probe_;
    std::vector<double> gaps_;
    double worst_gap_ = 0.0, worst_gap_end_ = 0.0;
    double peak_anon_ = 0.0;
    Clock::time_point t0_, last_probe_;
    bool running_ = false;
    bool ok_ = true;
    int run_ = 0;
};

int usage()
{
    std::fprintf(stderr, "usage: verodyne_gui_bench OLD NEW EXPECTED_ROWS [--mode text|hex|folders] [--batch N] [--runs N] "
                         "[--settle MS] [--show-all] [--anon-limit MIB]\n");
    return 2;
}

bool parse(int argc, char** argv, Options& o)
{
    std::vector<std::string> plain;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--mode" && i + 1 < argc) {
            const std::string m = argv[++i];
            if (m != "text" && m != "hex" && m != "folders")
                return false;
            o.hex = m == "hex";
            o.folders = m == "folders";
        } else if (a == "--show-all") {
            o.show_all = true;
        } else if (a == "--anon-limit" && i + 1 < argc) {
            o.anon_limit_mib = std::atof(argv[++i]);
        } else if ((a == "--runs" || a == "--settle" || a == "--batch") && i + 1 < argc) {
            const int n = std::atoi(argv[++i]);
            (a == "--runs" ? o.runs : a == "--batch" ? o.batch : o.settle_ms) = n;
        } else {
            plain.push_back(a);
        }
    }
    if (plain.size() != 3 || o.runs < 1 || o.settle_ms < 0 || o.batch < 1 || o.batch > 1000)
        return false;
    o.old_name = plain[0];
    o.new_name = plain[1];
    o.expected = static_cast<std::size_t>(std::strtoull(plain[2].c_str(), nullptr, 10));
    return o.expected > 0;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!parse(argc, argv, options))
        return usage();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int app_argc = 1;
    char app_name[] = "verodyne";
    char* app_argv[] = {app_name, nullptr};
    QApplication app(app_argc, app_argv);
    verodyne::app::LiveSettings settings;
    verodyne::app::select_only(settings, options.hex ? verodyne::app::Mode::hex : verodyne::app::Mode::text);
    settings.hexdisp_cnt = options.batch;
    settings.hexshowalldata = options.show_all ? 1 : 0;
    const verodyne::bench::ProfileFolder profile("verodyne-guibench", settings);
    ::setenv("VERODYNE_PRN", (profile.dir() / "printer.out").c_str(), 1);
    const verodyne::bench::AnsweredBoxes boxes;

    const char* program_argv[] = {"verodyne", options.old_name.c_str(), options.new_name.c_str()};
    verodyne::app::Program program(3, program_argv);
    Bench bench(options, program.window());
    QApplication::exec();
    program.finish();

    const bool quiet = boxes.quiet("verodyne_gui_bench");
    return bench.all_ok() && quiet ? 0 : 1;
}
