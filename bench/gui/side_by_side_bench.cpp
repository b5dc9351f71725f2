// SPDX-License-Identifier: GPL-3.0-or-later
// verodyne_side_by_side_bench: Side by Side on a large pair. Times a comparison in the
// window program from choosing File > Compare until both panes have been painted with
// the pair, then times frames: scrolling a page and a row at a time, jumping to places
// anywhere in the pair through the scroll bar, to the next change and to a line.
//
//   verodyne_side_by_side_bench OLD NEW [--frames N] [--seed S] [--edits N] [--save FILE] [--wrap 1]
//
// --wrap 1: everything with View > Wrap Lines on.
//
// --edits N: then N rounds of editing through the panes' keys, each timed to the repaint
// of the view: a character typed in the New pane, Alt+Right pushing the change of the
// current row, and Ctrl+Z undoing the push and the keystroke; on stderr the worst and the
// median of each, and the memory (not file pages) they added.
//
// --save FILE: then File > Save Differences As into FILE (the unified diff), timed on stderr: how long
// the command held the window thread, how long the save took, and the worst gap between
// the firings of a 10 ms timer meanwhile.
//
// The program runs in this process as a user would start it (OLD and NEW on its
// command line), with a profile folder of its own that chooses text mode and Side by
// Side. A frame is the move and the synchronous repaint of both panes and the change map.
//
// One line on standard output, tab-separated:
//   open_s  rows  changes  scroll_worst_ms  scroll_median_ms  jump_worst_ms
//   jump_median_ms  cpu_worst_ms  cpu_median_ms  peak_rss_mib  anon_mib  files_mib
// (the frames' wall-clock times, and their time on the window thread's own clock, which
// a loaded machine does not stretch);
// (anon_mib: the memory of the process that is not file pages, at the end.)
// Exit status 0 when the pair was shown and no message box came, 1 otherwise.

#include "app/dialogs/file_dialog.hpp"
#include "app/dialogs/message_box.hpp"
#include "app/program.hpp"
#include "app/results/side_by_side_view.hpp"
#include "app/settings/settings.hpp"
#include "app/commands/commands.hpp"
#include "app/window/main_window.hpp"
#include "app/window/result_tasks.hpp"
#include "app/window/save_file.hpp"
#include "profile_folder.hpp"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QKeyEvent>
#include <QApplication>
#include <QScrollBar>
#include <QSettings>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <ctime>

#include <sys/resource.h>
#include <sys/stat.h>

namespace {

using Clock = std::chrono::steady_clock;
using verodyne::app::CommandId;
using verodyne::app::SideBySideView;
using verodyne::engine::FileSide;

double ms_between(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0.0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double peak_rss_mib()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_maxrss) / 1024.0;
}

// RssAnon of /proc/self/status, in MiB.
double anon_mib()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "RssAnon:") {
            double kib = 0;
            status >> kib;
            return kib / 1024.0;
        }
        status.ignore(1 << 12, '\n');
    }
    return 0.0;
}

double file_mib(const std::string& name)
{
    struct stat st {};
    return ::stat(name.c_str(), &st) == 0 ? static_cast<double>(st.st_size) / 1048576.0 : 0.0;
}

struct Options {
    std::string old_name, new_name;
    int frames = 300;
    int edits = 0;  // rounds of typing, pushing and undoing (none when 0)
    unsigned seed = 1;
    std::string save; // Save As into this file at the end (none when empty)
    bool wrap = false; // with Wrap Lines
};

class Bench {
public:
    Bench(const Options& o, verodyne::app::MainWindow& w) : options_(o), window_(w), view_(*w.side_by_side_view())
    {
        view_.pane(FileSide::old_file)->installEventFilter(&painted_);
        QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                         [this] { check_open(); });
        QTimer::singleShot(300, [this] {
            t0_ = Clock::now();
            running_ = true;
            window_.action(CommandId::compare)->trigger();
        });
    }

    [[nodiscard]] bool ok() const { return ok_; }

private:
    // Sees the left pane painted once the pair is there.
    class PaintWatch final : public QObject {
    public:
        bool painted = false;
        const SideBySideView* view = nullptr;

    protected:
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint && view != nullptr && view->pair() != nullptr)
                painted = true;
            return false;
        }
    };

    void check_open()
    {
        painted_.view = &view_;
        if (!running_ || !painted_.painted || window_.comparing())
            return;
        running_ = false;
        const double open_s = ms_between(t0_, Clock::now()) / 1000.0;
        QTimer::singleShot(0, [this, open_s] { frames(open_s); });
    }

    static double cpu_ms()
    {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
    }

    template <typename Move>
    double frame(Move move)
    {
        const double cpu = cpu_ms();
        const auto a = Clock::now();
        move();
        // The view and everything in it (both panes, the change map, the bars), at once.
        view_.repaint();
        const double wall = ms_between(a, Clock::now());
        cpu_.push_back(cpu_ms() - cpu);
        return wall;
    }

    void frames(double open_s)
    {
        QScrollBar* bar = view_.vertical_bar();
        std::fprintf(stderr, "view %dx%d, %llu rows in sight\n", view_.width(), view_.height(),
                     static_cast<unsigned long long>(view_.rows_in_sight()));
        std::vector<double> scroll;
        std::vector<double> jump;
        std::mt19937_64 random(options_.seed);
        const auto n = static_cast<std::size_t>(options_.frames);
        for (std::size_t i = 0; i < n; ++i)
            scroll.push_back(frame([bar] { bar->setValue(bar->value() + bar->pageStep()); }));
        for (std::size_t i = 0; i < n; ++i)
            scroll.push_back(frame([bar] { bar->setValue(bar->value() + 1); }));
        for (std::size_t i = 0; i < n; ++i)
            jump.push_back(frame([&] {
                bar->setValue(static_cast<int>(random() % static_cast<std::uint64_t>(bar->maximum() + 1)));
            }));
        for (std::size_t i = 0; i < n; ++i)
            jump.push_back(frame([this] { view_.go_to_change(true); }));
        const std::uint64_t lines = view_.pair()->lines(FileSide::new_file);
        for (std::size_t i = 0; i < n; ++i)
            jump.push_back(frame([&] { view_.go_to_line(FileSide::new_file, random() % lines + 1); }));
        std::printf("%.3f\t%llu\t%llu\t%.2f\t%.2f\t%.2f\t%.2f\t%.2f\t%.2f\t%.1f\t%.1f\t%.1f\n", open_s,
                    static_cast<unsigned long long>(view_.rows()),
                    static_cast<unsigned long long>(view_.pair()->changes()),
                    *std::max_element(scroll.begin(), scroll.end()), median(scroll),
                    *std::max_element(jump.begin(), jump.end()), median(jump),
                    *std::max_element(cpu_.begin(), cpu_.end()), median(cpu_), peak_rss_mib(), anon_mib(),
                    file_mib(options_.old_name) + file_mib(options_.new_name));
        ok_ = view_.rows() > 0;
        if (options_.edits > 0)
            edits();
        if (options_.save.empty())
            QApplication::quit();
        else
            QTimer::singleShot(0, [this] { save(); });
    }

    void key(QWidget* pane, int k, Qt::KeyboardModifiers modifiers, const QString& text = {})
    {
        QKeyEvent press(QEvent::KeyPress, k, modifiers, text);
        QApplication::sendEvent(pane, &press);
    }

    void edits()
    {
        QWidget* pane = view_.pane(FileSide::new_file);
        pane->setFocus(Qt::OtherFocusReason);
        std::vector<double> typed, pushed, undone;
        const double anon_before = anon_mib();
        std::mt19937_64 random(options_.seed + 1);
        for (int i = 0; i < options_.edits; ++i) {
            // Somewhere in the pair: a change, its row current.
            view_.go_to_line(FileSide::new_file, random() % view_.pair()->lines(FileSide::new_file) + 1);
            view_.go_to_change(true);
            typed.push_back(frame([&] { key(pane, Qt::Key_X, Qt::NoModifier, QStringLiteral("x")); }));
            pushed.push_back(frame([&] { key(pane, Qt::Key_Right, Qt::AltModifier); }));
            undone.push_back(frame([&] { key(pane, Qt::Key_Z, Qt::ControlModifier); }));
            // The keystroke undone too: nothing is left to save at the end.
            undone.push_back(frame([&] { key(pane, Qt::Key_Z, Qt::ControlModifier); }));
        }
        std::fprintf(stderr,
                     "edits: keystroke worst %.2f median %.2f ms; push worst %.2f median %.2f ms; undo worst %.2f "
                     "median %.2f ms; %d rounds added %.1f MiB\n",
                     *std::max_element(typed.begin(), typed.end()), median(typed),
                     *std::max_element(pushed.begin(), pushed.end()), median(pushed),
                     *std::max_element(undone.begin(), undone.end()), median(undone), options_.edits,
                     anon_mib() - anon_before);
    }

    void save()
    {
        probe_.setTimerType(Qt::PreciseTimer);
        probe_.setInterval(10);
        last_probe_ = Clock::now();
        QObject::connect(&probe_, &QTimer::timeout, [this] {
            const auto now = Clock::now();
            worst_gap_ = std::max(worst_gap_, ms_between(last_probe_, now));
            last_probe_ = now;
            if (!window_.tasks().runner().running()) {
                probe_.stop();
                std::fprintf(stderr, "save: the command held the window thread %.2f ms, saved after %.3f s, "
                                     "worst gap %.2f ms, %.1f MiB written\n",
                             held_ms_, ms_between(save_t0_, now) / 1000.0, worst_gap_, file_mib(options_.save));
                QApplication::quit();
            }
        });
        verodyne::app::file_dialog::set_next_file_name(QString::fromStdString(options_.save));
        save_t0_ = Clock::now();
        window_.action(CommandId::save_as)->trigger();
        held_ms_ = ms_between(save_t0_, Clock::now());
        last_probe_ = Clock::now();
        probe_.start();
    }

    Options options_;
    verodyne::app::MainWindow& window_;
    SideBySideView& view_;
    PaintWatch painted_;
    std::vector<double> cpu_; // each frame's time on the window thread's clock
    Clock::time_point t0_;
    bool running_ = false;
    bool ok_ = false;
    QTimer probe_; // while saving
    Clock::time_point save_t0_, last_probe_;
    double held_ms_ = 0.0, worst_gap_ = 0.0;
};

int usage()
{
    std::fputs("usage: verodyne_side_by_side_bench OLD NEW [--frames N] [--seed S] [--edits N] [--save FILE] [--wrap 1]\n",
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
        if (a == "--frames")
            options.frames = std::max(1, std::atoi(argv[i + 1]));
        else if (a == "--seed")
            options.seed = static_cast<unsigned>(std::strtoul(argv[i + 1], nullptr, 10));
        else if (a == "--edits")
            options.edits = std::max(0, std::atoi(argv[i + 1]));
        else if (a == "--save")
            options.save = argv[i + 1];
        else if (a == "--wrap")
            options.wrap = std::atoi(argv[i + 1]) != 0;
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
    verodyne::app::select_only(settings, verodyne::app::Mode::text);
    const verodyne::bench::ProfileFolder profile("verodyne-sbsbench", settings,
                                                 {{QStringLiteral("VERODYNE/SideBySide"), true},
                                                  {QStringLiteral("VERODYNE/WrapLines"), options.wrap}});
    const verodyne::bench::AnsweredBoxes boxes;

    const char* program_argv[] = {"verodyne", options.old_name.c_str(), options.new_name.c_str()};
    verodyne::app::Program program(3, program_argv);
    Bench bench(options, program.window());
    QApplication::exec();
    program.finish();
    const bool quiet = boxes.quiet("verodyne_side_by_side_bench");
    return bench.ok() && quiet ? 0 : 1;
}
