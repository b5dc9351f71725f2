// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Writing what File > Save Differences As saves: into a new file beside the target that
// then takes the target's name, so that a failed (or stopped) write leaves any file of
// that name as it was.

#include "app/results/result_bytes.hpp"
#include "engine/aligned_pair.hpp"

#include <QString>

#include <string>

namespace verodyne::app {

// False, with the system's reason in `reason`, when the file cannot be written.
bool save_file(const QString& name, const std::string& bytes, QString& reason);

// Writes the bytes `bytes` makes into `name`, whole or not at all. False, with the
// reason, when they cannot be made or written; false with `reason` empty when `control`
// was stopped (the file of that name then stays as it was).
bool save_bytes(const QString& name, const ResultBytes& bytes, TaskControl& control, QString& reason);

// The differences of two files shown side by side as a unified diff, which patch applies
// to the Old File to make the New File, with the labels verodyne-cli -u writes for the
// names the files were opened under. False, with the reason, when the diff cannot be
// made (a file changed after the comparison, a file holds a zero byte, or memory ran out).
bool unified_diff(const engine::AlignedPair& pair, const std::string& old_name, const std::string& new_name,
                  std::string& diff, QString& reason);

// That diff saved into `name`; false, with the reason, when it cannot be made or written.
bool save_unified(const QString& name, const engine::AlignedPair& pair, const std::string& old_name,
                  const std::string& new_name, QString& reason);

} // namespace verodyne::app
