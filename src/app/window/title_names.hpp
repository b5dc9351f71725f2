// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The names the title bar gives the files of each side: their last components, or, where
// those end alike (versions of one file, as git hands them to a difftool), as many of
// the last components of each path as it takes to tell them apart.

#include <string>
#include <utility>
#include <vector>

namespace verodyne::app {

[[nodiscard]] std::vector<std::string> title_names(const std::vector<std::string>& names);
// The same for the two files of a comparison.
[[nodiscard]] std::pair<std::string, std::string> title_names(const std::string& old_name,
                                                              const std::string& new_name);

} // namespace verodyne::app
