// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/file_replacement.hpp"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace verodyne::engine {

// Prepares a temporary file beside the target, fills it and swaps it in by rename. The constructor
// settles the names, the mode and the owner, write() appends, commit() finishes, and the
// destructor clears away what was not committed. Once error_ is set, write() and commit() refuse
// to go on, so a caller can check error() once at the end.
FileReplacement::FileReplacement(const std::string& name) : target_(name)
{
    struct stat st {};
    if (::lstat(name.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        char* real = ::realpath(name.c_str(), nullptr);
        if (real != nullptr) {
            target_ = real;
            std::free(real);
        }
    }
    // "a/b.txt" splits into "a/" and "b.txt", which makes the template "a/.b.txt.XXXXXX"; sharing
    // the folder keeps the rename within one file system.
    const std::size_t slash = target_.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : target_.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? target_ : target_.substr(slash + 1);
    temp_ = folder + "." + base + ".XXXXXX";
    // The X's are overwritten in place, so temp_ then holds the real name that unlink and rename
    // need.
    fd_ = ::mkostemp(temp_.data(), O_CLOEXEC);
    if (fd_ < 0) {
        error_ = errno;
        return;
    }
    created_ = true;
    // The permissions of the file replaced, else those of a new file.
    if (::stat(target_.c_str(), &st) == 0) {
        mode_ = st.st_mode & 07777;
        keep_owner_ = ::geteuid() == 0;
        owner_ = st.st_uid;
        group_ = st.st_gid;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        // With a umask of 022 this gives 0644.
        mode_ = 0666 & ~mask;
    }
}

FileReplacement::~FileReplacement()
{
    if (fd_ >= 0)
        ::close(fd_);
    // Tests created_, not fd_: commit() has already cleared fd_ when a close or rename fails.
    if (created_ && !done_)
        ::unlink(temp_.c_str());
}

bool FileReplacement::write(std::string_view bytes)
{
    if (fd_ < 0 || error_ != 0)
        return false;
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            error_ = errno;
            return false;
        }
        // After a short write, say 4 bytes of 10, the loop goes on with the other 6.
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool FileReplacement::commit()
{
    if (fd_ < 0 || error_ != 0)
        return false;
    // Owner before mode, since a change of owner can clear set-ID bits: 04755 would end as 0755.
    if (keep_owner_ && ::fchown(fd_, owner_, group_) != 0) {
        error_ = errno;
        return false;
    }
    if (::fchmod(fd_, mode_) != 0 || ::fsync(fd_) != 0) {
        error_ = errno;
        return false;
    }
    const int fd = fd_;
    // Cleared first, so that the destructor cannot close the same number again.
    fd_ = -1;
    if (::close(fd) != 0) {
        error_ = errno;
        return false;
    }
    if (::rename(temp_.c_str(), target_.c_str()) != 0) {
        error_ = errno;
        return false;
    }
    done_ = true;
    // The rename reaches the disk with its folder.
    const std::size_t slash = target_.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : target_.substr(0, slash + 1);
    if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        // EINVAL means the file system cannot sync a folder, which does not count as a failure.
        if (::fsync(dir) != 0 && errno != EINVAL)
            error_ = errno;
        ::close(dir);
    }
    return error_ == 0;
}

int replace_file(const std::string& name, std::string_view bytes)
{
    FileReplacement file(name);
    if (file.write(bytes))
        file.commit();
    return file.error();
}

} // namespace verodyne::engine
