// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window_system.hpp"

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <netdb.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace verodyne::app {

namespace {

// An empty value counts as unset, so a DISPLAY set to nothing is reported like a missing one.
bool is_set(const char* name)
{
    const char* v = std::getenv(name);
    return v != nullptr && *v != '\0';
}

// Makes one connection and closes it at once without sending a byte: that something accepts is all
// the caller needs to know. A failing socket() is false as well.
bool connects(int domain, const sockaddr* address, socklen_t length)
{
    const int fd = ::socket(domain, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool ok = ::connect(fd, address, length) == 0;
    ::close(fd);
    return ok;
}

// An X display "[host]:number[.screen]": its socket, local or over TCP.
bool x_display_answers(const std::string& display)
{
    // The last colon stands before the number, so colons within the host stay in the host, and
    // atoi stops at the dot: "localhost:10.0" gives host "localhost" and number 10.
    const std::size_t colon = display.rfind(':');
    if (colon == std::string::npos)
        return false;
    const std::string host = display.substr(0, colon);
    const int number = std::atoi(display.c_str() + colon + 1);
    if (host.empty() || host == "unix") {
        sockaddr_un local{};
        local.sun_family = AF_UNIX;
        const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
        std::strncpy(local.sun_path, path.c_str(), sizeof local.sun_path - 1);
        if (connects(AF_UNIX, reinterpret_cast<const sockaddr*>(&local), sizeof local))
            return true;
        // The abstract socket of the same name, which X servers also listen on.
        sockaddr_un abstract{};
        abstract.sun_family = AF_UNIX;
        std::memcpy(abstract.sun_path + 1, path.c_str(), path.size());
        // An abstract name begins with a zero byte and ends where the length says, not at a
        // terminator. For display 0 the path has 17 bytes, so the length is the offset of sun_path
        // plus 18; the size of the whole struct would name another socket.
        const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + path.size());
        if (connects(AF_UNIX, reinterpret_cast<const sockaddr*>(&abstract), length))
            return true;
        // An empty host means local sockets only; "unix" goes on to TCP on localhost.
        if (host.empty())
            return false;
    }
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    // Display 10 is looked for on port 6010.
    const std::string port = std::to_string(6000 + number);
    if (::getaddrinfo(host == "unix" ? "localhost" : host.c_str(), port.c_str(), &hints, &found) != 0)
        return false;
    bool ok = false;
    for (addrinfo* a = found; a != nullptr && !ok; a = a->ai_next)
        ok = connects(a->ai_family, a->ai_addr, a->ai_addrlen);
    ::freeaddrinfo(found);
    return ok;
}

} // namespace

std::string window_system_problem()
{
    if (is_set("QT_QPA_PLATFORM") || is_set("WAYLAND_DISPLAY"))
        return {};
    if (!is_set("DISPLAY"))
        return "no display found (neither DISPLAY nor WAYLAND_DISPLAY is set).";
    const std::string display = std::getenv("DISPLAY");
    if (!x_display_answers(display))
        return "the display " + display + " cannot be reached.";
    return {};
}

} // namespace verodyne::app
