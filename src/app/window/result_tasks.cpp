// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window/result_tasks.hpp"

#include "app/dialogs/message_box.hpp"
#include "app/dialogs/print_dialogs.hpp"
#include "app/results/printed_pages.hpp"
#include "app/results/printouts.hpp"
#include "app/window/save_file.hpp"
#include "app/window/status_panel.hpp"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMainWindow>
#include <QPaintEngine>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include <cstdlib>
#include <utility>

namespace verodyne::app {

// The texts the window had before its tasks moved here keep their context, and so their
// translations.

namespace {

// The first lines of a printout, as bytes, for the print preview: it takes no more once
// it holds `limit` lines, which ends the printout's making there.
class PreviewLines final : public PrintOutput {
public:
    explicit PreviewLines(std::size_t limit) : limit_(limit) {}
    // The limit is tested before a byte is taken, not when a newline is counted, so a printout of
    // exactly `limit` lines does not count as cut short. With a limit of 2, "a\nb\n" is taken
    // whole and full() stays false; a further "c" sets full_ and is refused.
    bool write(const char* bytes, std::size_t count) override
    {
        for (std::size_t i = 0; i < count; ++i) {
            if (lines_ == limit_) {
                full_ = true;
                return false;
            }
            bytes_.push_back(bytes[i]);
            if (bytes[i] == '\n')
                ++lines_;
        }
        return true;
    }
    [[nodiscard]] bool full() const noexcept { return full_; }
    [[nodiscard]] const std::string& bytes() const noexcept { return bytes_; }

private:
    std::size_t limit_;
    std::size_t lines_ = 0;
    bool full_ = false;
    std::string bytes_;
};

// Whether prints go to the printer device's file (VERODYNE_PRN) rather than through the
// system's print dialog.
bool printer_file_named()
{
    const char* file = std::getenv("VERODYNE_PRN");
    // A variable that is set but empty counts as not set.
    return file != nullptr && *file != '\0';
}

} // namespace

ResultTasks::ResultTasks(QMainWindow& window, StatusPanel& status, Hooks hooks)
    : QObject(&window), window_(window), status_(status), hooks_(std::move(hooks)), runner_(new LongTask(this))
{
    // The old message has to be read before task_started() puts the task's text over it. A value
    // in status_before_ also marks that busy(true) has been sent.
    connect(runner_, &LongTask::started, this, [this] {
        hooks_.busy(true);
        status_before_ = status_.message();
        status_.task_started(task_text_, [this] { runner_->stop(); });
    });
    connect(runner_, &LongTask::progressed, this,
            [this](quint64 done, quint64 total) { status_.task_progress(done, total); });
    connect(runner_, &LongTask::finished, this, [this] {
        // Without a `started` before it there is nothing to restore, and busy(false) is sent only
        // to pair an earlier busy(true).
        if (status_before_) {
            // The status says what it said before, unless the task's end said otherwise.
            const QString before = *std::exchange(status_before_, std::nullopt);
            // A message still equal to task_text_ means nobody reported an end, so the old message
            // returns; a text such as "Printing was stopped." differs and stays.
            status_.task_finished(status_.message() == task_text_ ? before : status_.message());
            hooks_.busy(false);
        }
    });
}

// The runner is a child object, which ~QObject deletes only after hooks_, printer_ and the other
// members are gone, so the task has to be ended here, while they still exist.
ResultTasks::~ResultTasks()
{
    // The worker ends before the pages and printers it reads.
    close();
}

bool ResultTasks::run(const QString& what, const QString& text, LongWork work)
{
    task_text_ = text;
    // While a comparison runs its results grow: a task then reads them at once.
    return runner_->run(what, std::move(work), !hooks_.idle());
}

// The text must differ from task_text_, or the `finished` handler takes it for the running text
// and puts the earlier message back.
void ResultTasks::show_end(const QString& text)
{
    status_.show_text(text);
}

// True tells that a running task was asked to stop, not that it has ended: its end is still
// reported through the `finished` handler.
bool ResultTasks::stop()
{
    if (!runner_->running())
        return false;
    runner_->stop();
    return true;
}

void ResultTasks::close()
{
    // The literal has to match the name save() gives to run(); under another name a save would be
    // stopped at closing like the other tasks.
    if (runner_->running())
        runner_->wait(runner_->what() != QLatin1String("save"));
}

void ResultTasks::find(const QString& needle, bool match_case, bool forward, std::function<void(const QString&)> told)
{
    run(QStringLiteral("find"), tr("Finding \u201c%1\u201d\u2026").arg(needle),
        hooks_.shown().find(needle, match_case, forward, std::move(told)));
}

void ResultTasks::copy()
{
    const ResultBytes bytes = hooks_.shown().selection();
    // No write function means nothing to copy: no task starts and the clipboard keeps what it has.
    if (!bytes.write)
        return;
    // The work has two halves, as in the tasks below: the outer function may run on the worker and
    // touches no widget, and the function it returns does what needs the window, here the
    // clipboard and the status. `bytes` is captured by value because copy() may return before the
    // work is done.
    run(QStringLiteral("copy"), tr("Copying\u2026"),
        {bytes.units, [this, bytes](TaskControl& control) -> TaskFinish {
             std::string out;
             QString reason;
             const bool made = bytes.write(
                 [&out](std::string_view piece) {
                     out.append(piece);
                     return true;
                 },
                 control, reason);
             // Asked before the result is looked at, since `out` may hold part of the selection
             // after a Stop, and that part must not reach the clipboard.
             if (control.stopped())
                 return [this] { show_end(tr("Copying was stopped: the clipboard is as it was.")); };
             // An empty finish leaves the clipboard alone, where setting an empty text would wipe
             // it.
             if (!made || out.empty())
                 return {};
             // Made into the clipboard's text here too: a large selection takes a while.
             auto text = std::make_shared<QString>(QString::fromUtf8(out.data(), static_cast<qsizetype>(out.size())));
             return [text] { QGuiApplication::clipboard()->setText(*text); };
         }});
}

void ResultTasks::save(const QString& name)
{
    const ResultBytes bytes = hooks_.shown().saved();
    run(QStringLiteral("save"),
        QCoreApplication::translate("verodyne::app::MainWindow", "Saving the differences to %1\u2026").arg(name),
        {bytes.units, [this, name, bytes](TaskControl& control) -> TaskFinish {
             QString reason;
             const bool saved = save_bytes(name, bytes, control, reason);
             // A Stop that comes once the file has taken its name is too late: the save succeeded
             // and is reported so.
             const bool stopped = !saved && control.stopped();
             return [this, name, saved, stopped, reason] {
                 if (saved)
                     show_end(
                         QCoreApplication::translate("verodyne::app::MainWindow", "The differences are saved to %1.")
                             .arg(name));
                 else if (stopped)
                     show_end(tr("The save was stopped: %1 is as it was.").arg(name));
                 else
                     message_box::show(
                         &window_, QMessageBox::Critical,
                         QCoreApplication::translate("verodyne::app::MainWindow", "Save Error"),
                         QCoreApplication::translate("verodyne::app::MainWindow", "%1 cannot be written: %2")
                             .arg(name, reason),
                         QMessageBox::Ok);
             };
         }});
}

void ResultTasks::print()
{
    if (printer_file_named()) {
        print_to_device_beside(hooks_.shown().printout(hooks_.names()));
        return;
    }
    // Asked only to learn whether there is anything to print, so that no dialog opens for nothing.
    // The callback below asks for the printout again and so prints what the page shows when the
    // choice is made.
    if (!hooks_.shown().printout(hooks_.names()).write)
        return;
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    if (!printer->isValid()) {
        // No printing through the system here: the print command, as ever.
        print_to_device_beside(hooks_.shown().printout(hooks_.names()));
        return;
    }
    // Keeps the printer alive after print() returns, while the dialog works on it by reference;
    // the next Print through the dialog replaces it.
    printer_ = printer;
    print_dialog::choose(&window_, *printer,
                         [this, printer] { print_to_printer(hooks_.shown().printout(hooks_.names()), printer); });
}

void ResultTasks::print_to_device_beside(const Printout& printout)
{
    if (!printout.write)
        return;
    // `write` is copied into the work because the callers pass a temporary Printout, which may be
    // gone before the worker calls it.
    run(QStringLiteral("print"), tr("Printing\u2026"),
        {printout.units, [this, write = printout.write](TaskControl& control) -> TaskFinish {
             Phrase error;
             const bool printed = print_to_device(write, control, error);
             const bool stopped = control.stopped();
             return [this, printed, stopped, error] {
                 // The Stop is looked at first, so that a print the user ended brings up no error
                 // box.
                 if (stopped)
                     show_end(tr("Printing was stopped."));
                 else if (!printed)
                     message_box::show(&window_, QMessageBox::Critical,
                                       QCoreApplication::translate("verodyne::app::MainWindow", "Print Error"),
                                       hooks_.text(error), QMessageBox::Ok);
             };
         }});
}

void ResultTasks::print_to_printer(Printout printout, std::shared_ptr<QPrinter> printer)
{
    if (!printout.write || !printer)
        return;
    // A printer that makes its copies itself (a print queue) gets the pages once.
    const int copies = printer->supportsMultipleCopies() ? 1 : std::max(1, printer->copyCount());
    // Every copy made here writes the whole printout again, so the size of the work grows with
    // them: 400 units in 3 copies count as 1200. With a printer that makes its own copies it stays
    // 400.
    run(QStringLiteral("print"), tr("Printing\u2026"),
        {printout.units * static_cast<std::uint64_t>(copies),
         [this, printer, copies, write = printout.write, font = printout_font()](TaskControl& control) -> TaskFinish {
             // `font` was fetched when the lambda was made, on the calling thread; the worker only
             // uses the value.
             PagePainter pages(*printer, font);
             Phrase error;
             bool printed = pages.begin();
             // A failed begin() skips the loop, and a copy that fails or is stopped keeps the
             // later ones from starting.
             for (int copy = 0; printed && copy < copies; ++copy) {
                 // Called between copies only: 3 copies make two calls.
                 if (copy > 0)
                     pages.next_copy();
                 printed = write(pages, control, error);
             }
             const bool stopped = control.stopped();
             // The abort has to come while the pages are still being painted, since end() would
             // otherwise complete the job and let the pages so far go to the printer.
             if (stopped)
                 printer->abort();
             // end() stands on the left so that it runs even when printing has already failed; the
             // other way round, && would skip it.
             printed = pages.end() && printed;
             // begin() and end() fail without giving a Phrase. `error` then has an empty source,
             // and the box shows the general text about the printer instead.
             return [this, printed, stopped, error] {
                 if (stopped)
                     show_end(tr("Printing was stopped."));
                 else if (!printed)
                     message_box::show(&window_, QMessageBox::Critical,
                                       QCoreApplication::translate("verodyne::app::MainWindow", "Print Error"),
                                       *error.source != '\0' ? hooks_.text(error)
                                                             : tr("The printer could not print the pages."),
                                       QMessageBox::Ok);
             };
         }});
}

void ResultTasks::print_preview()
{
    const Printout printout = hooks_.shown().printout(hooks_.names());
    if (!printout.write)
        return;
    run(QStringLiteral("preview"), tr("Making the print preview\u2026"),
        // Sized by the whole printout: Side by Side makes its whole diff before the first
        // line.
        {printout.units, [this, write = printout.write](TaskControl& control) -> TaskFinish {
             // Shared because the lines outlive this work: the finish hands them to the preview's
             // paint callback, which reads them each time it draws.
             auto lines = std::make_shared<PreviewLines>(preview_lines);
             Phrase error;
             // write() also returns false when the lines refuse more, so full() turns that case
             // into a success. A printout of 2501 lines is cut at the first byte of the last one
             // and is still a good preview.
             const bool made = write(*lines, control, error) || lines->full();
             const bool stopped = control.stopped();
             return [this, lines, made, stopped, error] {
                 if (stopped) {
                     show_end(tr("The print preview was stopped."));
                     return;
                 }
                 if (!made) {
                     message_box::show(&window_, QMessageBox::Critical,
                                       QCoreApplication::translate("verodyne::app::MainWindow", "Print Error"),
                                       hooks_.text(error), QMessageBox::Ok);
                     return;
                 }
                 // The preview draws the pages on the window thread, again whenever its page
                 // setup changes: it holds the first pages of a large printout only.
                 // The printer lives with the dialog's painting, which goes with the dialog.
                 auto preview_printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
                 preview_ = print_dialog::preview(
                     &window_, *preview_printer, [this, lines, preview_printer](QPrinter& printer) {
                         // The preview's own Print: the whole printout, on the worker, onto
                         // the printer the preview was set up with.
                         if (printer.paintEngine() == nullptr ||
                             printer.paintEngine()->type() != QPaintEngine::Picture) {
                             // The printout is asked for afresh because `lines` may hold only its
                             // beginning.
                             print_to_printer(hooks_.shown().printout(hooks_.names()), preview_printer);
                             return;
                         }
                         PagePainter pages(printer, printout_font());
                         if (pages.begin()) {
                             pages.write(lines->bytes().data(), lines->bytes().size());
                             pages.end();
                         }
                         // The title comes after the drawing, as the page count is known only then
                         // and changes with the page setup. The pointer is null while
                         // print_dialog::preview() has not yet returned, and again once the dialog
                         // is deleted.
                         if (preview_)
                             preview_->setWindowTitle(
                                 lines->full()
                                     ? tr("Print Preview: the first %1 pages of the printout").arg(pages.pages())
                                     : tr("Print Preview"));
                     });
                 // open() returns at once, so the task can end while the preview is still on
                 // screen; exec() would hold this finish until the dialog closed.
                 preview_->open();
             };
         }});
}

} // namespace verodyne::app
