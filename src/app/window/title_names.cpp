// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window/title_names.hpp"

#include <algorithm>
#include <vector>

namespace verodyne::app {

namespace {

// The path's components, empty ones (doubled or trailing slashes) left out.
std::vector<std::string> components(const std::string& path)
{
    std::vector<std::string> parts;
    std::string part;
    for (char c : path) {
        if (c == '/') {
            if (!part.empty())
                parts.push_back(part);
            part.clear();
        } else {
            part.push_back(c);
        }
    }
    if (!part.empty())
        parts.push_back(part);
    return parts;
}

// The last `n` components joined.
std::string tail(const std::vector<std::string>& parts, std::size_t n)
{
    std::string shown;
    for (std::size_t i = parts.size() - std::min(n, parts.size()); i < parts.size(); ++i) {
        if (!shown.empty())
            shown.push_back('/');
        shown += parts[i];
    }
    return shown;
}

} // namespace

std::vector<std::string> title_names(const std::vector<std::string>& names)
{
    std::vector<std::vector<std::string>> parts;
    std::size_t longest = 0;
    for (const std::string& name : names) {
        parts.push_back(components(name));
        longest = std::max(longest, parts.back().size());
    }
    // One component more on every side until no two are alike or none has more; a name
    // shown to its first component is shown as it was given.
    for (std::size_t n = 1;; ++n) {
        std::vector<std::string> shown;
        for (const std::vector<std::string>& p : parts)
            shown.push_back(tail(p, n));
        bool apart = true;
        for (std::size_t i = 0; i < shown.size() && apart; ++i)
            for (std::size_t k = i + 1; k < shown.size() && apart; ++k)
                apart = shown[i] != shown[k];
        if (apart || n >= longest) {
            for (std::size_t i = 0; i < shown.size(); ++i)
                if (n >= parts[i].size())
                    shown[i] = names[i];
            return shown;
        }
    }
}

std::pair<std::string, std::string> title_names(const std::string& old_name, const std::string& new_name)
{
    std::vector<std::string> shown = title_names(std::vector<std::string>{old_name, new_name});
    return {std::move(shown[0]), std::move(shown[1])};
}

} // namespace verodyne::app
