// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A text that the window's Qt-free parts hand to the window with its values apart, so
// that the window can translate it and then put the values in.

#include <string>
#include <utility>
#include <vector>

// Marks the English form of such a text for the translation template (the build's
// lupdate reads it as QT_TR_NOOP, in the context of its namespace, "verodyne::app").
#define VERODYNE_WINDOW_TEXT(text) text

namespace verodyne::app {

// `source` is the English form, in which %1 and %2 stand for `args` (counts already
// grouped, names, the system's reasons).
struct Phrase {
    Phrase(const char* text = "", std::vector<std::string> values = {}) : source(text), args(std::move(values)) {}
    const char* source;
    std::vector<std::string> args;
};

// The English text: the values put in place of %1 and %2, in one pass.
[[nodiscard]] std::string english(const Phrase& phrase);
// The parts one after the other.
[[nodiscard]] std::string english(const std::vector<Phrase>& phrases);

} // namespace verodyne::app
