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

std::pair<std::string, std::string> title_names(const std::string& old_name, const std::string& new_name)
{
    const std::vector<std::string> a = components(old_name);
    const std::vector<std::string> b = components(new_name);
    // One component more on each side until the two differ or neither has more; a name
    // shown to its first component is shown as it was given.
    for (std::size_t n = 1;; ++n) {
        const std::string x = tail(a, n);
        const std::string y = tail(b, n);
        if (x != y || (n >= a.size() && n >= b.size()))
            return {n >= a.size() ? old_name : x, n >= b.size() ? new_name : y};
    }
}

} // namespace verodyne::app
