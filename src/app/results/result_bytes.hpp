// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Bytes of the results (what Save Differences As writes, what Copy puts on the clipboard),
// made on a long task's worker for large results.

#include "app/window/long_task.hpp"

#include <QString>

#include <cstdint>
#include <functional>
#include <string_view>

namespace verodyne::app {

// Takes a piece of the bytes; false to end the making (a write failed).
using ByteSink = std::function<bool(std::string_view bytes)>;

// `write` hands the bytes to `sink` a piece at a time and gives false when `control` was
// stopped, when the sink refused a piece, or, with the reason in `reason`, when they
// cannot be made. It reads only what stays as it is while a long task runs.
struct ResultBytes {
    std::uint64_t units = 0; // lines or rows, for the progress
    std::function<bool(const ByteSink& sink, TaskControl& control, QString& reason)> write;
};

} // namespace verodyne::app
