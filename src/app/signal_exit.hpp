// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The signals that ask a program to end (SIGTERM at logout or from kill, SIGINT from
// Ctrl+C, SIGHUP when the terminal closes) end the window program as its Exit does: the
// event loop ends, the worker is stopped and the settings are written, status 0.

#include <QObject>

class QSocketNotifier;

namespace verodyne::app {

class SignalExit : public QObject {
public:
    // Takes the three signals over (a signal that is ignored stays ignored, as for a
    // program started with nohup) while the object lives. A second signal of a kind
    // ends the program as it would without this.
    SignalExit();
    ~SignalExit() override;
    SignalExit(const SignalExit&) = delete;
    SignalExit& operator=(const SignalExit&) = delete;

    // The signal that asked for the end, 0 while none has.
    [[nodiscard]] int received() const noexcept { return received_; }

private:
    void take();

    QSocketNotifier* notifier_ = nullptr;
    int received_ = 0;
};

} // namespace verodyne::app
