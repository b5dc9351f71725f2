#include "engine/line_index.hpp"

#include <bit>
#include <cstring>

namespace verodyne::engine {

namespace {

constexpr std::uint64_t mul1 = 0x9E3779B97F4A7C15ull;
constexpr std::uint64_t mul2 = 0xC2B2AE3D27D4EB4Full;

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
    h ^= h >> 31;
    h *= mul2;
    h ^= h >> 29;
    return h;
}

std::uint64_t key_mask = ~std::uint64_t{0};

std::uint64_t key_of(const text::LineFile& file, const text::Line& line, const text::Options& options) noexcept
{
    const std::uint64_t seed = file.has_cr(line) ? 0x5bd1e995u : 0x1b873593u;
    return hash_bytes(text::compared_body(file.body(line), options), seed) & key_mask;
}

struct Slot {
    std::uint64_t key = 0;
    std::uint32_t group = ~std::uint32_t{0};
};

} // namespace

void LineIndex::weaken_keys_for_testing(std::uint64_t mask) noexcept
{
    key_mask = mask;
}

bool LineIndex::build(const text::LineFile& old_file, const text::LineFile& new_file, const text::Options& options)
{
    if (tried_)
        return built_;
    tried_ = true;

    // One pass over each file's lines: where each starts, whether it is blank, its key.
    std::vector<std::uint64_t> keys[2];
    const text::LineFile* sources[2] = {&old_file, &new_file};
    for (int side = 0; side < 2; ++side) {
        const text::LineFile& file = *sources[side];
        File& f = files_[side];
        for (std::uint64_t pos = 0; pos < file.length();) {
            const text::Line l = file.line_at(pos);
            if (f.starts.size() >= no_group) {
                files_[0] = File{};
                files_[1] = File{};
                return false;
            }
            if (text::is_blank(file.body(l)))
                f.blanks.push_back(static_cast<std::uint32_t>(f.starts.size()));
            f.starts.push_back(pos);
            keys[side].push_back(key_of(file, l, options));
            pos = l.end + 1;
        }
    }

    // Each line's group through a table of keys, used only while building. The table is
    // larger than the caches: the slot of a key a few lines ahead is fetched while this
    // one is looked up.
    std::vector<Slot> slots(std::bit_ceil((keys[0].size() + keys[1].size()) * 2 + 2));
    const int shift = 64 - std::countr_zero(slots.size());
    const std::size_t mask = slots.size() - 1;
    const auto slot_of = [shift](std::uint64_t key) { return static_cast<std::size_t>((key * mul1) >> shift); };
    std::uint32_t groups = 0;
    for (int side = 0; side < 2; ++side) {
        const std::vector<std::uint64_t>& k = keys[side];
        std::vector<std::uint32_t>& group_of = files_[side].group_of;
        group_of.resize(k.size());
        constexpr std::size_t ahead = 16;
        for (std::size_t i = 0; i < k.size(); ++i) {
            if (i + ahead < k.size())
                __builtin_prefetch(&slots[slot_of(k[i + ahead])]);
            std::size_t s = slot_of(k[i]);
            while (slots[s].group != no_group && slots[s].key != k[i])
                s = (s + 1) & mask;
            if (slots[s].group == no_group)
                slots[s] = Slot{k[i], groups++};
            group_of[i] = slots[s].group;
        }
        keys[side] = {};
    }
    slots = {};

    // Each file's lines laid out group by group, each group in ascending order.
    for (File& f : files_) {
        f.begin.assign(static_cast<std::size_t>(groups) + 1, 0);
        for (std::uint32_t g : f.group_of)
            ++f.begin[g + 1];
        for (std::size_t g = 0; g < groups; ++g)
            f.begin[g + 1] += f.begin[g];
        f.cursor.assign(f.begin.begin(), f.begin.end() - 1);
        f.order.resize(f.group_of.size());
        for (std::size_t i = 0; i < f.group_of.size(); ++i)
            f.order[f.cursor[f.group_of[i]]++] = static_cast<std::uint32_t>(i);
        f.cursor.assign(f.begin.begin(), f.begin.end() - 1);
    }
    built_ = true;
    return true;
}

} // namespace verodyne::engine
