// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/load.hpp"

#include "engine/file_descriptor.hpp"
#include "engine/memory.hpp"

#include <cerrno>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace verodyne::engine {

namespace {

using Fd = FileDescriptor;

enum class ReadStatus { ok, read_error, no_memory, stopped };

// Reads the whole file into `buffer`. A regular file is read in one go into a buffer of
// its reported size, when that fits in the memory the system has available; whatever
// follows (a file that grew, a pipe, a device, a /proc file that reports no size) is read
// on into a growing buffer. A file that does not end (such as /dev/zero) cannot be held:
// the buffer may grow to half of the memory that the system had for it (what is
// available now and what the buffer holds), and the read then ends as out of memory.
ReadStatus read_whole(int fd, FileBuffer& buffer, int& error, const std::atomic<bool>* stop,
                      const Probe* probe) noexcept
{
    struct stat st {};
    std::uint64_t expected = 0;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
        expected = static_cast<std::uint64_t>(st.st_size);
    if (!fits_in_memory(expected, probe) || !buffer.allot(expected)) {
        error = ENOMEM;
        return ReadStatus::no_memory;
    }
    std::uint64_t length = 0;
    for (;;) {
        // Always ask for at least one byte more than the room holds: the byte behind
        // the room (kept for the closing line feed) tells whether the file goes on.
        const std::uint64_t want = buffer.capacity() - length + 1;
        const std::int64_t n = read_fully(fd, buffer.data() + length, want, error, stop);
        if (n < 0) {
            buffer.release();
            return n == read_stopped ? ReadStatus::stopped : ReadStatus::read_error;
        }
        length += static_cast<std::uint64_t>(n);
        if (static_cast<std::uint64_t>(n) < want)
            break;
        const std::uint64_t more = buffer.capacity() < (1u << 16) ? (1u << 16) : buffer.capacity();
        const std::uint64_t available = available_memory(probe);
        const std::uint64_t bound = available / 2 + buffer.capacity() / 2;
        if (buffer.capacity() + more > bound || !buffer.reserve(buffer.capacity() + more)) {
            buffer.release();
            error = ENOMEM;
            return ReadStatus::no_memory;
        }
    }
    buffer.set_length(length);
    return ReadStatus::ok;
}

constexpr std::uint64_t parallel_from = std::uint64_t{8} << 20;

std::uint64_t reported_size(int fd) noexcept
{
    struct stat st {};
    return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
}

// Maps a regular file of at least this size; smaller ones are read. Reading costs a page
// fault, a zeroed page and a copy for every 4 KiB of the buffer, which on a virtual
// machine is about 1 ms a MiB; a mapping of pages that are in the page cache costs a
// small part of that, and less than a read from a few pages on.
constexpr std::uint64_t map_from = std::uint64_t{64} << 10;

bool map_if_large(int fd, FileBuffer& buffer) noexcept
{
    const std::uint64_t size = reported_size(fd);
    return size >= map_from && buffer.map(fd, size);
}

LoadResult fail(LoadFailure which, int error, ReadStatus status)
{
    LoadResult r;
    r.failure = status == ReadStatus::stopped ? LoadFailure::stopped : which;
    const bool no_memory = status == ReadStatus::no_memory;
    r.error_number = error;
    r.out_of_memory = no_memory;
    return r;
}

} // namespace

LoadResult load_files(const char* old_name, const char* new_name, LoadMethod method, const std::atomic<bool>* stop,
                      const Probe* probe)
{
    int error = 0;
    const int old_raw = open_for_reading(old_name, error, stop);
    if (old_raw < 0)
        return fail(LoadFailure::old_file, error, ReadStatus::read_error);
    const Fd old_fd(old_raw);
    const int new_raw = open_for_reading(new_name, error, stop);
    if (new_raw < 0)
        return fail(LoadFailure::new_file, error, ReadStatus::read_error);
    const Fd new_fd(new_raw);

    if (method == LoadMethod::map_large) {
        LoadResult r;
        const bool old_mapped = map_if_large(old_fd.get(), r.old_file);
        const bool new_mapped = map_if_large(new_fd.get(), r.new_file);
        if (old_mapped || new_mapped) {
            ReadStatus s = old_mapped ? ReadStatus::ok : read_whole(old_fd.get(), r.old_file, error, stop, probe);
            if (s != ReadStatus::ok)
                return fail(LoadFailure::old_file, error, s);
            s = new_mapped ? ReadStatus::ok : read_whole(new_fd.get(), r.new_file, error, stop, probe);
            if (s != ReadStatus::ok)
                return fail(LoadFailure::new_file, error, s);
            return r;
        }
    }

    // Large files are read side by side: each read then waits on its own page faults
    // and copies. Small ones are not worth a thread.
    LoadResult r;
    int old_error = 0;
    int new_error = 0;
    ReadStatus old_status = ReadStatus::ok;
    ReadStatus new_status = ReadStatus::ok;
    if (reported_size(old_fd.get()) + reported_size(new_fd.get()) >= parallel_from) {
        std::thread old_reader([&] { old_status = read_whole(old_fd.get(), r.old_file, old_error, stop, probe); });
        new_status = read_whole(new_fd.get(), r.new_file, new_error, stop, probe);
        old_reader.join();
    } else {
        old_status = read_whole(old_fd.get(), r.old_file, old_error, stop, probe);
        if (old_status == ReadStatus::ok)
            new_status = read_whole(new_fd.get(), r.new_file, new_error, stop, probe);
    }
    if (old_status == ReadStatus::stopped || new_status == ReadStatus::stopped)
        return fail(LoadFailure::stopped, 0, ReadStatus::stopped);
    if (old_status != ReadStatus::ok)
        return fail(LoadFailure::old_file, old_error, old_status);
    if (new_status != ReadStatus::ok)
        return fail(LoadFailure::new_file, new_error, new_status);
    return r;
}

} // namespace verodyne::engine
