#include "app/display.hpp"
#include "app/program.hpp"
#include "verodyne/version.hpp"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    // Answered before anything of the window system starts, so it works without a display.
    if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("verodyne %s\n", verodyne::version);
        return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 2;
    }
    // Without a display the window system cannot start at all; say so plainly instead
    // of letting it abort.
    if (const std::string problem = verodyne::app::display_problem(); !problem.empty()) {
        std::fprintf(stderr, "verodyne: %s\nverodyne-cli compares files without one: verodyne-cli OLD NEW\n",
                     problem.c_str());
        return 1;
    }
    return verodyne::app::verodyne_main(argc, argv);
}
