// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Made-up inputs for the benchmarks: pairs of source-like text files with a share of
// changed lines, and pairs of binary files that are equal or differ at regular offsets.
// Everything is drawn from a seeded generator, so a size and a seed always give the same
// bytes.

#include <cstdint>
#include <string>

namespace verodyne::bench {

// A small, fast generator (xorshift*); good enough for test data, never for secrets.
class Random {
public:
    explicit Random(std::uint64_t seed) noexcept : state_(seed * 0x9E3779B97F4A7C15ull + 0x2545F4914F6CDD1Dull) {}
    std::uint64_t next() noexcept
    {
        state_ ^= state_ >> 12;
        state_ ^= state_ << 25;
        state_ ^= state_ >> 27;
        return state_ * 0x2545F4914F6CDD1Dull;
    }
    // A number from 0 to n - 1.
    std::uint32_t below(std::uint32_t n) noexcept { return static_cast<std::uint32_t>(((next() >> 32) * n) >> 32); }
    // True with the chance `per_mille` / 1000.
    bool chance(std::uint32_t per_mille) noexcept { return below(1000) < per_mille; }

private:
    std::uint64_t state_;
};

struct TextShape {
    std::uint64_t lines = 100000;         // lines of the Old File
    std::uint32_t changed_per_mille = 10; // share of Old File lines that are changed
    std::uint32_t blank_per_mille = 80;   // share of blank lines (0: none at all)
    std::uint64_t seed = 1;
};

struct TextPair {
    std::string old_text;
    std::string new_text;
    std::uint64_t changes = 0; // lines replaced, deleted or inserted
};

// Lines that look like C-family source: indented statements, braces, calls, comments,
// a few repeated often ("}", "return 0;", "break;"). A changed line is, in equal shares,
// replaced by a fresh line, deleted, or followed by an inserted fresh line.
TextPair make_text_pair(const TextShape& shape);

// A pair in which no line of the Old File is in the New File, with a blank line every
// `blank_every` lines in both (0: none): every look-ahead walks to the next blank line.
// With `width` 0 the lines are source-like (each file's lines begin with a word of its
// own); otherwise every line is `width` bytes long (at least 10) and all lines share
// their first `width` - 9 bytes, so each comparison reads the shared part.
TextPair make_unrelated_pair(std::uint64_t lines, std::uint64_t blank_every, std::uint64_t width,
                             std::uint64_t seed = 1);

// One source-like line without its line feed (never blank).
void append_source_line(Random& random, std::string& out);

// Fills `n` bytes at `to` with random bytes.
void fill_random(Random& random, unsigned char* to, std::uint64_t n) noexcept;

} // namespace verodyne::bench
