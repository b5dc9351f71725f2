// SPDX-License-Identifier: GPL-3.0-or-later
// The hex comparison of files read a window at a time against the plain model of
// 16-byte rows: the same rows with the same texts, whatever the window size (down to the
// smallest, so that rows and runs of equal bytes cross window edges), and the same
// verdict. The files are memory files opened by name, as the comparison opens them. The
// same files compared in batches, their rows kept in a row store as those of streams are,
// read back as the same rows.

#include "common.hpp"
#include "engine/file_window.hpp"
#include "engine/hex_compare.hpp"
#include "hex_model.hpp"

#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace verodyne;

class Sink final : public engine::HexRowSink {
public:
    void put_row(const engine::HexRowTexts& r) override
    {
        rows.push_back(fuzz::Row{r.offset, r.old_hex, r.old_chars, r.new_hex, r.new_chars});
    }
    std::vector<fuzz::Row> rows;
};

// Takes the batches of a compare of streams as the window does: each row handed over is
// made again from the files kept, as the window draws it.
class Batches final : public engine::HexBatchProvider {
public:
    bool request_batch(std::uint32_t) override { return true; }
    void fill(const engine::HexRowTexts& r) override
    {
        filled.push_back(fuzz::Row{r.offset, r.old_hex, r.old_chars, r.new_hex, r.new_chars});
        numbers.push_back(r.row);
    }
    bool hand_over(std::uint32_t, bool) override
    {
        FUZZ_CHECK(files != nullptr);
        for (; drawn.size() < filled.size();) {
            const engine::HexRow made = files->row(numbers[drawn.size()]);
            const engine::HexRowTexts t = made.texts();
            drawn.push_back(fuzz::Row{t.offset, t.old_hex, t.old_chars, t.new_hex, t.new_chars});
        }
        return true;
    }
    void keep_files(std::shared_ptr<const engine::HexFiles> kept) override { files = std::move(kept); }

    std::vector<fuzz::Row> filled;
    std::vector<fuzz::Row> drawn; // made again from the kept files at each hand-over
    std::vector<std::uint64_t> numbers;
    std::shared_ptr<const engine::HexFiles> files;
};

// A memory file holding `bytes`, kept open for the run; its name opens it again.
class MemoryFile {
public:
    explicit MemoryFile(std::string_view bytes) : fd_(::memfd_create("hex", MFD_CLOEXEC))
    {
        FUZZ_CHECK(fd_ >= 0);
        FUZZ_CHECK(::write(fd_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()));
        name_ = "/proc/self/fd/" + std::to_string(fd_);
    }
    ~MemoryFile() { ::close(fd_); }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;
    [[nodiscard]] const char* name() const noexcept { return name_.c_str(); }

private:
    int fd_;
    std::string name_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size)
{
    fuzz::Split s;
    if (!fuzz::split(data, size, 2, s))
        return 0;
    const bool show_all = (s.header[0] & 1) != 0;
    // Windows from the smallest (64 bytes) up, some not a multiple of 16.
    const std::uint64_t window =
        64 + (static_cast<std::uint64_t>(s.header[0] >> 1) | static_cast<std::uint64_t>(s.header[1]) << 7) % 4096;
    const MemoryFile old_file(s.old_bytes);
    const MemoryFile new_file(s.new_bytes);
    engine::FileWindow old_window(window);
    engine::FileWindow new_window(window);
    int error = 0;
    FUZZ_CHECK(old_window.open(old_file.name(), error));
    FUZZ_CHECK(new_window.open(new_file.name(), error));
    Sink sink;
    const std::atomic<bool> stop{false};
    const engine::HexResult r = engine::compare_hex(old_window, new_window, show_all, sink, stop);
    FUZZ_CHECK(r.end == engine::HexEnd::completed);
    FUZZ_CHECK(sink.rows == fuzz::model(s.old_bytes, s.new_bytes, show_all));
    FUZZ_CHECK(r.rows_shown == sink.rows.size());
    FUZZ_CHECK(r.identical == (s.old_bytes == s.new_bytes));
    FUZZ_CHECK(!old_window.shrank() && !new_window.shrank());
    FUZZ_CHECK(old_window.read_error() == 0 && new_window.read_error() == 0);

    // The same files compared in batches as streams are: every row kept in a row store and
    // read back from it once its batch is handed over.
    engine::FileWindow old_again(window);
    engine::FileWindow new_again(window);
    FUZZ_CHECK(old_again.open(old_file.name(), error));
    FUZZ_CHECK(new_again.open(new_file.name(), error));
    engine::HexOptions options;
    options.show_all = show_all;
    options.batch_size = 1 + s.header[1] % 13;
    Batches batches;
    const engine::HexResult kept = engine::compare_hex(old_again, new_again, options, batches, stop);
    FUZZ_CHECK(kept.end == engine::HexEnd::completed);
    FUZZ_CHECK(batches.filled == sink.rows);
    FUZZ_CHECK(batches.drawn == sink.rows);
    FUZZ_CHECK(kept.identical == r.identical);
    return 0;
}
