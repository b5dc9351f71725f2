// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Whether two files differ as text, and nothing more: both are read a line at a time
// from their start, a window at a time (FileWindow: regular files from their pages,
// pipes, FIFOs and devices as they come), and the answer is given at the first line that
// differs under the text options. Lines that the comparison passes over (blank lines,
// as the walk or Best Match passes them) are read on until a line that counts. It tells
// what a whole comparison would tell: whether it reports any deleted or inserted line.

#include "engine/text_options.hpp"

#include <atomic>
#include <cstdint>

namespace verodyne::engine {

enum class TextDiffersEnd {
    identical,  // byte for byte the same
    same,       // no line differs under the options
    differ,     // a line differs (or one file has lines that count where the other has none)
    old_failed, // the Old File could not be opened or read (error)
    new_failed, // the New File
    old_shrank, // a regular file became shorter than it was when opened
    new_shrank,
    stopped, // the stop request ended it
};

struct TextDiffersResult {
    TextDiffersEnd end = TextDiffersEnd::same;
    int error = 0; // old_failed, new_failed: the system's reason (errno)
};

// How the lines are judged.
struct TextDiffersRules {
    // Best Match's rules (an alignment differs wherever the lines that take part differ
    // in order) rather than the walk's (which passes one blank line of each file at the
    // start of each step, and compares the next).
    bool aligned = false;
    // With `aligned`: lines are equal only when they end alike (line feed, zero byte, the
    // end of the file).
    bool line_ends_count = false;
};

// The two named files (opened as FileWindow::open_stream opens them), line by line under
// `options` (their line filter is not looked at: a change that it passes over is only
// known whole). `stop` is looked at between lines; `bytes_read`, when given, grows by the
// bytes of both as they are read.
[[nodiscard]] TextDiffersResult text_differs(const char* old_name, const char* new_name, const TextOptions& options,
                                             const TextDiffersRules& rules, const std::atomic<bool>* stop = nullptr,
                                             std::atomic<std::uint64_t>* bytes_read = nullptr);

} // namespace verodyne::engine
