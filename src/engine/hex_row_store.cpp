// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/hex_row_store.hpp"

#include "engine/reader.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace verodyne::engine {

namespace {

// A file of `folder` that no name leads to, only its owner may read or write: made
// without a name where the system can, else named and unlinked at once. -1 and errno
// when neither can be made.
int unnamed_file(const char* folder) noexcept
{
    const int fd = ::open(folder, O_TMPFILE | O_RDWR | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL))
        return fd;
    try {
        std::string name = std::string(folder) + "/verodyne-rows-XXXXXX";
        const int named = ::mkostemp(name.data(), O_CLOEXEC); // mode 0600
        if (named >= 0)
            ::unlink(name.c_str());
        return named;
    } catch (const std::bad_alloc&) {
        errno = ENOMEM;
        return -1;
    }
}

} // namespace

std::unique_ptr<HexRowStore> HexRowStore::create(int& error) noexcept
{
    const char* folder = std::getenv("TMPDIR");
    if (folder == nullptr || *folder == '\0')
        folder = "/tmp";
    const int fd = unnamed_file(folder);
    if (fd < 0) {
        error = errno;
        return nullptr;
    }
    return adopt(fd, error);
}

std::unique_ptr<HexRowStore> HexRowStore::adopt(int fd, int& error) noexcept
{
    std::unique_ptr<StoredRow[]> tail(new (std::nothrow) StoredRow[tail_rows]);
    std::unique_ptr<HexRowStore> store(tail ? new (std::nothrow) HexRowStore(fd, std::move(tail)) : nullptr);
    if (!store || !store->cache_) {
        if (!store)
            ::close(fd);
        error = ENOMEM;
        return nullptr;
    }
    return store;
}

HexRowStore::HexRowStore(int fd, std::unique_ptr<StoredRow[]> tail) noexcept
    : fd_(fd), tail_(std::move(tail)), cache_(new (std::nothrow) StoredRow[cached_rows])
{
}

HexRowStore::~HexRowStore()
{
    ::close(fd_);
}

bool HexRowStore::add(std::uint64_t row, std::span<const unsigned char> old_bytes,
                      std::span<const unsigned char> new_bytes) noexcept
{
    if (error_ != 0)
        return false;
    if (tail_used_ == tail_rows && !write_out())
        return false;
    if (added_ == 0 || row != next_row_) {
        try {
            pending_.push_back({row, added_});
        } catch (const std::bad_alloc&) {
            error_ = ENOMEM;
            return false;
        }
    }
    StoredRow& r = tail_[tail_used_];
    r.old_count = static_cast<std::uint8_t>(std::min<std::size_t>(old_bytes.size(), 16));
    r.new_count = static_cast<std::uint8_t>(std::min<std::size_t>(new_bytes.size(), 16));
    std::memset(r.old_bytes, 0, sizeof r.old_bytes);
    std::memset(r.new_bytes, 0, sizeof r.new_bytes);
    if (r.old_count > 0) // a side past its file's end may have no bytes at all
        std::memcpy(r.old_bytes, old_bytes.data(), r.old_count);
    if (r.new_count > 0)
        std::memcpy(r.new_bytes, new_bytes.data(), r.new_count);
    ++tail_used_;
    ++added_;
    next_row_ = row + 1;
    return true;
}

// Writes the rows held in memory to the file's end. Readers go on reading them from
// memory meanwhile: the writer only reads them too, and they are let go, under the lock,
// once they are in the file.
bool HexRowStore::write_out() noexcept
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(tail_.get());
    const std::size_t length = tail_used_ * sizeof(StoredRow);
    const auto at = static_cast<off_t>(tail_first_ * sizeof(StoredRow));
    std::size_t done = 0;
    while (done < length) {
        const ssize_t w = ::pwrite(fd_, bytes + done, length - done, at + static_cast<off_t>(done));
        if (w > 0) {
            done += static_cast<std::size_t>(w);
        } else if (w == 0 || errno != EINTR) {
            error_ = w == 0 ? ENOSPC : errno;
            return false;
        }
    }
    std::lock_guard lk(m_);
    tail_first_ += tail_used_;
    tail_used_ = 0;
    return true;
}

bool HexRowStore::publish() noexcept
{
    std::lock_guard lk(m_);
    try {
        runs_.insert(runs_.end(), pending_.begin(), pending_.end());
    } catch (const std::bad_alloc&) {
        error_ = ENOMEM;
        return false;
    }
    pending_.clear();
    published_ = added_;
    return true;
}

std::uint64_t HexRowStore::size() const noexcept
{
    std::lock_guard lk(m_);
    return published_;
}

bool HexRowStore::get(std::uint64_t row, StoredRow& out) const noexcept
{
    std::lock_guard lk(m_);
    // The last run that starts at or before the row.
    const auto after =
        std::upper_bound(runs_.begin(), runs_.end(), row, [](std::uint64_t n, const Run& r) { return n < r.first_row; });
    if (after == runs_.begin())
        return false;
    const Run& run = *(after - 1);
    const std::uint64_t record = run.first_record + (row - run.first_row);
    const std::uint64_t run_end = after != runs_.end() ? after->first_record : published_;
    if (record >= run_end)
        return false;
    if (record >= tail_first_) {
        out = tail_[record - tail_first_];
        return true;
    }
    if (record < cache_first_ || record >= cache_first_ + cache_count_) {
        // The rows from this one on, as far as the file holds them.
        const std::uint64_t n = std::min<std::uint64_t>(cached_rows, tail_first_ - record);
        const std::size_t length = static_cast<std::size_t>(n) * sizeof(StoredRow);
        auto* bytes = reinterpret_cast<unsigned char*>(cache_.get());
        int error = 0;
        const std::int64_t got = read_fully_at(fd_, bytes, length, record * sizeof(StoredRow), error);
        cache_first_ = record;
        cache_count_ = got > 0 ? static_cast<std::uint64_t>(got) / sizeof(StoredRow) : 0;
        if (cache_count_ == 0)
            return false;
    }
    out = cache_[record - cache_first_];
    return true;
}

} // namespace verodyne::engine
