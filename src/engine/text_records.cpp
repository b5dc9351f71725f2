// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/text_records.hpp"

#include "engine/text_compare.hpp"
#include "engine/text_lines.hpp"

namespace verodyne::engine {

namespace {

// Writes `n` in decimal with at least four digits, zero-filled: made from the end in a
// buffer of its own and appended in one piece.
void append_number(std::string& out, std::uint64_t n)
{
    char digits[24];
    char* const end = digits + sizeof digits;
    char* p = end;
    do {
        *--p = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n != 0);
    while (end - p < 4)
        *--p = '0';
    out.append(p, static_cast<std::size_t>(end - p));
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
    switch (record.kind) {
    case RecordKind::deleted:
        out.append("Del(#");
        append_number(out, record.old_line);
        out.append(") ");
        break;
    case RecordKind::inserted:
        out.append("Ins(#");
        append_number(out, record.new_line);
        out.append(") ");
        break;
    case RecordKind::same:
        append_number(out, record.old_line);
        out.push_back('/');
        append_number(out, record.new_line);
        out.push_back(' ');
        break;
    }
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
