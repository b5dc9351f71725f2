// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/command_line.hpp"

#include <algorithm>

namespace verodyne::app {

std::vector<std::string> command_line_names(int argc, const char* const* argv,
                                            std::initializer_list<std::string_view> valued)
{
    std::vector<std::string> names;
    bool options_ended = false;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (!options_ended && word == "--")
            options_ended = true;
        else if (options_ended || word.size() < 2 || word[0] != '-')
            names.push_back(word);
        else if (std::find(valued.begin(), valued.end(), word) != valued.end())
            ++i; // the option's value, in the next word
    }
    return names;
}

void apply_command_line(int argc, const char* const* argv, std::string& old_name, std::string& new_name,
                        LiveSettings& s)
{
    old_name = argc > 1 ? argv[1] : "";
    new_name = argc > 2 ? argv[2] : "";
    if (argc <= 3)
        return;
    // Only a hex or checksum letter changes the mode; any other (an empty word too) keeps
    // the stored one. Text mode is asked for with --text.
    switch (argv[3][0]) {
    case 'h':
    case 'H':
        select_only(s, Mode::hex);
        break;
    case 'c':
    case 'C':
        select_only(s, Mode::checksum);
        break;
    default:
        break;
    }
}

bool normalise_mode(LiveSettings& s) noexcept
{
    // Each branch clears the later modes before they are tested, which gives the order its effect:
    // hex 5 with checksum 1 ends as hex 1, checksum 0.
    bool selected = false;
    if (s.do_ascii_compare != 0) {
        s.do_hex_compare = 0;
        s.do_checksum_compare = 0;
        s.do_ascii_compare = 1;
        selected = true;
    }
    if (s.do_hex_compare != 0) {
        s.do_checksum_compare = 0;
        s.do_ascii_compare = 0;
        s.do_hex_compare = 1;
        selected = true;
    }
    if (s.do_checksum_compare != 0) {
        s.do_hex_compare = 0;
        s.do_ascii_compare = 0;
        s.do_checksum_compare = 1;
        selected = true;
    }
    return selected;
}

} // namespace verodyne::app
