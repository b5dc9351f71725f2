// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Writing what File > Save As saves: into a new file beside the target that then takes
// the target's name, so that a failed write leaves any file of that name as it was.

#include <QString>

#include <string>

namespace verodyne::app {

// False, with the system's reason in `reason`, when the file cannot be written.
bool save_file(const QString& name, const std::string& bytes, QString& reason);

} // namespace verodyne::app
