// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a text comparison finds, one record per reported line, and the formatter that
// makes the result lines of the list, the printouts and the command line from them.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace verodyne::engine {

enum class RecordKind : std::uint8_t {
    deleted,  // a line of the Old File that is not in the New File
    inserted, // a line of the New File that is not in the Old File
    same,     // a line of the Old File that equals a line of the New File under the options
};

// What ends a line in its file.
enum class LineEnd : std::uint8_t {
    line_feed,
    zero, // a zero byte: it ends a line as a line feed does
    none, // the file's last line, without a line end of its own
};

struct TextRecord {
    RecordKind kind = RecordKind::same;
    // The numbers of the lines, from 0. A deleted line has no New File line: new_line is
    // then the number of the New File line before which it would stand (as many New File
    // lines come before it); the same holds for old_line of an inserted line.
    std::uint64_t old_line = 0;
    std::uint64_t new_line = 0;
    // The line as it stands in its file (the Old File's for deleted and same, the New
    // File's for inserted), without the byte that ends it; a carriage return before a
    // line feed stays. A view into the file, valid only while the record is handled.
    std::string_view text;
    LineEnd end = LineEnd::line_feed;
    // Same records only: the New File's line, which may differ from `text` in what the
    // options leave out.
    std::string_view new_text;
    LineEnd new_end = LineEnd::line_feed;
    // A blank line that Ignore Blank Lines took out of the comparison. Such records are
    // made only for the formats that must show every line (a unified diff); the result
    // lines never show them.
    bool ignored = false;
};

// Receives the records in the order they are found. Called on the comparison's thread.
class RecordSink {
public:
    virtual ~RecordSink() = default;
    virtual void put_record(const TextRecord& record) = 0;
};

// The text a result line shows of a line: its bytes without a closing carriage return,
// and with `tab_count` (1..10) every tab expanded to spaces up to the next multiple of
// that many columns. `room` holds the text when tabs are expanded.
[[nodiscard]] std::string_view shown_text(std::string_view text, unsigned tab_count, std::string& room);

// Appends a record's result line, without a line end: "Del(#0001) beta ",
// "Ins(#0002) omega ", "0002/0001 gamma ". Numbers have at least four digits,
// zero-filled; the line's text ends in the one space that stands for its line end.
void append_result_line(const TextRecord& record, unsigned tab_count, std::string& out);

// The length of the result line append_result_line makes of `record`, without making it.
[[nodiscard]] std::size_t result_line_length(const TextRecord& record, unsigned tab_count) noexcept;

class TextSink;

// Formats every record as its result line and hands it to a TextSink. Ignored blank
// lines make no result line.
class ResultLineSink final : public RecordSink {
public:
    ResultLineSink(TextSink& to, unsigned tab_count) : to_(to), tab_count_(tab_count > 10 ? 10 : tab_count) {}
    void put_record(const TextRecord& record) override;

private:
    TextSink& to_;
    unsigned tab_count_;
    std::string line_;
};

} // namespace verodyne::engine
