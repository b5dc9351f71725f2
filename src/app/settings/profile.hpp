#pragma once
// The settings record in the user's profile: $XDG_CONFIG_HOME/verodyne/verodyne.ini (else
// ~/.config/verodyne/verodyne.ini), group VERODYNE, key OPTIONS, the 40 bytes as hex
// digits; beside it the settings outside the record under keys of their own
// (IgnoreLineEnds, NearestMatch, BestMatch, SideBySide, ShowWhitespace, HexPairs: true or
// false).

#include "app/settings/settings.hpp"

#include <QString>

namespace verodyne::app {

[[nodiscard]] QString profile_path();

// Reads the stored record into `settings`; without a usable record (none, not hex
// digits, or a value of another length) `settings` stays as it is.
void read_settings(LiveSettings& settings);

// Writes `settings` as the record. False, with the reason in `error`, when the profile
// cannot be written.
bool write_settings(const LiveSettings& settings, QString& error);

} // namespace verodyne::app
