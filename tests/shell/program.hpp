#pragma once
// Runs the window program in this process, as a user would start it, with a script that
// works the window while its message loop runs.

#include "pm/pm.hpp"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace verodyne::test {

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
    // The stored settings record, or empty when none is stored.
    [[nodiscard]] std::vector<unsigned char> stored_record() const;
    void store_record(const std::vector<unsigned char>& bytes) const;
    [[nodiscard]] bool profile_exists() const;

private:
    std::filesystem::path dir_;
};

// Starts the program with `args` (after the program name); runs `script` once the
// message loop runs; when the script returns, the window is closed as with its close
// control unless the script ended the program itself. Returns the exit status.
int run_program(const std::vector<std::string>& args, const std::function<void()>& script);

// Runs the event loop until `done` holds; false after a generous limit.
bool wait_until(const std::function<bool()>& done, int timeout_ms = 20000);
void pump();

// The message boxes shown since this watch was made.
class BoxWatch {
public:
    BoxWatch();
    [[nodiscard]] std::vector<std::pair<std::string, std::string>> texts_and_titles() const;
    [[nodiscard]] std::vector<ULONG> styles() const;
    [[nodiscard]] std::size_t count() const;

private:
    std::size_t first_;
};

// Works the menu as a user would, with a command that changes nothing, so that the
// program has heard of the menu.
void open_menu();

// The frame's menu and its items' attributes.
HWND menu();
bool item_checked(SHORT id);
bool item_disabled(SHORT id);
// Chooses a menu item as a user would, and lets the command run.
void choose(SHORT id);
// True once the window is back in the idle state after a comparison.
bool idle();

// The results list's items, and how many there are (cheap enough to ask in a wait).
std::vector<std::string> list_items();
std::size_t list_count();

struct Rect {
    LONG x, y, cx, cy;
    bool operator==(const Rect&) const = default;
};
Rect rect_of(HWND hwnd);

} // namespace verodyne::test
