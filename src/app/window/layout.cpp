// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window/layout.hpp"

namespace verodyne::app {

namespace {
// Computes the children's rectangles from fixed offsets to the client's edges, with y up;
// to_top_left() then flips one rectangle at a time for widgets. Differences are taken in int and
// narrowed to 16 bits.
std::int16_t sub(std::int16_t a, int b) noexcept
{
    return static_cast<std::int16_t>(a - b);
}
std::int16_t not_below_zero(std::int16_t v) noexcept
{
    return v < 0 ? std::int16_t{0} : v;
}
} // namespace

ClientLayout layout_client(std::int16_t client_width, std::int16_t client_height) noexcept
{
    ClientLayout l{};
    // For a height of 300, y is 255, which to_top_left() turns into 300 - 255 - 45 = 0, the top
    // edge.
    l.old_group = {1, not_below_zero(sub(client_height, 45)), sub(client_width, 1), 45};
    l.old_entry = {6, not_below_zero(sub(client_height, 40)), sub(client_width, 12), 22};
    l.new_group = {1, not_below_zero(sub(client_height, 90)), sub(client_width, 1), 45};
    l.new_entry = {6, not_below_zero(sub(client_height, 85)), sub(client_width, 12), 22};
    l.results = {1, 1, sub(client_width, 5), not_below_zero(sub(client_height, 90))};
    return l;
}

TopLeftRect to_top_left(const ChildRect& r, std::int16_t client_height) noexcept
{
    // Sizes are clamped first because the height enters the flipped y.
    const int width = r.width < 0 ? 0 : r.width;
    const int height = r.height < 0 ? 0 : r.height;
    return {r.x, client_height - r.y - height, width, height};
}

} // namespace verodyne::app
