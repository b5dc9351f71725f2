// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/slider.hpp"

#include <cstddef>

namespace verodyne::engine {

namespace {

constexpr int most_indent = 200;
// Blank lines counted on either side of a place; past them the text counts as not
// indented.
constexpr int most_blanks = 20;
// Places looked at, going up, past the best one found without finding a better one.
constexpr int most_unimproved = 100;

// What the lines around a place between two lines (above line `at`) look like.
struct Place {
    bool at_end = false; // no line below
    int indent = -1;     // of the line below, -1 when blank (or none)
    int blanks_above = 0;
    int indent_above = -1; // of the first line above that is not blank; -1 for none
    int blanks_below = 0;  // blank lines below the line below
    int indent_below = -1; // of the first line below that one that is not blank
};

// How well a block's edges fit the text: a lower penalty fits better, and so does a
// smaller sum of indents of the lines after the two edges.
struct Fit {
    int indent = 0;
    int penalty = 0;
};

Place place_at(SliderLines& lines, int side, std::uint64_t at)
{
    Place p;
    const std::uint64_t n = lines.lines(side);
    p.at_end = at >= n;
    if (!p.at_end)
        p.indent = slider_indent(lines.text(side, at));
    for (std::uint64_t i = at; i-- > 0;) {
        p.indent_above = slider_indent(lines.text(side, i));
        if (p.indent_above != -1)
            break;
        if (++p.blanks_above == most_blanks) {
            p.indent_above = 0;
            break;
        }
    }
    for (std::uint64_t i = at + 1; i < n; ++i) {
        p.indent_below = slider_indent(lines.text(side, i));
        if (p.indent_below != -1)
            break;
        if (++p.blanks_below == most_blanks) {
            p.indent_below = 0;
            break;
        }
    }
    return p;
}

// The weights (measured by git's authors on a corpus of real changes) of what makes a
// place a good or a bad edge for a block.
void add_fit(const Place& p, Fit& f)
{
    if (p.indent_above == -1 && p.blanks_above == 0)
        f.penalty += 1; // the start of the file
    if (p.at_end)
        f.penalty += 21;
    const int blanks_after = p.indent == -1 ? 1 + p.blanks_below : 0;
    const int blanks = p.blanks_above + blanks_after;
    // Blank lines at an edge are where a reader expects one.
    f.penalty += -30 * blanks + 6 * blanks_after;
    const int indent = p.indent != -1 ? p.indent : p.indent_below;
    f.indent += indent;
    if (indent == -1 || p.indent_above == -1 || indent == p.indent_above)
        return;
    const bool any_blank = blanks != 0;
    if (indent > p.indent_above)
        f.penalty += any_blank ? 10 : -4; // the line below opens a block
    else if (p.indent_below != -1 && p.indent_below > indent)
        f.penalty += any_blank ? 17 : 24; // less indented, but a block follows
    else
        f.penalty += any_blank ? 17 : 23; // a block ends above
}

[[nodiscard]] int compare_fits(const Fit& a, const Fit& b) noexcept
{
    return 60 * ((a.indent > b.indent) - (a.indent < b.indent)) + (a.penalty - b.penalty);
}

// The changed lines [start, end) of one file's window that stand together: the lines
// around them are paired (or the window ends). An empty group stands just above line
// `start`.
struct Group {
    std::size_t start = 0;
    std::size_t end = 0;
};

class Placement {
public:
    Placement(std::vector<std::uint8_t> (&flags)[2], const std::uint64_t (&first)[2], SliderLines& lines)
        : flags_(flags), first_(first), lines_(lines)
    {
    }

    // Places the changes of file `side`, the other file's groups kept in step.
    void place(int side)
    {
        side_ = side;
        Group g = first_group(side);
        Group other = first_group(1 - side);
        for (;;) {
            if (g.end != g.start)
                settle(g, other);
            if (!next(side, g) || !next(1 - side, other))
                return;
        }
    }

private:
    Group first_group(int side) const
    {
        Group g;
        const std::vector<std::uint8_t>& f = flags_[side];
        while (g.end < f.size() && f[g.end] != 0)
            ++g.end;
        return g;
    }

    // The group after the paired line behind g.
    bool next(int side, Group& g) const
    {
        const std::vector<std::uint8_t>& f = flags_[side];
        if (g.end >= f.size())
            return false;
        g.start = g.end + 1;
        g.end = g.start;
        while (g.end < f.size() && f[g.end] != 0)
            ++g.end;
        return true;
    }

    // The group before the paired line above g.
    bool previous(int side, Group& g) const
    {
        const std::vector<std::uint8_t>& f = flags_[side];
        if (g.start == 0)
            return false;
        g.end = g.start - 1;
        g.start = g.end;
        while (g.start > 0 && f[g.start - 1] != 0)
            --g.start;
        return true;
    }

    [[nodiscard]] std::uint64_t line(std::size_t i) const noexcept { return first_[side_] + i; }

    // Moves g one line down (its first line paired in place of the line behind it), and
    // takes in a group it then meets.
    bool down(Group& g)
    {
        std::vector<std::uint8_t>& f = flags_[side_];
        if (g.end >= f.size() || !lines_.pairable(side_, line(g.start)) ||
            !lines_.equal(side_, line(g.start), line(g.end)))
            return false;
        f[g.start++] = 0;
        f[g.end++] = 1;
        while (g.end < f.size() && f[g.end] != 0)
            ++g.end;
        return true;
    }

    // Moves g one line up, and takes in a group it then meets.
    bool up(Group& g)
    {
        std::vector<std::uint8_t>& f = flags_[side_];
        if (g.start == 0 || !lines_.pairable(side_, line(g.end - 1)) ||
            !lines_.equal(side_, line(g.start - 1), line(g.end - 1)))
            return false;
        f[--g.start] = 1;
        f[--g.end] = 0;
        while (g.start > 0 && f[g.start - 1] != 0)
            --g.start;
        return true;
    }

    // One step up of g, with the other file's group in step.
    bool step_up(Group& g, Group& other)
    {
        return up(g) && previous(1 - side_, other);
    }

    void settle(Group& g, Group& other)
    {
        constexpr std::size_t none = ~std::size_t{0};
        std::size_t size = 0;
        std::size_t top_end = 0;
        std::size_t against_other = none; // the lowest end where a change of the other file is beside it
        do {
            size = g.end - g.start;
            against_other = none;
            while (step_up(g, other)) {
            }
            top_end = g.end;
            if (other.end > other.start)
                against_other = g.end;
            while (down(g)) {
                if (!next(1 - side_, other))
                    return;
                if (other.end > other.start)
                    against_other = g.end;
            }
        } while (size != g.end - g.start);
        if (g.end == top_end)
            return; // it stands where it can only stand
        if (against_other != none) {
            while (other.end == other.start && step_up(g, other)) {
            }
            return;
        }
        // The place whose two edges fit best, the lowest of equals, looked for upwards.
        std::size_t best = none;
        Fit best_fit;
        int unimproved = 0;
        for (std::size_t end = g.end; end >= top_end; --end) {
            Fit fit;
            add_fit(place_at(lines_, side_, line(end)), fit);
            add_fit(place_at(lines_, side_, line(end - size)), fit);
            if (best == none || compare_fits(fit, best_fit) < 0) {
                best = end;
                best_fit = fit;
                unimproved = 0;
            } else if (++unimproved >= most_unimproved) {
                break;
            }
            if (end == 0)
                break;
        }
        while (g.end > best && step_up(g, other)) {
        }
    }

    std::vector<std::uint8_t> (&flags_)[2];
    const std::uint64_t (&first_)[2];
    SliderLines& lines_;
    int side_ = 0;
};

} // namespace

int slider_indent(std::string_view text) noexcept
{
    int indent = 0;
    for (const char c : text) {
        if (c == ' ')
            ++indent;
        else if (c == '\t')
            indent += 8 - indent % 8;
        else if (c != '\r' && c != '\f' && c != '\v' && c != '\n')
            return indent;
        if (indent >= most_indent)
            return most_indent;
    }
    return -1;
}

void place_sliders(std::vector<std::uint8_t> (&flags)[2], const std::uint64_t (&first)[2], SliderLines& lines)
{
    Placement placement(flags, first, lines);
    placement.place(0);
    placement.place(1);
}

} // namespace verodyne::engine
