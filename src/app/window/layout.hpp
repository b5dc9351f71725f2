// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the main window's children go for a client of a given size.

#include <array>
#include <cstdint>

namespace verodyne::app {

struct ChildRect {
    std::int16_t x, y, width, height;
    bool operator==(const ChildRect&) const = default;
};

// In this order: Old File group box, Old File entry field, New File group box, New File
// entry field, results window. Coordinates from the client's lower-left corner, y up.
// Computed in 16-bit signed arithmetic; a negative y or results height becomes 0, the
// widths are passed on as they come out.
struct ClientLayout {
    ChildRect old_group, old_entry, new_group, new_entry, results;
    bool operator==(const ClientLayout&) const = default;
};

[[nodiscard]] ClientLayout layout_client(std::int16_t client_width, std::int16_t client_height) noexcept;

// A rectangle with its origin at the client's top-left corner, y down, as widgets are
// placed. Negative sizes (a client narrower than the layout's margins) become 0.
struct TopLeftRect {
    int x, y, width, height;
    bool operator==(const TopLeftRect&) const = default;
};

// The one conversion from the layout's lower-left coordinates: `client_height` is the
// height the layout was computed for.
[[nodiscard]] TopLeftRect to_top_left(const ChildRect& r, std::int16_t client_height) noexcept;

} // namespace verodyne::app
