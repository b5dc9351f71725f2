// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The settings record in the user's profile: $XDG_CONFIG_HOME/verodyne/verodyne.ini (else
// ~/.config/verodyne/verodyne.ini), group VERODYNE, key OPTIONS, the 40 bytes as hex
// digits; beside it the settings outside the record under keys of their own
// (IgnoreLineEnds, NearestMatch, BestMatch, SideBySide, ShowWhitespace, HexPairs,
// WrapLines, IgnoreCase, IgnoreAllSpace, IgnoreSpaceChange: true or false), and the Text Filters
// (TEXT_FILTERS, their expressions, and TEXT_FILTERS_ON, whether each is on).

#include "app/settings/settings.hpp"

#include <QString>
#include <QStringList>

#include <vector>

namespace verodyne::app {

[[nodiscard]] QString profile_path();

// Reads the stored record into `settings`; without a usable record (none, not hex
// digits, or a value of another length) `settings` stays as it is.
void read_settings(LiveSettings& settings);

// Writes `settings` as the record. False, with the reason in `error`, when the profile
// cannot be written.
bool write_settings(const LiveSettings& settings, QString& error);

// Puts the names just used (`used`, most recent first) at the front of the list stored
// under `key`, each name once, at most `most` of them, and stores it. The list is read,
// changed and written under a lock of the profile's own, so that programs sharing the
// profile each add their names to what the others stored, never over it. The list as
// stored comes back (with only `used` when the profile cannot be read).
QStringList merge_history(const QString& key, const QStringList& used, int most);

// The Text Filters as stored (none where none are), and stored anew; false when the
// profile cannot be written.
[[nodiscard]] std::vector<TextFilter> read_text_filters();
bool write_text_filters(const std::vector<TextFilter>& filters);

} // namespace verodyne::app
