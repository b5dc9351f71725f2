#pragma once
// Answers the text comparison's look-aheads without walking line by line: "the first
// line at or after line N that equals this line or is blank". Built once per file when
// the first long walk is needed; every line gets a key (a hash of the bytes that take
// part under the options), and each key keeps the ascending list of its lines. The
// comparison's cursors only move forward, so every list and the list of blank lines is
// read through once.

#include "engine/text_lines.hpp"

#include <cstdint>
#include <vector>

namespace verodyne::engine {

class LineIndex {
public:
    // Builds the index once; false (and nothing built) when the file has more lines than
    // the index can number, in which case the look-aheads walk.
    bool build(const text::LineFile& file, const text::Options& options);
    [[nodiscard]] bool built() const noexcept { return built_; }

    [[nodiscard]] static std::uint64_t key_of(const text::LineFile& file, const text::Line& line,
                                              const text::Options& options) noexcept;

    // The first line numbered `from` or later that is blank, or whose key is `key` and
    // for which `equal(line_start)` holds. `from` must not go down between calls.
    // False when there is none before the end of the file.
    template <class Equal>
    bool find_from(std::uint64_t from, std::uint64_t key, Equal&& equal, std::uint64_t& found)
    {
        while (blank_next_ < blanks_.size() && blanks_[blank_next_] < from)
            ++blank_next_;
        const std::uint64_t next_blank = blank_next_ < blanks_.size() ? blanks_[blank_next_] : no_line;
        const std::uint32_t g = find_group(key);
        if (g != no_group) {
            std::uint32_t& c = cursor_[g];
            const std::uint32_t end = begin_[g + 1];
            while (c < end && order_[c] < from)
                ++c;
            for (std::uint32_t j = c; j < end && order_[j] < next_blank; ++j)
                if (equal(starts_[order_[j]])) {
                    found = order_[j];
                    return true;
                }
        }
        if (next_blank == no_line)
            return false;
        found = next_blank;
        return true;
    }

private:
    static constexpr std::uint64_t no_line = ~std::uint64_t{0};
    static constexpr std::uint32_t no_group = ~std::uint32_t{0};

    [[nodiscard]] std::uint32_t find_group(std::uint64_t key) const noexcept;

    struct Slot {
        std::uint64_t key = 0;
        std::uint32_t group = no_group;
    };

    bool built_ = false;
    bool tried_ = false;
    std::vector<std::uint64_t> starts_;  // offset of each line
    std::vector<std::uint32_t> blanks_;  // numbers of the blank lines, ascending
    std::size_t blank_next_ = 0;
    std::vector<Slot> slots_;            // key -> group, open addressing
    std::vector<std::uint32_t> begin_;   // group g's lines are order_[begin_[g] .. begin_[g+1])
    std::vector<std::uint32_t> cursor_;  // first entry of group g not yet passed
    std::vector<std::uint32_t> order_;   // line numbers grouped by key, ascending in a group
};

} // namespace verodyne::engine
