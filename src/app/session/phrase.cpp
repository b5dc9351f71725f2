// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/session/phrase.hpp"

namespace verodyne::app {

std::string english(const Phrase& phrase)
{
    std::string text;
    for (const char* at = phrase.source; *at != '\0'; ++at) {
        // A placeholder with no value yields an index of at least args.size() and is copied as it
        // stands: with one value, "%2" stays in the text.
        const std::size_t arg =
            at[0] == '%' && at[1] >= '1' && at[1] <= '9' ? static_cast<std::size_t>(at[1] - '1') : phrase.args.size();
        if (arg < phrase.args.size()) {
            text += phrase.args[arg];
            // Skips the digit, the loop's own step the '%'; a "%2" inside a value is never
            // expanded.
            ++at;
        } else {
            text += *at;
        }
    }
    return text;
}

std::string english(const std::vector<Phrase>& phrases)
{
    std::string text;
    for (const Phrase& phrase : phrases)
        text += english(phrase);
    return text;
}

} // namespace verodyne::app
