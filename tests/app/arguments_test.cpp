// SPDX-License-Identifier: GPL-3.0-or-later
// The window program's command line: its options, --, and what it refuses.

#include "app/arguments.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using verodyne::app::Arguments;
using Action = Arguments::Action;

Arguments read(const std::vector<std::string>& words, bool strict)
{
    std::vector<const char*> argv{"verodyne"};
    for (const std::string& w : words)
        argv.push_back(w.c_str());
    return verodyne::app::read_arguments(static_cast<int>(argv.size()), argv.data(), strict);
}

TEST(Arguments, OptionsNamesAndTheEndOfOptions)
{
    const struct {
        std::vector<std::string> words;
        Action action;
        std::vector<std::string> names;
    } cases[] = {
        {{}, Action::run, {}},
        {{"old.txt", "new.txt", "h"}, Action::run, {"old.txt", "new.txt", "h"}},
        {{"-h"}, Action::help, {}},
        {{"--help"}, Action::help, {}},
        {{"-v"}, Action::version, {}},
        {{"--version"}, Action::version, {}},
        // After the names too, and --help before --version whatever their order.
        {{"a", "b", "--version"}, Action::version, {}},
        {{"-v", "-h"}, Action::help, {}},
        // -- ends the options: what follows is names, dashes and all.
        {{"--", "-h", "-v"}, Action::run, {"-h", "-v"}},
        {{"a", "--", "--version"}, Action::run, {"a", "--version"}},
        // A lone dash is a name.
        {{"-", "b"}, Action::run, {"-", "b"}},
    };
    for (const auto& c : cases) {
        for (const bool strict : {false, true}) {
            const Arguments a = read(c.words, strict);
            const std::string shown = c.words.empty() ? "(none)" : c.words[0];
            EXPECT_EQ(a.action, c.action) << shown;
            if (c.action == Action::run) {
                EXPECT_EQ(a.names, c.names) << shown;
            }
        }
    }
}

// One-dash words are whole options: the window system's own (-reverse, -platform) are
// never read as letters such as -v, and before it has taken them out they pass.
TEST(Arguments, UnknownOptionsPassUntilTheWindowSystemHasTakenItsOwn)
{
    const struct {
        std::vector<std::string> words;
        std::string error;
    } cases[] = {
        // Worded as verodyne-cli words it: the option as typed, without its value.
        {{"-reverse", "a", "b"}, "unknown option '-reverse'"},
        {{"-platform", "offscreen"}, "unknown option '-platform'"},
        {{"-x", "a", "b"}, "unknown option '-x'"},
        {{"a", "--bogus"}, "unknown option '--bogus'"},
        {{"--bogus=1", "a"}, "unknown option '--bogus'"},
        {{"-hv"}, "unknown option '-hv'"},
        // The first refused word is named, whatever follows it.
        {{"a", "-y", "--bogus", "b"}, "unknown option '-y'"},
        // The program's own options take no value.
        {{"--compare=yes", "a", "b"}, "option '--compare' takes no value"},
        {{"-C=1", "a", "b"}, "option '-C' takes no value"},
        {{"a", "--compare=", "--bogus"}, "option '--compare' takes no value"},
    };
    for (const auto& c : cases) {
        const Arguments early = read(c.words, false);
        EXPECT_EQ(early.action, Action::run) << c.words[0];
        const Arguments late = read(c.words, true);
        EXPECT_EQ(late.action, Action::error) << c.words[0];
        EXPECT_EQ(late.error, c.error) << c.words[0];
    }
    // An option the program knows still counts among unknown ones.
    EXPECT_EQ(read({"-platform", "offscreen", "--help"}, false).action, Action::help);
    EXPECT_EQ(read({"-reverse", "-v"}, true).action, Action::version);
}


TEST(Arguments, CompareAtOnceIsAnOptionAnywhereBeforeTheEndOfOptions)
{
    const struct {
        std::vector<std::string> words;
        bool compare;
        std::vector<std::string> names;
    } cases[] = {
        {.words = {"--compare", "a", "b"}, .compare = true, .names = {"a", "b"}},
        {.words = {"-C", "a", "b", "hex"}, .compare = true, .names = {"a", "b", "hex"}},
        {.words = {"a", "b", "--compare"}, .compare = true, .names = {"a", "b"}},
        {.words = {"a", "b"}, .compare = false, .names = {"a", "b"}},
        {.words = {"--", "--compare", "b"}, .compare = false, .names = {"--compare", "b"}}, // a file of that name
    };
    for (const auto& c : cases) {
        const Arguments a = read(c.words, true);
        EXPECT_EQ(a.action, Action::run) << c.words[0];
        EXPECT_EQ(a.compare, c.compare) << c.words[0];
        EXPECT_EQ(a.names, c.names) << c.words[0];
    }
}

} // namespace

// --merge takes three names and -o its output (never a name); --text, --hex and
// --checksum choose the mode.
TEST(Arguments, MergeOutputAndTheModeOptions)
{
    const struct {
        std::vector<std::string> words;
        Action action;
        std::vector<std::string> names;
        std::string output;
        bool merge;
    } cases[] = {
        {{"--merge", "m", "o", "y"}, Action::run, {"m", "o", "y"}, "", true},
        {{"--merge", "m", "o", "y", "-o", "out"}, Action::run, {"m", "o", "y"}, "out", true},
        {{"-o", "m", "--merge", "m", "o", "y"}, Action::run, {"m", "o", "y"}, "m", true},
        {{"--merge", "--output=out", "m", "o", "y"}, Action::run, {"m", "o", "y"}, "out", true},
        {{"--merge", "m", "o"}, Action::error, {}, "", true},
        {{"--merge", "m", "o", "y", "-o"}, Action::error, {}, "", true},
    };
    for (const auto& c : cases) {
        const Arguments a = read(c.words, true);
        EXPECT_EQ(a.action, c.action) << c.words.size();
        if (c.action != Action::run)
            continue;
        EXPECT_EQ(a.names, c.names);
        EXPECT_EQ(a.output, c.output);
        EXPECT_EQ(a.merge, c.merge);
    }
    EXPECT_EQ(read({"--hex", "a", "b"}, true).mode, verodyne::engine::Mode::hex);
    EXPECT_EQ(read({"a", "b", "--checksum"}, true).mode, verodyne::engine::Mode::checksum);
    EXPECT_EQ(read({"--text", "a", "b"}, true).mode, verodyne::engine::Mode::text);
    EXPECT_FALSE(read({"a", "b", "text"}, true).mode.has_value()) << "a word is a name";
}
