// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/text_compare.hpp"

#include "engine/line_filter.hpp"

#include "engine/best_match.hpp"
#include "engine/line_index.hpp"
#include "engine/line_search.hpp"
#include "engine/text_lines.hpp"

#include <cstddef>
#include <cstring>
#include <exception>
#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

namespace verodyne::engine {

namespace {

using text::Line;
using text::LineFile;
using text::LineTable;

// The lines both files begin with, byte for byte: where they end and how many they are.
struct Prefix {
    std::uint64_t bytes = 0;
    std::uint64_t lines = 0;
};

[[nodiscard]] bool ends_line(unsigned char c) noexcept { return c == '\n' || c == 0; }

// The lines that `p` and `q` both begin with, byte for byte, within their first `n`
// bytes: where they end and how many they are. Identical lines are equal under every
// option, and the walk takes such lines one step each (a blank one in each file is
// passed, the next compared), so a walk at the start of a step that goes on behind them
// takes the same steps, provided the last of them is not blank: after an odd run of
// blank lines the walk's step goes on into the next line without passing a blank one
// there. Blank lines at the end of the run are therefore left to the walk.
[[nodiscard]] Prefix same_lines(const unsigned char* p, const unsigned char* q, std::uint64_t n,
                                const TextOptions& o, const std::atomic<bool>& stop) noexcept
{
    constexpr std::uint64_t block = std::uint64_t{1} << 16;
    std::uint64_t same = 0; // bytes before the first that differs
    while (same < n) {
        const std::uint64_t len = n - same < block ? n - same : block;
        if (std::memcmp(p + same, q + same, static_cast<std::size_t>(len)) != 0) {
            while (p[same] == q[same])
                ++same;
            break;
        }
        same += len;
    }
    const text::LineFile file(p, n);
    std::uint64_t end = same; // just behind the last line end within the common bytes
    while (end > 0 && !ends_line(p[end - 1]))
        --end;
    while (end > 0) {
        std::uint64_t start = end - 1;
        while (start > 0 && !ends_line(p[start - 1]))
            --start;
        if (!text::is_blank(file.body(text::Line{start, end - 1}), o.tab_count > 0))
            break;
        end = start;
    }
    bool stopped = false;
    const std::uint64_t lines = text::count_line_ends(p, end, &stop, stopped);
    if (stopped)
        return {};
    return {end, lines};
}

// The common start of the two files in whole lines, found by comparing bytes before any
// line table is built.
[[nodiscard]] Prefix common_prefix(const FileBuffer& a, const FileBuffer& b, const TextOptions& o,
                                   const std::atomic<bool>& stop) noexcept
{
    return same_lines(a.data(), b.data(), a.length() < b.length() ? a.length() : b.length(), o, stop);
}

// The bytes both files end with.
[[nodiscard]] std::uint64_t common_suffix(const FileBuffer& a, const FileBuffer& b) noexcept
{
    const std::uint64_t n = a.length() < b.length() ? a.length() : b.length();
    const unsigned char* p = a.data() + a.length();
    const unsigned char* q = b.data() + b.length();
    constexpr std::uint64_t block = std::uint64_t{1} << 16;
    std::uint64_t same = 0;
    while (same < n) {
        const std::uint64_t len = n - same < block ? n - same : block;
        if (std::memcmp(p - same - len, q - same - len, static_cast<std::size_t>(len)) != 0) {
            while (p[-1 - static_cast<std::ptrdiff_t>(same)] == q[-1 - static_cast<std::ptrdiff_t>(same)])
                ++same;
            break;
        }
        same += len;
    }
    return same;
}

// Both files' line tables, from the end of the common start on. Two files that are each
// large enough are tabled side by side, the New File's on a thread of its own, when the
// memory leaves room for both tables at their largest (a line for every byte): each table
// asks for its memory as it would alone. Either way, the Old File's table is made first.
struct LineTables {
    LineTable old_lines;
    LineTable new_lines;
};

// Bytes of each file from which its table is made on a thread of its own.
constexpr std::uint64_t tabled_apart_from = std::uint64_t{1} << 20;

// The lines both files end with, byte for byte, that are left out of the line tables:
// the walk reads them from their bytes (it passes most of them by comparing bytes, and
// walks into them only while it looks ahead), and tables them only for the line index.
struct Tail {
    std::uint64_t suffix = 0;    // the bytes both files end with
    std::uint64_t lines = 0;     // the lines left out (0: every line is tabled)
    std::uint64_t old_start = 0; // where the first of them starts in each file (its length for none)
    std::uint64_t new_start = 0;
};

// The whole lines within the bytes both files end with, and behind the common start.
// None where the walk reads lines as a table gives them (Ignore Blank Lines counts its
// blank lines, Show all data reports them) or with `wanted` off.
[[nodiscard]] Tail untabled_tail(const FileBuffer& a, const FileBuffer& b, const TextOptions& o, const Prefix& prefix,
                                 bool wanted, const std::atomic<bool>& stop) noexcept
{
    Tail t;
    t.old_start = a.length();
    t.new_start = b.length();
    if (!wanted)
        return t;
    t.suffix = common_suffix(a, b);
    if (t.suffix == 0 || o.ignore_blank_lines || o.show_all)
        return t;
    // The first line that starts within the suffix starts at the same place of it in both.
    const unsigned char* p = a.data();
    std::uint64_t at = a.length() - t.suffix;
    while (at < a.length() && !ends_line(p[at]))
        ++at;
    if (at >= a.length())
        return t;
    const std::uint64_t into = at + 1 - (a.length() - t.suffix);
    const std::uint64_t old_start = a.length() - t.suffix + into;
    const std::uint64_t new_start = b.length() - t.suffix + into;
    if (old_start < prefix.bytes || new_start < prefix.bytes || old_start >= a.length())
        return t;
    // Only a tail longer than the rest of each file: the line index tables every line,
    // the rest again with it.
    const std::uint64_t tail_bytes = a.length() - old_start;
    if (tail_bytes < old_start - prefix.bytes || tail_bytes < new_start - prefix.bytes)
        return t;
    bool stopped = false;
    const std::uint64_t ends = text::count_line_ends(p + old_start, a.length() - old_start, &stop, stopped);
    if (stopped)
        return t;
    t.lines = ends + (ends_line(p[a.length() - 1]) ? 0 : 1);
    t.old_start = old_start;
    t.new_start = new_start;
    return t;
}

[[nodiscard]] LineTables make_line_tables(const FileBuffer& a, const FileBuffer& b, const std::atomic<bool>& stop,
                                          const TextOptions& o, const Prefix& prefix, const Tail& tail)
{
    const LineFile old_file(a.data(), a.length());
    const LineFile new_file(b.data(), b.length());
    const bool tabs = o.tab_count > 0;
    const std::uint64_t old_rest = tail.old_start - prefix.bytes;
    const std::uint64_t new_rest = tail.new_start - prefix.bytes;
    // At their largest, a table takes a start of 8 bytes and two bits a line.
    const bool apart = old_rest >= tabled_apart_from && new_rest >= tabled_apart_from &&
                       fits_in_memory(16 * 9 * (old_rest + new_rest + 2), o.probe);
    std::optional<LineTable> new_lines;
    std::exception_ptr new_failure;
    std::thread new_tabler;
    if (apart) {
        try {
            new_tabler = std::thread([&] {
                try {
                    new_lines.emplace(new_file, &stop, tabs, prefix.bytes, o.probe, tail.new_start);
                } catch (...) {
                    new_failure = std::current_exception();
                }
            });
        } catch (const std::system_error&) {
            // No thread to be had: one table after the other.
        }
    }
    if (!new_tabler.joinable())
        return LineTables{LineTable(old_file, &stop, tabs, prefix.bytes, o.probe, tail.old_start),
                          LineTable(new_file, &stop, tabs, prefix.bytes, o.probe, tail.new_start)};
    count_work(o.probe, &Probe::tables_apart, 1);
    std::optional<LineTable> old_lines;
    try {
        old_lines.emplace(old_file, &stop, tabs, prefix.bytes, o.probe, tail.old_start);
    } catch (...) {
        new_tabler.join();
        throw;
    }
    new_tabler.join();
    if (new_failure)
        std::rethrow_exception(new_failure);
    return LineTables{std::move(*old_lines), std::move(*new_lines)};
}

// One file's side of the walk: its lines and the number of the current one. The lines of
// the common start are not in its table: `first` counts them. Nor are those of the
// untabled tail (Tail): they come behind the table's, and are found from their bytes.
struct Side {
    Side(const FileBuffer& b, LineTable& table, const TextOptions& o, const Prefix& prefix, std::uint64_t tail_lines,
         std::uint64_t tail_from)
        : file(b.data(), b.length()), lines(table), first(prefix.lines), tail(tail_lines), tail_start(tail_from),
          at(tail_from), tabs(o.tab_count > 0)
    {
        if (o.ignore_blank_lines && !lines.stopped())
            lines.count_blanks();
    }

    [[nodiscard]] bool has_line() const noexcept { return line < lines.count() + tail; }
    [[nodiscard]] bool in_tail() const noexcept { return line >= lines.count(); }
    // The current line; valid while has_line().
    [[nodiscard]] Line current() const noexcept { return in_tail() ? file.line_at(at) : lines.line(line); }
    void advance() noexcept
    {
        if (in_tail())
            at = file.line_at(at).end + 1;
        ++line;
        if (line == lines.count())
            at = tail_start;
    }
    // On by `n` lines, to the line that starts at `offset`.
    void pass(std::uint64_t n, std::uint64_t offset) noexcept
    {
        line += n;
        if (in_tail())
            at = offset;
    }
    // Where the current line starts (the file's length past the last).
    [[nodiscard]] std::uint64_t offset() const noexcept
    {
        return !has_line() ? file.length() : in_tail() ? at : lines.line(line).start;
    }
    [[nodiscard]] bool blank_at(std::uint64_t number, const Line& l) const noexcept
    {
        if (number < lines.count())
            return lines.blank(number);
        // Most lines are told by their first byte.
        const unsigned char c = file.bytes()[l.start];
        return (l.end == l.start || c == ' ' || c == '\t' || c == '\r') && text::is_blank(file.body(l), tabs);
    }
    [[nodiscard]] bool tabbed_at(std::uint64_t number, const Line& l) const noexcept
    {
        if (number < lines.count())
            return lines.tabbed(number);
        return tabs && std::memchr(file.bytes() + l.start, '\t', static_cast<std::size_t>(l.end - l.start)) != nullptr;
    }
    [[nodiscard]] bool blank() const noexcept { return blank_at(line, current()); }

    LineFile file;
    LineTable& lines;
    std::uint64_t first = 0;       // the file's number of the table's line 0
    std::uint64_t line = 0;        // number of the current line in the table, from 0
    std::uint64_t long_walked = 0; // bytes that walks have passed beyond their first 256 lines
    std::uint64_t tail = 0;        // lines behind the table's, in no table
    std::uint64_t tail_start = 0;  // where the first of them starts
    std::uint64_t at = 0;          // where the current line starts, when it is one of them
    bool tabs = false;             // whether tabs are spaces (and tabbed lines noted)
};

class Comparison {
public:
    Comparison(const FileBuffer& old_file, const FileBuffer& new_file, const TextOptions& options, RecordSink& sink,
               const std::atomic<bool>& stop, LookAhead look_ahead, Progress* progress)
        : options_(within_limits(options)), bytes_first_(look_ahead != LookAhead::walk),
          prefix_(!bytes_first_ || options_.show_all ? Prefix{} : common_prefix(old_file, new_file, options_, stop)),
          tail_(untabled_tail(old_file, new_file, options_, prefix_, bytes_first_, stop)),
          tables_(make_line_tables(old_file, new_file, stop, options_, prefix_, tail_)),
          old_(old_file, tables_.old_lines, options_, prefix_, tail_.lines, tail_.old_start),
          new_(new_file, tables_.new_lines, options_, prefix_, tail_.lines, tail_.new_start),
          sink_(sink), stop_(stop),
          progress_(progress)
    {
        if (look_ahead != LookAhead::walk) {
            const std::uint64_t price = index_price();
            unindexed_budget_ = price > unindexed_floor ? price : unindexed_floor;
        }
        if (look_ahead == LookAhead::walk) {
            walk_budget_ = ~std::uint64_t{0};
            long_walk_ = ~std::uint64_t{0};
        } else if (look_ahead == LookAhead::always_index) {
            walk_budget_ = 0;
        } else {
            const std::uint64_t lines = all_lines();
            walk_budget_ = index_price();
            // With blank lines ignored nothing but a match ends a walk: a line that is in
            // neither file's rest walks to the end of the file, so the walks that go far
            // come early and the index is built once they have passed a line for every
            // line of the two files.
            if (options.ignore_blank_lines)
                walk_budget_ = lines;
        }
    }

    // What building the line index costs, counted as walked lines: about 16 for every
    // line of the two files while it fits the caches, and twice that for more than 4
    // million lines (measured on source-like and on unrelated pairs; bench/RESULTS.md).
    [[nodiscard]] std::uint64_t index_price() const noexcept
    {
        const std::uint64_t lines = all_lines();
        return (lines > (std::uint64_t{1} << 22) ? 32 : 16) * lines;
    }

    // The lines of both files, the common start's included (the budgets of the walks
    // stay what they are without the prefix pass).
    [[nodiscard]] std::uint64_t all_lines() const noexcept
    {
        return old_.first + old_.lines.count() + old_.tail + new_.first + new_.lines.count() + new_.tail;
    }

    void run()
    {
        if (old_.lines.stopped() || new_.lines.stopped())
            return;
        main_loop();
        while (old_.has_line() && !stopped()) {
            note_progress();
            if (skip_blanks_ && old_.blank())
                old_.advance();
            else
                olddelete();
        }
        while (new_.has_line() && !stopped()) {
            note_progress();
            if (skip_blanks_ && new_.blank())
                new_.advance();
            else
                newinsert();
        }
    }

private:
public:
    // True when the walks without the line index reached their bound.
    [[nodiscard]] bool out_of_memory() const noexcept { return out_of_memory_; }

private:
    [[nodiscard]] bool stopped() const noexcept { return out_of_memory_ || stop_.load(std::memory_order_acquire); }

    // The bytes of both files before their current lines.
    void note_progress() noexcept
    {
        if (progress_ == nullptr)
            return;
        progress_->at(old_.offset() + new_.offset());
    }

    // The part of line `number` of `s` (which is `l`) that is compared; `room` holds it
    // when its tabs are expanded.
    [[nodiscard]] std::string_view compared(const Side& s, std::uint64_t number, const Line& l, text::LineText& room)
    {
        if (!text::folds(options_) && (options_.tab_count == 0 || !s.tabbed_at(number, l)))
            return text::compared_body(s.file.body(l), options_);
        return room.compared(s.file, l);
    }

    // Whether line i of `a` and line j of `b` count as equal under the options.
    [[nodiscard]] bool comp_w_o_spaces(const Side& a, std::uint64_t i, const Side& b, std::uint64_t j)
    {
        return equal_lines(a, i, a.lines.line(i), b, j, b.lines.line(j));
    }
    // The same for the current lines.
    [[nodiscard]] bool current_lines_equal()
    {
        return equal_lines(old_, old_.line, old_.current(), new_, new_.line, new_.current());
    }
    [[nodiscard]] bool equal_lines(const Side& a, std::uint64_t i, const Line& la, const Side& b, std::uint64_t j,
                                   const Line& lb)
    {
        if (!text::ends_match(a.file, la, b.file, lb, options_))
            return false;
        if (!text::folds(options_) && (options_.tab_count == 0 || (!a.tabbed_at(i, la) && !b.tabbed_at(j, lb))))
            return text::equal_texts(text::compared_body(a.file.body(la), options_),
                                     text::compared_body(b.file.body(lb), options_));
        return text::equal_texts(compared(a, i, la, text_a_), compared(b, j, lb, text_b_));
    }

    // Blank lines are passed over at the start of each step: one in each file, or with
    // blank lines ignored every one.
    void pass_blanks(Side& side) noexcept
    {
        if (!skip_blanks_) {
            if (side.blank())
                side.advance();
            return;
        }
        while (side.has_line() && side.blank())
            side.advance();
    }

    // The tie-break once both look-aheads found a line: whether the insertion is chosen.
    // The line numbers reached are compared, or with Nearest Match the distances gone;
    // with blank lines ignored both count only the other lines. Equal chooses the
    // insertion.
    [[nodiscard]] bool insertion_wins(std::uint64_t oldline2, std::uint64_t newline2) const noexcept
    {
        std::uint64_t old_from = old_.line;
        std::uint64_t new_from = new_.line;
        if (skip_blanks_) {
            oldline2 -= old_.lines.blanks_before(oldline2);
            newline2 -= new_.lines.blanks_before(newline2);
            old_from -= old_.lines.blanks_before(old_from);
            new_from -= new_.lines.blanks_before(new_from);
        }
        if (options_.nearest_match)
            return oldline2 - old_from >= newline2 - new_from;
        return oldline2 >= newline2;
    }

    void main_loop()
    {
        while (old_.has_line() && new_.has_line() && !stopped()) {
            note_progress();
            if (rests_same()) {
                same_rest();
                return;
            }
            if (same_steps_ >= same_steps_before_bytes && pass_same_lines()) {
                same_steps_ = 0;
                continue;
            }
            pass_blanks(old_);
            pass_blanks(new_);
            if (!old_.has_line() || !new_.has_line())
                return;
            const Line o = old_.current();
            const Line n = new_.current();
            if (current_lines_equal()) {
                thesame();
                old_.advance();
                new_.advance();
                ++same_steps_;
                continue;
            }
            same_steps_ = 0;
            std::uint64_t oldline2 = 0;
            const bool old_found = look_ahead(old_, 0, new_, n, oldline2);
            if (stopped_in_walk_)
                return;
            if (!old_found) {
                newinsert();
                continue;
            }
            std::uint64_t newline2 = 0;
            const bool new_found = look_ahead(new_, 1, old_, o, newline2);
            if (stopped_in_walk_)
                return;
            if (!new_found)
                olddelete();
            else if (insertion_wins(oldline2, newline2))
                newinsert();
            else
                olddelete();
        }
    }

    // The bytes of a side from its current line on.
    [[nodiscard]] static std::uint64_t rest(const Side& s) noexcept
    {
        return s.file.length() - s.offset();
    }

    // Whether the rest of both files is byte for byte the same, and as long.
    [[nodiscard]] bool rests_same() const noexcept
    {
        const std::uint64_t r = rest(old_);
        return r == rest(new_) && r <= tail_.suffix;
    }

    // The rest of both files is the same byte for byte: the walk would take every line
    // of it as the same, passing blank lines as it does, and report nothing but them. So
    // nothing is compared, and only with Show all data are the lines it would report
    // reported.
    void same_rest()
    {
        if (!options_.show_all) {
            old_.line = old_.lines.count() + old_.tail;
            new_.line = new_.lines.count() + new_.tail;
            return;
        }
        const auto both = [this] {
            old_.advance();
            new_.advance();
        };
        while (old_.has_line() && !stopped()) {
            note_progress();
            if (skip_blanks_) {
                while (old_.has_line() && old_.blank())
                    both();
            } else if (old_.blank()) {
                both();
            }
            if (!old_.has_line())
                return;
            touch(old_);
            touch(new_);
            thesame();
            both();
        }
    }

    // Reads a byte of every page of the current line, as a comparison of it would: a
    // mapped file that has shrunk faults there, which raises the stop before the line is
    // reported.
    static void touch(const Side& s) noexcept
    {
        const Line l = s.current();
        const volatile unsigned char* bytes = s.file.bytes();
        for (std::uint64_t at = l.start; at < l.end; at = (at | 4095) + 1)
            static_cast<void>(bytes[at]);
        static_cast<void>(bytes[l.end]);
    }

    // At the start of a step whose two lines are the same byte for byte, behind a few
    // steps that found the same lines, the lines from there on that both files share byte
    // for byte are passed as one (same_lines()): each would be a step that reports
    // nothing. True when any were passed. Not with Show all data, which reports them, nor
    // in the plain walk. (Short runs of the same lines are walked: their bytes would cost
    // more to compare apart.)
    bool pass_same_lines()
    {
        if (!bytes_first_ || options_.show_all)
            return false;
        const Line o = old_.current();
        const Line n = new_.current();
        const std::uint64_t bytes = o.end - o.start + 1; // with the byte that ends it
        if (bytes != n.end - n.start + 1 ||
            !text::equal_bytes(old_.file.bytes() + o.start, new_.file.bytes() + n.start,
                               static_cast<std::size_t>(bytes)))
            return false;
        const std::uint64_t old_rest = rest(old_);
        const std::uint64_t new_rest = rest(new_);
        const Prefix same = same_lines(old_.file.bytes() + o.start, new_.file.bytes() + n.start,
                                       old_rest < new_rest ? old_rest : new_rest, options_, stop_);
        if (same.lines == 0)
            return false;
        old_.pass(same.lines, o.start + same.bytes);
        new_.pass(same.lines, n.start + same.bytes);
        return true;
    }

    // Walks `side` from its current line to the first line that equals `wanted` (the
    // current line of `other`) or is blank (unless blank lines are ignored: then they are
    // passed). False when the walk reached the end of the file; otherwise `found_line` is
    // that line's number.
    //
    // With the indexed look-ahead, walks are taken as long as they stay cheap. Every line
    // a walk passes counts toward the price of building the line index of both files (a
    // line that is compared byte by byte counts more: a call, and its length); once the
    // walks together have cost what the index would, it is built, and from then on every
    // look-ahead asks the index instead. Walks that stop after a few lines (the usual
    // case, where a blank line is near) never get there; many walks that each pass a
    // stretch of lines without a blank one do. Walks that go very far (past 256 lines)
    // cost far more than an answer from the index: once the bytes they pass beyond their
    // first 256 lines add up to the file's size, the index is built at once.
    bool look_ahead(Side& side, int which, const Side& other, const Line& wanted, std::uint64_t& found_line)
    {
        if (index_.built())
            return ask_index(side, which, other, found_line);
        switch (match_) {
        case Match::bytes:
            return skip_blanks_ ? walk<Match::bytes, true>(side, which, other, wanted, found_line)
                                : walk<Match::bytes, false>(side, which, other, wanted, found_line);
        case Match::bytes_before_cr:
            return skip_blanks_ ? walk<Match::bytes_before_cr, true>(side, which, other, wanted, found_line)
                                : walk<Match::bytes_before_cr, false>(side, which, other, wanted, found_line);
        case Match::tabs:
            return skip_blanks_ ? walk<Match::tabs, true>(side, which, other, wanted, found_line)
                                : walk<Match::tabs, false>(side, which, other, wanted, found_line);
        case Match::general:
            break;
        }
        return skip_blanks_ ? walk<Match::general, true>(side, which, other, wanted, found_line)
                            : walk<Match::general, false>(side, which, other, wanted, found_line);
    }

    // How a walk tells a line equal to the wanted one.
    enum class Match {
        bytes,           // all its bytes, line end included: lines of another length are passed over unread
        bytes_before_cr, // the bytes before a closing CR: only lines of the same length or one more are read
        tabs,            // with tabs expanded: only lines no longer than the wanted text (less a CR) are
                         // read, and of those without a tab only the ones of its length
        general,         // the part the ignore options leave, read from every line
    };

    template <Match M, bool SkipBlanks>
    bool walk(Side& side, int which, const Side& other, const Line& wanted, std::uint64_t& found_line)
    {
        const LineTable& lines = side.lines;
        const std::uint64_t wanted_bytes = wanted.end - wanted.start + 1;
        const unsigned char* wanted_text = other.file.bytes() + wanted.start;
        const unsigned char* text = side.file.bytes();
        std::uint64_t wanted_body = 0;
        if constexpr (M == Match::bytes_before_cr)
            wanted_body = wanted_bytes - 1 - (other.file.has_cr(wanted) ? 1 : 0);
        std::string_view wanted_compared;
        if constexpr (M == Match::tabs || M == Match::general)
            wanted_compared = compared(other, other.line, wanted, wanted_);
        [[maybe_unused]] const bool wanted_cr = other.file.has_cr(wanted);
        // The lengths (before the line feed) of a line without a tab that can equal the
        // wanted text: with the wanted line's CR, or with line ends ignored with or
        // without one.
        [[maybe_unused]] const std::uint64_t untabbed_raw_a = wanted_compared.size() + (wanted_cr ? 1 : 0);
        [[maybe_unused]] const std::uint64_t untabbed_raw_b =
            options_.ignore_line_ends ? wanted_compared.size() + (wanted_cr ? 0 : 1) : untabbed_raw_a;
        // One line of the walk (`l`, line `number` of `side`).
        const auto visit = [&](std::uint64_t number, const Line& l, bool blank, [[maybe_unused]] bool tabbed)
                               __attribute__((always_inline)) -> Next {
                if (blank) {
                    if constexpr (!SkipBlanks) {
                        found_line = number;
                        return found;
                    }
                    ++walked_;
                    return go_on;
                }
                const std::uint64_t bytes = l.end - l.start + 1;
                if constexpr (M == Match::bytes) {
                    if (bytes != wanted_bytes) {
                        ++walked_;
                    } else {
                        walked_ += compared_price + (bytes >> 5);
                        if (text::equal_bytes(text + l.start, wanted_text,
                                              static_cast<std::size_t>(bytes - 1))) {
                            found_line = number;
                            return found;
                        }
                    }
                } else if constexpr (M == Match::bytes_before_cr) {
                    const std::uint64_t raw = bytes - 1;
                    if (raw != wanted_body && raw != wanted_body + 1) {
                        ++walked_;
                    } else {
                        walked_ += compared_price + (bytes >> 5);
                        const unsigned char* p = text + l.start;
                        if (raw - (raw > 0 && p[raw - 1] == '\r' ? 1 : 0) == wanted_body &&
                            text::equal_bytes(p, wanted_text, static_cast<std::size_t>(wanted_body))) {
                            found_line = number;
                            return found;
                        }
                    }
                } else {
                    const std::uint64_t w = wanted_compared.size();
                    if (M == Match::tabs && !tabbed) {
                        // A line without a tab is its bytes: read only when as long as the
                        // wanted text, with a CR or without.
                        const std::uint64_t raw = bytes - 1;
                        if (raw != untabbed_raw_a && raw != untabbed_raw_b) {
                            ++walked_;
                        } else {
                            walked_ += compared_price + (bytes >> 5);
                            const unsigned char* p = text + l.start;
                            const bool cr = raw > 0 && p[raw - 1] == '\r';
                            if (raw - (cr ? 1 : 0) == w && (options_.ignore_line_ends || cr == wanted_cr) &&
                                text::equal_bytes(p, wanted_compared.data(), static_cast<std::size_t>(w))) {
                                found_line = number;
                                return found;
                            }
                        }
                    } else if (M == Match::tabs && bytes > w + 2) {
                        // Expanding tabs only makes a line longer.
                        ++walked_;
                    } else {
                        walked_ += compared_price + (bytes >> 5);
                        if (text::ends_match(side.file, l, other.file, wanted, options_) &&
                            text::equal_texts(compared(side, number, l, text_a_), wanted_compared)) {
                            found_line = number;
                            return found;
                        }
                    }
                }
                if (number - side.line >= long_walk_)
                    side.long_walked += bytes;
                if (walked_ > walk_budget_ || (side.long_walked > side.file.length() && !unindexed_))
                    return over_budget();
            return go_on;
        };
        const auto answer = [&](Next n) {
            return n == indexed ? ask_index(side, which, other, found_line) : n == found;
        };
        const std::uint64_t count = lines.count() + side.tail;
        std::uint64_t number = side.line;
        std::uint64_t at = side.at; // where line `number` starts, once it is one of the tail
        // Where the walk searches bytes (search()), the first lines are still taken one by
        // one: most walks end within them.
        const bool searching = (M == Match::bytes || M == Match::bytes_before_cr) && !SkipBlanks && searches();
        std::uint64_t until = searching && count - number > lines_before_search ? number + lines_before_search : count;
        for (;;) {
            const std::uint64_t stepped_from = number;
            const std::uint64_t stepped_at = at;
            const std::uint64_t table_until = until < lines.count() ? until : lines.count();
            for (; number < table_until; ++number) {
                if (((number - side.line) & 0xFFF) == 0xFFF) {
                    if (stopped()) {
                        stopped_in_walk_ = true;
                        return false;
                    }
                    count_work(options_.probe, &Probe::lines_walked, 0x1000);
                }
                const Next n = visit(number, lines.line(number), lines.blank(number),
                                     M == Match::tabs && lines.tabbed(number));
                if (n != go_on)
                    return answer(n);
            }
            if (number == lines.count())
                at = side.tail_start;
            // On into the lines of the untabled tail, read from their bytes.
            if (number < until && number >= lines.count()) {
                text::LineEnds ends(side.file, at);
                if constexpr (M == Match::bytes && !SkipBlanks) {
                    // The steps of visit(), with the counts held here: every line is found from
                    // its bytes, and most are passed by their length alone.
                    std::uint64_t walked = walked_;
                    std::uint64_t long_walked = side.long_walked;
                    const auto keep = [&] {
                        walked_ = walked;
                        side.long_walked = long_walked;
                    };
                    for (; number < until; ++number) {
                        if (((number - side.line) & 0xFFF) == 0xFFF) {
                            if (stopped()) {
                                keep();
                                stopped_in_walk_ = true;
                                return false;
                            }
                            count_work(options_.probe, &Probe::lines_walked, 0x1000);
                        }
                        const Line l{at, ends.next()};
                        at = l.end + 1;
                        const std::uint64_t bytes = l.end - l.start + 1;
                        if (side.blank_at(number, l)) {
                            keep();
                            found_line = number;
                            return true;
                        }
                        if (bytes != wanted_bytes) {
                            ++walked;
                        } else {
                            walked += compared_price + (bytes >> 5);
                            if (text::equal_bytes(text + l.start, wanted_text, static_cast<std::size_t>(bytes - 1))) {
                                keep();
                                found_line = number;
                                return true;
                            }
                        }
                        if (number - side.line >= long_walk_)
                            long_walked += bytes;
                        if (walked > walk_budget_ || (long_walked > side.file.length() && !unindexed_)) {
                            keep();
                            const Next n = over_budget();
                            if (n != go_on)
                                return answer(n);
                            walked = walked_;
                            long_walked = side.long_walked;
                        }
                    }
                    keep();
                } else {
                    for (; number < until; ++number) {
                        if (((number - side.line) & 0xFFF) == 0xFFF) {
                            if (stopped()) {
                                stopped_in_walk_ = true;
                                return false;
                            }
                            count_work(options_.probe, &Probe::lines_walked, 0x1000);
                        }
                        const Line l{at, ends.next()};
                        at = l.end + 1;
                        const Next n =
                            visit(number, l, side.blank_at(number, l), M == Match::tabs && side.tabbed_at(number, l));
                        if (n != go_on)
                            return answer(n);
                    }
                }
            }
            if (number >= count)
                return false;
            if constexpr ((M == Match::bytes || M == Match::bytes_before_cr) && !SkipBlanks) {
                if (number < lines.count())
                    at = lines.line(number).start;
                const std::uint64_t stepped_start =
                    stepped_from < lines.count() ? lines.line(stepped_from).start : stepped_at;
                if (!short_lines(side, number - stepped_from, at - stepped_start, number)) {
                    until = count - number > lines_between_searches ? number + lines_between_searches : count;
                    continue;
                }
                if (search<M>(side, other, wanted, number, at, until) == ended)
                    return false;
            }
        }
    }

    // What a walk does next.
    enum Next { go_on, found, ended, indexed };

    // Whether walks that compare lines as their bytes, and end at blank ones, pass lines
    // by searching their bytes: not in the plain walk, which takes every line.
    [[nodiscard]] bool searches() const noexcept
    {
        return bytes_first_ && (options_.probe == nullptr || !options_.probe->walk_every_line);
    }

    // The lines of a walk from line `number` of `side` (which starts at `at`) on, passed
    // by a search of their bytes (text::LineSearch) for one that is blank or may equal
    // `wanted`: the walk's counts move as its steps would have moved them, line for line.
    // Gives go_on, with `number` and `at` moved on, where the walk's steps are to go on up
    // to `until`: at such a line (`until` just behind it), or at lines among which the
    // walk's budget runs out (all of them). Gives ended at the end of the file (nothing
    // found) or when the stop is raised.
    template <Match M>
    __attribute__((noinline)) Next search(Side& side, const Side& other, const Line& wanted, std::uint64_t& number,
                                          std::uint64_t& at, std::uint64_t& until)
    {
        const std::uint64_t count = side.lines.count() + side.tail;
        if (long_walk_ != ~std::uint64_t{0} && number - side.line < long_walk_) {
            // Only lines that all count as a long walk's are searched.
            until = count - side.line > long_walk_ ? side.line + long_walk_ : count;
            return go_on;
        }
        const std::uint64_t wanted_bytes = wanted.end - wanted.start + 1;
        const unsigned char* wanted_text = other.file.bytes() + wanted.start;
        // The lengths of line that the steps compare byte by byte, whose lines cost more:
        // as long as the wanted line, or with line ends ignored as long with a CR or
        // without. (Empty lines are blank and end the walk.)
        text::LineShape shapes[2];
        int shape_count = 0;
        std::uint64_t body = wanted_bytes - 1;
        if constexpr (M == Match::bytes) {
            shapes[shape_count++] = {wanted_bytes, 1};
        } else {
            body -= other.file.has_cr(wanted) ? 1 : 0;
            shapes[shape_count++] = {body + 1, 1};
            shapes[shape_count++] = {body + 2, 2};
        }
        if (shapes[0].bytes < 2) {
            shapes[0] = shapes[1];
            --shape_count;
        }
        // A line equal to a blank one is blank: the search then stops at blank lines alone.
        const bool sought = !other.blank_at(other.line, wanted);
        const text::LineSearch finder(side.file, shapes, shape_count, sought, body > 0 ? wanted_text[0] : 0,
                                      body > 0 ? wanted_text[body - 1] : 0);
        std::uint64_t price[2] = {0, 0};
        for (int s = 0; s < shape_count; ++s)
            price[s] = compared_price - 1 + (shapes[s].bytes >> 5);
        for (;;) {
            const std::uint64_t from = at;
            const text::SearchedLines passed = finder.search(from, from + search_stretch);
            const std::uint64_t cost = passed.lines + passed.shaped[0] * price[0] + passed.shaped[1] * price[1];
            const std::uint64_t long_bytes = long_walk_ == ~std::uint64_t{0} ? 0 : passed.next - from;
            if (walked_ + cost > walk_budget_ || (side.long_walked + long_bytes > side.file.length() && !unindexed_)) {
                // The budget ends among these lines: the steps find where.
                until = number + passed.lines + (passed.at_line ? 1 : 0);
                return go_on;
            }
            const std::uint64_t looks =
                (number + passed.lines - side.line) / 0x1000 - (number - side.line) / 0x1000;
            if (looks > 0) {
                if (stopped()) {
                    stopped_in_walk_ = true;
                    return ended;
                }
                count_work(options_.probe, &Probe::lines_walked, 0x1000 * looks);
            }
            walked_ += cost;
            side.long_walked += long_bytes;
            number += passed.lines;
            at = passed.next;
            if (passed.at_line) {
                until = number + 1;
                return go_on;
            }
            if (number >= count)
                return ended;
            if (!short_lines(side, passed.lines, passed.next - from, number)) {
                until = count - number > lines_between_searches ? number + lines_between_searches : count;
                return go_on;
            }
        }
    }

    // Whether `lines` lines of `bytes` bytes, up to line `number` of `side`, are short
    // enough for a search of their bytes to pass them faster than the walk's steps: a
    // step costs about as much as searching 8 bytes of tabled lines, or 16 of untabled
    // ones (read from their bytes).
    [[nodiscard]] static bool short_lines(const Side& side, std::uint64_t lines, std::uint64_t bytes,
                                          std::uint64_t number) noexcept
    {
        return bytes <= lines * (number <= side.lines.count() ? 8 : 16);
    }

    // The walks have cost what the line index would (or, without it, all they may).
    Next over_budget()
    {
        if (unindexed_) {
            // Walking on could take hours: the comparison ends as out of memory with what
            // it has reported.
            out_of_memory_ = true;
            stopped_in_walk_ = true;
            return ended;
        }
        if (!untail(old_) || !untail(new_)) {
            stopped_in_walk_ = true;
            return ended;
        }
        if (index_.build(old_.lines, new_.lines, options_, &stop_, options_.probe))
            return indexed;
        // Not indexed (too many lines, no memory, a stop): the walks go on for as many
        // lines again as the index would have cost, and no further.
        unindexed_ = true;
        walk_budget_ =
            unindexed_budget_ > ~std::uint64_t{0} - walked_ ? ~std::uint64_t{0} : walked_ + unindexed_budget_;
        long_walk_ = ~std::uint64_t{0};
        return go_on;
    }

    // Tables the lines of the untabled tail (for the line index). False when the stop
    // ended it.
    bool untail(Side& s)
    {
        if (s.tail == 0)
            return true;
        LineTable whole(s.lines.file(), &stop_, options_.tab_count > 0, prefix_.bytes, options_.probe);
        if (whole.stopped())
            return false;
        s.lines = std::move(whole);
        s.tail = 0;
        return true;
    }

    bool ask_index(const Side& side, int which, const Side& other, std::uint64_t& found_line)
    {
        return index_.find_from(
            which, side.line, other.line,
            [&](std::uint64_t number) { return comp_w_o_spaces(side, number, other, other.line); }, found_line);
    }

    void report(RecordKind kind, const Side& s)
    {
        // A stop raised meanwhile (also by the fault of a mapped file that shrank: the
        // step was taken on zeros) keeps the line back.
        if (stopped())
            return;
        const Line l = s.current();
        TextRecord r;
        r.kind = kind;
        r.old_line = old_.first + old_.line;
        r.new_line = new_.first + new_.line;
        r.text = std::string_view(reinterpret_cast<const char*>(s.file.bytes() + l.start),
                                  static_cast<std::size_t>(l.end - l.start));
        r.end = end_of(s.file, l);
        if (kind == RecordKind::same) {
            const Line n = new_.current();
            r.new_text = std::string_view(reinterpret_cast<const char*>(new_.file.bytes() + n.start),
                                          static_cast<std::size_t>(n.end - n.start));
            r.new_end = end_of(new_.file, n);
        }
        sink_.put_record(r);
    }
    static LineEnd end_of(const LineFile& f, const Line& l) noexcept
    {
        return l.end >= f.length() ? LineEnd::none : f.bytes()[l.end] == 0 ? LineEnd::zero : LineEnd::line_feed;
    }

    void olddelete()
    {
        report(RecordKind::deleted, old_);
        old_.advance();
    }
    void newinsert()
    {
        report(RecordKind::inserted, new_);
        new_.advance();
    }
    void thesame()
    {
        if (options_.show_all)
            report(RecordKind::same, old_);
    }

    const TextOptions options_; // tab count within its limits
    // Whether equal stretches are passed by comparing bytes (all but the plain walk, which
    // takes every line).
    const bool bytes_first_;
    const Prefix prefix_;
    const Tail tail_;
    LineTables tables_;
    Side old_;
    Side new_;
    RecordSink& sink_;
    const std::atomic<bool>& stop_;
    Progress* progress_;
    // How the walks compare lines, and whether blank lines are out of the comparison.
    const Match match_ = options_.ignore_leading || options_.ignore_trailing || text::folds(options_)
                             ? Match::general
                         : options_.tab_count > 0                            ? Match::tabs
                         : options_.ignore_line_ends                         ? Match::bytes_before_cr
                                                                             : Match::bytes;
    const bool skip_blanks_ = options_.ignore_blank_lines;
    // Room for lines whose tabs are expanded: the two compared and the wanted line of a
    // look-ahead.
    text::LineText text_a_{options_};
    text::LineText text_b_{options_};
    text::LineText wanted_{options_};
    // What the walks have cost so far, and the cost at which the line index is built.
    // A line passed over costs 1; one compared byte by byte costs this, and 1 more for
    // every 32 of its bytes: comparing a line takes several times as long as passing one
    // by its length (measured on lines of one length that differ in their middle).
    static constexpr std::uint64_t compared_price = 4;
    std::uint64_t walked_ = 0;
    std::uint64_t walk_budget_ = 0;
    // Lines after which a walk counts as long: the bytes that long walks pass in a file
    // may add up to its size before the index is built, whatever the budget above says.
    std::uint64_t long_walk_ = 256;
    // What the walks may cost once the index could not be built, on top of what they
    // had cost then: the index's price, but at least a few tenths of a second of walking
    // (small files are not worth ending early).
    static constexpr std::uint64_t unindexed_floor = std::uint64_t{1} << 26;
    std::uint64_t unindexed_budget_ = ~std::uint64_t{0};
    bool unindexed_ = false;     // the index was tried and could not be built
    bool out_of_memory_ = false; // the walks without it reached their bound
    bool stopped_in_walk_ = false; // a stop ended a look-ahead before it found its answer
    LineIndex index_;
    // The steps in a row that found the same lines, and how many of them come before the
    // lines that follow are compared as bytes.
    std::uint64_t same_steps_ = 0;
    static constexpr std::uint64_t same_steps_before_bytes = 64;
    // The lines a walk takes one by one before it searches bytes, and the bytes of each
    // search: its counts are held against the budget at the end of each.
    static constexpr std::uint64_t lines_before_search = 256;
    static constexpr std::uint64_t search_stretch = std::uint64_t{1} << 16;
    // The lines taken one by one before a search is tried again, where the lines were too
    // long for it.
    static constexpr std::uint64_t lines_between_searches = 4096;
};

} // namespace

TextEnd compare_text(FileBuffer old_file, FileBuffer new_file, const TextOptions& options, TextSink& sink,
                     const std::atomic<bool>& stop, LookAhead look_ahead, Progress* progress)
{
    ResultLineSink lines(sink, options.tab_count);
    return compare_text(std::move(old_file), std::move(new_file), options, static_cast<RecordSink&>(lines), stop,
                        look_ahead, progress);
}

TextEnd compare_text(FileBuffer old_file, FileBuffer new_file, const TextOptions& options, RecordSink& sink,
                     const std::atomic<bool>& stop, LookAhead look_ahead, Progress* progress)
{
    if (options.ignore_lines != nullptr && !options.ignore_lines->empty()) {
        // The changes whose lines all match are found among the records as they come.
        MatchedChanges matched(sink, *options.ignore_lines);
        TextOptions unfiltered = options;
        unfiltered.ignore_lines = nullptr;
        const TextEnd end = compare_text(std::move(old_file), std::move(new_file), unfiltered,
                                         static_cast<RecordSink&>(matched), stop, look_ahead, progress);
        if (end == TextEnd::completed)
            matched.finish();
        return end;
    }
    if (options.best_match)
        return compare_best_match(std::move(old_file), std::move(new_file), options, sink, stop, progress);
    if (progress != nullptr)
        progress->start(old_file.length() + new_file.length());
    try {
        Comparison comparison(old_file, new_file, options, sink, stop, look_ahead, progress);
        comparison.run();
        if (comparison.out_of_memory())
            return TextEnd::no_memory;
    } catch (const std::bad_alloc&) {
        return TextEnd::no_memory;
    }
    if (progress != nullptr && !stop.load(std::memory_order_acquire))
        progress->at(old_file.length() + new_file.length());
    // The buffers go with this frame, stopped or not.
    return stop.load(std::memory_order_acquire) ? TextEnd::stopped : TextEnd::completed;
}

} // namespace verodyne::engine
