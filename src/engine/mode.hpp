// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace verodyne::engine {

// How two files are compared: line by line, in hex rows of 16 bytes, or by two checksums.
// The window program's settings record keeps its own flags for it; these values are
// never stored.
enum class Mode { text, hex, checksum };

} // namespace verodyne::engine
