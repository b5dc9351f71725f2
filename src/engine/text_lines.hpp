#pragma once
// How a loaded file is read as lines, and the line rules of the text comparison.
//
// Lines end at line feeds, up to the file's first zero byte; a zero byte ends the line
// that holds it, and from there on only zero bytes end lines (line feeds behind the
// first zero byte stay inside their lines). A line takes part in the comparison when it
// starts inside the file; the line feed kept behind the file's bytes is never part of a
// line. A line's line end is its last byte when that byte is a carriage return.

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace verodyne::engine::text {

struct Line {
    std::uint64_t start = 0; // offset of the first byte
    std::uint64_t end = 0;   // offset of the byte that ends it (line feed, zero, or file end)
};

class LineFile {
public:
    LineFile(const unsigned char* bytes, std::uint64_t length) noexcept
        : bytes_(bytes), length_(length)
    {
        const void* z = length == 0 ? nullptr : std::memchr(bytes, 0, static_cast<std::size_t>(length));
        first_zero_ = z == nullptr ? length
                                   : static_cast<std::uint64_t>(static_cast<const unsigned char*>(z) - bytes);
    }

    [[nodiscard]] std::uint64_t length() const noexcept { return length_; }
    [[nodiscard]] const unsigned char* bytes() const noexcept { return bytes_; }

    // The line that starts at `start` (which lies inside the file).
    [[nodiscard]] Line line_at(std::uint64_t start) const noexcept
    {
        const std::uint64_t limit = start < first_zero_ ? first_zero_ : length_;
        const int stop_byte = start < first_zero_ ? '\n' : 0;
        const void* hit = std::memchr(bytes_ + start, stop_byte, static_cast<std::size_t>(limit - start));
        const std::uint64_t end = hit == nullptr
                                      ? limit
                                      : static_cast<std::uint64_t>(static_cast<const unsigned char*>(hit) - bytes_);
        return Line{start, end};
    }

    // The line's bytes without its line end (a closing carriage return).
    [[nodiscard]] std::string_view body(const Line& l) const noexcept
    {
        std::uint64_t e = l.end;
        if (e > l.start && bytes_[e - 1] == '\r')
            --e;
        return {reinterpret_cast<const char*>(bytes_ + l.start), static_cast<std::size_t>(e - l.start)};
    }
    [[nodiscard]] bool has_cr(const Line& l) const noexcept
    {
        return l.end > l.start && bytes_[l.end - 1] == '\r';
    }

private:
    const unsigned char* bytes_;
    std::uint64_t length_;
    std::uint64_t first_zero_;
};

// A line is blank when every byte before its line end is a space.
[[nodiscard]] inline bool is_blank(std::string_view body) noexcept
{
    constexpr std::uint64_t spaces = 0x2020202020202020ull;
    std::size_t i = 0;
    for (; i + 8 <= body.size(); i += 8) {
        std::uint64_t w;
        std::memcpy(&w, body.data() + i, 8);
        if (w != spaces)
            return false;
    }
    for (; i < body.size(); ++i)
        if (body[i] != ' ')
            return false;
    return true;
}

// The part of a line that takes part in a comparison under the options: leading spaces
// and trailing spaces (those before the line end) may be left out; the line end itself
// always counts.
struct Options {
    bool ignore_leading = false;
    bool ignore_trailing = false;
};

[[nodiscard]] inline std::string_view compared_body(std::string_view body, const Options& o) noexcept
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

// Every line of a file found once: where each starts (and one entry more, where a next
// line would start, so that line i ends just before starts[i + 1]) and whether it is
// blank. One pass over the file; the walks then step through arrays.
class LineTable {
public:
    explicit LineTable(const LineFile& file) : file_(file)
    {
        std::uint64_t pos = 0;
        for (; pos < file.length();) {
            const Line l = file.line_at(pos);
            starts_.push_back(pos);
            blank_.push_back(is_blank(file.body(l)) ? 1 : 0);
            pos = l.end + 1;
        }
        starts_.push_back(pos);
    }

    [[nodiscard]] const LineFile& file() const noexcept { return file_; }
    [[nodiscard]] std::uint64_t count() const noexcept { return starts_.size() - 1; }
    [[nodiscard]] Line line(std::uint64_t i) const noexcept { return {starts_[i], starts_[i + 1] - 1}; }
    [[nodiscard]] bool blank(std::uint64_t i) const noexcept { return blank_[i] != 0; }
    [[nodiscard]] std::uint64_t bytes(std::uint64_t i) const noexcept { return starts_[i + 1] - starts_[i]; }

private:
    const LineFile& file_;
    std::vector<std::uint64_t> starts_;
    std::vector<unsigned char> blank_;
};

} // namespace verodyne::engine::text
