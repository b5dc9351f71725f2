// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Memory for the large tables that the text comparison builds (the line tables, the line
// index), taken from the system rather than the heap. Its pages come zero-filled, so a
// table that starts at zero needs no pass to clear it, and a page that is never touched
// costs nothing. A table of a few MiB is laid on huge pages where the system offers them
// (transparent huge pages, asked for with madvise): one page fault then brings in 2 MiB
// instead of 4 KiB, and the walks and look-ups through it miss the TLB far less. Small
// tables come from the heap, zero-filled as well.

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>

namespace verodyne::engine {

// `bytes` of zero-filled memory; nullptr when it cannot be had. `mapped` tells how it
// must be given back.
[[nodiscard]] void* take_table_memory(std::size_t bytes, bool& mapped) noexcept;
void give_back_table_memory(void* p, std::size_t bytes, bool mapped) noexcept;

// `count` values of T, all zero at first. T must be a plain value (an integer, or a
// struct of them) for which all-zero bytes mean zero.
template <class T>
class Table {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

public:
    Table() = default;
    // Throws std::bad_alloc when the memory cannot be had.
    explicit Table(std::size_t count) { allot(count); }
    Table(Table&& other) noexcept { take(other); }
    Table& operator=(Table&& other) noexcept
    {
        if (this != &other) {
            release();
            take(other);
        }
        return *this;
    }
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;
    ~Table() { release(); }

    // Replaces the values by `count` zeros. Throws std::bad_alloc when the memory cannot
    // be had (the table is then empty).
    void allot(std::size_t count)
    {
        release();
        if (count == 0)
            return;
        if (count > ~std::size_t{0} / sizeof(T))
            throw std::bad_alloc();
        void* p = take_table_memory(count * sizeof(T), mapped_);
        if (p == nullptr)
            throw std::bad_alloc();
        values_ = static_cast<T*>(p);
        count_ = count;
    }
    void release() noexcept
    {
        if (values_ != nullptr)
            give_back_table_memory(values_, count_ * sizeof(T), mapped_);
        values_ = nullptr;
        count_ = 0;
        mapped_ = false;
    }

    [[nodiscard]] std::size_t size() const noexcept { return count_; }
    [[nodiscard]] bool empty() const noexcept { return count_ == 0; }
    [[nodiscard]] T* data() noexcept { return values_; }
    [[nodiscard]] const T* data() const noexcept { return values_; }
    T& operator[](std::size_t i) noexcept { return values_[i]; }
    const T& operator[](std::size_t i) const noexcept { return values_[i]; }
    T* begin() noexcept { return values_; }
    T* end() noexcept { return values_ + count_; }
    const T* begin() const noexcept { return values_; }
    const T* end() const noexcept { return values_ + count_; }

private:
    void take(Table& other) noexcept
    {
        values_ = other.values_;
        count_ = other.count_;
        mapped_ = other.mapped_;
        other.values_ = nullptr;
        other.count_ = 0;
        other.mapped_ = false;
    }

    T* values_ = nullptr;
    std::size_t count_ = 0;
    bool mapped_ = false;
};

} // namespace verodyne::engine
