// SPDX-License-Identifier: GPL-3.0-or-later
// verodyne_merge_bench: the merge window on three large files. Times the merge until the
// window shows it, then edits in the Result column through the table's own keys, each
// timed to the synchronous repaint of the table: a character typed at a random line, a
// line feed typed (a row more), Backspace joining the lines again, Take Mine of the next
// conflict, and Ctrl+Z undoing each of them.
//
//   verodyne_merge_bench MINE OLDER YOURS [--edits N] [--seed S]
//
// One line on standard output: open_s rows conflicts, then for the keystroke, the line
// feed, the Backspace, the take and the undo each its worst and median ms, and the memory
// (not file pages) the edits added, in MiB.

#include "app/dialogs/message_box.hpp"
#include "app/merge/merge_window.hpp"
#include "app/program.hpp"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTableView>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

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

double worst(const std::vector<double>& v)
{
    return v.empty() ? 0.0 : *std::max_element(v.begin(), v.end());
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

void key(QWidget* table, int k, Qt::KeyboardModifiers modifiers, const QString& text = {})
{
    QKeyEvent press(QEvent::KeyPress, k, modifiers, text);
    QApplication::sendEvent(table, &press);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fputs("usage: verodyne_merge_bench MINE OLDER YOURS [--edits N] [--seed S]\n", stderr);
        return 2;
    }
    int edits = 200;
    unsigned seed = 1;
    for (int i = 4; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--edits")
            edits = std::max(1, std::atoi(argv[i + 1]));
        else if (a == "--seed")
            seed = static_cast<unsigned>(std::strtoul(argv[i + 1], nullptr, 10));
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int app_argc = 1;
    char app_name[] = "verodyne";
    char* app_argv[] = {app_name, nullptr};
    QApplication app(app_argc, app_argv);
    verodyne::app::MergeWindow window({argv[1], argv[2], argv[3]}, "/dev/null");
    window.resize(1400, 900);
    window.show();
    const auto t0 = Clock::now();
    bool ok = false;
    QObject::connect(&window, &verodyne::app::MergeWindow::ready, [&] {
        const double open_s = ms_between(t0, Clock::now()) / 1000.0;
        const verodyne::app::MergeDocument* d = window.document();
        if (d == nullptr) {
            QApplication::quit();
            return;
        }
        QTableView* table = window.table();
        table->setFocus(Qt::OtherFocusReason);
        std::vector<double> typed, newline, joined, taken, undone;
        const auto frame = [&](std::vector<double>& into, auto&& step) {
            const auto a = Clock::now();
            step();
            table->viewport()->repaint();
            into.push_back(ms_between(a, Clock::now()));
        };
        std::mt19937_64 random(seed);
        const double anon_before = anon_mib();
        for (int i = 0; i < edits; ++i) {
            // A random line of the result, its caret at the line's start.
            window.set_caret({random() % d->result_lines(), 0});
            frame(typed, [&] { key(table, Qt::Key_X, Qt::NoModifier, QStringLiteral("x")); });
            frame(newline, [&] { key(table, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r")); });
            frame(joined, [&] { key(table, Qt::Key_Backspace, Qt::NoModifier); });
            window.action(QStringLiteral("next_conflict"))->trigger();
            frame(taken, [&] { window.action(QStringLiteral("take_mine"))->trigger(); });
            for (int k = 0; k < 4; ++k)
                frame(undone, [&] { window.action(QStringLiteral("undo"))->trigger(); });
        }
        std::printf("%.3f\t%llu\t%zu\t%.2f\t%.2f\t%.2f\t%.2f\t%.2f\t%.2f\t%.2f\t%.2f\t%.2f\t%.2f\t%.1f\n", open_s,
                    static_cast<unsigned long long>(d->rows()), d->conflicts(), worst(typed), median(typed),
                    worst(newline), median(newline), worst(joined), median(joined), worst(taken), median(taken),
                    worst(undone), median(undone), anon_mib() - anon_before);
        std::fflush(stdout);
        ok = d->conflicts_left() == d->conflicts() && !d->can_undo();
        QApplication::quit();
    });
    // The result is not saved: closing asks, and is answered Discard.
    verodyne::app::message_box::set_next_answer(QMessageBox::Discard);
    window.start();
    QApplication::exec();
    return ok ? 0 : 1;
}
