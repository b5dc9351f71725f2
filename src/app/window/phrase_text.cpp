// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window/phrase_text.hpp"

#include "engine/verdict.hpp" // grouped

#include <QCoreApplication>
#include <QLocale>

#include <algorithm>
#include <climits>

namespace verodyne::app {

// Turns a count into display text; phrase_text uses it for each argument that has a count, asking
// for the grouped form.
QString count_text(std::uint64_t n, EnglishCount english)
{
    const QLocale locale;
    if (locale.language() == QLocale::English || locale.language() == QLocale::C)
        return english == EnglishCount::grouped ? QString::fromStdString(engine::grouped(n)) : QString::number(n);
    return locale.toString(static_cast<qulonglong>(n));
}

int plural_count(std::uint64_t n) noexcept
{
    // 3000000021 becomes 1000000021: it still ends in 21, and the largest result, 1000000099, fits
    // an int.
    return n <= static_cast<std::uint64_t>(INT_MAX) ? static_cast<int>(n) : 1000000000 + static_cast<int>(n % 100);
}

QString phrase_text(const Phrase& phrase)
{
    QString text;
    if (phrase.plural != nullptr && !phrase.counts.empty()) {
        text =
            QCoreApplication::translate("verodyne::app", phrase.plural, nullptr, plural_count(phrase.counts.front()));
        // With no translation found, translate returns its source text, so equality means the
        // English form is still to be chosen. This relies on the source holding no %n, which
        // translate would replace.
        if (text == QLatin1String(phrase.plural)) // no translation has it
            text = QString::fromUtf8(english_source(phrase));
    } else {
        text = QCoreApplication::translate("verodyne::app", phrase.source);
    }
    QString values[2];
    const std::size_t given = std::min<std::size_t>(phrase.args.size(), 2);
    // Counts pair with the leading arguments: with one count and two arguments, %1 is the
    // formatted count and %2 the second argument's text.
    for (std::size_t i = 0; i < given; ++i)
        values[i] = i < phrase.counts.size() ? count_text(phrase.counts[i], EnglishCount::grouped)
                                             : QString::fromLocal8Bit(phrase.args[i]);
    switch (given) {
    case 0:
        return text;
    case 1:
        return text.arg(values[0]);
    default:
        // Both values go in by one call, so a "%2" inside the first value stays as it is; chained
        // calls would replace it.
        return text.arg(values[0], values[1]);
    }
}

} // namespace verodyne::app
