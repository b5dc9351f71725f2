// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How the program opens and reads the files it compares: the one way in to their bytes.
// Every other part goes through these: the loads (load.hpp, read whole or mapped into a
// FileBuffer), the windows (file_window.hpp, a regular file a window at a time, or a
// pipe, FIFO or device streamed), the identical check, the folder walk and the command
// line.

#include <atomic>
#include <cstdint>

struct stat;

namespace verodyne::engine {

// The reason given for a file that is a socket: its open fails with ENXIO ("No such
// device or address"), which says nothing of what the name is.
inline constexpr int error_is_socket = 0x10000;

// The words for a reason (errno or error_is_socket), as the messages show them.
[[nodiscard]] const char* reason_text(int error_number) noexcept;

// Opens a file for reading; a directory is refused here (EISDIR), before anything is
// read, and a socket is told as error_is_socket. With a stop to look at, a FIFO is opened
// without waiting for its writer and stays non-blocking: its reads then wait in poll(),
// which a stop can end. The descriptor, or -1 with the reason in `error`.
[[nodiscard]] int open_for_reading(const char* name, int& error, const std::atomic<bool>* stop) noexcept;

// Opens a regular file for reading, `name` relative to the open folder `dir` (AT_FDCWD:
// the current one). The open never waits (a FIFO put in the file's place meanwhile),
// never takes a terminal, and with `follow` false does not follow a symbolic link
// (ELOOP). A directory gives EISDIR, anything else that is not a regular file EINVAL.
// The descriptor, or -1 with the reason in `error`; `st`, when given, gets the file's
// status.
[[nodiscard]] int open_regular(int dir, const char* name, bool follow, int& error,
                               struct stat* st = nullptr) noexcept;

inline constexpr std::int64_t read_failed = -1;
inline constexpr std::int64_t read_stopped = -2;

// Reads from the file's position until `want` bytes are in or the file ends; returns the
// count read, or read_failed (with `error`) or read_stopped. With a stop, each read waits
// in poll() until the file can be read or the stop is raised, and reads at most 16 MiB.
[[nodiscard]] std::int64_t read_fully(int fd, unsigned char* to, std::uint64_t want, int& error,
                                      const std::atomic<bool>* stop) noexcept;

// Reads `want` bytes from `offset` on, fewer only where the file ends; the count read, or
// read_failed (with `error`). The file's position is left alone.
[[nodiscard]] std::int64_t read_fully_at(int fd, unsigned char* to, std::uint64_t want, std::uint64_t offset,
                                         int& error) noexcept;

} // namespace verodyne::engine
