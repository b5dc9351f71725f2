// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Runs the window program in this process as a user would start it, on the offscreen
// platform, and works it through its real menu actions.

#include "app/commands/commands.hpp"
#include "app/commands/ids.hpp"
#include "app/window/main_window.hpp"
#include "app/program.hpp"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace verodyne::app {
// A help panel in a test's message: its number and page ("902 file-old.html").
std::ostream& operator<<(std::ostream& os, HelpPanel panel);
} // namespace verodyne::app

namespace verodyne::test {

using app::CommandId;

// A profile folder of its own ($XDG_CONFIG_HOME), a printer file (VERODYNE_PRN) and a
// folder for input files; all removed at the end.
class Sandbox {
public:
    Sandbox();
    ~Sandbox();
    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;

    std::string file(const std::string& name, const std::string& bytes) const;
    [[nodiscard]] std::string path(const std::string& name) const { return (dir_ / name).string(); }
    [[nodiscard]] std::string printer_file() const { return path("printer.out"); }
    [[nodiscard]] std::string printed() const;
    [[nodiscard]] std::string profile() const { return path("config/verodyne/verodyne.ini"); }
    // The stored settings record, or empty when none is stored.
    [[nodiscard]] std::vector<unsigned char> stored_record() const;
    void store_record(const std::vector<unsigned char>& bytes) const;
    void store_value(const std::string& hex_digits) const;
    // Two files of `lines` lines that all differ, without blank lines ("long-old" and
    // "long-new"): a comparison that runs long enough to be stopped.
    [[nodiscard]] std::pair<std::string, std::string> long_files(int lines) const;

private:
    std::filesystem::path dir_;
};

// Stores a settings record in `box` that selects hex mode with `batch` rows per batch and
// Show all data on or off.
void store_hex_mode(const Sandbox& box, int batch, bool show_all = false);

// The program, started with `args` (after the program's name).
class Running {
public:
    explicit Running(const std::vector<std::string>& args = {});
    ~Running();

    [[nodiscard]] app::MainWindow& window() const { return program_->window(); }
    [[nodiscard]] const app::LiveSettings& settings() const { return program_->settings(); }
    // Takes the window down and writes the settings, as the end of the program does.
    int finish();

    // Chooses a command as a user can: only when its item and every menu above it are
    // enabled. False when it could not be chosen.
    bool choose(CommandId id);
    [[nodiscard]] bool enabled(CommandId id) const;
    [[nodiscard]] bool checked(CommandId id) const;

    // Idle: no comparison runs and Compare can be chosen.
    [[nodiscard]] bool idle() const;
    // Compare, then wait for the idle state.
    bool compare_and_wait(int timeout_ms = 60000);

    [[nodiscard]] std::vector<std::string> lines() const;
    [[nodiscard]] std::size_t line_count() const;

private:
    std::vector<std::string> names_;
    std::unique_ptr<app::Program> program_;
};

// Runs the event loop until `done` holds; false after the limit.
bool wait_until(const std::function<bool()>& done, int timeout_ms = 20000);
// Lets the event loop handle what is queued.
void pump();
// Opens the FIFO `fifo` for writing on a thread of its own (the open waits for a reader),
// writes `bytes` and closes it; join the thread when done.
[[nodiscard]] std::thread write_to_fifo(const std::string& fifo, std::string bytes);

// A FIFO that a thread of its own feeds with zero bytes, once a reader has opened it,
// until every reader has gone.
class EndlessFifo {
public:
    explicit EndlessFifo(std::string name);
    ~EndlessFifo();
    EndlessFifo(const EndlessFifo&) = delete;
    EndlessFifo& operator=(const EndlessFifo&) = delete;
    [[nodiscard]] const std::string& name() const noexcept { return name_; }
    [[nodiscard]] std::uint64_t written() const noexcept { return written_.load(); }

private:
    std::string name_;
    std::atomic<std::uint64_t> written_{0};
    std::thread writer_;
};

// The message boxes asked for since this watch was made.
class BoxWatch {
public:
    BoxWatch();
    [[nodiscard]] std::vector<std::pair<std::string, std::string>> texts_and_titles() const;
    [[nodiscard]] std::size_t count() const;
    [[nodiscard]] bool all_warnings_with_cancel() const;

private:
    std::size_t first_;
};

// Where a widget is within its parent.
struct Rect {
    int x, y, width, height;
    bool operator==(const Rect&) const = default;
};
Rect rect_of(const QWidget* w);

} // namespace verodyne::test
