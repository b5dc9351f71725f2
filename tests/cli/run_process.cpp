// SPDX-License-Identifier: GPL-3.0-or-later
#include "run_process.hpp"

#include <cerrno>
#include <csignal>
#include <ostream>
#include <poll.h>
#include <spawn.h>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>

// Starts a child process with both outputs on pipes, collects them until both pipes have ended,
// then waits for the child and reports how it ended. The two pipes are read in one poll loop,
// because reading one to its end first could leave the child stuck on the other when that is full.
// The rest turns command lines and results into text for the messages of failed checks.
extern char** environ;

namespace verodyne::test {

ProcessResult run_process(const std::vector<std::string>& argv, std::size_t read_limit,
                          const std::function<void()>& on_first_output)
{
    int out[2], err[2];
    if (::pipe(out) != 0 || ::pipe(err) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    // The child must not keep the read ends. While it held one itself, closing the pipe on this
    // side would never give it a broken pipe.
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, err[0]);
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    // An ignored signal stays ignored in a started program, so SIGPIPE is set back to its default
    // here; the attribute counts only with the flag below.
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, args[0], &actions, &attributes, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(out[1]);
    ::close(err[1]);
    ProcessResult r;
    if (rc != 0) {
        ::close(out[0]);
        ::close(err[0]);
        return r;
    }
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    int open_fds = 2;
    char buf[65536];
    // Ends only because this process has closed its own write ends above: a pipe reports its end
    // once no write end is open.
    while (open_fds > 0) {
        if (::poll(fds, 2, -1) < 0 && errno != EINTR)
            break;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0)
                continue;
            const ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
            if (n > 0) {
                (i == 0 ? r.out : r.err).append(buf, static_cast<std::size_t>(n));
                // The sizes agree only for the first read: 5 bytes give 5 == 5, and 3 more give 8
                // against 3.
                if (i == 0 && on_first_output && r.out.size() == static_cast<std::size_t>(n))
                    on_first_output();
            }
            const bool limit_reached = i == 0 && read_limit > 0 && r.out.size() >= read_limit;
            if (n <= 0 || limit_reached) {
                ::close(fds[i].fd);
                // poll skips a negative descriptor, so the other pipe can still be read to its
                // end.
                fds[i].fd = -1;
                --open_fds;
            }
        }
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return r;
}

std::string shown(const std::vector<std::string>& words)
{
    std::string line;
    for (const std::string& word : words) {
        if (!line.empty())
            line += ' ';
        bool plain = !word.empty();
        for (const char c : word)
            plain = plain && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                              std::string_view("-_./=:+,").find(c) != std::string_view::npos);
        line += plain ? word : "'" + word + "'";
    }
    return line;
}

void PrintTo(const ProcessResult& result, std::ostream* os)
{
    if (result.signal != 0)
        *os << "ended by signal " << result.signal;
    else
        *os << "status " << result.status;
    *os << ", standard output \"" << result.out << "\", standard error \"" << result.err << "\"";
}

std::ostream& operator<<(std::ostream& os, const OutCase& c)
{
    return os << shown(c.args) << ": \"" << c.out << "\", status " << c.status;
}

} // namespace verodyne::test
