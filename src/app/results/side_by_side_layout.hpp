// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How Side by Side lays out a line: its characters on a grid of columns (tabs to their
// stops, control characters in caret notation, the marks of Show Whitespace), and how
// they are drawn there in the font's own glyphs.

#include "app/results/result_colours.hpp"
#include "app/results/side_by_side_view.hpp"

#include <QBrush>
#include <QGlyphRun>
#include <QList>
#include <QPainter>
#include <QPointF>
#include <QRawFont>

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace verodyne::app::side_by_side {

// Space between the gutter's rule and a line's first character.
inline constexpr int text_margin = 4;

// Marks drawn for Show Whitespace, and for what has no glyph of its own.
inline constexpr char16_t space_mark = 0x00B7;     // middle dot
inline constexpr char16_t tab_mark = 0x2192;       // rightwards arrow
inline constexpr char16_t return_mark = 0x2190;    // leftwards arrow: a carriage return
inline constexpr char16_t line_feed_mark = 0x00B6; // pilcrow: the line end
inline constexpr char16_t zero_end_mark = 0x00A4;  // a zero byte that ends the line
inline constexpr char16_t unknown_mark = 0xFFFD;   // a byte that starts no UTF-8 character

// The line of `side` that a row shows (engine::no_line for a filler).
[[nodiscard]] std::uint64_t line_of(const engine::AlignedRow& row, engine::FileSide side) noexcept;

// One character of a line as drawn: its bytes, its first column and how many columns it
// takes, and the characters that stand for it (none for a space or a tab without Show
// Whitespace; two for a control character in caret notation).
struct Cell {
    std::size_t begin = 0;
    std::size_t end = 0;
    std::uint64_t column = 0;
    int columns = 1;
    char32_t glyphs[2] = {0, 0};
    bool mark = false; // a whitespace mark or a stand-in, drawn fainter
};

// The line's characters from column `first` up to column `last` (those before are
// passed over, those after are not read); the columns the line takes when it was read
// to its end, else nullopt.
std::optional<std::uint64_t> lay_out_line(std::string_view text, int tab_width, bool show_whitespace,
                                          std::uint64_t first, std::uint64_t last, std::vector<Cell>& cells);

// Draws characters on the grid of columns: each glyph of the font's own face placed at
// its column (no shaping, quick, and every column exactly in line), a character that
// face lacks by drawText, which finds it in another font.
class GridWriter {
public:
    GridWriter(QPainter& painter, const QRawFont& face, const std::array<quint32, 128>& ascii)
        : painter_(painter), face_(face), ascii_(ascii)
    {
    }

    void add(char32_t ch, QPointF at)
    {
        quint32 glyph = 0;
        if (ch < 128) {
            glyph = ascii_[ch];
        } else if (face_.isValid()) {
            const QString s = QString::fromUcs4(&ch, 1);
            int count = 2;
            quint32 found[2] = {0, 0};
            if (face_.glyphIndexesForChars(s.constData(), static_cast<int>(s.size()), found, &count) && count == 1)
                glyph = found[0];
        }
        if (glyph == 0 || !face_.isValid()) {
            others_.emplace_back(at, QString::fromUcs4(&ch, 1));
            return;
        }
        glyphs_.push_back(glyph);
        positions_.push_back(at);
    }

    // Draws what was added in `colour`, and forgets it.
    void flush(const QColor& colour)
    {
        painter_.setPen(colour);
        if (!glyphs_.isEmpty()) {
            QGlyphRun run;
            run.setRawFont(face_);
            run.setGlyphIndexes(glyphs_);
            run.setPositions(positions_);
            painter_.drawGlyphRun(QPointF(0, 0), run);
            glyphs_.clear();
            positions_.clear();
        }
        for (const auto& [at, text] : others_)
            painter_.drawText(at, text);
        others_.clear();
    }

private:
    QPainter& painter_;
    const QRawFont& face_;
    const std::array<quint32, 128>& ascii_;
    QList<quint32> glyphs_;
    QList<QPointF> positions_;
    std::vector<std::pair<QPointF, QString>> others_;
};

// Every place of `needle` in `hay`, apart from each other, as the marks take them.
[[nodiscard]] std::vector<engine::ByteRange> found_ranges(std::string_view hay, std::string_view needle,
                                                          bool match_case);

// The colours' kind of a tint.
[[nodiscard]] LineKind kind_of(RowTint tint) noexcept;

// The band that stands where a side has no line.
[[nodiscard]] QBrush filler_brush(const QPalette& palette);

} // namespace verodyne::app::side_by_side
