// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/formats.hpp"

#include "engine/line_filter.hpp"
#include "engine/unified_diff.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace verodyne::cli {

// Settles whether output is coloured and turns the engine's blocks into diff's default and
// side-by-side text. Both sinks take blocks through put_block, append to a string that belongs to
// the caller and call written_ as they go, so the owner can act on the text before it grows. Both
// ask passed_over which changes don't count, and only the others set differ_ and add to deleted
// and inserted. Side by side, such a block goes through common instead, and put_line, half_line
// and tab_to lay out each row by columns. A colour word that is not known leaves the choice as it
// was.
bool parse_colour(const char* value, ColourChoice& choice) noexcept
{
    if (std::strcmp(value, "auto") == 0)
        choice = ColourChoice::automatic;
    else if (std::strcmp(value, "always") == 0)
        choice = ColourChoice::always;
    else if (std::strcmp(value, "never") == 0)
        choice = ColourChoice::never;
    else
        return false;
    return true;
}

bool colour_wanted(ColourChoice choice) noexcept
{
    if (choice != ColourChoice::automatic)
        return choice == ColourChoice::always;
    // An unset TERM counts like "dumb": without a known terminal, automatic means no colour.
    const char* term = std::getenv("TERM");
    return ::isatty(1) == 1 && term != nullptr && std::strcmp(term, "dumb") != 0;
}

namespace {

using engine::Block;
using engine::FileSide;

// "a" for one line, "a,b" for more, numbered from 1; for none, the line before.
void append_lines(std::string& out, std::uint64_t first, std::uint64_t count)
{
    // `first` counts from 0, so printed as it stands it is the 1-based number of the line before
    // the gap; 0 means before the first line.
    if (count == 0) {
        out.append(std::to_string(first));
        return;
    }
    // With first 4 and count 2 this writes "5,6": 4 + 1, then 4 + 2.
    out.append(std::to_string(first + 1));
    if (count > 1)
        out.append(",").append(std::to_string(first + count));
}

// Whether a block that is not the same is one that the format leaves out.
bool passed_over(const Block& b, const engine::AlignedFiles& files, const engine::LineFilter* filter)
{
    // A block of kind `same` gives false here, so callers test for that themselves. A null filter
    // means that no changed block is passed over.
    return b.kind == Block::Kind::ignored ||
           (b.kind == Block::Kind::changed && filter != nullptr && engine::matches_throughout(b, files, *filter));
}

} // namespace

void NormalDiff::put_block(const Block& block, const engine::AlignedFiles& files)
{
    if (block.kind == Block::Kind::same || passed_over(block, files, filter_))
        return;
    differ_ = true;
    deleted += block.old_count;
    inserted += block.new_count;
    append_lines(out_, block.old_first, block.old_count);
    // One side without lines makes an addition or a deletion. Old lines from 1, two of them,
    // against one new line from 1 give "2,3c2".
    out_.push_back(block.old_count == 0 ? 'a' : block.new_count == 0 ? 'd' : 'c');
    append_lines(out_, block.new_first, block.new_count);
    out_.push_back('\n');
    written_();
    const auto lines = [&](FileSide side, std::uint64_t first, std::uint64_t count, const char* mark) {
        for (std::uint64_t i = first; i < first + count; ++i) {
            // The line feed is added even when the file's last line has none, since the note about
            // it must stand on a line of its own.
            out_.append(mark).append(files.text(side, i)).push_back('\n');
            if (files.end(side, i) == engine::LineEnd::none)
                out_.append("\\ No newline at end of file\n");
            written_();
        }
    };
    lines(FileSide::old_file, block.old_first, block.old_count, "< ");
    if (block.old_count > 0 && block.new_count > 0) {
        out_.append("---\n");
        written_();
    }
    lines(FileSide::new_file, block.new_first, block.new_count, "> ");
}

SideBySide::SideBySide(std::uint64_t width, bool suppress_common, const engine::LineFilter* filter, std::string& out,
                       std::function<void()> written)
    : suppress_common_(suppress_common), filter_(filter), out_(out), written_(std::move(written))
{
    // diff's widths: the gutter at least three columns, the right half on a tab stop.
    constexpr std::uint64_t tab = 8;
    constexpr std::uint64_t gutter = 3;
    const std::uint64_t offset = (width + tab + gutter) / (2 * tab) * tab;
    // The tests keep the unsigned subtractions from wrapping in narrow widths. For width 130 the
    // offset is 141 / 16 * 8 = 64, the half width min(61, 66) = 61 and the right half starts at
    // column 64. For width 5 the offset is 8, beyond the width, so the halves get no columns.
    half_width_ = offset < gutter ? 0 : std::min(offset - gutter, width > offset ? width - offset : 0);
    column2_ = half_width_ != 0 ? offset : width;
}

std::uint64_t SideBySide::tab_to(std::uint64_t from, std::uint64_t to)
{
    constexpr std::uint64_t tab = 8;
    // Tabs are written only for stops not past `to`, and spaces fill the rest: from 5 to 20 takes
    // tabs to 8 and 16, then four spaces. When `from` is already at or past `to`, nothing is
    // written.
    for (std::uint64_t stop = from + tab - from % tab; stop <= to; stop += tab) {
        out_.push_back('\t');
        from = stop;
    }
    for (; from < to; ++from)
        out_.push_back(' ');
    return to;
}

std::uint64_t SideBySide::half_line(std::string_view text, std::uint64_t indent, std::uint64_t bound)
{
    constexpr std::uint64_t tab = 8;
    // `in` is the column the text has reached, `shown` the column the output has reached. They
    // part when something is cut at the bound, and `in` goes on counting so that a later backspace
    // can come back into view.
    std::uint64_t in = 0;
    std::uint64_t shown = 0;
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (c == '\t') {
            const std::uint64_t spaces = tab - in % tab;
            // A tab is copied only if it ends before the bound; otherwise it is dropped whole.
            // Copying works in the right half too, because that half starts on a tab stop.
            if (in == shown && shown + spaces < bound) {
                shown += spaces;
                out_.push_back(c);
            }
            in += spaces;
        } else if (c == '\r') {
            out_.push_back(c);
            // The carriage return takes the terminal to column 0, so the output moves back to
            // where this half began; for the left half that is nowhere.
            tab_to(0, indent);
            in = shown = 0;
        } else if (c == '\b') {
            // The test for 0 keeps the count from wrapping. With bound 61 and 62 plain characters,
            // `in` is 62 and `shown` 61: the first backspace writes nothing, the second brings
            // `in` to 60 and is written.
            if (in != 0 && --in < bound) {
                if (shown <= in) {
                    // Reached after a dropped tab: the output never got as far as the text, so
                    // spaces bring it there.
                    for (; shown < in; ++shown)
                        out_.push_back(' ');
                } else {
                    shown = in;
                    out_.push_back(c);
                }
            }
        } else if (b >= ' ' && b < 0x7F) {
            if (in++ < bound) {
                shown = in;
                out_.push_back(c);
            }
        } else if (c == '\f' || c == '\v' || b >= 0x80) {
            // These bytes move neither count, so the bytes of one multi-byte character are all
            // kept or all dropped.
            if (in < bound)
                out_.push_back(c);
        } else if (in <= bound) {
            // Another control character: shown, taking no column.
            shown = in;
            out_.push_back(c);
        }
    }
    return shown;
}

void SideBySide::put_line(const std::string_view* left, bool left_ends, char separator, const std::string_view* right,
                          bool right_ends)
{
    std::uint64_t column = 0;
    bool line_end = false;
    if (left != nullptr) {
        line_end = left_ends;
        column = half_line(*left, 0, half_width_);
    }
    if (separator != ' ') {
        // The separator stands midway in the gutter: for width 130, at (61 + 64 - 1) / 2 = 62,
        // which leaves the output at column 63.
        column = tab_to(column, (half_width_ + column2_ - 1) / 2) + 1;
        // Of two changed lines where only one has a line end, the mark tells which: "/" for the
        // left, "\" for the right.
        if (separator == '|' && line_end != right_ends)
            separator = line_end ? '/' : '\\';
        out_.push_back(separator);
    }
    if (right != nullptr) {
        line_end = line_end || right_ends;
        // An empty right line gets no padding, so the row has no trailing blanks.
        if (!right->empty()) {
            column = tab_to(column, column2_);
            half_line(*right, column, half_width_);
        }
    }
    // The row ends with a line feed if either line has one, so two last lines without a line end
    // leave the output without one too.
    if (line_end)
        out_.push_back('\n');
    written_();
}

void SideBySide::common(const Block& block, const engine::AlignedFiles& files)
{
    if (suppress_common_)
        return;
    std::uint64_t i = 0;
    // An ignored or filtered block can have different counts on its two sides. Lines are paired
    // while both sides have them, and the rest get ")" or "(" to show a lone line that is not
    // counted as a difference.
    for (; i < block.old_count && i < block.new_count; ++i) {
        const std::string_view l = files.text(FileSide::old_file, block.old_first + i);
        const std::string_view r = files.text(FileSide::new_file, block.new_first + i);
        put_line(&l, files.end(FileSide::old_file, block.old_first + i) != engine::LineEnd::none, ' ', &r,
                 files.end(FileSide::new_file, block.new_first + i) != engine::LineEnd::none);
    }
    for (std::uint64_t j = i; j < block.new_count; ++j) {
        const std::string_view r = files.text(FileSide::new_file, block.new_first + j);
        put_line(nullptr, false, ')', &r, files.end(FileSide::new_file, block.new_first + j) != engine::LineEnd::none);
    }
    for (std::uint64_t k = i; k < block.old_count; ++k) {
        const std::string_view l = files.text(FileSide::old_file, block.old_first + k);
        put_line(&l, files.end(FileSide::old_file, block.old_first + k) != engine::LineEnd::none, '(', nullptr, false);
    }
}

void SideBySide::put_block(const Block& block, const engine::AlignedFiles& files)
{
    // Blocks sent to `common` leave differ_ and the counts alone, so a comparison with nothing but
    // passed-over changes still ends as the same.
    if (block.kind == Block::Kind::same || passed_over(block, files, filter_)) {
        common(block, files);
        return;
    }
    differ_ = true;
    deleted += block.old_count;
    inserted += block.new_count;
    const auto text = [&](FileSide side, std::uint64_t line) { return files.text(side, line); };
    const auto ends = [&](FileSide side, std::uint64_t line) {
        return files.end(side, line) != engine::LineEnd::none;
    };
    std::uint64_t i = 0;
    for (; i < block.old_count && i < block.new_count; ++i) {
        const std::string_view l = text(FileSide::old_file, block.old_first + i);
        const std::string_view r = text(FileSide::new_file, block.new_first + i);
        put_line(&l, ends(FileSide::old_file, block.old_first + i), '|', &r,
                 ends(FileSide::new_file, block.new_first + i));
    }
    // At most one of this loop and the next runs, as the pairing above used up the shorter side.
    for (std::uint64_t j = i; j < block.new_count; ++j) {
        const std::string_view r = text(FileSide::new_file, block.new_first + j);
        put_line(nullptr, false, '>', &r, ends(FileSide::new_file, block.new_first + j));
    }
    for (std::uint64_t k = i; k < block.old_count; ++k) {
        const std::string_view l = text(FileSide::old_file, block.old_first + k);
        put_line(&l, ends(FileSide::old_file, block.old_first + k), '<', nullptr, false);
    }
}

} // namespace verodyne::cli
