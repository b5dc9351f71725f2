#include "results/text_list.hpp"

#include "pm/prn.hpp"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <cstring>
#include <memory>
#include <string>

namespace verodyne::results {

namespace {

PFNWP list_box_procedure = nullptr;

MRESULT result_list_procedure(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg != LM_INSERTITEM)
        return list_box_procedure(hwnd, msg, mp1, mp2);
    const MRESULT index = list_box_procedure(hwnd, msg, mp1, mp2);
    release_result_text(static_cast<char*>(PVOIDFROMMP(mp2)));
    return index;
}

} // namespace

void take_over_result_lines(HWND hwnd_lb)
{
    const PFNWP previous = WinSubclassWindow(hwnd_lb, result_list_procedure);
    if (list_box_procedure == nullptr || previous != result_list_procedure)
        list_box_procedure = previous;
}

namespace {

// Result texts are cut from large aligned slabs, one after the other: the window thread
// reads them in the order they were written, and a slab goes back to the heap once every
// text cut from it is released. A text's slab is found by masking its address.
constexpr std::size_t slab_size = std::size_t{1} << 18;
constexpr std::int64_t slab_bias = std::int64_t{1} << 40;
struct Slab {
    std::atomic<std::int64_t> pending;
};
constexpr std::size_t header = 64;

struct Producer {
    char* slab = nullptr;
    char* next = nullptr;
    char* end = nullptr;
    std::int64_t cut = 0;
    void retire()
    {
        if (slab == nullptr)
            return;
        auto* h = reinterpret_cast<Slab*>(slab);
        if (h->pending.fetch_sub(slab_bias - cut) == slab_bias - cut)
            std::free(slab);
        slab = nullptr;
    }
    ~Producer() { retire(); }
};
thread_local Producer producer;

} // namespace

char* new_result_text(std::string_view line)
{
    const std::size_t need = line.size() + 1;
    Producer& p = producer;
    if (p.slab == nullptr || static_cast<std::size_t>(p.end - p.next) < need) {
        p.retire();
        const std::size_t size = (header + need + slab_size - 1) / slab_size * slab_size;
        auto* slab = static_cast<char*>(std::aligned_alloc(slab_size, size));
        if (slab == nullptr)
            return nullptr;
        new (slab) Slab{};
        reinterpret_cast<Slab*>(slab)->pending.store(slab_bias, std::memory_order_relaxed);
        p.slab = slab;
        p.next = slab + header;
        p.end = slab + size;
        p.cut = 0;
    }
    char* text = p.next;
    p.next += need;
    ++p.cut;
    // A slab made larger for one long line takes no other text: a text is found in its
    // slab by masking its address, which only works within the first slab_size bytes.
    if (p.end - p.slab > static_cast<std::ptrdiff_t>(slab_size))
        p.next = p.end;
    std::memcpy(text, line.data(), line.size());
    text[line.size()] = '\0';
    return text;
}

void release_result_text(char* text) noexcept
{
    char* slab = reinterpret_cast<char*>(reinterpret_cast<std::uintptr_t>(text) & ~(slab_size - 1));
    if (reinterpret_cast<Slab*>(slab)->pending.fetch_sub(1) == 1)
        std::free(slab);
}

void print_lb(HWND hwnd_lb, const char* old_name, const char* new_name)
{
    pm::PrinterStream p;
    std::string error;
    if (!p.open(error)) {
        WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, error.c_str(), "Print Error", 0, MB_OK | MB_ERROR);
        return;
    }
    const auto count = static_cast<std::size_t>(WinSendMsg(hwnd_lb, LM_QUERYITEMCOUNT, 0, 0));
    p.printf("Old File: %s\n", old_name);
    p.printf("New File: %s\n", new_name);
    std::string linemsg;
    for (std::size_t index = 0; index < count; ++index) {
        const auto maxchar = static_cast<std::size_t>(WinSendMsg(hwnd_lb, LM_QUERYITEMTEXTLENGTH, index, 0));
        if (maxchar == 0) {
            p.write("\n\r", 2);
            continue;
        }
        // A buffer of the item's length: the fetch stops one short of it, so the item's
        // last character (the space that stands for the line end) is not printed.
        linemsg.assign(maxchar, '\0');
        const auto got = static_cast<std::size_t>(WinSendMsg(
            hwnd_lb, LM_QUERYITEMTEXT,
            pm::listbox_text_query(static_cast<ULONG>(index), static_cast<ULONG>(maxchar)), MPFROMP(linemsg.data())));
        p.write(linemsg.data(), got);
        p.write("\n\r", 2);
    }
    if (!p.close(error))
        WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, error.c_str(), "Print Error", 0, MB_OK | MB_ERROR);
}

} // namespace verodyne::results
