// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A unified diff applied to the Old File as patch applies it, written for the fuzz
// targets apart from the engine's writers: what it rebuilds must be the New File.

#include <string>
#include <string_view>
#include <vector>

namespace verodyne::fuzz {

// Applies a unified diff as patch does; false when it does not fit the Old File.
inline bool apply(std::string_view old_bytes, std::string_view diff, std::string& out)
{
    std::vector<std::string> old_lines; // each with its line end, as it stands
    for (std::size_t start = 0; start < old_bytes.size();) {
        const std::size_t end = old_bytes.find('\n', start);
        const std::size_t next = end == std::string_view::npos ? old_bytes.size() : end + 1;
        old_lines.emplace_back(old_bytes.substr(start, next - start));
        start = next;
    }
    std::size_t at = 0;          // the next Old File line to copy
    std::string* last = nullptr; // the output, when a line was just written to it
    bool removed = false;        // a line of the Old File was just taken away
    bool in_hunks = false;
    std::size_t pos = 0;
    const auto next_line = [&](std::string_view& line) {
        if (pos >= diff.size())
            return false;
        const std::size_t end = diff.find('\n', pos);
        if (end == std::string_view::npos)
            return false;
        line = diff.substr(pos, end - pos);
        pos = end + 1;
        return true;
    };
    std::string_view line;
    while (next_line(line)) {
        // The two header lines, before the first hunk.
        if (!in_hunks && (line.starts_with("--- ") || line.starts_with("+++ ")))
            continue;
        if (line.starts_with("@@ -")) {
            // "@@ -a,b +c,d @@": b old lines from line a (counted from 1), or, with b = 0,
            // none after line a.
            const std::string h(line.substr(4));
            const std::size_t a = std::stoul(h);
            const std::size_t comma = h.find(',');
            const std::size_t b = comma < h.find(' ') ? std::stoul(h.substr(comma + 1)) : 1;
            const std::size_t first = b == 0 ? a : a - 1;
            for (; at < first && at < old_lines.size(); ++at)
                out += old_lines[at];
            last = nullptr;
            removed = false;
            in_hunks = true;
            continue;
        }
        if (line == "\\ No newline at end of file") {
            if (removed)
                continue; // the Old File's last line, taken away
            if (last == nullptr || last->empty() || last->back() != '\n')
                return false;
            last->pop_back();
            continue;
        }
        if (line.empty())
            return false;
        const std::string text = std::string(line.substr(1)) + "\n";
        removed = false;
        if (line[0] == '+') {
            out += text;
            last = &out;
            continue;
        }
        if (at >= old_lines.size())
            return false;
        if (old_lines[at] != text && old_lines[at] + "\n" != text)
            return false;
        ++at;
        if (line[0] == ' ') {
            out += text;
            last = &out;
        } else if (line[0] == '-') {
            last = nullptr;
            removed = true;
        } else {
            return false;
        }
    }
    for (; at < old_lines.size(); ++at)
        out += old_lines[at];
    return true;
}

} // namespace verodyne::fuzz
