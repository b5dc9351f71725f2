// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/results/text_editing.hpp"

#include "app/results/text_codec.hpp"

#include <QKeyEvent>
#include <QKeySequence>

#include <algorithm>
#include <cstdlib>

namespace verodyne::app::text_edit {

// Works out caret moves, deletions, word bounds and key edits as places in a text, reading its
// lines through Lines and changing nothing itself. A place is a line and a byte offset; the line
// one past the last, with byte 0, stands for the end of the text. moved(), line_edge() and
// erased_to() first clamp their place with valid(), and moved() and erased_to() leave the movement
// inside a line to step(). between() needs its two places in ascending order, which is how
// ordered() returns them.
std::size_t step(std::string_view text, std::size_t at, bool forward) noexcept
{
    if (forward) {
        if (at >= text.size())
            return text.size();
        char32_t cp = 0;
        const std::size_t n = utf8_char(text, at, cp);
        // A byte that starts no character gives 0 and counts as one, so the caret still advances
        // through bytes that are not UTF-8.
        return std::min(text.size(), at + std::max<std::size_t>(n, 1));
    }
    if (at == 0)
        return 0;
    std::size_t back = at - 1;
    // Back over the continuation bytes of a UTF-8 character.
    while (back > 0 && (static_cast<unsigned char>(text[back]) & 0xC0) == 0x80 && at - back < 4)
        --back;
    char32_t cp = 0;
    // The character found must end exactly at `at`; otherwise only one byte is stepped over. For
    // C3 A9 with `at` 2, `back` reaches 0 and the length 2 matches, so the result is 0; for a lone
    // A9 after an ASCII letter it does not match.
    return utf8_char(text, back, cp) == at - back ? back : at - 1;
}

TextPlace valid(const Lines& lines, TextPlace place) noexcept
{
    const std::uint64_t n = lines.lines();
    place.line = std::min(place.line, n);
    // Line n has no text to ask for, so its only byte is 0.
    place.byte = place.line < n ? std::min(place.byte, lines.text(place.line).size()) : 0;
    return place;
}

TextPlace moved(const Lines& lines, TextPlace c, int characters) noexcept
{
    const std::uint64_t n = lines.lines();
    c = valid(lines, c);
    // At either end of the text no branch applies, so the remaining count has no effect. Going
    // forward from the end of the last line leads to {n, 0}, and one step back from there returns
    // to that line's end.
    for (int k = 0; k < std::abs(characters); ++k) {
        const bool forward = characters > 0;
        const std::string_view text = c.line < n ? lines.text(c.line) : std::string_view();
        if (forward && c.byte < text.size())
            c.byte = step(text, c.byte, true);
        else if (forward && c.line < n)
            c = {c.line + 1, 0};
        else if (!forward && c.byte > 0)
            c.byte = step(text, c.byte, false);
        else if (!forward && c.line > 0)
            c = {c.line - 1, lines.text(c.line - 1).size()};
    }
    return c;
}

TextPlace line_edge(const Lines& lines, TextPlace c, bool end) noexcept
{
    c = valid(lines, c);
    c.byte = end && c.line < lines.lines() ? lines.text(c.line).size() : 0;
    return c;
}

std::optional<TextPlace> erased_to(const Lines& lines, TextPlace at, bool forward) noexcept
{
    at = valid(lines, at);
    const std::uint64_t n = lines.lines();
    const std::string_view text = at.line < n ? lines.text(at.line) : std::string_view();
    if (forward) {
        if (at.byte < text.size())
            return TextPlace{at.line, step(text, at.byte, true)};
        if (at.line < n)
            return TextPlace{at.line + 1, 0}; // the line end: the next line joins this one
        return std::nullopt;
    }
    if (at.byte > 0)
        return TextPlace{at.line, step(text, at.byte, false)};
    if (at.line > 0)
        return TextPlace{at.line - 1, lines.text(at.line - 1).size()};
    return std::nullopt;
}

namespace {

// 0 a space or tab, 1 a letter, digit or '_' (or any byte of a character past ASCII), 2
// any other character.
int word_class(unsigned char c) noexcept
{
    // Spaces and tabs share a class, so a mixed run of them is one word.
    if (c == ' ' || c == '\t')
        return 0;
    // Setting bit 0x20 folds capitals onto small letters: 'A' (0x41) becomes 0x61.
    if (c >= 0x80 || c == '_' || (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z'))
        return 1;
    return 2;
}

} // namespace

std::pair<std::size_t, std::size_t> word_at(std::string_view text, std::size_t byte) noexcept
{
    if (text.empty())
        return {0, 0};
    // A caret at the line's end belongs to the last character's word: in "ab cd", byte 5 becomes 4
    // and gives [3, 5).
    byte = std::min(byte, text.size() - 1);
    const int kind = word_class(static_cast<unsigned char>(text[byte]));
    std::size_t begin = byte;
    std::size_t end = byte + 1;
    while (begin > 0 && word_class(static_cast<unsigned char>(text[begin - 1])) == kind)
        --begin;
    while (end < text.size() && word_class(static_cast<unsigned char>(text[end])) == kind)
        ++end;
    return {begin, end};
}

std::optional<std::pair<TextPlace, TextPlace>> ordered(const std::optional<TextPlace>& from, TextPlace caret) noexcept
{
    if (!from || *from == caret)
        return std::nullopt;
    const TextPlace a = *from;
    const bool before = a.line < caret.line || (a.line == caret.line && a.byte < caret.byte);
    return before ? std::pair{a, caret} : std::pair{caret, a};
}

std::string between(const Lines& lines, TextPlace a, TextPlace b)
{
    std::string out;
    const std::uint64_t n = lines.lines();
    // The first line is cut at a.byte, the last at b.byte, and those between are taken whole. From
    // {0, 1} to {1, 1} in "ab", "cd" this gives "b\nc".
    for (std::uint64_t line = a.line; line <= b.line && line < n; ++line) {
        const std::string_view text = lines.text(line);
        const std::size_t from = line == a.line ? std::min(a.byte, text.size()) : 0;
        const std::size_t to = line == b.line ? std::min(b.byte, text.size()) : text.size();
        out.append(text.substr(from, to - from));
        if (line < b.line)
            out.append(lines.end(line) == engine::LineEnd::zero ? std::string_view("\0", 1) : "\n");
    }
    return out;
}

KeyAction edit_of_key(const QKeyEvent& event)
{
    if (event.matches(QKeySequence::Undo))
        return {KeyEdit::undo, {}};
    // Ctrl+Y is accepted as well, because the platform's own redo keys need not include it.
    if (event.matches(QKeySequence::Redo) || (event.key() == Qt::Key_Y && event.modifiers() == Qt::ControlModifier))
        return {KeyEdit::redo, {}};
    // Shortcuts are tested before the plain keys below: on some platforms Shift+Delete means Cut
    // and would otherwise erase forward.
    if (event.matches(QKeySequence::Cut))
        return {KeyEdit::cut, {}};
    if (event.matches(QKeySequence::Paste))
        return {KeyEdit::paste, {}};
    switch (event.key()) {
    case Qt::Key_Backspace:
        return {KeyEdit::backspace, {}};
    case Qt::Key_Delete:
        return {KeyEdit::erase_forward, {}};
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return {KeyEdit::text, "\n"};
    default:
        break;
    }
    // A character typed (not a key with Ctrl or Alt held, nor a control character).
    const QString typed = event.text();
    if (typed.isEmpty() || (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) != 0 ||
        typed.at(0).unicode() < 0x20 || typed.at(0).unicode() == 0x7F)
        return {};
    const QByteArray bytes = typed.toUtf8();
    return {KeyEdit::text, std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()))};
}

} // namespace verodyne::app::text_edit
