#pragma once
// Reading the Old File and the New File whole into memory.

#include "engine/file_buffer.hpp"

#include <atomic>
#include <cstddef>
#include <string>

namespace verodyne::engine {

// The window program keeps each file name in a buffer of this size: the system's limit
// for a path (4,095 bytes) and the terminator.
inline constexpr std::size_t name_buffer_size = 4096;

// Copies `name` (none counts as empty) into a name buffer. A name longer than the buffer
// holds is never cut, as a cut name could open another file: the buffer is left empty
// and the answer is false.
bool set_name(char (&buffer)[name_buffer_size], const char* name) noexcept;

// Turns the bytes a to z of a zero-terminated name into A to Z, in place; every other
// byte (those from 0x80 up included) stays as it is.
void upper_case_name(char* name) noexcept;

// The reason given for a file that is a socket: its open fails with ENXIO ("No such
// device or address"), which says nothing of what the name is.
inline constexpr int error_is_socket = 0x10000;

// The words for a reason (errno or error_is_socket), as the messages show them.
[[nodiscard]] const char* reason_text(int error_number) noexcept;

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
    read,      // read into buffers of our own (the window program's way: nothing can
               // change the bytes under a running comparison)
    map_large, // large regular files are mapped instead of read: no copy, but a file that
               // shrinks while it is compared raises SIGBUS (the command line's way)
};

// With `stop`, the load looks at it between reads of at most 16 MiB and while it waits
// for a pipe or a FIFO (also for a FIFO's writer to come), and ends as stopped when it
// is raised. Mapping a large file is not interrupted.
[[nodiscard]] LoadResult load_files(const char* old_name, const char* new_name, LoadMethod method = LoadMethod::read,
                                    const std::atomic<bool>* stop = nullptr);

// The window program's load: both name buffers are upper-cased in place (that form is
// what the printouts show), while the files are opened under the names as typed.
[[nodiscard]] LoadResult load_named_files(char* old_name_buffer, char* new_name_buffer);

} // namespace verodyne::engine
