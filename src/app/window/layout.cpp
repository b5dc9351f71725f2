#include "app/window/layout.hpp"

namespace verodyne::app {

namespace {
SHORT sub(SHORT a, int b) noexcept
{
    return static_cast<SHORT>(a - b);
}
SHORT not_below_zero(SHORT v) noexcept
{
    return v < 0 ? SHORT{0} : v;
}
} // namespace

ClientLayout layout_client(SHORT cx, SHORT cy) noexcept
{
    ClientLayout l{};
    l.old_group = {1, not_below_zero(sub(cy, 45)), sub(cx, 1), 45};
    l.old_entry = {6, not_below_zero(sub(cy, 40)), sub(cx, 12), 22};
    l.new_group = {1, not_below_zero(sub(cy, 90)), sub(cx, 1), 45};
    l.new_entry = {6, not_below_zero(sub(cy, 85)), sub(cx, 12), 22};
    l.results = {1, 1, sub(cx, 5), not_below_zero(sub(cy, 90))};
    return l;
}

TopLeftRect to_top_left(const ChildRect& r, SHORT client_height) noexcept
{
    const int width = r.cx < 0 ? 0 : r.cx;
    const int height = r.cy < 0 ? 0 : r.cy;
    return {r.x, client_height - r.y - height, width, height};
}

} // namespace verodyne::app
