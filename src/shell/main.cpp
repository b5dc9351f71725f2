#include "shell/app.hpp"
#include "verodyne/version.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool set(const char* name)
{
    const char* v = std::getenv(name);
    return v != nullptr && *v != '\0';
}

} // namespace

int main(int argc, char** argv)
{
    // Answered before anything of the window system starts, so it works without a display.
    if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
        std::puts("verodyne " VERODYNE_VERSION);
        return 0;
    }
    // Without a display the window system cannot start at all; say so plainly instead of
    // letting it abort.
    if (!set("DISPLAY") && !set("WAYLAND_DISPLAY") && !set("QT_QPA_PLATFORM")) {
        std::fputs("verodyne: no display found (neither DISPLAY nor WAYLAND_DISPLAY is set).\n"
                   "verodyne-cli compares files without one: verodyne-cli OLD NEW\n",
                   stderr);
        return 1;
    }
    return verodyne::shell::verodyne_main(argc, argv);
}
