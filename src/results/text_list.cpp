#include "results/text_list.hpp"

#include "pm/prn.hpp"

#include <cstdlib>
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

char* new_result_text(std::string_view line)
{
    auto* text = static_cast<char*>(std::malloc(line.size() + 1));
    if (text == nullptr)
        return nullptr;
    std::memcpy(text, line.data(), line.size());
    text[line.size()] = '\0';
    return text;
}

void release_result_text(char* text) noexcept
{
    std::free(text);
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
