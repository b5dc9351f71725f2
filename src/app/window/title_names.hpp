// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The names the title bar gives the two files: their last components, or, where those
// end alike (two versions of one file, as git hands them to a difftool), as many of the
// last components of each path as it takes to tell them apart.

#include <string>
#include <utility>

namespace verodyne::app {

[[nodiscard]] std::pair<std::string, std::string> title_names(const std::string& old_name,
                                                              const std::string& new_name);

} // namespace verodyne::app
