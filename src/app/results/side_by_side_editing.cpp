// SPDX-License-Identifier: GPL-3.0-or-later
// Side by Side's edits: the caret of each pane, typing, erasing, cutting and pasting at
// it, undo and redo of each side's own edits, and changes pushed from one side to the
// other. The pair takes each edit and aligns the blocks around it again; the view then
// draws the rows, marks and counts it has.
#include "app/results/side_by_side_view.hpp"

#include "app/results/side_by_side_layout.hpp"
#include "app/results/text_codec.hpp"
#include "app/results/text_editing.hpp"

#include <QApplication>
#include <QClipboard>

#include <algorithm>
#include <climits>

namespace verodyne::app {

using engine::EditOutcome;
using engine::FileSide;
using engine::no_line;
using engine::TextPlace;

namespace {

// The order of the per-side arrays: the old file at 0, the new file at 1. carets_ and
// selection_from_ are both indexed this way.
int index_of(FileSide side) noexcept
{
    return side == FileSide::old_file ? 0 : 1;
}

} // namespace

// The flag is asked by typing, erasing, cutting, undo, redo and pushing, which return false while
// it is off. discard_edits works without it.
void SideBySideView::set_editable(bool on)
{
    editable_ = on;
    repaint_panes();
}

TextPlace SideBySideView::caret(FileSide side) const noexcept
{
    return carets_[index_of(side)];
}

std::uint64_t SideBySideView::caret_line_at(FileSide side, std::uint64_t r) const noexcept
{
    for (; r < rows(); ++r)
        if (const std::uint64_t line = side_by_side::line_of(pair_->row(r), side); line != no_line)
            return line;
    return pair_->lines(side);
}

// Brings the caret to the current row after the row moved by other means, and drops the text
// selection. A caret already on that line keeps its byte; otherwise byte 30 on a line of 12 bytes
// becomes 12.
void SideBySideView::caret_to_current(FileSide side)
{
    if (!readable() || !current_)
        return;
    selection_from_[index_of(side)].reset();
    TextPlace& c = carets_[index_of(side)];
    const std::uint64_t line = caret_line_at(side, *current_);
    if (line != c.line) {
        c.line = line;
        c.byte = line < pair_->lines(side) ? std::min(c.byte, pair_->text(side, line).size()) : 0;
    }
}

// Drops the text selection first, where place_caret alone keeps it.
void SideBySideView::set_caret(FileSide side, TextPlace place)
{
    selection_from_[index_of(side)].reset();
    place_caret(side, place);
}

// The one place where carets move and the view follows. It clamps the place to the text, makes the
// side the active one, and sets the current row and the anchor to the caret's row. Line equal to
// the line count is allowed, with byte 0, for the end of the text.
void SideBySideView::place_caret(FileSide side, TextPlace place, bool least_scroll)
{
    if (!readable())
        return;
    const std::uint64_t lines = pair_->lines(side);
    place.line = std::min(place.line, lines);
    place.byte = place.line < lines ? std::min(place.byte, pair_->text(side, place.line).size()) : 0;
    carets_[index_of(side)] = place;
    set_side(side);
    if (rows() > 0) {
        // The place after the last line has no row of its own, so the last row stands for it.
        const std::uint64_t row = place.line < lines ? pair_->row_of_line(side, place.line) : rows() - 1;
        current_ = row;
        anchor_ = row;
        const std::uint64_t page = rows_in_sight();
        // With least_scroll, which select_to asks for, a row already in sight moves nothing. A row
        // above the page becomes its top and one below becomes its bottom.
        if (!least_scroll)
            show_row(row);
        else if (row < top_)
            scroll_to(row);
        else if (row >= top_ + page)
            scroll_to(top_for_bottom(row));
    }
    show_caret(side);
    repaint_panes();
    emit status_changed(position_text());
}

// Scrolls sideways until the caret's column is in sight. The place after the last line has no text
// to measure, so it scrolls nothing.
void SideBySideView::show_caret(FileSide side)
{
    const TextPlace c = caret(side);
    if (c.line >= pair_->lines(side))
        return;
    std::vector<side_by_side::Cell> cells;
    // Lays out just the text before the caret, with no upper limit on columns, so the count that
    // comes back is the caret's own column with tabs already widened.
    const std::optional<std::uint64_t> columns = side_by_side::lay_out_line(
        pair_->text(side, c.line).substr(0, c.byte), tab_width_, show_whitespace_, 0, ~std::uint64_t{0}, cells);
    if (!columns)
        return;
    const double cw = metrics_.char_width;
    // The cap on columns leaves room for the multiplication by the character width before the
    // result goes into an int.
    const int x = static_cast<int>(static_cast<double>(std::min<std::uint64_t>(*columns, INT_MAX / 16)) * cw);
    const QWidget* pane = this->pane(side);
    // Keeps 8 characters free at the right. At a character width of 8, a pane of 800 pixels leaves
    // 736, so a caret at x = 800 with left_ at 0 scrolls by 800 - 736 + 32 = 96.
    const int width = std::max(0, pane->width() - 8 * static_cast<int>(cw));
    if (x < left_)
        scroll_sideways(x - left_ - static_cast<int>(4 * cw));
    else if (x > left_ + width)
        scroll_sideways(x - left_ - width + static_cast<int>(4 * cw));
}

// Must run before the caret moves, because the caret's old place becomes the fixed end of the
// selection. Extending again keeps that end, and a move without extending clears it.
void SideBySideView::begin_or_end_selection(FileSide side, bool extend)
{
    std::optional<TextPlace>& from = selection_from_[index_of(side)];
    if (extend && !from)
        from = caret(side);
    else if (!extend)
        from.reset();
}

// The caret may stand before or after the fixed end. The pair is put in order here, as replace
// takes the earlier place first.
std::optional<std::pair<TextPlace, TextPlace>> SideBySideView::text_selection(FileSide side) const noexcept
{
    return text_edit::ordered(selection_from_[index_of(side)], caret(side));
}

void SideBySideView::move_caret(FileSide side, int characters, bool extend)
{
    if (!readable())
        return;
    begin_or_end_selection(side, extend);
    place_caret(side, text_edit::moved(text_edit::PairSide(*pair_, side), caret(side), characters));
}

void SideBySideView::caret_to_line_edge(FileSide side, bool end, bool extend)
{
    if (!readable())
        return;
    begin_or_end_selection(side, extend);
    place_caret(side, text_edit::line_edge(text_edit::PairSide(*pair_, side), caret(side), end));
}

void SideBySideView::select_to(FileSide side, TextPlace place, bool extend)
{
    if (!readable())
        return;
    begin_or_end_selection(side, extend);
    place_caret(side, place, true);
}

// Each edit comes through here with the pair's outcome. One that was not done changes nothing in
// the view and returns false.
bool SideBySideView::after_edit(const EditOutcome& outcome)
{
    if (!outcome.done)
        return false;
    // Rows come and go with an edit: what was kept for them is let go.
    marks_.clear();
    row_lines_.clear();
    ++pair_generation_;
    match_.reset();
    // The width only grows here, so deleting the longest line does not shrink the horizontal
    // range.
    widest_columns_ =
        std::max(widest_columns_,
                 std::max(pair_->longest_line(FileSide::old_file), pair_->longest_line(FileSide::new_file)) + 1);
    fit_bars();
    // Comes after the caches are cleared and the bars fitted, since it scrolls and repaints by the
    // new rows. It also makes the edited side the active one.
    set_caret(outcome.side, outcome.caret);
    emit sides_edited();
    return true;
}

// Text replaces the selection if there is one. Otherwise both ends of the replaced range are the
// caret, which makes it a plain insertion.
bool SideBySideView::type_text(FileSide side, std::string_view text)
{
    if (!editable_ || !readable() || text.empty())
        return false;
    if (const auto selected = text_selection(side))
        return after_edit(pair_->replace(side, selected->first, selected->second, text));
    const TextPlace at = caret(side);
    return after_edit(pair_->replace(side, at, at, text));
}

// A selection is erased whole, whichever direction was asked for. Without one, erased_to finds the
// other end of the range, and gives nothing where there is nothing to erase.
bool SideBySideView::erase(FileSide side, bool forward)
{
    if (!editable_ || !readable())
        return false;
    if (const auto selected = text_selection(side))
        return after_edit(pair_->replace(side, selected->first, selected->second, {}));
    const TextPlace at = caret(side);
    const std::optional<TextPlace> other = text_edit::erased_to(text_edit::PairSide(*pair_, side), at, forward);
    if (!other)
        return false;
    // The caret is the start of the range when erasing forward and its end when erasing backward.
    return after_edit(forward ? pair_->replace(side, at, *other, {}) : pair_->replace(side, *other, at, {}));
}

// Cuts selected text, or else the lines of the selected rows. Just the active side can cut, as the
// row selection belongs to it.
bool SideBySideView::cut(FileSide side)
{
    if (!editable_ || !readable() || !current_ || side != side_)
        return false;
    if (const auto selected = text_selection(side)) {
        // Copies before replacing, because after_edit drops the selection that the copy reads.
        copy_now();
        return after_edit(pair_->replace(side, selected->first, selected->second, {}));
    }
    // The selected rows' lines of the side, line ends and all, as Copy takes them.
    std::uint64_t first = no_line;
    std::uint64_t last = no_line;
    for (std::uint64_t r = selection_first(); r <= selection_last(); ++r)
        if (const std::uint64_t line = side_by_side::line_of(pair_->row(r), side); line != no_line) {
            if (first == no_line)
                first = line;
            last = line;
        }
    if (first == no_line)
        return false;
    copy_now();
    return after_edit(pair_->replace(side, {first, 0}, {last + 1, 0}, {}));
}

bool SideBySideView::undo(FileSide side)
{
    return editable_ && readable() && after_edit(pair_->undo(side));
}

bool SideBySideView::redo(FileSide side)
{
    return editable_ && readable() && after_edit(pair_->redo(side));
}

// Undoes each side step by step until the pair no longer counts it as edited or has no step left.
// Each step goes through after_edit, so the view stays in line with the pair.
void SideBySideView::discard_edits()
{
    if (!readable())
        return;
    for (const FileSide side : {FileSide::old_file, FileSide::new_file})
        while (pair_->edited(side) && pair_->can_undo(side))
            after_edit(pair_->undo(side));
}

bool SideBySideView::push_change(std::uint64_t change, FileSide from)
{
    if (!editable_ || !readable() || change >= pair_->changes())
        return false;
    // The pane the push was made from keeps the selection and the keys.
    const FileSide kept = side_;
    // after_edit moves the active side to the one the outcome names, so the side from before is
    // set again afterwards, whether or not the push was done.
    const bool pushed = after_edit(pair_->push_change(change, from));
    set_side(kept);
    return pushed;
}

// A current row outside any change has nothing to push and gives false. The checks on editing and
// on the change's number are left to push_change.
bool SideBySideView::push_current_change(FileSide from)
{
    if (!readable() || !current_ || *current_ >= rows())
        return false;
    const std::uint64_t change = pair_->row(*current_).change;
    return change != no_line && push_change(change, from);
}

} // namespace verodyne::app
