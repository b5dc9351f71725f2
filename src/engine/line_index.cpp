#include "engine/line_index.hpp"

#include <bit>
#include <cstring>

namespace verodyne::engine {

namespace {

constexpr std::uint64_t mul1 = 0x9E3779B97F4A7C15ull;
constexpr std::uint64_t mul2 = 0xC2B2AE3D27D4EB4Full;

std::uint64_t mix(std::uint64_t h) noexcept
{
    h ^= h >> 31;
    h *= mul2;
    h ^= h >> 29;
    return h;
}

std::uint64_t hash_bytes(std::string_view s, std::uint64_t seed) noexcept
{
    std::uint64_t h = seed ^ (s.size() * mul1);
    const char* p = s.data();
    std::size_t n = s.size();
    while (n >= 8) {
        std::uint64_t w;
        std::memcpy(&w, p, 8);
        h = std::rotl((h ^ w) * mul1, 27) * mul2;
        p += 8;
        n -= 8;
    }
    if (n > 0) {
        std::uint64_t w = 0;
        std::memcpy(&w, p, n);
        h = std::rotl((h ^ w) * mul1, 27) * mul2;
    }
    return mix(h);
}

} // namespace

std::uint64_t LineIndex::key_of(const text::LineFile& file, const text::Line& line,
                                const text::Options& options) noexcept
{
    const std::uint64_t seed = file.has_cr(line) ? 0x5bd1e995u : 0x1b873593u;
    return hash_bytes(text::compared_body(file.body(line), options), seed);
}

std::uint32_t LineIndex::find_group(std::uint64_t key) const noexcept
{
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = static_cast<std::size_t>(key) & mask;; i = (i + 1) & mask) {
        if (slots_[i].group == no_group)
            return no_group;
        if (slots_[i].key == key)
            return slots_[i].group;
    }
}

bool LineIndex::build(const text::LineFile& file, const text::Options& options)
{
    if (tried_)
        return built_;
    tried_ = true;
    for (std::uint64_t pos = 0; pos < file.length(); pos = file.line_at(pos).end + 1)
        starts_.push_back(pos);
    const std::size_t lines = starts_.size();
    if (lines >= no_group) {
        starts_ = {};
        return false;
    }
    slots_.assign(std::bit_ceil(lines * 2 + 2), Slot{});
    const std::size_t mask = slots_.size() - 1;

    // First pass: each line's group, and how many lines each group has.
    std::vector<std::uint32_t> group_of(lines);
    std::vector<std::uint32_t> count;
    for (std::size_t i = 0; i < lines; ++i) {
        const text::Line l = file.line_at(starts_[i]);
        if (text::is_blank(file.body(l)))
            blanks_.push_back(static_cast<std::uint32_t>(i));
        const std::uint64_t key = key_of(file, l, options);
        std::size_t s = static_cast<std::size_t>(key) & mask;
        while (slots_[s].group != no_group && slots_[s].key != key)
            s = (s + 1) & mask;
        if (slots_[s].group == no_group) {
            slots_[s] = Slot{key, static_cast<std::uint32_t>(count.size())};
            count.push_back(0);
        }
        group_of[i] = slots_[s].group;
        ++count[slots_[s].group];
    }

    // Second pass: lay the lines out group by group, each group in ascending order.
    begin_.resize(count.size() + 1);
    begin_[0] = 0;
    for (std::size_t g = 0; g < count.size(); ++g)
        begin_[g + 1] = begin_[g] + count[g];
    cursor_.assign(begin_.begin(), begin_.end() - 1);
    order_.resize(lines);
    for (std::size_t i = 0; i < lines; ++i)
        order_[cursor_[group_of[i]]++] = static_cast<std::uint32_t>(i);
    cursor_.assign(begin_.begin(), begin_.end() - 1);
    built_ = true;
    return true;
}

} // namespace verodyne::engine
