// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window's texts with counts in them: a count written as the user's locale writes it,
// the count that chooses a translation's plural form, and a Phrase of the Qt-free parts
// translated with its values in place.

#include "app/session/phrase.hpp"

#include <QString>

#include <cstdint>

namespace verodyne::app {

// How a count is written where the locale is English or C: as the window has always
// written it there.
enum class EnglishCount { grouped /* "3,114" */, digits /* "3114" */ };

// `n` as the user's locale writes it ("3.114" in German); in English and in the C locale
// as `english` says.
[[nodiscard]] QString count_text(std::uint64_t n, EnglishCount english);

// The count a translation's plural form is chosen by: `n` itself within an int's range,
// past it one with the same last two digits (which is what plural rules look at).
[[nodiscard]] int plural_count(std::uint64_t n) noexcept;

// The phrase in the user's language (its English form where no translation has it), its
// counts written as the locale writes them, each value put in once.
[[nodiscard]] QString phrase_text(const Phrase& phrase);

} // namespace verodyne::app
