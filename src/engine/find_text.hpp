// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Finding a text in bytes, as Find does in every view: byte for byte, or with the ASCII
// letters of either case alike. One finder for the result list, Side by Side's marks and
// the aligned pair's search through whole files.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace verodyne::engine {

// An ASCII capital as its small letter; every other byte as it is.
[[nodiscard]] constexpr char fold_ascii(char c) noexcept
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

class TextFinder {
public:
    static constexpr std::uint64_t npos = std::numeric_limits<std::uint64_t>::max();

    // `needle` must not be empty.
    TextFinder(std::string_view needle, bool match_case);

    [[nodiscard]] std::size_t size() const noexcept { return needle_.size(); }
    // The first hit that begins at or after `from`, or npos.
    [[nodiscard]] std::uint64_t first(const unsigned char* bytes, std::uint64_t length,
                                      std::uint64_t from) const noexcept;
    // The last hit that begins before `before` and at `floor` or after, or npos: looked
    // for a piece at a time from there back, so that a hit near the place is found soon.
    [[nodiscard]] std::uint64_t last(const unsigned char* bytes, std::uint64_t length, std::uint64_t before,
                                     std::uint64_t floor = 0) const noexcept;
    // Whether the needle stands at `p` (which has room for it).
    [[nodiscard]] bool matches(const unsigned char* p) const noexcept;

private:
    bool folded_;             // letters match either case
    unsigned char fold_[256]; // each byte as it is compared (A-Z made a-z when folded)
    std::string needle_;      // the needle, as it is compared
};

// Whether `needle` stands anywhere in `hay` (an empty needle everywhere).
[[nodiscard]] bool contains_text(std::string_view hay, std::string_view needle, bool match_case);

// Where `needle` stands in `hay`, each place apart from the one before: [begin, end) in bytes.
struct FoundRange {
    std::size_t begin = 0;
    std::size_t end = 0;
};
[[nodiscard]] std::vector<FoundRange> find_all(std::string_view hay, std::string_view needle, bool match_case);

} // namespace verodyne::engine
