// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/hex_compare.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <sys/mman.h>

namespace verodyne::engine {

std::unique_ptr<HexRowBuffers> HexRowBuffers::allot(std::uint64_t rows)
{
    const std::uint64_t per_row = offset_slot + 2 * hex_text + 2 * char_slot;
    if (rows > (std::uint64_t{1} << 56) / per_row)
        return nullptr;
    const std::uint64_t size = rows * per_row + 2;
    // Anonymous pages read as zero and take memory only once written; no reservation,
    // so that the size of all rows does not count against the system's commit limit.
    void* block = ::mmap(nullptr, static_cast<std::size_t>(size), PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (block == MAP_FAILED)
        return nullptr;
    std::unique_ptr<HexRowBuffers> d(new HexRowBuffers);
    d->block_ = block;
    d->size_ = static_cast<std::size_t>(size);
    char* p = static_cast<char*>(block);
    d->offsets = p;
    p += rows * offset_slot;
    d->old_hex = p;
    p += rows * hex_text;
    d->new_hex = p;
    p += rows * hex_text;
    d->old_chars = p;
    p += rows * char_slot + 1;
    d->new_chars = p;
    return d;
}

HexRowBuffers::~HexRowBuffers()
{
    if (block_ != nullptr)
        ::munmap(block_, size_);
}

namespace {

constexpr char hexdisp[] = "0123456789abcdef";

// Writes "%6.6X\n" of `offset` (wider when needed).
void write_offset(char* slot, std::uint64_t offset)
{
    constexpr char upper[] = "0123456789ABCDEF";
    char digits[16];
    int n = 0;
    do {
        digits[n++] = upper[offset & 15];
        offset >>= 4;
    } while (offset != 0);
    int i = 0;
    for (; i < 6 - n; ++i)
        slot[i] = '0';
    while (n > 0)
        slot[i++] = digits[--n];
    slot[i] = '\n';
}

// A file loaded whole, seen as the row scan sees its files.
class WholeBytes {
public:
    explicit WholeBytes(const FileBuffer& f) noexcept : f_(f) {}
    [[nodiscard]] std::uint64_t length() const noexcept { return f_.length(); }
    [[nodiscard]] std::uint64_t window_size() const noexcept { return ~std::uint64_t{0}; }
    const unsigned char* span(std::uint64_t offset, std::uint64_t) const noexcept { return f_.data() + offset; }
    [[nodiscard]] std::uint64_t hole_end(std::uint64_t offset) const noexcept { return offset; }

private:
    const FileBuffer& f_;
};

// Offset of the first byte from `from` to `to` where the two files differ, or `to` when
// they are equal there. Compares in wide blocks; looks at the stop request between them.
template <class Bytes>
std::uint64_t first_difference(Bytes& a, Bytes& b, std::uint64_t from, std::uint64_t to, const std::atomic<bool>& stop,
                               bool& stopped, Progress* progress = nullptr)
{
    const std::uint64_t block = std::min<std::uint64_t>({std::uint64_t{1} << 16, a.window_size(), b.window_size()});
    std::uint64_t pos = from;
    while (pos < to) {
        if (stop.load(std::memory_order_acquire)) {
            stopped = true;
            return pos;
        }
        if (progress != nullptr)
            progress->at(pos);
        // Where both files have a hole they are equal without a read.
        const std::uint64_t holes = std::min({a.hole_end(pos), b.hole_end(pos), to});
        if (holes > pos) {
            pos = holes;
            continue;
        }
        const std::uint64_t n = std::min(block, to - pos);
        const unsigned char* x = a.span(pos, n);
        const unsigned char* y = b.span(pos, n);
        if (std::memcmp(x, y, static_cast<std::size_t>(n)) != 0) {
            // The block differs somewhere: find where, a word at a time (the lowest
            // differing byte of a little-endian word is the first one).
            static_assert(std::endian::native == std::endian::little);
            std::uint64_t i = 0;
            for (; i + 8 <= n; i += 8) {
                std::uint64_t u, v;
                std::memcpy(&u, x + i, 8);
                std::memcpy(&v, y + i, 8);
                if (u != v)
                    return pos + i + static_cast<std::uint64_t>(std::countr_zero(u ^ v)) / 8;
            }
            while (x[i] == y[i])
                ++i;
            return pos + i;
        }
        pos += n;
    }
    return to;
}

// Writes one file's hex text of the row at `hex` and its characters behind the separator
// at `chars` (which then moves on to the next row's separator), both zero-terminated.
template <class Bytes>
const char* write_file_row(Bytes& f, std::uint64_t row, char* hex, char*& chars, const char*& chars_text)
{
    ++chars; // the separator stays zero: it ends the previous row's characters
    chars_text = chars;
    const std::uint64_t base = row * 16;
    const unsigned in_file =
        base < f.length() ? static_cast<unsigned>(std::min<std::uint64_t>(16, f.length() - base)) : 0;
    const unsigned char* bytes = in_file > 0 ? f.span(base, in_file) : nullptr;
    for (unsigned k = 0; k < 16; ++k) {
        if (k < in_file) {
            const unsigned char b = bytes[k];
            hex[k] = hexdisp[b >> 4];
            hex[17 + k] = hexdisp[b & 15];
            *chars++ = b >= 0x20 && b <= 0x7E ? static_cast<char>(b) : ' ';
        } else {
            hex[k] = ' ';
            hex[17 + k] = ' ';
        }
    }
    hex[16] = '\n';
    hex[33] = '\0';
    *chars = '\0';
    return hex;
}

// The row scan: every row that is shown goes to `show(row)` in order, which answers
// false when a stop ended a wait. Rows that lie wholly inside both files are shown only
// when they differ (or with show all); every row from the one holding the smaller
// length's offset on differs, and the row past the larger length's end is always shown.
template <class Bytes, class Show>
HexEnd scan_rows(Bytes& old_bytes, Bytes& new_bytes, bool show_all, const std::atomic<bool>& stop, Show&& show,
                 bool& identical, Progress* progress = nullptr)
{
    const std::uint64_t larger = std::max(old_bytes.length(), new_bytes.length());
    const std::uint64_t smaller = std::min(old_bytes.length(), new_bytes.length());
    const std::uint64_t linestodo = larger / 16 + 1;
    const std::uint64_t inner_rows = smaller / 16;
    bool mismatch_seen = old_bytes.length() != new_bytes.length();
    std::uint64_t row = 0;
    while (row < linestodo) {
        if (stop.load(std::memory_order_acquire))
            return HexEnd::stopped;
        if (progress != nullptr)
            progress->at(row * 16);
        std::uint64_t shown = row;
        if (!show_all && row < inner_rows) {
            bool stopped = false;
            const std::uint64_t at =
                first_difference(old_bytes, new_bytes, row * 16, inner_rows * 16, stop, stopped, progress);
            if (stopped)
                return HexEnd::stopped;
            shown = at / 16;
            if (shown < inner_rows)
                mismatch_seen = true;
        }
        if (!show(shown))
            return HexEnd::stopped_in_wait;
        row = shown + 1;
    }
    // The bytes that the row scan did not look at: all of them with show all, else those
    // of the last, partly filled row.
    if (!mismatch_seen) {
        bool stopped = false;
        const std::uint64_t scanned = show_all ? 0 : inner_rows * 16;
        mismatch_seen = first_difference(old_bytes, new_bytes, scanned, smaller, stop, stopped) != smaller;
        if (stopped)
            return HexEnd::stopped;
    }
    identical = !mismatch_seen;
    if (progress != nullptr)
        progress->at(larger);
    return HexEnd::completed;
}

class HexRun {
public:
    HexRun(const FileBuffer& o, const FileBuffer& n, const HexOptions& options, HexBatchProvider& provider,
           const std::atomic<bool>& stop, Progress* progress)
        : old_(o), new_(n), options_(options), provider_(provider), stop_(stop), progress_(progress)
    {
    }

    HexResult run()
    {
        HexResult result;
        if (progress_ != nullptr)
            progress_->start(std::max(old_.length(), new_.length()));
        const std::uint64_t linestodo = std::max(old_.length(), new_.length()) / 16 + 1;
        std::unique_ptr<HexRowBuffers> owned = HexRowBuffers::allot(linestodo);
        if (!owned) {
            result.end = HexEnd::no_memory;
            return result;
        }
        buffers_ = owned.get();
        old_chars_ = buffers_->old_chars;
        new_chars_ = buffers_->new_chars;

        if (!provider_.request_batch(options_.batch_size)) {
            result.end = HexEnd::stopped_in_wait; // the row buffers go with `owned`
            return result;
        }
        provider_.keep_buffers(std::move(owned));

        result.end = scan_rows(
            old_, new_, options_.show_all, stop_, [this](std::uint64_t row) { return show_row(row); }, result.identical,
            progress_);
        if (result.end != HexEnd::stopped_in_wait && linesdone_ > 0)
            provider_.hand_over(linesdone_, false);
        result.rows_shown = rows_shown_;
        return result;
    }

private:
    // Builds the row's texts, fills the next record, and hands over a full batch. False
    // when a stop ended a wait for the window's answer.
    bool show_row(std::uint64_t row)
    {
        HexRowTexts t;
        char* slot = buffers_->offsets + rows_shown_ * HexRowBuffers::offset_slot;
        write_offset(slot, row * 16);
        t.offset = slot;
        t.old_hex =
            write_file_row(old_, row, buffers_->old_hex + rows_shown_ * HexRowBuffers::hex_text, old_chars_, t.old_chars);
        t.new_hex =
            write_file_row(new_, row, buffers_->new_hex + rows_shown_ * HexRowBuffers::hex_text, new_chars_, t.new_chars);
        ++rows_shown_;
        ++linesdone_;
        provider_.fill(t);
        if (linesdone_ < options_.batch_size)
            return true;
        if (!provider_.hand_over(linesdone_, true))
            return false;
        linesdone_ = 0;
        return provider_.request_batch(options_.batch_size);
    }

    WholeBytes old_;
    WholeBytes new_;
    const HexOptions& options_;
    HexBatchProvider& provider_;
    const std::atomic<bool>& stop_;
    Progress* progress_;
    HexRowBuffers* buffers_ = nullptr;
    char* old_chars_ = nullptr;
    char* new_chars_ = nullptr;
    std::uint64_t rows_shown_ = 0;
    std::uint32_t linesdone_ = 0;
};

void append_right_aligned(std::string& out, const char* text, std::size_t width)
{
    std::size_t n = 0;
    while (n < width && text[n] != '\0')
        ++n;
    out.append(width - n, ' ');
    out.append(text, n);
}

} // namespace

HexResult compare_hex(FileBuffer old_file, FileBuffer new_file, const HexOptions& options, HexBatchProvider& provider,
                      const std::atomic<bool>& stop, Progress* progress)
{
    HexOptions o = options;
    o.batch_size = std::clamp<std::uint32_t>(o.batch_size, 1, 1000);
    return HexRun(old_file, new_file, o, provider, stop, progress).run();
    // The file buffers go with this frame, stopped or not.
}

HexResult compare_hex(FileWindow& old_file, FileWindow& new_file, bool show_all, HexRowSink& sink,
                      const std::atomic<bool>& stop)
{
    // One row's texts, made again for every shown row.
    char offset[HexRowBuffers::offset_slot] = {};
    char old_hex[HexRowBuffers::hex_text] = {};
    char new_hex[HexRowBuffers::hex_text] = {};
    char old_chars[HexRowBuffers::char_slot + 1] = {};
    char new_chars[HexRowBuffers::char_slot + 1] = {};
    HexResult result;
    result.end = scan_rows(
        old_file, new_file, show_all, stop,
        [&](std::uint64_t row) {
            HexRowTexts t;
            write_offset(offset, row * 16);
            t.offset = offset;
            char* oc = old_chars;
            char* nc = new_chars;
            t.old_hex = write_file_row(old_file, row, old_hex, oc, t.old_chars);
            t.new_hex = write_file_row(new_file, row, new_hex, nc, t.new_chars);
            sink.put_row(t);
            ++result.rows_shown;
            return true;
        },
        result.identical);
    return result;
}

void append_hex_print_lines(const HexRowTexts& row, std::string& out)
{
    std::size_t digits = 0;
    while (row.offset[digits] != '\n' && row.offset[digits] != '\0')
        ++digits;
    out.append(row.offset, digits);
    out.push_back(' ');
    append_right_aligned(out, row.old_hex, 16);
    out.push_back(' ');
    append_right_aligned(out, row.old_chars, 16);
    out.push_back(' ');
    append_right_aligned(out, row.new_hex, 16);
    out.push_back(' ');
    append_right_aligned(out, row.new_chars, 16);
    out.push_back('\n');
    out.append(digits, ' ');
    out.push_back(' ');
    append_right_aligned(out, row.old_hex + 17, 16);
    out.push_back(' ');
    out.append(16, ' ');
    out.push_back(' ');
    append_right_aligned(out, row.new_hex + 17, 16);
    out.push_back('\n');
}

} // namespace verodyne::engine
