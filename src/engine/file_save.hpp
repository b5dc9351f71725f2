// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Saving a file whole or not at all: the bytes go to a temporary file in the file's own
// folder, which is flushed to the disk and then renamed over the file, so that the name
// always holds either the old file or the new one.

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>

namespace verodyne::engine {

// Writes `name` through a temporary file beside it: `write` writes the bytes into the
// open temporary file and gives 0, or the errno of its failure. The new file keeps the
// old one's permission bits (and its owner and group when run as root; a new name gets
// the permissions the process's umask leaves), is flushed with fsync and renamed over
// `name`, and the folder is flushed after the rename. A symbolic link is written through
// to the file it names. False, with the system's reason (strerror), on failure: the
// temporary file is then removed and `name` left as it was.
bool save_through_temporary(const std::string& name, const std::function<int(int fd)>& write, std::string& reason);

// Writes `size` bytes to `fd`, going on after short writes and interruptions: 0, or the
// errno of the failure.
[[nodiscard]] int write_all(int fd, const void* bytes, std::size_t size) noexcept;

namespace save_seam {
// Tests: when not 0, a save fails with this errno just before its rename.
extern std::atomic<int> fail_before_rename;
} // namespace save_seam

} // namespace verodyne::engine
