// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/results/side_by_side_layout.hpp"

#include "app/results/text_codec.hpp"
#include "engine/find_text.hpp"

namespace verodyne::app::side_by_side {

using engine::AlignedRow;
using engine::ByteRange;
using engine::FileSide;

// A free function over the row's own method, so that the panes' code and the accessible texts ask
// for a side's line in the same way.
std::uint64_t line_of(const AlignedRow& row, FileSide side) noexcept
{
    return row.line_of(side);
}

// Walks the line from its start even when first is far to the right, because a tab's width depends
// on the columns before it. tab_width must be above 0, as it divides. An empty line gives 0
// columns and no cells.
std::optional<std::uint64_t> lay_out_line(std::string_view text, int tab_width, bool show_whitespace,
                                          std::uint64_t first, std::uint64_t last, std::vector<Cell>& cells)
{
    cells.clear();
    std::uint64_t column = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        // Asked before a character is read, so one that starts exactly at last is still laid out.
        // The result is nullopt just when text was left unread.
        if (column > last)
            return std::nullopt;
        const auto c = static_cast<unsigned char>(text[i]);
        Cell cell;
        cell.begin = i;
        cell.column = column;
        std::size_t length = 1;
        if (c == '\t') {
            // Fills up to the next stop: at column 6 with a tab width of 4 this is 4 - 2 = 2
            // columns, ending at 8. At a stop already, the tab takes the full 4.
            cell.columns = tab_width - static_cast<int>(column % static_cast<std::uint64_t>(tab_width));
            cell.glyphs[0] = show_whitespace ? tab_mark : 0;
            cell.mark = show_whitespace;
        } else if (c == ' ') {
            cell.glyphs[0] = show_whitespace ? space_mark : 0;
            cell.mark = show_whitespace;
        } else if (c == '\r') {
            cell.glyphs[0] = show_whitespace ? return_mark : 0;
            cell.mark = true;
        } else if (c < 0x20 || c == 0x7F) {
            // Other control characters in caret notation (^A, ^?).
            cell.columns = 2;
            cell.glyphs[0] = '^';
            // Adding '@' (0x40) turns 0x01 into 'A'. 0x7F would not land on a letter, so it is
            // given its '?' directly.
            cell.glyphs[1] = c == 0x7F ? U'?' : static_cast<char32_t>(c + '@');
            cell.mark = true;
        } else if (c < 0x80) {
            cell.glyphs[0] = c;
        } else {
            char32_t cp = 0;
            length = utf8_char(text, i, cp);
            if (length == 0) {
                // A byte that starts no character is passed as one cell of one byte, so the loop
                // always moves on and the bytes after it are still read.
                length = 1;
                cell.glyphs[0] = unknown_mark;
                cell.mark = true;
            } else {
                cell.glyphs[0] = cp;
            }
        }
        i += length;
        cell.end = i;
        column += static_cast<std::uint64_t>(cell.columns);
        // Tests the column after the character, so one that straddles first is kept: a tab from
        // column 4 to 8 is in the list when first is 6.
        if (column > first)
            cells.push_back(cell);
    }
    return column;
}

std::vector<ByteRange> found_ranges(std::string_view hay, std::string_view needle, bool match_case)
{
    std::vector<ByteRange> ranges;
    for (const engine::FoundRange& r : engine::find_all(hay, needle, match_case))
        ranges.push_back({r.begin, r.end});
    return ranges;
}

// Tints other than deleted and inserted count as same here.
LineKind kind_of(RowTint tint) noexcept
{
    return tint == RowTint::deleted    ? LineKind::deleted
           : tint == RowTint::inserted ? LineKind::inserted
                                       : LineKind::same;
}

// Takes the palette's text colour and thins it, a little less on a dark palette, so the hatching
// follows the theme.
QBrush filler_brush(const QPalette& palette)
{
    QColor c = palette.color(QPalette::Text);
    c.setAlpha(is_dark(palette) ? 55 : 45);
    return {c, Qt::BDiagPattern};
}

} // namespace verodyne::app::side_by_side
