// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the command line's output formats need besides the engine: whether colour is
// wanted, and diff's default format and its side-by-side format, made from the blocks of
// Best Match.

#include "engine/best_match.hpp"

#include <cstdint>
#include <functional>
#include <string>

namespace verodyne::cli {

enum class ColourChoice { never, always, automatic };

// Parses the value of --color ("auto", "always", "never"); false for anything else.
[[nodiscard]] bool parse_colour(const char* value, ColourChoice& choice) noexcept;

// Whether colour goes to standard output: always, never, or (automatic) when it is a
// terminal that is not "dumb".
[[nodiscard]] bool colour_wanted(ColourChoice choice) noexcept;

// diff's default format: each change as "2,3c2" (or "a", "d"), its deleted lines after
// "< ", "---" and its inserted lines after "> ", each as it stands in its file, a line
// without a line end followed by "\ No newline at end of file". Changes that -I passes
// over (`filter`) and blank lines out of the comparison are left out.
class NormalDiff final : public engine::BlockSink {
public:
    NormalDiff(const engine::LineFilter* filter, std::string& out, std::function<void()> written)
        : filter_(filter), out_(out), written_(std::move(written))
    {
    }
    void put_block(const engine::Block& block, const engine::AlignedFiles& files) override;
    [[nodiscard]] bool differ() const noexcept { return differ_; }
    // The deleted and inserted lines written.
    std::uint64_t deleted = 0;
    std::uint64_t inserted = 0;

private:
    const engine::LineFilter* filter_;
    std::string& out_;
    std::function<void()> written_;
    bool differ_ = false;
};

// diff's side-by-side format (-y) in `width` columns, tabs in columns of eight: the Old
// File's line on the left, the New File's on the right, between them " " for lines that
// are the same, "|" for changed lines, "<" deleted, ">" inserted. Changes that -I passes
// over are shown as lines that are the same, as diff shows them.
class SideBySide final : public engine::BlockSink {
public:
    SideBySide(std::uint64_t width, bool suppress_common, const engine::LineFilter* filter, std::string& out,
               std::function<void()> written);
    void put_block(const engine::Block& block, const engine::AlignedFiles& files) override;
    [[nodiscard]] bool differ() const noexcept { return differ_; }
    // The lines of the Old File and of the New File in the changes written.
    std::uint64_t deleted = 0;
    std::uint64_t inserted = 0;

private:
    // One output line; a side without a line is null.
    void put_line(const std::string_view* left, bool left_ends, char separator, const std::string_view* right,
                  bool right_ends);
    // A half line from column 0, up to `bound`; `indent` is where it began (after a
    // carriage return the output goes back there). The column reached.
    std::uint64_t half_line(std::string_view text, std::uint64_t indent, std::uint64_t bound);
    // Tabs and spaces from column `from` to `to`.
    std::uint64_t tab_to(std::uint64_t from, std::uint64_t to);
    void common(const engine::Block& block, const engine::AlignedFiles& files);

    std::uint64_t half_width_;
    std::uint64_t column2_;
    bool suppress_common_;
    const engine::LineFilter* filter_;
    std::string& out_;
    std::function<void()> written_;
    bool differ_ = false;
};

} // namespace verodyne::cli
