// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/identical.hpp"

#include "engine/file_window.hpp"

#include <algorithm>
#include <cstring>
#include <sys/stat.h>

namespace verodyne::engine {

namespace {

// The window of the identical check.
constexpr std::uint64_t block_size = std::uint64_t{1} << 18;

// Without a flag (null) nothing can stop the work. Relaxed order is enough, as only the flag
// itself is looked at.
bool stopped(const std::atomic<bool>* stop) noexcept
{
    return stop != nullptr && stop->load(std::memory_order_relaxed);
}

// A regular file of a known size, by its name, without opening anything else.
bool regular(const char* name, struct stat& st) noexcept
{
    // A size of 0 is turned down too, since files such as those in /proc report 0 and still have
    // bytes; two empty files are therefore not settled here.
    return name != nullptr && ::stat(name, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
}

} // namespace

BytesResult compare_bytes(FileWindow& old_file, FileWindow& new_file, const std::atomic<bool>* stop,
                          std::atomic<std::uint64_t>* bytes_read) noexcept
{
    if (old_file.same_file(new_file))
        return {BytesEnd::same};
    // A stream's length is not known before its end, so only two regular files can be told apart
    // by it.
    if (!old_file.streamed() && !new_file.streamed() && old_file.length() != new_file.length())
        return {BytesEnd::differ};
    const std::uint64_t step = std::min(old_file.window_size(), new_file.window_size());
    for (std::uint64_t at = 0;;) {
        if (stopped(stop))
            return {BytesEnd::stopped};
        std::uint64_t old_got = 0;
        std::uint64_t new_got = 0;
        const unsigned char* a = old_file.bytes_at(at, step, old_got);
        const unsigned char* b = new_file.bytes_at(at, step, new_got);
        // A stream's read that a stop ended looks like its end.
        if (stopped(stop))
            return {BytesEnd::stopped};
        // The errors are looked at before the counts: a failed read may come back short, and would
        // otherwise pass for a difference or for the end. When both fail, the Old File's error is
        // told.
        if (old_file.read_error() != 0)
            return {BytesEnd::old_failed, old_file.read_error()};
        if (new_file.read_error() != 0)
            return {BytesEnd::new_failed, new_file.read_error()};
        if (old_file.shrank() || new_file.shrank())
            return {BytesEnd::changed};
        if (bytes_read != nullptr)
            bytes_read->fetch_add(old_got + new_got, std::memory_order_relaxed);
        // memcmp runs only on equal counts, so it stays within what both windows hold.
        if (old_got != new_got || std::memcmp(a, b, static_cast<std::size_t>(old_got)) != 0)
            return {BytesEnd::differ};
        // A short window, equal on both sides, ends both files. With a step of 262144, two equal
        // files of 300000 bytes take rounds of 262144 and 37856; two of 262144 bytes need a second
        // round that gets 0.
        if (old_got < step)
            return {BytesEnd::same};
        at += old_got;
    }
}

BytesResult compare_named(const char* old_name, const char* new_name, const std::atomic<bool>* stop) noexcept
{
    FileWindow old_file(block_size);
    FileWindow new_file(block_size);
    int error = 0;
    if (!old_file.open_stream(old_name, error, stop))
        return {BytesEnd::old_failed, error};
    if (!new_file.open_stream(new_name, error, stop))
        return {BytesEnd::new_failed, error};
    return compare_bytes(old_file, new_file, stop);
}

Sameness same_files(const char* old_name, const char* new_name, const std::atomic<bool>* stop) noexcept
{
    struct stat old_st {};
    struct stat new_st {};
    // Asked by name before any open, since opening a FIFO to read can wait for a writer.
    if (!regular(old_name, old_st) || !regular(new_name, new_st))
        return Sameness::unknown;
    if (old_st.st_size != new_st.st_size)
        return Sameness::different;
    FileWindow old_file(block_size);
    FileWindow new_file(block_size);
    int error = 0;
    if (!old_file.open(old_name, error) || !new_file.open(new_name, error))
        return Sameness::unknown;
    switch (compare_bytes(old_file, new_file, stop).end) {
    case BytesEnd::same:
        return Sameness::same;
    case BytesEnd::differ:
        return Sameness::different;
    // A failed read, a file that shrank and a stop prove neither sameness nor difference.
    default:
        return Sameness::unknown;
    }
}

bool same_bytes(const unsigned char* old_bytes, std::uint64_t old_length, const unsigned char* new_bytes,
                std::uint64_t new_length) noexcept
{
    if (old_length != new_length)
        return false;
    // Empty sides may come with null pointers, which memcmp must not be given.
    return old_length == 0 || std::memcmp(old_bytes, new_bytes, static_cast<std::size_t>(old_length)) == 0;
}

} // namespace verodyne::engine
