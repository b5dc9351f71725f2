// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How a comparison run by the window's worker ended, and what the window tells of it: the
// status bar's text and the message boxes, in the order they are shown. Plain data and a
// pure function, so that every end is held against its texts without a window.

#include "engine/compare_files.hpp"
#include "engine/folder_compare.hpp"
#include "app/session/phrase.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Marks a text of the report for the translation template (see VERODYNE_WINDOW_TEXT);
// the window translates it when it shows it.
#define VERODYNE_OUTCOME_TEXT(text) text

namespace verodyne::app {

using engine::Mode;

struct CompareOutcome {
    engine::CompareOutcome compare{};
    bool lines_lost = false; // text lines that found no memory were left out
    // The results list stopped taking lines for want of memory, and the comparison was
    // stopped then (compare.end is stopped).
    bool results_full = false;
    int thread_error = 0;    // no worker thread could be started (errno): nothing was compared
    bool folders = false;    // a folder comparison (compare.end and compare.file tell how it ended)
    std::uint64_t folder_counts[engine::pair_status_count] = {}; // its records by status
    std::uint64_t folder_left_out = 0; // the entries the folder filters left out
};

struct OutcomeBox {
    enum class Icon { warning, critical };
    enum class Button { cancel, ok };
    Icon icon = Icon::warning;
    std::string title{};
    Phrase text{};
    Button button = Button::cancel;
    // The informative text under the box's text: the failing file's name, as bytes of a
    // file name, then `details` (": " and the system's reason) in the system's encoding.
    std::string details_name{};
    std::string details{};
};

struct OutcomeReport {
    std::vector<Phrase> status{};    // the status bar's text, in parts
    std::vector<OutcomeBox> boxes{}; // shown one after the other
    bool compared = false;           // completed or stopped: what was found stands
    bool sums = false;               // the checksum dialog shows old_sum and new_sum
    // As verodyne-cli answers the same comparison: 0 the files compare equal, 1 they
    // differ, 2 trouble (anything but a completed comparison of files that stayed as
    // they were).
    int exit_status = 2;
};

// What the window tells of `outcome`. `shown` is the number of lines (or rows) the
// comparison added to the results; the names are those the files were opened under.
[[nodiscard]] OutcomeReport report_outcome(const CompareOutcome& outcome, std::uint64_t shown,
                                           std::string_view old_name, std::string_view new_name);

} // namespace verodyne::app
