// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A file written whole or not at all: the bytes go into a temporary file in the target's
// folder, which is synced and then renamed over the target, so that the target is always
// either the old file or the new one. The new file keeps the old one's permission bits
// (and its owner and group, for a program run as root); a name that is a symbolic link
// writes the file it points to. The folder is synced after the rename.

#include <string>
#include <string_view>
#include <sys/types.h>

namespace verodyne::engine {

class FileReplacement {
public:
    explicit FileReplacement(const std::string& name);
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;
    // A replacement not committed leaves the target as it was.
    ~FileReplacement();

    // The temporary file to write into; -1 when it could not be made (error() says why).
    [[nodiscard]] int fd() const noexcept { return fd_; }
    // The errno of the first step that failed, 0 while none has.
    [[nodiscard]] int error() const noexcept { return error_; }
    // The file replaced (a link's target).
    [[nodiscard]] const std::string& target() const noexcept { return target_; }

    // Writes all of `bytes`; false (with error()) when they could not be written.
    bool write(std::string_view bytes);
    // Puts the written file in place; false (with error()) when it could not be.
    bool commit();

private:
    std::string target_;
    std::string temp_;
    int fd_ = -1;
    int error_ = 0;
    mode_t mode_ = 0644;
    bool keep_owner_ = false;
    uid_t owner_ = 0;
    gid_t group_ = 0;
    bool created_ = false;
    bool done_ = false;
};

// Writes `bytes` into `name` through a FileReplacement; 0, else the errno of the step
// that failed.
[[nodiscard]] int replace_file(const std::string& name, std::string_view bytes);

} // namespace verodyne::engine
