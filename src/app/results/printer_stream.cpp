// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/results/printer_stream.hpp"

#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Carries a printout's bytes to a named file or through a pipe into a spawned lp, behind one stdio
// stream. open picks the target, write and printf fill the stream, and close ends it and collects
// lp's exit status. The first write failure stays in write_error_, so later writes are refused at
// once and close turns it into the reason. Only close can tell that a job went through, since
// buffered bytes and lp's status are settled there.
extern char** environ;

namespace verodyne::app {

PrinterStream::~PrinterStream()
{
    Phrase ignored;
    if (stream_ != nullptr)
        close(ignored);
}

bool PrinterStream::open(Phrase& error)
{
    // A print command that goes away must not take the program with it.
    std::signal(SIGPIPE, SIG_IGN);
    write_error_ = 0;
    const char* file = std::getenv("VERODYNE_PRN");
    if (file != nullptr && *file != '\0') {
        target_ = file;
        stream_ = std::fopen(file, "w");
        if (stream_ == nullptr) {
            // Kept at once: building the phrase may allocate and change errno.
            const int reason = errno;
            error = {VERODYNE_WINDOW_TEXT("The printer file %1 cannot be opened: %2"),
                     {target_, std::strerror(reason)}};
            return false;
        }
        return true;
    }

    target_ = "lp";
    int fds[2];
    // Close-on-exec keeps the write end out of lp, which would otherwise hold its own input open
    // and never see its end.
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        error = {VERODYNE_WINDOW_TEXT("The print command lp cannot be started: %1"), {std::strerror(errno)}};
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    char arg0[] = "lp";
    char* argv[] = {arg0, nullptr};
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, "lp", &actions, nullptr, argv, environ);
    // The read end is dropped here as well; if it stayed open, writing after lp's death would
    // block on a full pipe instead of failing with EPIPE.
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[0]);
    if (rc != 0) {
        ::close(fds[1]);
        error = {VERODYNE_WINDOW_TEXT("The print command lp cannot be started: %1"), {std::strerror(rc)}};
        return false;
    }
    // Set before fdopen, so that close reaps lp even when no stream could be made.
    lp_ = pid;
    stream_ = ::fdopen(fds[1], "w");
    if (stream_ == nullptr) {
        ::close(fds[1]);
        Phrase ignored;
        close(ignored);
        error = {VERODYNE_WINDOW_TEXT("The print command lp cannot be reached: %1"), {std::strerror(errno)}};
        return false;
    }
    return true;
}

bool PrinterStream::write(const char* bytes, std::size_t count)
{
    if (stream_ == nullptr || write_error_ != 0)
        return false;
    if (count > 0 && std::fwrite(bytes, 1, count, stream_) != count)
        write_error_ = errno != 0 ? errno : EIO;
    return write_error_ == 0;
}

bool PrinterStream::printf(const char* format, ...)
{
    if (stream_ == nullptr || write_error_ != 0)
        return false;
    va_list args;
    va_start(args, format);
    const int n = std::vfprintf(stream_, format, args);
    va_end(args);
    if (n < 0)
        write_error_ = errno != 0 ? errno : EIO;
    return write_error_ == 0;
}

void PrinterStream::abandon()
{
    // The signal goes first: closing the pipe before it would show lp a normal end of input and
    // let it queue the partial job.
    if (lp_ > 0)
        ::kill(lp_, SIGTERM);
    Phrase ignored;
    close(ignored);
}

bool PrinterStream::close(Phrase& error)
{
    bool ok = true;
    if (stream_ != nullptr) {
        // fclose flushes, so a full disk may show up only here. It also ends lp's input and so
        // must come before waitpid, or both processes would wait for each other.
        if (std::fclose(stream_) != 0 && write_error_ == 0)
            write_error_ = errno != 0 ? errno : EIO;
        stream_ = nullptr;
    }
    if (write_error_ != 0) {
        error = {VERODYNE_WINDOW_TEXT("Printing to %1 failed: %2"), {target_, std::strerror(write_error_)}};
        ok = false;
    }
    if (lp_ > 0) {
        int status = 0;
        while (::waitpid(lp_, &status, 0) < 0 && errno == EINTR) {
        }
        // Forgotten once reaped, so that no later call waits for or signals a reused process id.
        lp_ = -1;
        if (ok && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
            if (WIFEXITED(status))
                error = {VERODYNE_WINDOW_TEXT("The print command lp failed with status %1"),
                         {std::to_string(WEXITSTATUS(status))}};
            else
                error = VERODYNE_WINDOW_TEXT("The print command lp was ended by a signal");
            ok = false;
        }
    }
    return ok;
}

} // namespace verodyne::app
