// SPDX-License-Identifier: GPL-3.0-or-later
// The text comparison's look-aheads through the line index against the plain walk: the
// same result lines under every option, also when lines that differ share index keys.
// Every result line is one line: it holds no line feed and ends in the space that stands
// for the line end.

#include "common.hpp"
#include "engine/line_index.hpp"
#include "engine/text_compare.hpp"

#include <vector>

namespace {

using namespace verodyne;

struct Lines final : engine::TextSink {
    void put_line(std::string_view line) override { lines.emplace_back(line); }
    std::vector<std::string> lines;
};

std::vector<std::string> run(std::string_view a, std::string_view b, const engine::TextOptions& o,
                             engine::LookAhead way)
{
    Lines sink;
    const std::atomic<bool> stop{false};
    const engine::TextEnd end = engine::compare_text(fuzz::buffer_of(a), fuzz::buffer_of(b), o, sink, stop, way);
    FUZZ_CHECK(end == engine::TextEnd::completed);
    return sink.lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size)
{
    fuzz::Split s;
    if (!fuzz::split(data, size, 1, s))
        return 0;
    const unsigned flags = s.header[0];
    engine::TextOptions o;
    o.ignore_leading = (flags & 1) != 0;
    o.ignore_trailing = (flags & 2) != 0;
    o.show_all = (flags & 4) != 0;
    // Keys cut down to 0, 1, 2 or 4 bits, or whole: lines that differ meet in a group.
    static const std::uint64_t masks[] = {0, 1, 3, 15, ~std::uint64_t{0}};
    engine::Probe probe;
    probe.key_mask = masks[(flags >> 3) % 5];
    o.probe = &probe;

    const std::vector<std::string> walked = run(s.old_bytes, s.new_bytes, o, engine::LookAhead::walk);
    FUZZ_CHECK(run(s.old_bytes, s.new_bytes, o, engine::LookAhead::indexed) == walked);
    FUZZ_CHECK(run(s.old_bytes, s.new_bytes, o, engine::LookAhead::always_index) == walked);
    for (const std::string& line : walked) {
        FUZZ_CHECK(line.find('\n') == std::string::npos);
        FUZZ_CHECK(!line.empty() && line.back() == ' ');
    }
    return 0;
}
