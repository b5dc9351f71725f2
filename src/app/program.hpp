// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window program from start to end, inside an application object that exists.

#include "app/settings/settings.hpp"

#include <memory>
#include <optional>

class QIcon;
class QWidget;

namespace verodyne::app {

// The program's icon: the installed theme icon of the desktop id (the SVG, or the PNG
// sizes drawn from it), else the icon compiled in.
QIcon program_icon();
// Shows a window of the program maximised over most of the screen.
void show_maximised(QWidget& window);

class MainWindow;

class Program {
public:
    // Restores the settings, applies the command line (arguments after the program's
    // name: OLD, NEW, MODE) and shows the main window, maximised. With `compare_at_once`
    // (--compare) the comparison starts as soon as the window is up.
    // `mode` (--text, --hex, --checksum) is chosen before the command line's letter.
    Program(int argc, const char* const* argv, bool compare_at_once = false, std::optional<Mode> mode = {});
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    [[nodiscard]] MainWindow& window() const noexcept { return *window_; }
    [[nodiscard]] const LiveSettings& settings() const noexcept { return settings_; }
    // The help could not be had at the start: the program has said so and ends without
    // running (status 1, nothing written).
    [[nodiscard]] bool start_failed() const noexcept { return help_failed_; }

    // Takes the window down (a running comparison is stopped and waited for) and writes
    // the settings back; a profile that cannot be written is reported. The exit status:
    // with --compare that of verodyne-cli for the latest comparison, else 0.
    int finish();

private:
    LiveSettings settings_;
    bool help_failed_ = false;
    bool compare_at_once_ = false;
    std::unique_ptr<MainWindow> window_;
};

// Runs the program: the application object, the window until it is closed, the end.
int verodyne_main(int argc, char** argv);

} // namespace verodyne::app
