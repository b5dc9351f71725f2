// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/text_differs.hpp"

#include "engine/file_window.hpp"
#include "engine/identical.hpp"
#include "engine/text_records.hpp"
#include "engine/text_lines.hpp"

#include <cstring>
#include <string>
#include <string_view>
#include <tuple>

namespace verodyne::engine {

namespace {

// The bytes of each file read at a time; a longer line is gathered from several windows.
constexpr std::uint64_t window = std::uint64_t{1} << 14;

// One file's lines, one after the other from its start, read a window at a time. A line
// is its bytes before the byte that ends it (a line feed or a zero byte; a last line may
// have none); a line longer than what is left of a window is read again from its start,
// and one longer than a window is gathered into room of its own.
class LineStream {
public:
    LineStream(FileWindow& file, std::atomic<std::uint64_t>* bytes_read) noexcept : file_(file), bytes_read_(bytes_read)
    {
    }

    // Reads the next line; false at the end of the file.
    bool next()
    {
        has_ = read_line();
        return has_;
    }
    [[nodiscard]] bool has() const noexcept { return has_; }
    // The current line's bytes, without the byte that ends it; valid until the next call.
    [[nodiscard]] std::string_view text() const noexcept { return text_; }
    [[nodiscard]] LineEnd end() const noexcept { return end_; }

private:
    static constexpr std::size_t unknown = ~std::size_t{0};

    void refill(std::uint64_t at) noexcept
    {
        std::uint64_t got = 0;
        chunk_ = file_.bytes_at(at, file_.window_size(), got);
        chunk_at_ = at;
        chunk_len_ = static_cast<std::size_t>(got);
        feed_ = zero_ = unknown;
        if (bytes_read_ != nullptr && at + got > counted_) {
            bytes_read_->fetch_add(at + got - counted_, std::memory_order_relaxed);
            counted_ = at + got;
        }
    }

    // The first line feed or zero byte of the chunk from `from` on (chunk_len_ for none).
    // Where each was found is kept until the lines pass it, so that every byte is looked
    // at about once.
    [[nodiscard]] std::size_t line_end(std::size_t from) noexcept
    {
        const auto offset = [&](const void* hit, std::size_t none) {
            return hit == nullptr ? none : static_cast<std::size_t>(static_cast<const unsigned char*>(hit) - chunk_);
        };
        if (feed_ == unknown || feed_ < from)
            feed_ = offset(std::memchr(chunk_ + from, '\n', chunk_len_ - from), chunk_len_);
        // Zero bytes are looked for only up to the line feed: zero_ is the first one
        // there, or the line feed itself when there is none.
        if (zero_ == unknown || zero_ < from || zero_ > feed_)
            zero_ = offset(std::memchr(chunk_ + from, 0, feed_ - from), feed_);
        return zero_;
    }

    void take(std::size_t from, std::size_t at) noexcept
    {
        text_ = std::string_view(reinterpret_cast<const char*>(chunk_ + from), at - from);
        end_ = chunk_[at] == 0 ? LineEnd::zero : LineEnd::line_feed;
        pos_ = chunk_at_ + at + 1;
    }

    bool read_line()
    {
        if (chunk_ == nullptr || pos_ >= chunk_at_ + chunk_len_)
            refill(pos_);
        if (chunk_len_ == 0)
            return false;
        std::size_t from = static_cast<std::size_t>(pos_ - chunk_at_);
        std::size_t at = line_end(from);
        if (at < chunk_len_) {
            take(from, at);
            return true;
        }
        const bool whole_window = chunk_len_ == file_.window_size();
        if (whole_window && from > 0) {
            // The line goes on past the window: read from its start.
            refill(pos_);
            from = 0;
            at = line_end(0);
            if (at < chunk_len_) {
                take(0, at);
                return true;
            }
        }
        if (chunk_len_ < file_.window_size()) {
            // The file's last line, without a line end.
            text_ = std::string_view(reinterpret_cast<const char*>(chunk_ + from), chunk_len_ - from);
            end_ = LineEnd::none;
            pos_ = chunk_at_ + chunk_len_;
            return true;
        }
        // Longer than a window.
        long_.assign(reinterpret_cast<const char*>(chunk_ + from), chunk_len_ - from);
        for (;;) {
            pos_ = chunk_at_ + chunk_len_;
            refill(pos_);
            at = chunk_len_ == 0 ? 0 : line_end(0);
            long_.append(reinterpret_cast<const char*>(chunk_), at);
            if (at < chunk_len_) {
                end_ = chunk_[at] == 0 ? LineEnd::zero : LineEnd::line_feed;
                pos_ = chunk_at_ + at + 1;
                break;
            }
            if (chunk_len_ < file_.window_size()) {
                end_ = LineEnd::none;
                pos_ = chunk_at_ + chunk_len_;
                break;
            }
        }
        text_ = long_;
        return true;
    }

    FileWindow& file_;
    std::atomic<std::uint64_t>* bytes_read_;
    std::uint64_t counted_ = 0;
    const unsigned char* chunk_ = nullptr;
    std::uint64_t chunk_at_ = 0;
    std::size_t chunk_len_ = 0;
    std::size_t feed_ = unknown;
    std::size_t zero_ = unknown;
    std::uint64_t pos_ = 0; // the offset of the next line
    std::string long_;
    std::string_view text_;
    LineEnd end_ = LineEnd::none;
    bool has_ = false;
};

// The lines of both files, judged as the comparison judges them.
class Judge {
public:
    Judge(const TextOptions& options, const TextDiffersRules& rules) : options_(within_limits(options)), rules_(rules)
    {
    }

    [[nodiscard]] bool blank(const LineStream& s) const noexcept
    {
        const text::LineFile f(reinterpret_cast<const unsigned char*>(s.text().data()), s.text().size());
        return text::is_blank(f.body(text::Line{0, s.text().size()}), options_.tab_count > 0);
    }

    // Byte for byte the same, line end and all.
    [[nodiscard]] static bool same_bytes(const LineStream& a, const LineStream& b) noexcept
    {
        return a.end() == b.end() && a.text() == b.text();
    }

    [[nodiscard]] bool equal(const LineStream& a, const LineStream& b)
    {
        if (rules_.aligned && rules_.line_ends_count && a.end() != b.end())
            return false;
        if (a.text() == b.text())
            return true;
        const text::LineFile fa(reinterpret_cast<const unsigned char*>(a.text().data()), a.text().size());
        const text::LineFile fb(reinterpret_cast<const unsigned char*>(b.text().data()), b.text().size());
        const text::Line la{0, a.text().size()};
        const text::Line lb{0, b.text().size()};
        if (!text::ends_match(fa, la, fb, lb, options_))
            return false;
        return text_a_.compared(fa, la) == text_b_.compared(fb, lb);
    }

    [[nodiscard]] bool skips_blanks() const noexcept { return options_.ignore_blank_lines; }

private:
    const TextOptions options_;
    const TextDiffersRules rules_;
    text::LineText text_a_{options_};
    text::LineText text_b_{options_};
};

// Goes through both files' lines as the comparison would, up to the first that it
// would report as deleted or inserted.
class Lines {
public:
    Lines(LineStream& a, LineStream& b, Judge& judge, const std::atomic<bool>* stop) noexcept
        : a_(a), b_(b), judge_(judge), stop_(stop)
    {
    }

    // The answer; stopped() tells whether the stop ended it first.
    TextDiffersEnd walk(bool aligned)
    {
        a_.next();
        b_.next();
        const TextDiffersEnd end = aligned ? align() : step();
        if (end != TextDiffersEnd::same)
            return end;
        return identical_ ? TextDiffersEnd::identical : TextDiffersEnd::same;
    }

    [[nodiscard]] bool stopped() const noexcept { return stopped_; }

private:
    [[nodiscard]] bool stop_now() noexcept
    {
        if ((++lines_ & 0xFFF) == 0 && stop_ != nullptr && stop_->load(std::memory_order_relaxed))
            stopped_ = true;
        return stopped_;
    }

    // Both sides on by a line.
    void both()
    {
        identical_ = identical_ && Judge::same_bytes(a_, b_);
        a_.next();
        b_.next();
    }
    void one(LineStream& s)
    {
        identical_ = false;
        s.next();
    }

    // Every blank line of both files from their current lines on.
    void pass_all_blanks()
    {
        while (a_.has() && b_.has() && judge_.blank(a_) && judge_.blank(b_))
            both();
        while (a_.has() && judge_.blank(a_))
            one(a_);
        while (b_.has() && judge_.blank(b_))
            one(b_);
    }

    // The walk: each step passes a blank line of each file (or with blank lines ignored
    // every one) and compares the next two; a line left in one file once the other has
    // ended is reported, unless it is blank and blank lines are ignored.
    TextDiffersEnd step()
    {
        while (a_.has() && b_.has()) {
            if (stop_now())
                return TextDiffersEnd::stopped;
            if (judge_.skips_blanks()) {
                pass_all_blanks();
            } else {
                const bool a_blank = judge_.blank(a_);
                const bool b_blank = judge_.blank(b_);
                if (a_blank && b_blank)
                    both();
                else if (a_blank)
                    one(a_);
                else if (b_blank)
                    one(b_);
            }
            if (!a_.has() || !b_.has())
                break;
            if (!judge_.equal(a_, b_))
                return TextDiffersEnd::differ;
            both();
        }
        for (LineStream* s : {&a_, &b_})
            while (s->has()) {
                if (stop_now())
                    return TextDiffersEnd::stopped;
                if (!judge_.skips_blanks() || !judge_.blank(*s))
                    return TextDiffersEnd::differ;
                one(*s);
            }
        return TextDiffersEnd::same;
    }

    // Best Match: the lines that take part (every line, or with blank lines ignored the
    // others) are the same in order, or the files differ.
    TextDiffersEnd align()
    {
        for (;;) {
            if (stop_now())
                return TextDiffersEnd::stopped;
            if (judge_.skips_blanks())
                pass_all_blanks();
            if (!a_.has() || !b_.has())
                return a_.has() || b_.has() ? TextDiffersEnd::differ : TextDiffersEnd::same;
            if (!judge_.equal(a_, b_))
                return TextDiffersEnd::differ;
            both();
        }
    }

    LineStream& a_;
    LineStream& b_;
    Judge& judge_;
    const std::atomic<bool>* stop_;
    std::uint64_t lines_ = 0;
    bool stopped_ = false;
    bool identical_ = true;
};

} // namespace

TextDiffersResult text_differs(const char* old_name, const char* new_name, const TextOptions& options,
                               const TextDiffersRules& rules, const std::atomic<bool>* stop,
                               std::atomic<std::uint64_t>* bytes_read)
{
    FileWindow old_file(window);
    FileWindow new_file(window);
    int error = 0;
    if (!old_file.open_stream(old_name, error, stop))
        return {TextDiffersEnd::old_failed, error};
    if (!new_file.open_stream(new_name, error, stop))
        return {TextDiffersEnd::new_failed, error};
    // Regular files of one length are first compared as bytes, as text mode does: the
    // same ones need no line.
    if (!old_file.streamed() && !new_file.streamed() && old_file.length() == new_file.length()) {
        switch (compare_bytes(old_file, new_file, stop, bytes_read).end) {
        case BytesEnd::same:
            return {TextDiffersEnd::identical, 0};
        case BytesEnd::stopped:
            return {TextDiffersEnd::stopped, 0};
        default:
            break; // their lines tell (a failure is found again as they are read)
        }
    }
    LineStream a(old_file, bytes_read);
    LineStream b(new_file, bytes_read);
    Judge judge(options, rules);
    Lines lines(a, b, judge, stop);
    const TextDiffersEnd end = lines.walk(rules.aligned);
    // A file that could not be read to its end, or that shrank, gives no answer.
    for (const auto& [file, failed, shrank] :
         {std::tuple{&old_file, TextDiffersEnd::old_failed, TextDiffersEnd::old_shrank},
          std::tuple{&new_file, TextDiffersEnd::new_failed, TextDiffersEnd::new_shrank}}) {
        if (file->read_error() != 0)
            return {failed, file->read_error()};
        if (file->shrank())
            return {shrank, 0};
    }
    if (lines.stopped() || (stop != nullptr && stop->load()))
        return {TextDiffersEnd::stopped, 0};
    return {end, 0};
}

} // namespace verodyne::engine
