// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A text that the window's Qt-free parts hand to the window with its values apart, so
// that the window can translate it and then put the values in.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Marks the English form of such a text for the translation template (the build's
// lupdate reads it as QT_TR_NOOP, in the context of its namespace, "verodyne::app").
#define VERODYNE_WINDOW_TEXT(text) text
// Marks the source of a text with plural forms ("%1 row(s) differ"), read by lupdate as
// QT_TR_N_NOOP: each translation gives the forms its language has for a count.
#define VERODYNE_COUNT_TEXT(text) text

namespace verodyne::app {

// `source` is the English form, in which %1 and %2 stand for `args` (counts already
// grouped, names, the system's reasons).
struct Phrase {
    Phrase(const char* text = "", std::vector<std::string> values = {}) : source(text), args(std::move(values)) {}
    const char* source;
    std::vector<std::string> args;
    // The first values are counts: these, as numbers, so that the window writes them as
    // the user's locale does (args holds them as English writes them, "3,114").
    std::vector<std::uint64_t> counts{};
    // A text whose words follow the first count: its source in the translations, marked
    // with VERODYNE_COUNT_TEXT, and its English form for a count other than one (`source`
    // is then the form for one).
    const char* plural = nullptr;
    const char* many = nullptr;
};

// A text whose first values are `counts`, then `more`.
[[nodiscard]] Phrase with_counts(const char* text, std::vector<std::uint64_t> counts,
                                 std::vector<std::string> more = {});
// A text that tells `count` in the words its plural forms give: `key` is its source in the
// translations, `one` and `many` its English forms; `more` are the values after the count.
[[nodiscard]] Phrase with_plural(const char* key, const char* one, const char* many, std::uint64_t count,
                                 std::vector<std::string> more = {});

// The English form of the text, the one for its count where it has plural forms.
[[nodiscard]] const char* english_source(const Phrase& phrase) noexcept;
// The English text: the values put in place of %1 and %2, in one pass.
[[nodiscard]] std::string english(const Phrase& phrase);
// The parts one after the other.
[[nodiscard]] std::string english(const std::vector<Phrase>& phrases);

} // namespace verodyne::app
