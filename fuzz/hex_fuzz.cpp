// SPDX-License-Identifier: GPL-3.0-or-later
// The hex comparison against a plain model of 16-byte rows: the same rows shown, with
// the same texts, in batches of the asked size, and the same verdict; every row made
// again from the files the comparison hands over is the row it gave.

#include "common.hpp"
#include "engine/hex_compare.hpp"
#include "hex_model.hpp"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using namespace verodyne;
using fuzz::Row;
using fuzz::model;

class Provider final : public engine::HexBatchProvider {
public:
    bool request_batch(std::uint32_t count) override
    {
        FUZZ_CHECK(filled_ == 0);
        asked = count;
        return true;
    }
    void fill(const engine::HexRowTexts& r) override
    {
        rows.push_back(Row{r.offset, r.old_hex, r.old_chars, r.new_hex, r.new_chars});
        numbers.push_back(r.row);
        ++filled_;
        FUZZ_CHECK(filled_ <= asked);
    }
    bool hand_over(std::uint32_t filled, bool wait) override
    {
        FUZZ_CHECK(filled == filled_);
        FUZZ_CHECK(wait == (filled == asked));
        filled_ = 0;
        return true;
    }
    void keep_files(std::shared_ptr<const engine::HexFiles> f) override
    {
        FUZZ_CHECK(files == nullptr);
        files = std::move(f);
    }

    std::vector<Row> rows;
    std::vector<std::uint64_t> numbers; // the row number of each row given
    std::shared_ptr<const engine::HexFiles> files;
    std::uint32_t asked = 0;

private:
    std::uint32_t filled_ = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size)
{
    fuzz::Split s;
    if (!fuzz::split(data, size, 2, s))
        return 0;
    engine::HexOptions o;
    o.show_all = (s.header[0] & 1) != 0;
    o.batch_size =
        1 + (static_cast<std::uint32_t>(s.header[0] >> 1) | static_cast<std::uint32_t>(s.header[1]) << 7) % 1000;
    Provider p;
    const std::atomic<bool> stop{false};
    const engine::HexResult r =
        engine::compare_hex(fuzz::buffer_of(s.old_bytes), fuzz::buffer_of(s.new_bytes), o, p, stop);
    FUZZ_CHECK(r.end == engine::HexEnd::completed);
    FUZZ_CHECK(p.rows == model(s.old_bytes, s.new_bytes, o.show_all));
    FUZZ_CHECK(r.rows_shown == p.rows.size());
    FUZZ_CHECK(r.identical == (s.old_bytes == s.new_bytes));
    if (!p.rows.empty()) {
        FUZZ_CHECK(p.files != nullptr);
        for (std::size_t i = 0; i < p.rows.size(); ++i) {
            const engine::HexRow again = p.files->row(p.numbers[i]);
            const engine::HexRowTexts t = again.texts();
            FUZZ_CHECK((Row{t.offset, t.old_hex, t.old_chars, t.new_hex, t.new_chars}) == p.rows[i]);
        }
    }
    return 0;
}
