// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/hex_compare.hpp"

#include "engine/map_guard.hpp"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <new>

namespace verodyne::engine {

namespace {

constexpr char hexdisp[] = "0123456789abcdef";

// Writes "%6.6X\n" of `offset` (wider when needed) and the terminator.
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
    slot[i + 1] = '\0';
}

// A file loaded whole, seen as the row scan sees its files.
class WholeBytes {
public:
    explicit WholeBytes(const FileBuffer& f) noexcept : f_(f) {}
    [[nodiscard]] std::uint64_t length() const noexcept { return f_.length(); }
    [[nodiscard]] std::uint64_t window_size() const noexcept { return ~std::uint64_t{0}; }
    const unsigned char* span(std::uint64_t offset, std::uint64_t) const noexcept { return f_.data() + offset; }
    [[nodiscard]] std::uint64_t hole_end(std::uint64_t offset) const noexcept { return offset; }
    // A mapped file that lost pages reads as zeros where they were: from then on none of
    // its bytes are trusted, as the pages lost are not known.
    [[nodiscard]] std::uint64_t readable_end() const noexcept
    {
        return f_.mapped() && map_guard::damaged(f_.guard()) ? 0 : ~std::uint64_t{0};
    }

private:
    const FileBuffer& f_;
};

// The index of the first byte where `x` and `y` differ, found a word at a time (the
// lowest differing byte of a little-endian word is the first one); `n` when they are
// equal.
std::uint64_t first_mismatch(const unsigned char* x, const unsigned char* y, std::uint64_t n) noexcept
{
    if (std::memcmp(x, y, static_cast<std::size_t>(n)) == 0)
        return n;
    static_assert(std::endian::native == std::endian::little);
    std::uint64_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t u, v;
        std::memcpy(&u, x + i, 8);
        std::memcpy(&v, y + i, 8);
        if (u != v)
            return i + static_cast<std::uint64_t>(std::countr_zero(u ^ v)) / 8;
    }
    while (x[i] == y[i])
        ++i;
    return i;
}

// The first offset that either file could not be read at (it shrank, or a read failed).
template <class Bytes>
std::uint64_t readable_end(const Bytes& a, const Bytes& b) noexcept
{
    return std::min(a.readable_end(), b.readable_end());
}

// Offset of the first byte from `from` to `to` where the two files differ, or `to` when
// they are equal there. Compares in wide blocks; looks at the stop request between them.
// Where a file could not be read, its bytes read as zero: the offset returned is then no
// further than the first unreadable one, whose row is not to be shown.
template <class Bytes>
std::uint64_t first_difference(Bytes& a, Bytes& b, std::uint64_t from, std::uint64_t to, const std::atomic<bool>& stop,
                               bool& stopped, Progress* progress = nullptr)
{
    const std::uint64_t block = std::min<std::uint64_t>({std::uint64_t{1} << 16, a.window_size(), b.window_size()});
    std::uint64_t pos = from;
    while (pos < to) {
        if (readable_end(a, b) <= pos)
            return pos;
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
        const std::uint64_t at = first_mismatch(a.span(pos, n), b.span(pos, n), n);
        if (const std::uint64_t cut = readable_end(a, b); cut < pos + n)
            return std::max(pos, std::min(pos + at, cut));
        if (at < n)
            return pos + at;
        pos += n;
    }
    return std::min(to, std::max(from, readable_end(a, b)));
}

// Whether the bytes of row `row` that lie inside the file were read from it.
template <class Bytes>
bool row_readable(const Bytes& f, std::uint64_t row) noexcept
{
    const std::uint64_t base = row * 16;
    return base >= f.length() || std::min(f.length(), base + 16) <= f.readable_end();
}

// Writes one file's hex text of a row (its bytes in that row are `bytes`) and its
// characters, both zero-terminated.
void write_side(std::span<const unsigned char> bytes, char* hex, char* chars) noexcept
{
    const std::size_t in_file = std::min<std::size_t>(bytes.size(), 16);
    for (std::size_t k = 0; k < 16; ++k) {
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
}

// The bytes of row `row` inside a file of `length` bytes (none past its end).
template <class Bytes>
std::span<const unsigned char> row_bytes(Bytes& f, std::uint64_t row)
{
    const std::uint64_t base = row * 16;
    if (base >= f.length())
        return {};
    const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(16, f.length() - base));
    return {f.span(base, n), n};
}

std::span<const unsigned char> row_bytes(const unsigned char* file, std::uint64_t length, std::uint64_t row) noexcept
{
    const std::uint64_t base = row * 16;
    if (file == nullptr || base >= length)
        return {};
    return {file + base, static_cast<std::size_t>(std::min<std::uint64_t>(16, length - base))};
}

// The row scan: every row that is shown goes to `show(row, old bytes, new bytes)` in
// order, which answers false when a stop ended a wait. Rows that lie wholly inside both
// files are shown only when they differ (or with show all); every row from the one
// holding the smaller length's offset on differs, and the row past the larger length's
// end is always shown. The scan ends as lost before the first row that holds a byte
// either file could not be read at.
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
        // The row's bytes are copied before the files are asked whether they were read:
        // a mapped file that lost a page says so once the page has been touched.
        unsigned char old_row[16];
        unsigned char new_row[16];
        const auto copied = [&shown](Bytes& f, unsigned char* to) {
            const std::span<const unsigned char> from = row_bytes(f, shown);
            std::copy(from.begin(), from.end(), to);
            return std::span<const unsigned char>(to, from.size());
        };
        const std::span<const unsigned char> old_span = copied(old_bytes, old_row);
        const std::span<const unsigned char> new_span = copied(new_bytes, new_row);
        if (!row_readable(old_bytes, shown) || !row_readable(new_bytes, shown))
            return HexEnd::lost;
        if (!show(shown, old_span, new_span))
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
        if (readable_end(old_bytes, new_bytes) < smaller)
            return HexEnd::lost;
    }
    identical = !mismatch_seen;
    if (progress != nullptr)
        progress->at(larger);
    return HexEnd::completed;
}

// The same rows of two files of which one or both are streams, read once from their
// start: their lengths are known only once they end. Blocks that both files fill are
// compared (and with show all, shown) row by row; from the first block that one file does
// not fill on, every row is shown, up to the row past the longer file's end. Each shown
// row goes to `show(row, old bytes, new bytes)`. The scan ends as lost before the first
// row that holds a byte either file could not be read at.
template <class Show>
HexEnd scan_streams(FileWindow& a, FileWindow& b, bool show_all, const std::atomic<bool>& stop, Show&& show,
                    bool& identical)
{
    const std::uint64_t block =
        std::min<std::uint64_t>({std::uint64_t{1} << 16, a.window_size(), b.window_size()}) & ~std::uint64_t{15};
    const auto stopped = [&stop] { return stop.load(std::memory_order_acquire); };
    bool mismatch_seen = false;
    std::uint64_t pos = 0;
    for (;;) {
        if (stopped())
            return HexEnd::stopped;
        std::uint64_t na = 0;
        std::uint64_t nb = 0;
        const unsigned char* x = a.bytes_at(pos, block, na);
        const unsigned char* y = b.bytes_at(pos, block, nb);
        if (stopped()) // the stop may have cut a read short: that is no end of the file
            return HexEnd::stopped;
        const std::uint64_t whole = std::min(na, nb) & ~std::uint64_t{15};
        // Rows up to the first byte either file could not be read at, and no further.
        const std::uint64_t cut = readable_end(a, b);
        const bool lost = cut < pos + whole;
        const std::uint64_t good = !lost ? whole : cut > pos ? (cut - pos) & ~std::uint64_t{15} : 0;
        for (std::uint64_t i = 0; i < good; i += 16) {
            if (!show_all) {
                i += first_mismatch(x + i, y + i, good - i) & ~std::uint64_t{15};
                if (i == good)
                    break;
            }
            mismatch_seen = mismatch_seen || std::memcmp(x + i, y + i, 16) != 0;
            if (!show((pos + i) / 16, std::span<const unsigned char>(x + i, 16),
                      std::span<const unsigned char>(y + i, 16)))
                return HexEnd::stopped_in_wait;
            if (stopped())
                return HexEnd::stopped;
        }
        if (lost)
            return HexEnd::lost;
        pos += whole;
        if (whole < block)
            break;
    }
    for (std::uint64_t row = pos / 16;; ++row) {
        std::uint64_t na = 0;
        std::uint64_t nb = 0;
        const unsigned char* x = a.bytes_at(row * 16, 16, na);
        const unsigned char* y = b.bytes_at(row * 16, 16, nb);
        if (stopped())
            return HexEnd::stopped;
        if (readable_end(a, b) < row * 16 + std::max(na, nb))
            return HexEnd::lost;
        mismatch_seen = mismatch_seen || na != nb || std::memcmp(x, y, static_cast<std::size_t>(na)) != 0;
        if (!show(row, std::span<const unsigned char>(x, static_cast<std::size_t>(na)),
                  std::span<const unsigned char>(y, static_cast<std::size_t>(nb))))
            return HexEnd::stopped_in_wait;
        if (na < 16 && nb < 16)
            break;
    }
    identical = !mismatch_seen;
    return HexEnd::completed;
}

// Fills the provider's batches one shown row at a time and hands each full batch over.
// With a store, the rows kept there are published before their batch is handed over, so
// that whoever takes the batch can read them.
class BatchFeed {
public:
    BatchFeed(HexBatchProvider& provider, std::uint32_t batch_size, HexRowStore* store = nullptr) noexcept
        : provider_(provider), batch_size_(batch_size), store_(store)
    {
    }

    // Asks for the first batch. False when a stop ended the wait.
    bool open() { return provider_.request_batch(batch_size_); }

    // Fills the next record, and hands over a full batch. False when a stop ended a wait
    // for the window's answer, or the store failed (store_failed()).
    bool put(const HexRowTexts& row)
    {
        ++rows_shown_;
        ++filled_;
        provider_.fill(row);
        if (filled_ < batch_size_)
            return true;
        if (store_ != nullptr && !store_->publish()) {
            failed_ = true;
            return false;
        }
        if (!provider_.hand_over(filled_, true))
            return false;
        filled_ = 0;
        return provider_.request_batch(batch_size_);
    }

    // Hands over the last, partly filled batch, unless a stop ended a wait.
    void close(HexEnd end)
    {
        if (end == HexEnd::stopped_in_wait || filled_ == 0)
            return;
        if (store_ != nullptr && !store_->publish())
            return;
        provider_.hand_over(filled_, false);
    }

    [[nodiscard]] std::uint64_t rows_shown() const noexcept { return rows_shown_; }
    [[nodiscard]] bool store_failed() const noexcept { return failed_; }

private:
    HexBatchProvider& provider_;
    std::uint32_t batch_size_;
    HexRowStore* store_;
    std::uint64_t rows_shown_ = 0;
    std::uint32_t filled_ = 0;
    bool failed_ = false;
};

class HexRun {
public:
    HexRun(std::shared_ptr<HexFiles> files, const HexOptions& options, HexBatchProvider& provider,
           const std::atomic<bool>& stop, Progress* progress)
        : files_(std::move(files)), old_(files_->old_file), new_(files_->new_file), options_(options),
          provider_(provider), feed_(provider, options.batch_size), stop_(stop), progress_(progress)
    {
    }

    HexResult run()
    {
        HexResult result;
        if (progress_ != nullptr)
            progress_->start(std::max(old_.length(), new_.length()));
        if (!feed_.open()) {
            result.end = HexEnd::stopped_in_wait;
            return result;
        }
        provider_.keep_files(files_);

        result.end = scan_rows(
            old_, new_, options_.show_all, stop_,
            [this](std::uint64_t row, std::span<const unsigned char> old_bytes,
                   std::span<const unsigned char> new_bytes) { return feed_.put(HexRow(row, old_bytes, new_bytes)); },
            result.identical, progress_);
        feed_.close(result.end);
        result.rows_shown = feed_.rows_shown();
        return result;
    }

private:
    std::shared_ptr<HexFiles> files_;
    WholeBytes old_;
    WholeBytes new_;
    const HexOptions& options_;
    HexBatchProvider& provider_;
    BatchFeed feed_;
    const std::atomic<bool>& stop_;
    Progress* progress_;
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

HexRow::HexRow(std::uint64_t row, std::span<const unsigned char> old_bytes,
               std::span<const unsigned char> new_bytes) noexcept
    : row_(row)
{
    write_offset(offset_, row * 16);
    write_side(old_bytes, old_hex_, old_chars_);
    write_side(new_bytes, new_hex_, new_chars_);
}

HexRow::HexRow(std::uint64_t row, const unsigned char* old_file, std::uint64_t old_length,
               const unsigned char* new_file, std::uint64_t new_length) noexcept
    : HexRow(row, row_bytes(old_file, old_length, row), row_bytes(new_file, new_length, row))
{
}

HexRow HexFiles::row(std::uint64_t row) const noexcept
{
    if (!store)
        return HexRow(row, old_file.data(), old_file.length(), new_file.data(), new_file.length());
    StoredRow kept{};
    if (!store->get(row, kept))
        return HexRow(row, {}, {});
    return HexRow(row, kept.old_span(), kept.new_span());
}

bool HexFiles::damaged() const noexcept
{
    return (old_file.mapped() && map_guard::damaged(old_file.guard())) ||
           (new_file.mapped() && map_guard::damaged(new_file.guard()));
}

HexResult compare_hex(FileBuffer old_file, FileBuffer new_file, const HexOptions& options, HexBatchProvider& provider,
                      const std::atomic<bool>& stop, Progress* progress)
{
    HexOptions o = options;
    o.batch_size = std::clamp<std::uint32_t>(o.batch_size, 1, 1000);
    std::shared_ptr<HexFiles> files;
    try {
        files = std::make_shared<HexFiles>(HexFiles{std::move(old_file), std::move(new_file), nullptr});
    } catch (const std::bad_alloc&) {
        HexResult result;
        result.end = HexEnd::no_memory;
        return result;
    }
    return HexRun(std::move(files), o, provider, stop, progress).run();
    // Unless the provider keeps them, the files go with this frame, stopped or not.
}

HexResult compare_hex(FileWindow& old_file, FileWindow& new_file, const HexOptions& options,
                      HexBatchProvider& provider, const std::atomic<bool>& stop, std::unique_ptr<HexRowStore> store)
{
    HexResult result;
    const std::uint32_t batch_size = std::clamp<std::uint32_t>(options.batch_size, 1, 1000);
    if (!store)
        store = HexRowStore::create(result.error_number);
    std::shared_ptr<HexFiles> files;
    if (store) {
        try {
            files = std::make_shared<HexFiles>(HexFiles{FileBuffer(), FileBuffer(), std::move(store)});
        } catch (const std::bad_alloc&) {
            result.error_number = ENOMEM;
        }
    }
    if (!files) {
        result.end = HexEnd::store_failed;
        return result;
    }
    HexRowStore& kept = *files->store;
    BatchFeed feed(provider, batch_size, &kept);
    if (!feed.open()) {
        result.end = HexEnd::stopped_in_wait;
        return result;
    }
    provider.keep_files(files);
    bool store_failed = false;
    result.end = scan_streams(
        old_file, new_file, options.show_all, stop,
        [&](std::uint64_t row, std::span<const unsigned char> old_bytes, std::span<const unsigned char> new_bytes) {
            if (!kept.add(row, old_bytes, new_bytes)) {
                store_failed = true;
                return false;
            }
            return feed.put(HexRow(row, old_bytes, new_bytes));
        },
        result.identical);
    if (store_failed || feed.store_failed()) {
        result.end = HexEnd::store_failed;
        result.error_number = kept.error();
        result.identical = false;
    }
    feed.close(result.end);
    result.rows_shown = feed.rows_shown();
    return result;
}

HexResult compare_hex(FileWindow& old_file, FileWindow& new_file, bool show_all, HexRowSink& sink,
                      const std::atomic<bool>& stop)
{
    HexResult result;
    const auto put = [&](std::uint64_t row, std::span<const unsigned char> old_bytes,
                         std::span<const unsigned char> new_bytes) {
        const HexRow r(row, old_bytes, new_bytes);
        sink.put_row(r);
        ++result.rows_shown;
        return true;
    };
    if (old_file.streamed() || new_file.streamed()) {
        result.end = scan_streams(old_file, new_file, show_all, stop, put, result.identical);
        return result;
    }
    result.end = scan_rows(old_file, new_file, show_all, stop, put, result.identical);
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
