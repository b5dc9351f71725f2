// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the keys of an editable text do, whatever holds the text: the places a caret goes
// to (a character left or right, a line's start or end, a word), what Backspace and
// Delete take away, the bytes between two places, and which edit a key asks for. Side by
// Side's panes and the merge window's Result edit through these; each keeps its own caret
// and its own store of lines.

#include "engine/aligned_pair.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

class QKeyEvent;

namespace verodyne::app::text_edit {

using engine::TextPlace;

// The lines of a text as an editor reads them.
class Lines {
public:
    virtual ~Lines() = default;
    [[nodiscard]] virtual std::uint64_t lines() const noexcept = 0;
    // Line `line` (< lines()) without the byte that ends it.
    [[nodiscard]] virtual std::string_view text(std::uint64_t line) const noexcept = 0;
    [[nodiscard]] virtual engine::LineEnd end(std::uint64_t line) const noexcept = 0;
};

// One side of a pair, as Side by Side's panes edit it.
class PairSide final : public Lines {
public:
    PairSide(const engine::AlignedPair& pair, engine::FileSide side) noexcept : pair_(pair), side_(side) {}
    [[nodiscard]] std::uint64_t lines() const noexcept override { return pair_.lines(side_); }
    [[nodiscard]] std::string_view text(std::uint64_t line) const noexcept override { return pair_.text(side_, line); }
    [[nodiscard]] engine::LineEnd end(std::uint64_t line) const noexcept override { return pair_.end(side_, line); }

private:
    const engine::AlignedPair& pair_;
    engine::FileSide side_;
};

// The byte where the UTF-8 character before (or after) byte `at` of `text` begins.
[[nodiscard]] std::size_t step(std::string_view text, std::size_t at, bool forward) noexcept;

// `place` within the text: its line at most lines(), its byte within that line.
[[nodiscard]] TextPlace valid(const Lines& lines, TextPlace place) noexcept;

// `characters` characters on from `place` (back when negative), a line end counting as one.
[[nodiscard]] TextPlace moved(const Lines& lines, TextPlace place, int characters) noexcept;

// The start or end of the line of `place`.
[[nodiscard]] TextPlace line_edge(const Lines& lines, TextPlace place, bool end) noexcept;

// The other end of what Backspace (`forward` false) or Delete takes away at `place`: the
// character before or after it, or the line end there; none at the text's start or end.
[[nodiscard]] std::optional<TextPlace> erased_to(const Lines& lines, TextPlace place, bool forward) noexcept;

// The word (letters, digits and '_', or a run of other characters that are not spaces,
// or a run of spaces) that holds byte `byte` of `text`: [begin, end).
[[nodiscard]] std::pair<std::size_t, std::size_t> word_at(std::string_view text, std::size_t byte) noexcept;

// The two places in order; none when they are the same.
[[nodiscard]] std::optional<std::pair<TextPlace, TextPlace>> ordered(const std::optional<TextPlace>& from,
                                                                     TextPlace caret) noexcept;

// The bytes from `a` to `b` (in order), each line end between as the text has it: a line
// feed, or a zero byte where one ends the line. A carriage return before a line feed is
// one of the line's bytes.
[[nodiscard]] std::string between(const Lines& lines, TextPlace a, TextPlace b);

// The edit a key asks for, and the text it puts in (typed, or a line feed for Return).
enum class KeyEdit : std::uint8_t { none, undo, redo, cut, paste, backspace, erase_forward, text };
struct KeyAction {
    KeyEdit edit = KeyEdit::none;
    std::string text;
};
[[nodiscard]] KeyAction edit_of_key(const QKeyEvent& event);

} // namespace verodyne::app::text_edit
