// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/session/phrase.hpp"

#include "engine/verdict.hpp" // grouped

namespace verodyne::app {

// The counts take the first placeholders and `more` the ones after them. Each count is kept twice,
// grouped in `args` and as a number in `counts`, at the same index.
Phrase with_counts(const char* text, std::vector<std::uint64_t> counts, std::vector<std::string> more)
{
    std::vector<std::string> values;
    values.reserve(counts.size() + more.size());
    for (const std::uint64_t n : counts)
        values.push_back(engine::grouped(n));
    for (std::string& value : more)
        values.push_back(std::move(value));
    Phrase phrase(text, std::move(values));
    // Moved only now, since the loop above still reads the numbers.
    phrase.counts = std::move(counts);
    return phrase;
}

Phrase with_plural(const char* key, const char* one, const char* many, std::uint64_t count,
                   std::vector<std::string> more)
{
    // The singular form becomes `source`, and the count is %1, so `more` starts at %2.
    Phrase phrase = with_counts(one, {count}, std::move(more));
    phrase.plural = key;
    phrase.many = many;
    return phrase;
}

const char* english_source(const Phrase& phrase) noexcept
{
    // Zero takes the plural form, as in "0 rows differ". The emptiness test must come before
    // `front()`.
    if (phrase.plural != nullptr && phrase.many != nullptr && !phrase.counts.empty() && phrase.counts.front() != 1)
        return phrase.many;
    return phrase.source;
}

std::string english(const Phrase& phrase)
{
    std::string text;
    for (const char* at = english_source(phrase); *at != '\0'; ++at) {
        // A placeholder with no value gets an index past the end and is copied as it stands: "%3"
        // with two values stays "%3".
        const std::size_t arg =
            at[0] == '%' && at[1] >= '1' && at[1] <= '9' ? static_cast<std::size_t>(at[1] - '1') : phrase.args.size();
        if (arg < phrase.args.size()) {
            // Inserted values are not scanned again, so a "%1" inside a file name survives.
            text += phrase.args[arg];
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
