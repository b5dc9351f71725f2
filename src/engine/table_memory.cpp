// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/table_memory.hpp"

#include <cstdint>
#include <cstdlib>
#include <sys/mman.h>

namespace verodyne::engine {

namespace {

constexpr std::size_t huge_page = std::size_t{2} << 20;
// Tables from this size on are mapped: below it the heap serves them as well. (The
// heap maps a block of this size on its own too, but its pages come one fault each.)
constexpr std::size_t map_from = std::size_t{128} << 10;

// The bytes mapped for a table of `bytes`: whole pages, and a tail of half a huge page
// or more made a whole huge page. Bringing in and clearing a huge page takes about as
// long as 1 MiB of the usual pages, one fault each.
std::size_t mapped_size(std::size_t bytes) noexcept
{
    constexpr std::size_t page = 4096;
    const std::size_t size = (bytes + page - 1) / page * page;
    if (size % huge_page >= huge_page / 2)
        return (size + huge_page - 1) / huge_page * huge_page;
    return size;
}

} // namespace

void* take_table_memory(std::size_t bytes, bool& mapped) noexcept
{
    mapped = false;
    if (bytes < map_from)
        return std::calloc(bytes, 1);
    if (bytes > ~std::size_t{0} - 2 * huge_page)
        return nullptr;
    const std::size_t size = mapped_size(bytes);
    if (size < huge_page) {
        // Every page of a table is written: they are brought in with the mapping, in
        // one call, rather than one fault at a time.
        void* p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
        if (p == MAP_FAILED)
            return nullptr;
        mapped = true;
        return p;
    }
    // One huge page more than the table, so that its start can be put on a huge page's
    // boundary; what lies before and after it is given back at once. A short tail (less
    // than half a huge page) has pages of the usual size.
    const std::size_t room = size + huge_page;
    void* p = ::mmap(nullptr, room, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        return nullptr;
    const auto at = reinterpret_cast<std::uintptr_t>(p);
    const std::uintptr_t start = (at + huge_page - 1) / huge_page * huge_page;
    if (start > at)
        ::munmap(p, start - at);
    if (const std::uintptr_t end = at + room; end > start + size)
        ::munmap(reinterpret_cast<void*>(start + size), end - (start + size));
    // A system without transparent huge pages refuses; the usual pages serve then.
    ::madvise(reinterpret_cast<void*>(start), size, MADV_HUGEPAGE);
    // The pages are brought in at once, as above (an older kernel refuses, and the
    // faults bring them in).
    ::madvise(reinterpret_cast<void*>(start), size, MADV_POPULATE_WRITE);
    mapped = true;
    return reinterpret_cast<void*>(start);
}

void give_back_table_memory(void* p, std::size_t bytes, bool mapped) noexcept
{
    if (p == nullptr)
        return;
    if (mapped)
        ::munmap(p, mapped_size(bytes));
    else
        std::free(p);
}

} // namespace verodyne::engine
