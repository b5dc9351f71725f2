#pragma once
// The settings record in the user profile: application VERODYNE, key OPTIONS.

namespace verodyne::shell {

// Reads the stored record into the live settings; without a usable record (none, or a
// value of another length) the live settings stay as they are.
void read_settings();
// Writes the live settings as the record.
void write_settings();

} // namespace verodyne::shell
