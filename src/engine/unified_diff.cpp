// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/unified_diff.hpp"

#include "engine/line_filter.hpp"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <sys/stat.h>
#include <utility>

namespace verodyne::engine {

namespace {

// Builds a unified diff from blocks handed over one at a time, keeping back just enough of them to
// decide where a hunk begins and ends. Unchanged blocks serve as context or close a hunk; other
// blocks open or extend one. Hunks are gathered as blocks and become text only if they hold a
// change that the filter does not pass over, so without such a change not even the headers are
// written. The finish call must come after the last block, as a hunk still open is written only
// there.
constexpr const char* bold = "\033[1m";
constexpr const char* red = "\033[31m";
constexpr const char* green = "\033[32m";
constexpr const char* cyan = "\033[36m";
constexpr const char* reset = "\033[0m";

// "a,b" with a from 1, "a" for one line, and for no line the number of the line before.
void append_range(std::string& out, std::uint64_t first, std::uint64_t count)
{
    // Lines count from 0 but print from 1: first 5 with count 3 gives "6,3", with count 1 "6". For
    // count 0 the number stays as it is, which already names the line before: "5,0".
    if (count == 0) {
        out.append(std::to_string(first)).append(",0");
        return;
    }
    out.append(std::to_string(first + 1));
    if (count != 1)
        out.append(",").append(std::to_string(count));
}

// Every record as a line of a hunk.
class HunkLines final : public RecordSink {
public:
    HunkLines(std::string& out, const std::function<void()>& written, bool colour)
        : out_(out), written_(written), colour_(colour)
    {
    }
    void put_record(const TextRecord& r) override
    {
        const char* on = r.kind == RecordKind::deleted ? red : r.kind == RecordKind::inserted ? green : nullptr;
        if (colour_ && on != nullptr)
            out_.append(on);
        out_.push_back(r.kind == RecordKind::deleted ? '-' : r.kind == RecordKind::inserted ? '+' : ' ');
        out_.append(r.text);
        if (colour_ && on != nullptr)
            out_.append(reset);
        out_.push_back('\n');
        // The text comes without its line end and a line feed was added above regardless, so this
        // marker tells that the file's own line had none.
        if (r.end == LineEnd::none)
            out_.append("\\ No newline at end of file\n");
        written_();
    }

private:
    std::string& out_;
    const std::function<void()>& written_;
    bool colour_;
};

} // namespace

std::string diff_name(std::string_view name)
{
    // A space also forces quotes, though it then stands unescaped between them. An empty name
    // passes as plain and comes back empty.
    const bool plain = std::all_of(name.begin(), name.end(), [](char c) {
        const auto b = static_cast<unsigned char>(c);
        return b > ' ' && b < 0x80 && c != '"' && c != '\\';
    });
    if (plain)
        return std::string(name);
    std::string q = "\"";
    for (const char c : name) {
        const auto b = static_cast<unsigned char>(c);
        static const char letters[] = "abtnvfr";
        if (c == '"' || c == '\\') {
            q.push_back('\\');
            q.push_back(c);
        } else if (b >= 7 && b <= 13) {
            // The letters stand in byte order from 7 to 13: a line feed, byte 10, takes
            // letters[3], giving \n.
            q.push_back('\\');
            q.push_back(letters[b - 7]);
        } else if (b < ' ' || b >= 0x80) {
            // Always three digits, so a digit that follows in the name cannot be read as part of
            // the escape: byte 0xC3 becomes \303.
            char octal[8];
            std::snprintf(octal, sizeof octal, "\\%03o", static_cast<unsigned>(b));
            q.append(octal);
        } else {
            q.push_back(c);
        }
    }
    q.push_back('"');
    return q;
}

std::string diff_time(std::int64_t seconds, std::uint32_t nanoseconds)
{
    std::tm local{};
    const auto t = static_cast<std::time_t>(seconds);
    if (::localtime_r(&t, &local) == nullptr)
        return {};
    char when[64];
    char zone[16];
    // strftime returns 0 when the text does not fit and the buffer's contents are then
    // unspecified. The empty result makes unified_label leave out the tab and the time.
    if (std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &local) == 0 ||
        std::strftime(zone, sizeof zone, "%z", &local) == 0)
        return {};
    char text[128];
    // The fraction is zero-filled to nine digits, so 5000000 nanoseconds print as ".005000000".
    std::snprintf(text, sizeof text, "%s.%09u %s", when, static_cast<unsigned>(nanoseconds), zone);
    return text;
}

std::string unified_label(std::string_view name, std::int64_t seconds, std::uint32_t nanoseconds)
{
    std::string label = diff_name(name);
    const std::string when = diff_time(seconds, nanoseconds);
    if (!when.empty())
        label.append("\t").append(when);
    return label;
}

std::string unified_label(const char* name)
{
    struct stat st {};
    // A path that cannot be examined still gets a label, only without a time.
    if (::stat(name, &st) != 0)
        return diff_name(name);
    return unified_label(name, st.st_mtim.tv_sec, static_cast<std::uint32_t>(st.st_mtim.tv_nsec));
}

// True when each line on both sides matches the filter or is ignored; one other line on either
// side is enough for false. A side without lines has nothing to fail.
bool matches_throughout(const Block& block, const AlignedFiles& files, const LineFilter& filter)
{
    for (const FileSide side : {FileSide::old_file, FileSide::new_file}) {
        const bool old = side == FileSide::old_file;
        const std::uint64_t first = old ? block.old_first : block.new_first;
        const std::uint64_t count = old ? block.old_count : block.new_count;
        for (std::uint64_t i = first; i < first + count; ++i)
            if (!files.ignored(side, i) && !filter.matches(files.text(side, i)))
                return false;
    }
    return true;
}

UnifiedDiff::UnifiedDiff(std::string old_header, std::string new_header, std::uint64_t context, bool colour,
                         std::string& out, std::function<void()> written)
    : old_header_(std::move(old_header)), new_header_(std::move(new_header)), context_(context), colour_(colour),
      out_(out), written_(std::move(written))
{
}

void UnifiedDiff::open_hunk()
{
    open_ = true;
    hunk_.clear();
    if (has_before_) {
        // The last lines of the unchanged block before it.
        const std::uint64_t n = std::min(context_, before_.old_count);
        if (n > 0)
            hunk_.push_back(Block{Block::Kind::same, before_.old_first + before_.old_count - n, n,
                                  before_.new_first + before_.new_count - n, n});
        has_before_ = false;
    }
}

void UnifiedDiff::put_block(const Block& block, const AlignedFiles& files)
{
    if (block.kind == Block::Kind::same) {
        if (!open_) {
            before_ = block;
            // Each later unchanged block replaces this one while no hunk is open, so only the
            // nearest can supply leading context.
            has_before_ = true;
        } else if (block.old_count > 2 * context_) {
            // The hunk ends with the first lines of this block.
            held_ = block;
            // With a context of 3, up to 6 unchanged lines are held to join two changes in one
            // hunk; 7 end it, leaving a line between the trailing and leading context. The block
            // must be in held_ first, because close_hunk takes the trailing lines from there.
            close_hunk(context_);
            write_hunk(files);
            before_ = block;
            has_before_ = true;
        } else {
            held_ = block;
            has_held_ = true;
        }
        return;
    }
    const bool passed_over =
        block.kind == Block::Kind::changed && filter_ != nullptr && matches_throughout(block, files, *filter_);
    if (!open_) {
        // A passed-over change opens a hunk too: it is shown if a real change joins it later and
        // dropped otherwise.
        open_hunk();
    } else if (has_held_ && passed_over && held_.old_count >= context_) {
        // diff takes a change that it passes over into the hunk before it only when less
        // than the context lies between them.
        close_hunk(context_);
        write_hunk(files);
        before_ = held_;
        has_before_ = true;
        open_hunk();
    } else if (has_held_) {
        hunk_.push_back(held_);
        has_held_ = false;
    }
    hunk_.push_back(block);
    if (block.kind == Block::Kind::changed && !passed_over) {
        has_change_ = true;
        // Ignored lines are left out of these totals, while the hunk header's counts include them.
        for (std::uint64_t i = block.old_first; i < block.old_first + block.old_count; ++i)
            deleted_ += files.ignored(FileSide::old_file, i) ? 0 : 1;
        for (std::uint64_t j = block.new_first; j < block.new_first + block.new_count; ++j)
            inserted_ += files.ignored(FileSide::new_file, j) ? 0 : 1;
    }
}

void UnifiedDiff::finish(const AlignedFiles& files)
{
    if (!open_)
        return;
    // Held lines may be fewer than the context: with 2 held and a context of 3, the hunk ends with
    // 2.
    const std::uint64_t trailing = has_held_ ? std::min(context_, held_.old_count) : 0;
    close_hunk(trailing);
    write_hunk(files);
}

// Needs trailing to be no more than the held block's lines. The gathered blocks stay in hunk_, so
// write_hunk must run before open_hunk clears them.
void UnifiedDiff::close_hunk(std::uint64_t trailing)
{
    if (trailing > 0)
        hunk_.push_back(Block{Block::Kind::same, held_.old_first, trailing, held_.new_first, trailing});
    has_held_ = false;
    open_ = false;
}

void UnifiedDiff::append_function(std::uint64_t first, const AlignedFiles& files)
{
    // Searches backwards from the hunk's start to where the last search began, so no line is
    // tested twice as hunks move down the file. The nearest match wins; without a new one, the
    // line found for an earlier hunk is used again.
    const std::uint64_t last_searched = searched_from_;
    searched_from_ = first;
    for (std::uint64_t i = first; i > last_searched; --i)
        if (function_lines_->matches(files.text(FileSide::old_file, i - 1))) {
            function_line_ = i - 1;
            break;
        }
    if (function_line_ == ~std::uint64_t{0})
        return;
    std::string_view line = files.text(FileSide::old_file, function_line_);
    const auto white = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    std::size_t from = 0;
    while (from < line.size() && white(line[from]))
        ++from;
    line = line.substr(from, 40);
    while (!line.empty() && white(line.back()))
        line.remove_suffix(1);
    out_.push_back(' ');
    out_.append(line);
}

void UnifiedDiff::write_hunk(const AlignedFiles& files)
{
    // The flag is cleared even when the hunk is dropped, so that it speaks only for the next one.
    const bool shown = has_change_;
    has_change_ = false;
    if (!shown || hunk_.empty()) {
        hunk_.clear();
        return;
    }
    if (!headers_written_) {
        headers_written_ = true;
        for (const auto& [mark, header] : {std::pair{"--- ", &old_header_}, std::pair{"+++ ", &new_header_}}) {
            if (colour_)
                out_.append(bold);
            out_.append(mark).append(*header);
            if (colour_)
                out_.append(reset);
            out_.push_back('\n');
        }
    }
    // The header stands before the lines, so the sums come from the blocks: 3 lines of context on
    // each side of 1 deleted and 2 inserted lines give 7 old and 8 new.
    std::uint64_t old_count = 0;
    std::uint64_t new_count = 0;
    for (const Block& b : hunk_) {
        old_count += b.old_count;
        new_count += b.new_count;
    }
    if (colour_)
        out_.append(cyan);
    out_.append("@@ -");
    append_range(out_, hunk_.front().old_first, old_count);
    out_.append(" +");
    append_range(out_, hunk_.front().new_first, new_count);
    out_.append(" @@");
    if (function_lines_ != nullptr)
        append_function(hunk_.front().old_first, files);
    if (colour_)
        out_.append(reset);
    out_.push_back('\n');
    written_();
    HunkLines lines(out_, written_, colour_);
    for (const Block& b : hunk_)
        put_records(b, files, lines, true, true);
    hunk_.clear();
}

} // namespace verodyne::engine
