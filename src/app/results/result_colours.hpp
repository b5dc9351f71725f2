// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The colours that tell deleted from inserted lines and mark differing bytes. They
// follow the application's palette: dark text on tints for a light palette, light text
// on tints for a dark one. The tints are translucent, so they lie over the view's own
// base colour and its alternate rows.

#include "engine/verdict.hpp"

#include <QColor>
#include <QPalette>

namespace verodyne::app {

using engine::LineKind;

[[nodiscard]] bool is_dark(const QPalette& palette) noexcept;

// The text colour of a line of that kind; invalid for a same line (the palette's own).
[[nodiscard]] QColor line_foreground(LineKind kind, const QPalette& palette) noexcept;
// The tint behind a line of that kind; invalid for a same line.
[[nodiscard]] QColor line_background(LineKind kind, const QPalette& palette) noexcept;

// Behind the characters of a deleted or inserted line that differ from the line facing
// it: the line's tint, stronger.
[[nodiscard]] QColor inline_mark(LineKind kind, const QPalette& palette) noexcept;

// Behind a byte that differs, in the digit and the character columns.
[[nodiscard]] QColor byte_highlight(const QPalette& palette) noexcept;
// Behind the offset of a row that holds a differing byte.
[[nodiscard]] QColor row_mark(const QPalette& palette) noexcept;

} // namespace verodyne::app
