// SPDX-License-Identifier: GPL-3.0-or-later
#include "source_text.hpp"

#include <array>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace verodyne::bench {

namespace {

// Builds the benchmarks' made-up text and bytes from a Random that the caller seeds. Small helpers
// each append one piece of a line to a caller's string, from single words up to expressions and
// calls, and append_source_line picks a statement form and fills it from them. The two pair makers
// assemble whole files out of such lines, or out of numbered ones. All helpers share the one
// generator, so adding, dropping or reordering a draw, or editing a table, changes the output for
// the same seed.
constexpr std::array<std::string_view, 48> words = {
    "count", "index",  "buffer", "length", "offset", "result", "value",  "line",  "name",   "file", "size",  "data",
    "node",  "next",   "first",  "last",   "total",  "width",  "height", "row",   "column", "key",  "item",  "list",
    "table", "cursor", "state",  "mode",   "flags",  "text",   "start",  "end",   "limit",  "step", "sum",   "part",
    "block", "entry",  "batch",  "record", "old",    "new",    "left",   "right", "pos",    "ok",   "error", "parent",
};

constexpr std::array<std::string_view, 10> types = {
    "int", "unsigned", "long", "char*", "bool", "double", "std::size_t", "std::string", "auto", "Line",
};

constexpr std::array<std::string_view, 8> short_lines = {
    "}", "{", "return 0;", "break;", "} else {", "return true;", "return false;", "continue;",
};

void word(Random& r, std::string& out)
{
    out.append(words[r.below(words.size())]);
}

// An identifier of one or two words, as in buffer_length or nextRow.
void identifier(Random& r, std::string& out)
{
    word(r, out);
    // Two of the four outcomes fall to the default, so about half of the identifiers are a single
    // word.
    switch (r.below(4)) {
    case 0:
        out.push_back('_');
        word(r, out);
        break;
    case 1: {
        const std::size_t at = out.size();
        word(r, out);
        // Raises the second word's first letter, turning next and row into nextRow. The arithmetic
        // relies on every entry of the word table starting with a lower-case ASCII letter.
        out[at] = static_cast<char>(out[at] - 'a' + 'A');
        break;
    }
    default:
        break;
    }
}

void number(Random& r, std::string& out)
{
    // The inner draw picks the range first: about 80% of numbers are 0 to 99, the rest 0 to 99999.
    out.append(std::to_string(r.below(r.chance(800) ? 100 : 100000)));
}

void operand(Random& r, std::string& out)
{
    if (r.chance(300))
        number(r, out);
    else
        identifier(r, out);
}

void expression(Random& r, std::string& out)
{
    static constexpr std::array<std::string_view, 8> ops = {" + ", " - ", " * ", " / ", " < ", " == ", " && ", " >> "};
    operand(r, out);
    // Adds 0 to 2 further operands, so an expression has one to three and never ends in an
    // operator.
    const std::uint32_t more = r.below(3);
    for (std::uint32_t i = 0; i < more; ++i) {
        out.append(ops[r.below(ops.size())]);
        operand(r, out);
    }
}

void call(Random& r, std::string& out)
{
    identifier(r, out);
    out.push_back('(');
    const std::uint32_t args = r.below(4);
    for (std::uint32_t i = 0; i < args; ++i) {
        if (i > 0)
            out.append(", ");
        operand(r, out);
    }
    out.push_back(')');
}

} // namespace

// Draws the indent first (0 to 5 levels of four spaces), then one of 20 equally likely cases; the
// number of labels a form has is its weight, so declarations with four come up in 20% of lines.
// Every form appends visible text, which is why the result is never blank. It appends without
// clearing, so callers reusing a string must clear it.
void append_source_line(Random& r, std::string& out)
{
    const std::uint32_t depth = r.below(6);
    out.append(depth * 4, ' ');
    switch (r.below(20)) {
    case 0:
    case 1:
    case 2:
        out.append(short_lines[r.below(short_lines.size())]);
        break;
    case 3:
    case 4:
    case 5:
    case 6: // a declaration with a value
        out.append(types[r.below(types.size())]);
        out.push_back(' ');
        identifier(r, out);
        out.append(" = ");
        expression(r, out);
        out.push_back(';');
        break;
    case 7:
    case 8:
    case 9: // an assignment
        identifier(r, out);
        out.append(r.chance(500) ? " = " : " += ");
        expression(r, out);
        out.push_back(';');
        break;
    case 10:
    case 11:
    case 12: // a call
        call(r, out);
        out.push_back(';');
        break;
    case 13:
    case 14:
        out.append(r.chance(700) ? "if (" : "while (");
        expression(r, out);
        out.append(") {");
        break;
    case 15:
        out.append("for (int i = 0; i < ");
        identifier(r, out);
        out.append("; ++i) {");
        break;
    case 16:
    case 17: { // a comment of a few words
        out.append("// ");
        const std::uint32_t n = 2 + r.below(5);
        for (std::uint32_t i = 0; i < n; ++i) {
            if (i > 0)
                out.push_back(' ');
            word(r, out);
        }
        break;
    }
    case 18:
        out.append("return ");
        expression(r, out);
        out.push_back(';');
        break;
    default:
        out.append("#include \"");
        word(r, out);
        out.append(".hpp\"");
        break;
    }
}

TextPair make_text_pair(const TextShape& shape)
{
    Random r(shape.seed);
    TextPair p;
    // 36 bytes a line is only an estimate; longer text still fits, at the cost of a reallocation.
    p.old_text.reserve(shape.lines * 36);
    p.new_text.reserve(shape.lines * 36);
    std::string line;
    std::string fresh;
    for (std::uint64_t i = 0; i < shape.lines; ++i) {
        line.clear();
        // A share of 0 skips the draw altogether, so the generator's sequence differs from that of
        // a non-zero share.
        if (shape.blank_per_mille == 0 || !r.chance(shape.blank_per_mille))
            append_source_line(r, line);
        p.old_text.append(line);
        p.old_text.push_back('\n');
        if (!r.chance(shape.changed_per_mille)) {
            p.new_text.append(line);
            p.new_text.push_back('\n');
            continue;
        }
        ++p.changes;
        // Kind 0 writes only the fresh line, 1 writes nothing to the new text, and 2 writes the
        // old line and then the fresh one. Each counts as one change, and the old text has its
        // line in all three cases.
        const std::uint32_t kind = r.below(3);
        if (kind == 1)
            continue; // deleted
        if (kind == 2) {
            p.new_text.append(line);
            p.new_text.push_back('\n');
        }
        fresh.clear();
        append_source_line(r, fresh);
        p.new_text.append(fresh);
        p.new_text.push_back('\n');
    }
    return p;
}

TextPair make_unrelated_pair(std::uint64_t lines, std::uint64_t blank_every, std::uint64_t width, std::uint64_t seed)
{
    Random r(seed);
    TextPair p;
    // The shared prefix leaves room for nine digits: width 12 gives three x characters and nine
    // digits. Widths below 10 leave it empty and take the source-like branch.
    const std::string prefix = width >= 10 ? std::string(width - 9, 'x') : std::string();
    std::string line;
    char tail[16];
    for (int side = 0; side < 2; ++side) {
        std::string& out = side == 0 ? p.old_text : p.new_text;
        out.reserve(lines * (width >= 10 ? width + 1 : 40));
        for (std::uint64_t i = 0; i < lines; ++i) {
            // Blank lines close each group: with blank_every 10, i = 9, 19 and so on are blank, at
            // the same places on both sides.
            if (blank_every != 0 && i % blank_every == blank_every - 1) {
                out.push_back('\n');
                continue;
            }
            // Line i = 5 ends in 000000010 on the old side and 000000011 on the new. The modulus
            // holds the number to nine digits and, being even, keeps odd and even apart after
            // wrapping.
            if (width >= 10) {
                // Old lines carry even numbers, new lines odd ones.
                std::snprintf(tail, sizeof tail, "%09llu",
                              static_cast<unsigned long long>((2 * i + side) % 1000000000));
                out.append(prefix);
                out.append(tail, 9);
            } else {
                // The differing first word keeps the sides apart even when the same source line is
                // drawn for both.
                out.append(side == 0 ? "old " : "new ");
                line.clear();
                append_source_line(r, line);
                out.append(line);
            }
            out.push_back('\n');
        }
    }
    p.changes = lines;
    return p;
}

// Takes one draw per eight bytes and one more for a shorter tail, so 13 bytes use two draws and 0
// bytes none. Filling in pieces matches a single fill only if every piece but the last is a
// multiple of eight long.
void fill_random(Random& random, unsigned char* to, std::uint64_t n) noexcept
{
    while (n >= 8) {
        const std::uint64_t w = random.next();
        // Copying through memcpy lets the target have any alignment.
        std::memcpy(to, &w, 8);
        to += 8;
        n -= 8;
    }
    if (n > 0) {
        const std::uint64_t w = random.next();
        std::memcpy(to, &w, static_cast<std::size_t>(n));
    }
}

} // namespace verodyne::bench
