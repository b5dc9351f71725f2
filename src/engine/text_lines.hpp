// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How a loaded file is read as lines, and the line rules of the text comparison.
//
// Every line feed and every zero byte ends the line that holds it. A line takes part in
// the comparison when it starts inside the file; the line feed kept behind the file's
// bytes is never part of a line, but it ends a last line that has no line end of its
// own. A line's line end is its last byte when that byte is a carriage return.

#include <atomic>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/memory.hpp"
#include "engine/probe.hpp"
#include "engine/table_memory.hpp"
#include "engine/text_options.hpp"

namespace verodyne::engine::text {

struct Line {
    std::uint64_t start = 0; // offset of the first byte
    std::uint64_t end = 0;   // offset of the byte that ends it (line feed, zero, or file end)
};

class LineFile {
public:
    // `bytes` holds `length` bytes followed by a line feed that is not part of the file,
    // as a loaded buffer does.
    LineFile(const unsigned char* bytes, std::uint64_t length) noexcept : bytes_(bytes), length_(length) {}

    [[nodiscard]] std::uint64_t length() const noexcept { return length_; }
    [[nodiscard]] const unsigned char* bytes() const noexcept { return bytes_; }

    // The line that starts at `start` (which lies inside the file). The line feed behind
    // the file ends the search.
    [[nodiscard]] Line line_at(std::uint64_t start) const noexcept
    {
        const char* from = reinterpret_cast<const char*>(bytes_ + start);
        const char* hit = ::strchrnul(from, '\n');
        return Line{start, start + static_cast<std::uint64_t>(hit - from)};
    }

    // The line's bytes without its line end (a closing carriage return).
    [[nodiscard]] std::string_view body(const Line& l) const noexcept
    {
        std::uint64_t e = l.end;
        if (e > l.start && bytes_[e - 1] == '\r')
            --e;
        return {reinterpret_cast<const char*>(bytes_ + l.start), static_cast<std::size_t>(e - l.start)};
    }
    [[nodiscard]] bool has_cr(const Line& l) const noexcept { return l.end > l.start && bytes_[l.end - 1] == '\r'; }

private:
    const unsigned char* bytes_;
    std::uint64_t length_;
};

// The number of bytes that end lines (line feeds and zero bytes) among `n` bytes. Looks
// at `stop` between blocks; `stopped` tells whether it cut the count short.
[[nodiscard]] std::uint64_t count_line_ends(const unsigned char* p, std::uint64_t n, const std::atomic<bool>* stop,
                                            bool& stopped) noexcept;

// Whether `n` bytes at `p` and at `q` are the same. Lines that differ mostly differ near
// their start or their end: the first and the last sixteen bytes are compared in words,
// without a call, before the rest.
[[nodiscard]] inline bool equal_bytes(const void* p, const void* q, std::size_t n) noexcept
{
    const auto* a = static_cast<const unsigned char*>(p);
    const auto* b = static_cast<const unsigned char*>(q);
    const auto word = [](const unsigned char* at) {
        std::uint64_t w;
        std::memcpy(&w, at, 8);
        return w;
    };
    if (n >= 16) {
        const std::uint64_t ends = (word(a) ^ word(b)) | (word(a + 8) ^ word(b + 8)) |
                                   (word(a + n - 16) ^ word(b + n - 16)) | (word(a + n - 8) ^ word(b + n - 8));
        return ends == 0 && (n <= 32 || std::memcmp(a + 16, b + 16, n - 32) == 0);
    }
    if (n >= 8)
        return ((word(a) ^ word(b)) | (word(a + n - 8) ^ word(b + n - 8))) == 0;
    if (n >= 4) {
        std::uint32_t x[4];
        std::memcpy(&x[0], a, 4);
        std::memcpy(&x[1], b, 4);
        std::memcpy(&x[2], a + n - 4, 4);
        std::memcpy(&x[3], b + n - 4, 4);
        return ((x[0] ^ x[1]) | (x[2] ^ x[3])) == 0;
    }
    for (std::size_t i = 0; i < n; ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

// Whether two texts are the same, as equal_bytes() compares them.
[[nodiscard]] inline bool equal_texts(std::string_view a, std::string_view b) noexcept
{
    return a.size() == b.size() && equal_bytes(a.data(), b.data(), a.size());
}

// A line is blank when every byte before its line end is a space (or a tab, when tabs
// are translated to spaces).
[[nodiscard]] inline bool is_blank(std::string_view body, bool tabs_are_spaces = false) noexcept
{
    constexpr std::uint64_t spaces = 0x2020202020202020ull;
    constexpr std::uint64_t tabs = 0x0909090909090909ull;
    constexpr std::uint64_t low7 = 0x7F7F7F7F7F7F7F7Full;
    constexpr std::uint64_t high = 0x8080808080808080ull;
    // The high bit of each byte of x that is zero.
    const auto zero_bytes = [](std::uint64_t x) { return ~(((x & low7) + low7) | x) & high; };
    std::size_t i = 0;
    for (; i + 8 <= body.size(); i += 8) {
        std::uint64_t w;
        std::memcpy(&w, body.data() + i, 8);
        if (w != spaces && (!tabs_are_spaces || (zero_bytes(w ^ spaces) | zero_bytes(w ^ tabs)) != high))
            return false;
    }
    for (; i < body.size(); ++i)
        if (body[i] != ' ' && !(tabs_are_spaces && body[i] == '\t'))
            return false;
    return true;
}

// Appends `body` to `out` with every tab expanded to spaces up to the next multiple of
// `tab_count` columns; a column is a byte.
inline void append_expanded(std::string_view body, unsigned tab_count, std::string& out)
{
    std::size_t column = 0;
    for (;;) {
        const std::size_t tab = body.find('\t');
        const std::string_view run = body.substr(0, tab);
        out.append(run);
        column += run.size();
        if (tab == std::string_view::npos)
            return;
        const std::size_t n = tab_count - column % tab_count;
        out.append(n, ' ');
        column += n;
        body.remove_prefix(tab + 1);
    }
}

// The part of a line that takes part in a comparison under the options: leading spaces
// and trailing spaces (those before the line end) may be left out. The line end is
// judged apart (ends_match).
[[nodiscard]] inline std::string_view compared_body(std::string_view body, const TextOptions& o) noexcept
{
    if (o.ignore_leading) {
        std::size_t i = 0;
        while (i < body.size() && body[i] == ' ')
            ++i;
        body.remove_prefix(i);
    }
    if (o.ignore_trailing) {
        std::size_t n = body.size();
        while (n > 0 && body[n - 1] == ' ')
            --n;
        body = body.substr(0, n);
    }
    return body;
}

// Whether the options compare a line as another text than its bytes (the case of its
// letters, its white space, the text its filters leave out), made by fold().
[[nodiscard]] constexpr bool folds(const TextOptions& o) noexcept
{
    return o.ignore_case || o.ignore_all_space || o.ignore_space_change || o.text_filters != nullptr;
}

// `body` without what the text filters leave out of it (line_filter.hpp), in room of the
// calling thread's own, valid until its next call.
[[nodiscard]] std::string_view filtered(std::string_view body, const LineFilter& filters);

// White space as diff's -w and -b see it.
[[nodiscard]] constexpr bool is_white(char c) noexcept
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Appends the text of `body` that is compared under folds(): letters in lower case with
// ignore_case; no white space with ignore_all_space, else with ignore_space_change each
// run of it one space and none at the end. A line's closing carriage return is white
// space here, so it is left out of `body` and the line ends are not judged apart.
inline void fold(std::string_view body, const TextOptions& o, std::string& out)
{
    if (o.text_filters != nullptr)
        body = filtered(body, *o.text_filters);
    bool in_space = false;
    for (const char c : body) {
        if ((o.ignore_all_space || o.ignore_space_change) && is_white(c)) {
            in_space = true;
            continue;
        }
        if (in_space && !o.ignore_all_space)
            out.push_back(' ');
        in_space = false;
        out.push_back(o.ignore_case && c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
    }
}

// Whether the line ends of two lines let them be equal.
[[nodiscard]] inline bool ends_match(const LineFile& fa, const Line& a, const LineFile& fb, const Line& b,
                                     const TextOptions& o) noexcept
{
    return o.ignore_line_ends || o.ignore_all_space || o.ignore_space_change || fa.has_cr(a) == fb.has_cr(b);
}

// A line's text as the options make it, with room of its own for a line whose tabs are
// expanded. A view it gives is valid until its next call.
class LineText {
public:
    explicit LineText(const TextOptions& o) : options_(within_limits(o)) {}

    // The line's bytes without its line end, tabs expanded: what is shown.
    [[nodiscard]] std::string_view shown(const LineFile& f, const Line& l)
    {
        const std::string_view body = f.body(l);
        if (options_.tab_count == 0 || body.find('\t') == std::string_view::npos)
            return body;
        expanded_.clear();
        append_expanded(body, options_.tab_count, expanded_);
        return expanded_;
    }
    // The part that is compared, folded as the options say.
    [[nodiscard]] std::string_view compared(const LineFile& f, const Line& l)
    {
        const std::string_view body = compared_body(shown(f, l), options_);
        if (!folds(options_))
            return body;
        folded_.clear();
        fold(body, options_, folded_);
        return folded_;
    }

private:
    TextOptions options_;
    std::string expanded_;
    std::string folded_;
};

// The line ends of a file one after another from a given start: the offsets of its line
// feeds and zero bytes, up to the line feed kept behind the file's bytes. Sixty-four
// bytes are looked at in one step (four comparisons of sixteen), and the line ends among
// them are taken from a bit mask: short lines cost no call and no second look at their
// bytes, and a step rarely ends without a line end in it.
class LineEnds {
public:
    LineEnds(const LineFile& file, std::uint64_t from) noexcept
        : bytes_(file.bytes()), end_(file.length() + 1), base_(from)
    {
        load();
    }

    // The offset of the next line end.
    [[nodiscard]] std::uint64_t next() noexcept
    {
        while (mask_ == 0) {
            base_ += step;
            load();
        }
        const std::uint64_t at = base_ + static_cast<std::uint64_t>(std::countr_zero(mask_));
        mask_ &= mask_ - 1;
        return at;
    }

private:
    static constexpr std::uint64_t step = 64;

    // The mask of the line ends among the bytes from base_ on (fewer at the end).
    void load() noexcept
    {
        if (base_ >= end_) {
            mask_ = 0;
            return;
        }
#if defined(__SSE2__)
        if (end_ - base_ >= step) {
            const __m128i feed = _mm_set1_epi8('\n');
            const __m128i zero = _mm_setzero_si128();
            std::uint64_t m = 0;
            for (int k = 0; k < 4; ++k) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes_ + base_ + 16 * k));
                const __m128i ends = _mm_or_si128(_mm_cmpeq_epi8(v, feed), _mm_cmpeq_epi8(v, zero));
                m |= static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(ends))) << (16 * k);
            }
            mask_ = m;
            return;
        }
#endif
        mask_ = 0;
        const std::uint64_t n = end_ - base_ < step ? end_ - base_ : step;
        for (std::uint64_t k = 0; k < n; ++k)
            if (bytes_[base_ + k] == '\n' || bytes_[base_ + k] == 0)
                mask_ |= std::uint64_t{1} << k;
    }

    const unsigned char* bytes_;
    std::uint64_t end_; // one past the closing line feed
    std::uint64_t base_;
    std::uint64_t mask_ = 0;
};

// Every line of a file found once: where each starts (and one entry more, where a next
// line would start, so that line i ends just before starts[i + 1]) and whether it is
// blank. The lines are counted first, so that the table is allotted once at its size:
// 4 bytes and a bit per line for files below 4 GiB, 8 bytes and a bit above. The walks
// then step through arrays.
class LineTable {
public:
    // Builds the table. Throws std::bad_alloc when it cannot fit in the memory that the
    // system has available. With `stop` raised while it is built, the table is left
    // partial and stopped() is true. With `tabs_are_spaces` a line of spaces and tabs is
    // blank, and the lines that hold a tab are noted (tabbed()). With `from` (the start of
    // a line) the table holds the lines from there on: line 0 is the one at `from`, and
    // every start stays an offset in the file. With `until` (just behind a line end) the
    // table ends there. A probe counts the lines tabled and may set the memory available
    // (here and in count_blanks()).
    explicit LineTable(const LineFile& file, const std::atomic<bool>* stop = nullptr, bool tabs_are_spaces = false,
                       std::uint64_t from = 0, Probe* probe = nullptr, std::uint64_t until = ~std::uint64_t{0})
        : file_(file), probe_(probe)
    {
        const std::uint64_t length = until < file.length() ? until : file.length();
        const std::uint64_t ends = count_line_ends(file.bytes() + from, length - from, stop, stopped_);
        if (stopped_)
            return;
        // A last line without a line end of its own.
        const std::uint64_t lines =
            ends + (length > from && file.bytes()[length - 1] != '\n' && file.bytes()[length - 1] != 0 ? 1 : 0);
        wide_ = length + 1 >= (std::uint64_t{1} << 32);
        const std::uint64_t words = lines / 64 + 1;
        const std::uint64_t need = (lines + 1) * (wide_ ? 8 : 4) + words * 8 * (tabs_are_spaces ? 2 : 1);
        if (lines >= (std::uint64_t{1} << 58) || !fits_in_memory(need, probe))
            throw std::bad_alloc();
        if (wide_)
            starts64_.allot(static_cast<std::size_t>(lines + 1));
        else
            starts32_.allot(static_cast<std::size_t>(lines + 1));
        blank_.allot(static_cast<std::size_t>(words));
        if (tabs_are_spaces)
            tabbed_.allot(static_cast<std::size_t>(words));

        std::uint64_t pos = from;
        std::uint64_t i = 0;
        std::uint64_t next_tab = 0;
        if (tabs_are_spaces)
            next_tab = find_tab(file, from);
        LineEnds ends_from(file, from);
        for (; i < lines; ++i) {
            if ((i & 0xFFFF) == 0) {
                if (stop != nullptr && stop->load(std::memory_order_relaxed)) {
                    stopped_ = true;
                    break;
                }
                count_work(probe, &Probe::lines_tabled, i == 0 ? 0 : 0x10000);
            }
            const Line l{pos, ends_from.next()};
            set_start(i, pos);
            if (is_blank(file.body(l), tabs_are_spaces))
                blank_[i / 64] |= std::uint64_t{1} << (i % 64);
            if (tabs_are_spaces) {
                // The next tab of the file, looked for afresh once a line has passed it:
                // stretches without a tab are crossed in one search.
                if (next_tab < pos)
                    next_tab = find_tab(file, pos);
                if (next_tab < l.end)
                    tabbed_[i / 64] |= std::uint64_t{1} << (i % 64);
            }
            pos = l.end + 1;
        }
        count_ = i;
        set_start(i, pos);
    }

    [[nodiscard]] const LineFile& file() const noexcept { return file_; }
    // The probe it was built with (null in the program).
    [[nodiscard]] Probe* probe() const noexcept { return probe_; }
    // True when a stop cut the table short.
    [[nodiscard]] bool stopped() const noexcept { return stopped_; }
    [[nodiscard]] std::uint64_t count() const noexcept { return count_; }
    [[nodiscard]] Line line(std::uint64_t i) const noexcept { return {start(i), start(i + 1) - 1}; }
    [[nodiscard]] bool blank(std::uint64_t i) const noexcept { return (blank_[i / 64] >> (i % 64) & 1) != 0; }
    // Whether line i holds a tab; known only when the table was built with tabs as spaces.
    [[nodiscard]] bool tabbed(std::uint64_t i) const noexcept { return (tabbed_[i / 64] >> (i % 64) & 1) != 0; }
    [[nodiscard]] std::uint64_t bytes(std::uint64_t i) const noexcept { return start(i + 1) - start(i); }
    // The offset just behind the table's last line.
    [[nodiscard]] std::uint64_t tabled_end() const noexcept { return start(count_); }

    // Counts the blank lines once, so that blanks_before() answers at once. Throws
    // std::bad_alloc when the counts (one number for 64 lines) do not fit.
    void count_blanks()
    {
        const std::uint64_t words = count_ / 64 + 1;
        if (!fits_in_memory(words * 8, probe_))
            throw std::bad_alloc();
        blanks_before_word_.reset(new std::uint64_t[static_cast<std::size_t>(words)]);
        std::uint64_t n = 0;
        for (std::uint64_t w = 0; w < words; ++w) {
            blanks_before_word_[w] = n;
            n += static_cast<std::uint64_t>(std::popcount(blank_[w]));
        }
    }
    // The number of blank lines before line i (count_blanks() first).
    [[nodiscard]] std::uint64_t blanks_before(std::uint64_t i) const noexcept
    {
        const std::uint64_t below = (std::uint64_t{1} << (i % 64)) - 1;
        return blanks_before_word_[i / 64] + static_cast<std::uint64_t>(std::popcount(blank_[i / 64] & below));
    }

private:
    // The offset of the first tab at or after `from`, or the file's length.
    static std::uint64_t find_tab(const LineFile& file, std::uint64_t from) noexcept
    {
        const void* hit = std::memchr(file.bytes() + from, '\t', static_cast<std::size_t>(file.length() - from));
        return hit == nullptr ? file.length()
                              : static_cast<std::uint64_t>(static_cast<const unsigned char*>(hit) - file.bytes());
    }

    [[nodiscard]] std::uint64_t start(std::uint64_t i) const noexcept { return wide_ ? starts64_[i] : starts32_[i]; }
    void set_start(std::uint64_t i, std::uint64_t pos) noexcept
    {
        if (wide_)
            starts64_[i] = pos;
        else
            starts32_[i] = static_cast<std::uint32_t>(pos);
    }

    LineFile file_;
    Probe* probe_ = nullptr;
    std::uint64_t count_ = 0;
    bool stopped_ = false;
    bool wide_ = false;
    Table<std::uint32_t> starts32_;
    Table<std::uint64_t> starts64_;
    Table<std::uint64_t> blank_;
    Table<std::uint64_t> tabbed_;
    std::unique_ptr<std::uint64_t[]> blanks_before_word_;
};

} // namespace verodyne::engine::text
