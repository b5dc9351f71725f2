// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/text_records.hpp"

#include "engine/text_compare.hpp"
#include "engine/text_lines.hpp"

#include <cstring>

namespace verodyne::engine {

namespace {

// Writes `n` in decimal with at least four digits, zero-filled, so that it ends just
// before `end`; returns where it starts. Two digits a step.
char* put_number(char* end, std::uint64_t n) noexcept
{
    static constexpr char pairs[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                                    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                                    "8081828384858687888990919293949596979899";
    char* p = end;
    while (n >= 100) {
        const std::uint64_t two = n % 100;
        n /= 100;
        p -= 2;
        p[0] = pairs[2 * two];
        p[1] = pairs[2 * two + 1];
    }
    if (n >= 10) {
        p -= 2;
        p[0] = pairs[2 * n];
        p[1] = pairs[2 * n + 1];
    } else {
        *--p = static_cast<char>('0' + n);
    }
    while (end - p < 4)
        *--p = '0';
    return p;
}

// How many digits append_number writes for `n`.
std::size_t number_length(std::uint64_t n) noexcept
{
    std::size_t digits = 1;
    while (n >= 10) {
        n /= 10;
        ++digits;
    }
    return digits < 4 ? 4 : digits;
}

} // namespace

std::string_view shown_text(std::string_view text, unsigned tab_count, std::string& room)
{
    if (!text.empty() && text.back() == '\r')
        text.remove_suffix(1);
    if (tab_count == 0 || text.find('\t') == std::string_view::npos)
        return text;
    room.clear();
    text::append_expanded(text, tab_count > 10 ? 10 : tab_count, room);
    return room;
}

void append_result_line(const TextRecord& record, unsigned tab_count, std::string& out)
{
    // The part before the text is made from the end in a buffer of its own and appended
    // in one piece: "Del(#" number ") ", "Ins(#" number ") " or number "/" number " ".
    char head[64];
    char* const end = head + sizeof head;
    char* p = end;
    switch (record.kind) {
    case RecordKind::deleted:
    case RecordKind::inserted:
        p -= 2;
        p[0] = ')';
        p[1] = ' ';
        p = put_number(p, record.kind == RecordKind::deleted ? record.old_line : record.new_line);
        p -= 5;
        std::memcpy(p, record.kind == RecordKind::deleted ? "Del(#" : "Ins(#", 5);
        break;
    case RecordKind::same:
        *--p = ' ';
        p = put_number(p, record.new_line);
        *--p = '/';
        p = put_number(p, record.old_line);
        break;
    }
    out.append(p, static_cast<std::size_t>(end - p));
    std::string_view text = record.text;
    if (!text.empty() && text.back() == '\r')
        text.remove_suffix(1);
    if (tab_count == 0 || text.find('\t') == std::string_view::npos)
        out.append(text);
    else
        text::append_expanded(text, tab_count > 10 ? 10 : tab_count, out);
    out.push_back(' ');
}

std::size_t result_line_length(const TextRecord& record, unsigned tab_count) noexcept
{
    std::size_t length = 0;
    switch (record.kind) {
    case RecordKind::deleted:
        length = 7 + number_length(record.old_line); // "Del(#" ") "
        break;
    case RecordKind::inserted:
        length = 7 + number_length(record.new_line);
        break;
    case RecordKind::same:
        length = number_length(record.old_line) + 1 + number_length(record.new_line) + 1;
        break;
    }
    std::string_view text = record.text;
    if (!text.empty() && text.back() == '\r')
        text.remove_suffix(1);
    if (tab_count == 0 || text.find('\t') == std::string_view::npos)
        return length + text.size() + 1;
    // Each tab reaches the next multiple of the tab count, as append_expanded has it.
    const std::size_t count = tab_count > 10 ? 10 : tab_count;
    std::size_t column = 0;
    for (const char c : text)
        column += c == '\t' ? count - column % count : 1;
    return length + column + 1;
}

void ResultLineSink::put_record(const TextRecord& record)
{
    if (record.ignored)
        return;
    line_.clear();
    append_result_line(record, tab_count_, line_);
    to_.put_line(line_);
}

} // namespace verodyne::engine
