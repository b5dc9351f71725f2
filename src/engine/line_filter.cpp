// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/line_filter.hpp"

#include <algorithm>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include <regex.h>

namespace verodyne::engine {

// regfree may only be given an expression that regcomp has compiled, so a Pattern dropped after an
// error must free nothing.
struct LineFilter::Pattern {
    regex_t compiled{};
    bool held = false; // compiled, and so to be freed
    ~Pattern()
    {
        if (held)
            ::regfree(&compiled);
    }
};

LineFilter::LineFilter(Syntax syntax) : syntax_(syntax) {}
// Defined here, where Pattern is complete, as destroying patterns_ needs its destructor.
LineFilter::~LineFilter() = default;

std::string LineFilter::add(const std::string& pattern)
{
    auto p = std::make_unique<Pattern>();
    // Extended expressions are also asked where they match.
    const int error =
        ::regcomp(&p->compiled, pattern.c_str(), syntax_ == Syntax::extended ? REG_EXTENDED : REG_NOSUB);
    if (error != 0) {
        char words[256];
        ::regerror(error, &p->compiled, words, sizeof words);
        // An empty string means that the pattern was taken, so a failure must never return one.
        return words[0] != '\0' ? words : "invalid regular expression";
    }
    p->held = true;
    patterns_.push_back(std::move(p));
    return {};
}

bool LineFilter::matches(std::string_view line) const noexcept
{
    // The line is matched from a copy that ends in a zero byte: the bounds are given too
    // (REG_STARTEND), but not every reader of the string honours them, and a line of a
    // file is followed by the next one, not by a zero. One copy a thread, as the folder
    // walk compares several pairs at once.
    thread_local std::string room;
    try {
        room.assign(line);
    } catch (const std::bad_alloc&) {
        // Without memory for the copy the line counts as unmatched.
        return false;
    }
    for (const auto& p : patterns_) {
        regmatch_t bounds[1];
        bounds[0].rm_so = 0;
        bounds[0].rm_eo = static_cast<regoff_t>(room.size());
        if (::regexec(&p->compiled, room.c_str(), 1, bounds, REG_STARTEND) == 0)
            return true;
    }
    return false;
}

// Gathers the pieces that the patterns match, then appends what lies between them. Needs
// Syntax::extended: the other syntax is compiled with REG_NOSUB, which reports no offsets. Unlike
// matches, it lets std::bad_alloc out.
void LineFilter::append_unmatched(std::string_view line, std::string& out) const
{
    thread_local std::string room;
    thread_local std::vector<std::pair<std::size_t, std::size_t>> covered;
    room.assign(line);
    covered.clear();
    for (const auto& p : patterns_) {
        std::size_t at = 0;
        while (at <= room.size()) {
            regmatch_t m[1];
            m[0].rm_so = static_cast<regoff_t>(at);
            m[0].rm_eo = static_cast<regoff_t>(room.size());
            if (::regexec(&p->compiled, room.c_str(), 1, m, REG_STARTEND) != 0)
                break;
            const auto from = static_cast<std::size_t>(m[0].rm_so);
            const auto to = static_cast<std::size_t>(m[0].rm_eo);
            if (to > from)
                covered.emplace_back(from, to);
            // An empty match covers nothing, and the search steps a byte past it, or it would find
            // the same one without end.
            at = to > from ? to : to + 1;
        }
    }
    // Sorted by start, so that one pass finds the gaps: in "ab12cd3" the pattern [0-9]+ covers 2
    // to 4 and 6 to 7, which leaves "abcd".
    std::sort(covered.begin(), covered.end());
    std::size_t kept_from = 0;
    for (const auto& [from, to] : covered) {
        if (from > kept_from)
            out.append(line.substr(kept_from, from - kept_from));
        // Pieces of several patterns may overlap: after 0 to 5, a piece 2 to 3 must not move this
        // back.
        kept_from = std::max(kept_from, to);
    }
    if (kept_from < line.size())
        out.append(line.substr(kept_from));
}

bool MatchedChanges::continues(const TextRecord& r) const noexcept
{
    if (r.kind == RecordKind::deleted)
        return r.old_line == old_end_ && r.new_line >= new_begin_ && r.new_line <= new_end_;
    return r.new_line == new_end_ && r.old_line >= old_begin_ && r.old_line <= old_end_;
}

// Holds a change's records back while each is ignored or matched by the filter. The first that is
// neither releases them unaltered and in order, and the rest of the change goes straight through.
void MatchedChanges::put_record(const TextRecord& r)
{
    if (r.kind == RecordKind::same) {
        end_change();
        to_.put_record(r);
        return;
    }
    if (in_change_ && !continues(r))
        end_change();
    if (!in_change_) {
        in_change_ = true;
        passing_ = false;
        old_begin_ = old_end_ = r.old_line;
        new_begin_ = new_end_ = r.new_line;
    }
    if (r.kind == RecordKind::deleted)
        old_end_ = r.old_line + 1;
    else
        new_end_ = r.new_line + 1;
    if (passing_) {
        to_.put_record(r);
        return;
    }
    if (r.ignored || filter_.matches(r.text)) {
        // The text is copied beside the record and set into it only on handing on: held_ may move
        // its elements as it grows, and a short string's characters move with it.
        held_.push_back(Held{r, std::string(r.text)});
        return;
    }
    passing_ = true;
    for (Held& h : held_) {
        h.record.text = h.text;
        to_.put_record(h.record);
    }
    held_.clear();
    to_.put_record(r);
}

// Records still held here belong to a change without any unmatched line, so they go on marked as
// ignored; a change that passed has left held_ empty.
void MatchedChanges::end_change()
{
    if (!in_change_)
        return;
    in_change_ = false;
    for (Held& h : held_) {
        h.record.text = h.text;
        h.record.ignored = true;
        to_.put_record(h.record);
    }
    held_.clear();
}

// Must follow the last record, or a change at the very end would stay held.
void MatchedChanges::finish()
{
    end_change();
}

} // namespace verodyne::engine
