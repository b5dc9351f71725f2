#pragma once
// Where the main window's children go for a client of a given size.

#include <array>
#include <cstdint>

namespace verodyne::shell {

using SHORT = std::int16_t;

struct ChildRect {
    SHORT x, y, cx, cy;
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

[[nodiscard]] ClientLayout layout_client(SHORT cx, SHORT cy) noexcept;

} // namespace verodyne::shell
