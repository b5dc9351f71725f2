// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Loading the Old File and the New File whole: read into buffers of their own, or
// (large regular files) mapped. They are opened and read as reader.hpp says.

#include "engine/file_buffer.hpp"
#include "engine/probe.hpp"
#include "engine/reader.hpp"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

namespace verodyne::engine {

enum class LoadFailure {
    none,
    old_file, // the Old File cannot be opened or read
    new_file, // the New File cannot be opened or read
    stopped,  // the stop request ended the load (only when a stop was given)
};

struct LoadResult {
    LoadFailure failure = LoadFailure::none;
    bool out_of_memory = false; // the failing file's buffer could not be allotted
    int error_number = 0;       // the system's reason (errno, or error_is_socket) when a file failed
    FileBuffer old_file;
    FileBuffer new_file;

    [[nodiscard]] bool ok() const noexcept { return failure == LoadFailure::none; }
};

// Reads both files whole, the Old File first: when both fail only the Old File is
// reported. A directory or a read error counts as a file that cannot be opened.
// Pipes and files that report no size are read to their end. On success each buffer
// holds the file's bytes followed by one line feed; on failure neither is allotted.
enum class LoadMethod {
    read,      // read into buffers of our own: nothing can change the bytes under a
               // running comparison
    map_large, // large regular files are mapped instead of read: no copy, but a file that
               // shrinks while it is compared raises SIGBUS, which the mapping's guard
               // (map_guard.hpp) turns into zeros and a mark (how compare_files loads,
               // for the window program and the command line alike)
};

// With `stop`, the load looks at it between reads of at most 16 MiB and while it waits
// for a pipe or a FIFO (also for a FIFO's writer to come), and ends as stopped when it
// is raised. Mapping a large file is not interrupted. A probe may set the memory
// available.
[[nodiscard]] LoadResult load_files(const char* old_name, const char* new_name, LoadMethod method = LoadMethod::read,
                                    const std::atomic<bool>* stop = nullptr, const Probe* probe = nullptr);

} // namespace verodyne::engine
