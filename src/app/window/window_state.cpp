// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window/window_state.hpp"

namespace verodyne::app {

PageKind mode_page(const LiveSettings& settings) noexcept
{
    if (settings.do_hex_compare != 0)
        return PageKind::hex;
    if (settings.do_checksum_compare != 0)
        return PageKind::checksum;
    return settings.own.side_by_side != 0 ? PageKind::side_by_side : PageKind::list;
}

PageKind shown_page(const LiveSettings& settings, const WindowState& state) noexcept
{
    return state.folders_shown() ? PageKind::folders : mode_page(settings);
}

bool enabled(const MenuEntry& e, const WindowState& state, const LiveSettings& settings) noexcept
{
    if (e.group == RadioGroup::view && settings.do_ascii_compare == 0)
        return false;
    // A folder walk that runs keeps its result in sight but not yet to go back to.
    return available(e, state.comparing(), state.results, state.folders_to_go_back_to(), state.edited);
}

} // namespace verodyne::app
