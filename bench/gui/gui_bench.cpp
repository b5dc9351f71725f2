// verodyne_gui_bench: times a text comparison in the window program, from choosing
// File > Compare until the window is idle again with every result line in the list box,
// and measures how quickly the window thread answers events meanwhile.
//
//   verodyne_gui_bench OLD NEW EXPECTED_LINES [--runs N] [--settle MS]
//
// The program runs in this process as a user would start it (verodyne_main with OLD and
// NEW on its command line), with a profile folder of its own so that no stored setting
// changes the run. Each run chooses Compare through the real menu; a run ends once
// Compare is enabled again, Stop is disabled, LM_QUERYITEMCOUNT says EXPECTED_LINES and
// the list view has been told of every row. Between runs Refresh empties the list.
//
// Throughout a run a precise 10 ms timer records the time between its firings: a gap of
// 10 ms means the window thread answered at once, a gap of 10 + x ms that an event
// waited x ms. The end of a run is noticed each time the event loop is about to wait
// and at every probe, never by a sleeping poll, so the check adds no delay of its own.
//
// One line per run on standard output, tab-separated:
//   run  platform  seconds  lines  probes  worst_gap_ms  p99_gap_ms  median_gap_ms
//   worst_gap_end_ms (when the worst gap ended, counted from choosing Compare)
// Exit status 0 when every run finished with the expected count and no message box was
// shown, 1 otherwise.

#include "pm/pm.hpp"
#include "pm/testing.hpp"
#include "shell/app.hpp"
#include "shell/state.hpp"

#include <QAbstractEventDispatcher>
#include <QAbstractItemView>
#include <QApplication>
#include <QGuiApplication>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

constexpr SHORT cmd_refresh = 304;
constexpr SHORT cmd_compare = 307;
constexpr SHORT cmd_stop = 310;
constexpr int probe_interval_ms = 10;
constexpr auto run_limit = std::chrono::seconds(300);

double ms_between(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

HWND frame_menu()
{
    return WinWindowFromID(verodyne::shell::hwndmain, FID_MENU);
}

bool item_disabled(SHORT id)
{
    return (WinSendMsg(frame_menu(), MM_QUERYITEMATTR, MPFROM2SHORT(id, TRUE), MPFROMSHORT(MIA_DISABLED)) &
            MIA_DISABLED) != 0;
}

std::size_t list_count()
{
    return static_cast<std::size_t>(WinSendMsg(verodyne::shell::hwnd_lb, LM_QUERYITEMCOUNT, 0, 0));
}

// The rows the list view itself knows of: a line is shown only once its row is.
std::size_t view_rows()
{
    auto* view = qobject_cast<QAbstractItemView*>(pm::testing::widget_of(verodyne::shell::hwnd_lb));
    return view != nullptr && view->model() != nullptr ? static_cast<std::size_t>(view->model()->rowCount()) : 0;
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

struct Options {
    std::string old_name, new_name;
    std::size_t expected = 0;
    int runs = 1;
    int settle_ms = 500;
};

class Bench {
public:
    explicit Bench(const Options& o) : options_(o)
    {
        probe_.setTimerType(Qt::PreciseTimer);
        probe_.setInterval(probe_interval_ms);
        QObject::connect(&probe_, &QTimer::timeout, [this] { on_probe(); });
        QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                         [this] { check_done(); });
    }

    // Called once the program's message loop runs.
    void start() { QTimer::singleShot(options_.settle_ms, [this] { begin_run(); }); }

    [[nodiscard]] bool all_ok() const { return ok_; }

private:
    void begin_run()
    {
        gaps_.clear();
        running_ = true;
        last_probe_ = Clock::now();
        probe_.start();
        t0_ = Clock::now();
        if (!pm::testing::choose_menu_item(verodyne::shell::hwndmain, cmd_compare)) {
            std::fprintf(stderr, "verodyne_gui_bench: Compare cannot be chosen\n");
            finish(false);
        }
    }

    void on_probe()
    {
        const auto now = Clock::now();
        if (running_)
            add_gap(last_probe_, now);
        last_probe_ = now;
        check_done();
        if (running_ && !pm::testing::shown_message_boxes().empty()) {
            // A file that cannot be opened, or no memory for it: this run never ends.
            std::fprintf(stderr, "verodyne_gui_bench: run %d stopped: a message box was shown\n", run_ + 1);
            finish(false);
        } else if (running_ && now - t0_ > run_limit) {
            std::fprintf(stderr, "verodyne_gui_bench: run %d did not end within %lld s (%zu of %zu lines)\n",
                         run_ + 1, static_cast<long long>(run_limit.count()), list_count(), options_.expected);
            finish(false);
        }
    }

    void check_done()
    {
        if (!running_ || verodyne::shell::hwndmain == nullptr)
            return;
        if (item_disabled(cmd_compare) || !item_disabled(cmd_stop))
            return;
        if (list_count() != options_.expected || view_rows() != options_.expected)
            return;
        const auto t1 = Clock::now();
        running_ = false;
        probe_.stop();
        // The stretch from the last probe to the end is a wait of its own.
        add_gap(last_probe_, t1);
        report(ms_between(t0_, t1) / 1000.0);
        ++run_;
        if (run_ >= options_.runs) {
            finish(true);
            return;
        }
        pm::testing::choose_menu_item(verodyne::shell::hwndmain, cmd_refresh);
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
        std::printf("%d\t%s\t%.4f\t%zu\t%zu\t%.2f\t%.2f\t%.2f\t%.1f\n", run_ + 1,
                    QGuiApplication::platformName().toUtf8().constData(), seconds, list_count(), gaps_.size(),
                    worst_gap_, percentile(gaps_, 0.99), percentile(gaps_, 0.5), worst_gap_end_);
        std::fflush(stdout);
    }

    void finish(bool ok)
    {
        running_ = false;
        probe_.stop();
        ok_ = ok_ && ok;
        if (verodyne::shell::hwndCl != nullptr)
            WinPostMsg(verodyne::shell::hwndCl, WM_CLOSE, 0, 0);
    }

    Options options_;
    QTimer probe_;
    std::vector<double> gaps_;
    double worst_gap_ = 0.0, worst_gap_end_ = 0.0;
    Clock::time_point t0_, last_probe_;
    bool running_ = false;
    bool ok_ = true;
    int run_ = 0;
};

int usage()
{
    std::fprintf(stderr, "usage: verodyne_gui_bench OLD NEW EXPECTED_LINES [--runs N] [--settle MS]\n");
    return 2;
}

bool parse(int argc, char** argv, Options& o)
{
    std::vector<std::string> plain;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if ((a == "--runs" || a == "--settle") && i + 1 < argc) {
            const int n = std::atoi(argv[++i]);
            (a == "--runs" ? o.runs : o.settle_ms) = n;
        } else {
            plain.push_back(a);
        }
    }
    if (plain.size() != 3 || o.runs < 1 || o.settle_ms < 0)
        return false;
    o.old_name = plain[0];
    o.new_name = plain[1];
    o.expected = static_cast<std::size_t>(std::strtoull(plain[2].c_str(), nullptr, 10));
    return o.expected > 0;
}

// A profile folder of the run's own, removed at the end.
class ProfileFolder {
public:
    ProfileFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "verodyne-guibench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        dir_ = pattern;
        ::setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
        ::setenv("VERODYNE_PRN", (dir_ / "printer.out").c_str(), 1);
    }
    ~ProfileFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    ProfileFolder(const ProfileFolder&) = delete;
    ProfileFolder& operator=(const ProfileFolder&) = delete;

private:
    std::filesystem::path dir_;
};

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!parse(argc, argv, options))
        return usage();
    ProfileFolder profile;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int app_argc = 1;
    char app_name[] = "verodyne";
    char* app_argv[] = {app_name, nullptr};
    QApplication app(app_argc, app_argv);
    // A box would wait for a person; each takes its default button and is recorded.
    pm::testing::script_message_boxes();

    Bench bench(options);
    std::vector<std::string> words{"verodyne", options.old_name, options.new_name};
    std::vector<char*> program_argv;
    for (std::string& w : words)
        program_argv.push_back(w.data());
    program_argv.push_back(nullptr);
    int program_argc = static_cast<int>(words.size());
    QTimer::singleShot(0, [&] { bench.start(); });
    verodyne::shell::verodyne_main(program_argc, program_argv.data());

    for (const auto& box : pm::testing::shown_message_boxes())
        std::fprintf(stderr, "verodyne_gui_bench: a message box was shown: %s: %s\n", box.title.c_str(),
                     box.text.c_str());
    return bench.all_ok() && pm::testing::shown_message_boxes().empty() ? 0 : 1;
}
