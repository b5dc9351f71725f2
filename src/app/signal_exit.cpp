// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/signal_exit.hpp"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace verodyne::app {

namespace {

constexpr int signals_taken[] = {SIGTERM, SIGINT, SIGHUP};

// The pipe from the handler to the event loop: the handler writes the signal's number,
// the only thing it may safely do.
int pipe_ends[2] = {-1, -1};
struct sigaction previous[3] = {};
bool installed[3] = {};

extern "C" void on_signal(int number)
{
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(number);
    [[maybe_unused]] const ssize_t n = ::write(pipe_ends[1], &byte, 1);
    errno = saved;
}

} // namespace

SignalExit::SignalExit()
{
    if (::pipe2(pipe_ends, O_CLOEXEC | O_NONBLOCK) != 0) {
        pipe_ends[0] = pipe_ends[1] = -1;
        return;
    }
    notifier_ = new QSocketNotifier(pipe_ends[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &SignalExit::take);
    for (std::size_t i = 0; i < std::size(signals_taken); ++i) {
        struct sigaction now {};
        if (::sigaction(signals_taken[i], nullptr, &now) != 0 || now.sa_handler == SIG_IGN)
            continue;
        struct sigaction action {};
        action.sa_handler = on_signal;
        sigemptyset(&action.sa_mask);
        // The handler goes with the first signal: a second one ends the program at once.
        action.sa_flags = SA_RESTART | SA_RESETHAND;
        installed[i] = ::sigaction(signals_taken[i], &action, &previous[i]) == 0;
    }
}

SignalExit::~SignalExit()
{
    for (std::size_t i = 0; i < std::size(signals_taken); ++i)
        if (installed[i]) {
            struct sigaction now {};
            // Put back what was there, unless the first signal has done so already.
            if (::sigaction(signals_taken[i], nullptr, &now) == 0 && now.sa_handler == on_signal)
                ::sigaction(signals_taken[i], &previous[i], nullptr);
            installed[i] = false;
        }
    delete notifier_;
    for (int& fd : pipe_ends) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

void SignalExit::take()
{
    unsigned char byte = 0;
    while (::read(pipe_ends[0], &byte, 1) == 1)
        if (received_ == 0)
            received_ = byte;
    // Every event loop ends, a modal dialog's as well: the program then ends as after Exit.
    QCoreApplication::exit(0);
}

} // namespace verodyne::app
