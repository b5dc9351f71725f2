// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/file_save.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace verodyne::engine {

namespace save_seam {
std::atomic<int> fail_before_rename{0};
} // namespace save_seam

namespace {

// The permissions a file made anew gets: 0666 less the umask, read from the process's
// status so that the umask is never changed (and so never wrong for another thread).
mode_t new_file_mode() noexcept
{
    mode_t mask = 022;
    if (std::FILE* f = std::fopen("/proc/self/status", "re")) {
        char line[256];
        while (std::fgets(line, sizeof line, f) != nullptr) {
            unsigned value = 0;
            if (std::sscanf(line, "Umask: %o", &value) == 1) {
                mask = static_cast<mode_t>(value);
                break;
            }
        }
        std::fclose(f);
    }
    return static_cast<mode_t>(0666 & ~mask);
}

} // namespace

int write_all(int fd, const void* bytes, std::size_t size) noexcept
{
    const auto* p = static_cast<const char*>(bytes);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return 0;
}

bool save_through_temporary(const std::string& name, const std::function<int(int fd)>& write, std::string& reason)
{
    const auto failed = [&reason](int error) {
        reason = std::strerror(error);
        return false;
    };
    std::string target = name;
    struct stat st {};
    if (::lstat(name.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        if (char* real = ::realpath(name.c_str(), nullptr)) {
            target = real;
            std::free(real);
        }
    }
    bool exists = false;
    if (::stat(target.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return failed(EISDIR);
        exists = true;
    } else if (errno != ENOENT) {
        return failed(errno);
    }
    const std::size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    std::string temporary = folder + "/." + base + ".XXXXXX";
    int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return failed(errno);
    const auto give_up = [&](int error) {
        if (fd >= 0)
            ::close(fd);
        ::unlink(temporary.c_str());
        return failed(error);
    };
    // The owner first: a change of owner takes away set-user-ID and set-group-ID bits.
    if (exists && ::geteuid() == 0 && ::fchown(fd, st.st_uid, st.st_gid) != 0)
        return give_up(errno);
    if (::fchmod(fd, exists ? st.st_mode & 07777 : new_file_mode()) != 0)
        return give_up(errno);
    if (const int error = write(fd); error != 0)
        return give_up(error);
    if (::fsync(fd) != 0)
        return give_up(errno);
    if (const int error = save_seam::fail_before_rename.load(); error != 0)
        return give_up(error);
    const int closed = ::close(fd);
    fd = -1;
    if (closed != 0)
        return give_up(errno);
    if (::rename(temporary.c_str(), target.c_str()) != 0)
        return give_up(errno);
    // The rename itself made lasting. Some file systems cannot flush a folder; the file
    // is in place by now either way.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        static_cast<void>(::fsync(dir));
        ::close(dir);
    }
    return true;
}

} // namespace verodyne::engine
