// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/line_filter.hpp"

#include <new>
#include <string>

#include <regex.h>

namespace verodyne::engine {

struct LineFilter::Pattern {
    regex_t compiled{};
    bool held = false; // compiled, and so to be freed
    ~Pattern()
    {
        if (held)
            ::regfree(&compiled);
    }
};

LineFilter::LineFilter() = default;
LineFilter::~LineFilter() = default;

std::string LineFilter::add(const std::string& pattern)
{
    auto p = std::make_unique<Pattern>();
    const int error = ::regcomp(&p->compiled, pattern.c_str(), REG_NOSUB);
    if (error != 0) {
        char words[256];
        ::regerror(error, &p->compiled, words, sizeof words);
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

bool MatchedChanges::continues(const TextRecord& r) const noexcept
{
    if (r.kind == RecordKind::deleted)
        return r.old_line == old_end_ && r.new_line >= new_begin_ && r.new_line <= new_end_;
    return r.new_line == new_end_ && r.old_line >= old_begin_ && r.old_line <= old_end_;
}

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

void MatchedChanges::finish()
{
    end_change();
}

} // namespace verodyne::engine
