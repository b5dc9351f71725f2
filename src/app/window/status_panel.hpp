// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The status bar of the main window: while a comparison runs its mode, a progress bar
// and the time it has taken, a few times a second; at its end what it found ("12
// deleted, 7 inserted", "The files are identical") or how far a stopped one got.

#include "app/settings/settings.hpp"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <functional>

class QAbstractButton;
class QLabel;
class QToolButton;
class QProgressBar;
class QStatusBar;

namespace verodyne::app {

class StatusPanel final : public QObject {
    Q_OBJECT
public:
    // `progress` answers how far the running comparison has got (false while idle).
    using ProgressQuery = std::function<bool(std::uint64_t& done, std::uint64_t& total)>;
    StatusPanel(QStatusBar* bar, ProgressQuery progress);

    void started(Mode mode);
    // The comparison has ended: `text` tells how.
    void finished(const QString& text);
    // Puts `text` in the message part (a folder comparison's progress).
    void show_text(const QString& text);

    // A long task of the results runs on its worker: `text` says what it does, the bar
    // shows how far it has got and the Stop button beside it (or Esc) stops it.
    void task_started(const QString& text, std::function<void()> stop);
    void task_progress(std::uint64_t done, std::uint64_t total);
    // The task has ended: the message part says `text`.
    void task_finished(const QString& text);
    [[nodiscard]] QAbstractButton* stop_button() const noexcept;

    [[nodiscard]] QString message() const;
    [[nodiscard]] QString elapsed() const;
    [[nodiscard]] QProgressBar* progress_bar() const noexcept { return bar_; }

private:
    void tick();
    void set_message(const QString& text);

    ProgressQuery progress_;
    QLabel* message_;
    QProgressBar* bar_;
    QLabel* elapsed_;
    QToolButton* stop_;
    std::function<void()> stop_task_;
    QTimer timer_;
    QElapsedTimer clock_;
};

} // namespace verodyne::app
