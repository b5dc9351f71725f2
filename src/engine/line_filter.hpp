// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Lines passed over as diff's -I passes them: basic regular expressions (as regcomp reads
// them without REG_EXTENDED, GNU's \| \+ \? included), a line matching when any of them
// is found in it. A change is passed over only when every line it deletes or inserts
// matches; its lines still take part in the comparison.
//
// The same filter with extended expressions (as grep -E reads them) is the window's text
// filters: the text that their matches cover is left out of the comparison of a line.

#include "engine/text_records.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace verodyne::engine {

class LineFilter {
public:
    enum class Syntax { basic, extended };
    explicit LineFilter(Syntax syntax = Syntax::basic);
    ~LineFilter();
    LineFilter(const LineFilter&) = delete;
    LineFilter& operator=(const LineFilter&) = delete;

    // Adds an expression; "" when it is taken, else why not (regerror's words).
    [[nodiscard]] std::string add(const std::string& pattern);
    [[nodiscard]] bool empty() const noexcept { return patterns_.empty(); }
    // Whether the line (its bytes without the line feed, a carriage return kept) matches.
    [[nodiscard]] bool matches(std::string_view line) const noexcept;
    // Appends the line to `out` without the text that the matches of the expressions
    // cover: each expression's matches from the start of the line on, one after another,
    // taken from the line as it is (an empty match leaves nothing out).
    void append_unmatched(std::string_view line, std::string& out) const;

private:
    Syntax syntax_;
    struct Pattern;
    std::vector<std::unique_ptr<Pattern>> patterns_;
};

// Hands records on, but holds those of each change (a run of deleted and inserted lines
// between lines that are the same) while all its lines match the filter; a change that
// matches throughout is handed on with every record marked ignored, which no result
// line shows. Blank lines that Ignore Blank Lines took out count as matching.
class MatchedChanges final : public RecordSink {
public:
    MatchedChanges(RecordSink& to, const LineFilter& filter) : to_(to), filter_(filter) {}
    void put_record(const TextRecord& r) override;
    // Ends the last change: after the last record of a comparison that was not stopped.
    void finish();

private:
    struct Held {
        TextRecord record;
        std::string text;
    };
    [[nodiscard]] bool continues(const TextRecord& r) const noexcept;
    void end_change();

    RecordSink& to_;
    const LineFilter& filter_;
    std::vector<Held> held_;
    bool in_change_ = false;
    bool passing_ = false; // the change holds a line that does not match: its records go on
    std::uint64_t old_begin_ = 0;
    std::uint64_t old_end_ = 0;
    std::uint64_t new_begin_ = 0;
    std::uint64_t new_end_ = 0;
};

} // namespace verodyne::engine
