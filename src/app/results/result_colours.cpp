// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/results/result_colours.hpp"

namespace verodyne::app {

// Chooses colours by a single test, whether the palette's base colour has a lightness below 128,
// so that text and tints switch together. The line functions give an invalid colour for a same
// line, which leaves the choice to the caller's palette, and inline_mark builds on
// line_background.
bool is_dark(const QPalette& palette) noexcept
{
    return palette.color(QPalette::Base).lightness() < 128;
}

QColor line_foreground(LineKind kind, const QPalette& palette) noexcept
{
    const bool dark = is_dark(palette);
    switch (kind) {
    case LineKind::deleted:
        return dark ? QColor(0xff, 0x9a, 0x9a) : QColor(0x9c, 0x00, 0x06);
    case LineKind::inserted:
        return dark ? QColor(0x8f, 0xe3, 0x8f) : QColor(0x0b, 0x63, 0x0b);
    case LineKind::same:
        break;
    }
    return {};
}

QColor line_background(LineKind kind, const QPalette& palette) noexcept
{
    const int alpha = is_dark(palette) ? 70 : 45;
    switch (kind) {
    case LineKind::deleted:
        return QColor(0xe0, 0x30, 0x30, alpha);
    case LineKind::inserted:
        return QColor(0x30, 0xb0, 0x30, alpha);
    case LineKind::same:
        break;
    }
    return {};
}

QColor inline_mark(LineKind kind, const QPalette& palette) noexcept
{
    // The hue of the tint is kept and just its alpha raised, from 45 to 110 or, on a dark base,
    // from 70 to 150. An invalid colour is passed on as it is.
    QColor c = line_background(kind, palette);
    if (c.isValid())
        c.setAlpha(is_dark(palette) ? 150 : 110);
    return c;
}

QColor byte_highlight(const QPalette& palette) noexcept
{
    // Amber: apart from the selection's blue and from both line tints.
    return is_dark(palette) ? QColor(0xd0, 0x90, 0x00, 140) : QColor(0xff, 0xc0, 0x20, 150);
}

QColor row_mark(const QPalette& palette) noexcept
{
    return is_dark(palette) ? QColor(0xd0, 0x90, 0x00, 70) : QColor(0xff, 0xc0, 0x20, 70);
}

} // namespace verodyne::app
