// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The long tasks of the results, on one runner: Find, Save Differences As, Print (to the
// printer device or the system's printer), Print Preview and Copy. Each asks the page in
// sight for its work; a large one runs on the worker while the window goes on answering,
// the status bar showing what runs, how far it has got and a Stop button; a small one,
// or one asked for while a comparison runs, runs at once.

#include "app/session/phrase.hpp"
#include "app/views/results_page.hpp"
#include "app/window/long_task.hpp"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QMainWindow;
class QPrinter;
#include <QPrintPreviewDialog>

namespace verodyne::app {

class StatusPanel;

class ResultTasks final : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        std::function<ResultsPage&()> shown;        // the page in sight
        std::function<PairNames()> names;           // the names in the fields
        std::function<bool()> idle;                 // no comparison runs: a task may go beside the window
        std::function<void(bool running)> busy;     // a task on the worker starts or ends
        std::function<QString(const Phrase&)> text; // a phrase of the program's own, translated
    };
    ResultTasks(QMainWindow& window, StatusPanel& status, Hooks hooks);
    ~ResultTasks() override;

    [[nodiscard]] LongTask& runner() noexcept { return *runner_; }
    // Runs `work` as the task `what`; `text` is what the status bar says while it runs
    // beside the window. False while another task runs.
    bool run(const QString& what, const QString& text, LongWork work);

    // File > Print: to the printer device when VERODYNE_PRN names a file, else through
    // the system's print dialog (or, where the system has no printing, to lp).
    void print();
    // File > Print Preview.
    void print_preview();
    // Save Differences As into `name` (asked for, and its replacement agreed, already).
    void save(const QString& name);
    // Ctrl+C: the selection of the page in sight onto the clipboard.
    void copy();
    // Find: the next or previous match; `told` gets the find bar's text.
    void find(const QString& needle, bool match_case, bool forward, std::function<void(const QString&)> told);
    // Stop; true when a task was running.
    bool stop();
    // The window closes: a save is waited for (its file written whole), any other task is
    // stopped.
    void close();

    // The open print preview, else null.
    [[nodiscard]] QPrintPreviewDialog* preview() const noexcept { return preview_; }
    // How many lines of the printout a preview holds at most (the first pages).
    static constexpr std::size_t preview_lines = 2500;

private:
    // The printout's bytes as they are to the printer device (the file VERODYNE_PRN names,
    // or the print command lp).
    void print_to_device_beside(const Printout& printout);
    // The printout on pages for the printer the print dialog chose.
    void print_to_printer(Printout printout, std::shared_ptr<QPrinter> printer);
    void show_end(const QString& text);

    QMainWindow& window_;
    StatusPanel& status_;
    Hooks hooks_;
    LongTask* runner_;
    std::optional<QString> status_before_; // what the status said before a task beside the window
    QString task_text_;                    // what it says while the task runs
    std::shared_ptr<QPrinter> printer_;    // of the latest print dialog (a running print holds its own)
    QPointer<QPrintPreviewDialog> preview_;
};

} // namespace verodyne::app
