// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window/status_panel.hpp"

#include "app/accessible_events.hpp"

#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QStatusBar>
#include <QToolButton>

namespace verodyne::app {

namespace {

constexpr int ticks_per_second = 5;
// The bar counts in fixed steps because QProgressBar takes int values, while the amounts done and
// total are 64-bit.
constexpr int bar_steps = 1000;

QString mode_text(Mode mode)
{
    switch (mode) {
    case Mode::text:
        return StatusPanel::tr("Comparing text");
    case Mode::hex:
        return StatusPanel::tr("Comparing hex");
    case Mode::checksum:
        return StatusPanel::tr("Comparing checksums");
    }
    return {};
}

QString time_text(qint64 ms)
{
    if (ms < 60000)
        return StatusPanel::tr("%1 s").arg(QLocale().toString(static_cast<double>(ms) / 1000.0, 'f', 1));
    // Whole seconds from a minute on, the rest dropped: 125400 ms gives "2:05". Hours are not
    // split off, so one hour reads "60:00".
    const qint64 s = ms / 1000;
    return QStringLiteral("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

StatusPanel::StatusPanel(QStatusBar* bar, ProgressQuery progress)
    : QObject(bar), progress_(std::move(progress)), message_(new QLabel(bar)), bar_(new QProgressBar(bar)),
      elapsed_(new QLabel(bar)), stop_(new QToolButton(bar))
{
    message_->setObjectName(QStringLiteral("status_message"));
    bar_->setObjectName(QStringLiteral("status_progress"));
    elapsed_->setObjectName(QStringLiteral("status_elapsed"));
    // Gives the empty label its accessible name from the start.
    set_message({});
    bar_->setAccessibleName(tr("Progress"));
    elapsed_->setAccessibleName(tr("Time taken"));
    bar->addWidget(message_, 1);
    bar->addPermanentWidget(bar_);
    bar->addPermanentWidget(stop_);
    bar->addPermanentWidget(elapsed_);
    stop_->setObjectName(QStringLiteral("status_stop"));
    stop_->setText(tr("Stop"));
    stop_->setToolTip(tr("Stop (Esc)"));
    stop_->hide();
    connect(stop_, &QToolButton::clicked, this, [this] {
        // task_finished() empties the function, so a click without a task does nothing.
        if (stop_task_)
            stop_task_();
    });
    bar_->setRange(0, bar_steps);
    bar_->setMaximumWidth(240);
    bar_->setTextVisible(false);
    bar_->hide();
    timer_.setInterval(1000 / ticks_per_second);
    connect(&timer_, &QTimer::timeout, this, &StatusPanel::tick);
}

void StatusPanel::set_message(const QString& text)
{
    message_->setText(text);
    // A screen reader reads the text itself as the label's name (and is told when it
    // changes); an empty label is still the status.
    message_->setAccessibleName(text.isEmpty() ? tr("Status") : text);
    message_->setAccessibleDescription(tr("Status"));
    QAccessibleEvent renamed(message_, QAccessible::NameChanged);
    accessible_events::note(renamed);
}

void StatusPanel::started(Mode mode)
{
    set_message(mode_text(mode));
    bar_->setValue(0);
    bar_->show();
    // Starts again from zero for each comparison; finished() reads the total time from it.
    clock_.start();
    elapsed_->setText(time_text(0));
    timer_.start();
}

void StatusPanel::finished(const QString& text)
{
    timer_.stop();
    bar_->hide();
    // The clock is invalid until the first started(), and the time label is then left alone.
    if (clock_.isValid())
        elapsed_->setText(time_text(clock_.elapsed()));
    set_message(text);
}

void StatusPanel::show_text(const QString& text)
{
    set_message(text);
}

void StatusPanel::tick()
{
    elapsed_->setText(time_text(clock_.elapsed()));
    std::uint64_t done = 0;
    std::uint64_t total = 0;
    // The time above goes on even when there is no progress to show.
    if (!progress_(done, total))
        return;
    if (total == 0) {
        // Still loading, or a whole that is not known: a busy bar.
        if (bar_->maximum() != 0)
            bar_->setRange(0, 0);
        return;
    }
    // The total has become known after a busy spell: the normal range must return before a value
    // is set.
    if (bar_->maximum() == 0)
        bar_->setRange(0, bar_steps);
    // `done` is held to `total`, so the bar cannot pass its end: 300 of 1200 gives step 250, and
    // 1300 of 1200 gives 1000.
    const double part = static_cast<double>(std::min(done, total)) / static_cast<double>(total);
    bar_->setValue(static_cast<int>(part * bar_steps));
}

void StatusPanel::task_started(const QString& text, std::function<void()> stop)
{
    // Stored before the button is shown, so that a click finds it.
    stop_task_ = std::move(stop);
    set_message(text);
    // A comparison may have left the bar in its busy state, with a range of 0 to 0, where no value
    // would show.
    bar_->setRange(0, bar_steps);
    bar_->setValue(0);
    bar_->show();
    stop_->show();
}

void StatusPanel::task_progress(std::uint64_t done, std::uint64_t total)
{
    // A zero total cannot be divided by. The Stop button is hidden when a task ends, so a report
    // arriving late does not move a bar that may belong to a comparison.
    if (total == 0 || !stop_->isVisible())
        return;
    const double part = static_cast<double>(std::min(done, total)) / static_cast<double>(total);
    bar_->setValue(static_cast<int>(part * bar_steps));
}

void StatusPanel::task_finished(const QString& text)
{
    // Also lets go of whatever the function had captured.
    stop_task_ = nullptr;
    stop_->hide();
    // The timer runs for the length of a comparison, which still needs the bar when a task ends
    // beside it.
    if (!timer_.isActive())
        bar_->hide();
    set_message(text);
}

QAbstractButton* StatusPanel::stop_button() const noexcept
{
    return stop_;
}

QString StatusPanel::message() const
{
    return message_->text();
}

QString StatusPanel::elapsed() const
{
    return elapsed_->text();
}

} // namespace verodyne::app
