// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Writing what File > Save As saves: into a new file beside the target that then takes
// the target's name, so that a failed write leaves any file of that name as it was.

#include "engine/aligned_pair.hpp"

#include <QString>

#include <string>

namespace verodyne::app {

// False, with the system's reason in `reason`, when the file cannot be written.
bool save_file(const QString& name, const std::string& bytes, QString& reason);

// Saves the differences of two files shown side by side as a unified diff, which patch
// applies to the Old File to make the New File, with the labels verodyne-cli -u writes
// for the names the files were opened under. False, with the reason, when the diff
// cannot be made (a file changed after the comparison, a file holds a zero byte, or
// memory ran out) or written.
bool save_unified(const QString& name, const engine::AlignedPair& pair, const std::string& old_name,
                  const std::string& new_name, QString& reason);

} // namespace verodyne::app
