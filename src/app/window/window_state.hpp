// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window's state as one value: what runs, what the folder result is doing and
// whether results are there; the page in sight and the commands that can be chosen
// follow from it (and from the settings' mode and view).

#include "app/commands/commands.hpp"
#include "app/settings/settings.hpp"

#include <cstdint>

namespace verodyne::app {

// What runs on the worker.
enum class Activity : std::uint8_t {
    idle,
    comparing,       // a text, hex or checksum comparison of two files
    aligning,        // a text comparison aligning the pair for Side by Side
    walking_folders, // two folders compared entry by entry
    long_task,       // Find, Save Differences As, Print or Copy of the results
};

// The folder result: none, in sight (being walked, or walked), or kept aside while a
// pair of its files is shown.
enum class FolderResult : std::uint8_t { none, shown, aside };

// The pages of the results area.
enum class PageKind : std::uint8_t { list, side_by_side, hex, checksum, folders };

struct WindowState {
    Activity activity = Activity::idle;
    FolderResult folders = FolderResult::none;
    // A comparison has ended with results: Refresh and Print apply.
    bool results = false;
    // A file shown side by side is edited and not saved: Save applies.
    bool edited = false;

    [[nodiscard]] bool comparing() const noexcept { return activity != Activity::idle; }
    [[nodiscard]] bool folders_shown() const noexcept { return folders == FolderResult::shown; }
    // File > Back to Folders can go to a walked folder result.
    [[nodiscard]] bool folders_to_go_back_to() const noexcept { return folders == FolderResult::aside; }
    friend bool operator==(const WindowState&, const WindowState&) = default;
};

// The page of the mode the settings choose (the text view chosen, in text mode).
[[nodiscard]] PageKind mode_page(const LiveSettings& settings) noexcept;
// The page in sight: the folder tree while it is shown, else the mode's.
[[nodiscard]] PageKind shown_page(const LiveSettings& settings, const WindowState& state) noexcept;
// Whether the command can be chosen in this state, with these settings: the views of
// text results only in text mode.
[[nodiscard]] bool enabled(const MenuEntry& e, const WindowState& state, const LiveSettings& settings) noexcept;

} // namespace verodyne::app
