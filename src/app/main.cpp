// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/arguments.hpp"
#include "app/program.hpp"
#include "app/window_system.hpp"
#include "verodyne/version.hpp"

#include <cstdio>

namespace {

constexpr char usage[] = "Usage: verodyne [OLD [NEW [MODE]]]\n"
                         "       verodyne --compare OLD NEW [MODE]\n"
                         "       verodyne --merge MINE OLDER YOURS [-o OUTPUT]\n"
                         "Compares two files in a window: text lines, hex rows or checksums; or\n"
                         "merges two versions of a file with their common ancestor.\n"
                         "\n"
                         "  OLD, NEW   fill the Old File and New File fields; nothing is compared until\n"
                         "             File > Compare is chosen\n"
                         "  MODE       its first letter picks the mode: h hex, c checksum\n"
                         "             (capitals too); anything else keeps the mode used last\n"
                         "\n"
                         "  -C, --compare  compare as soon as the window is up; the exit status is then\n"
                         "                 verodyne-cli's for the latest comparison: 0 the files compare\n"
                         "                 equal, 1 they differ, 2 trouble\n"
                         "  --text         compare in text mode (MODE's letter can still pick another)\n"
                         "  --hex          compare in hex mode\n"
                         "  --checksum     compare the two files' checksums\n"
                         "  --merge        merge MINE and YOURS, two versions of OLDER, in the merge\n"
                         "                 window; the exit status is 0 once the result was saved\n"
                         "                 with no conflict left, else 1 (2 trouble)\n"
                         "  -o, --output=OUTPUT  the file the merge's result is saved into (else\n"
                         "                 Save asks for one)\n"
                         "  -h, --help     print this help and exit\n"
                         "  -v, --version  print the version and the licence and exit\n"
                         "  --             end of the options: every word after it is a name, also\n"
                         "                 one that starts with a dash\n"
                         "\n"
                         "Options may come before or after the names. Qt's own options (such as\n"
                         "-platform NAME or -reverse) are taken too; any other option is refused.\n"
                         "\n"
                         "In the window, F1 and the Help menu explain every menu item and dialog.\n"
                         "verodyne-cli compares files without a window.\n";

// What was printed reached standard output: 0, else 2.
int flushed()
{
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 2;
}

} // namespace

int main(int argc, char** argv)
{
    // Answered before anything of the window system starts, so they work without a
    // display. The window system's own options are not known here and are passed over;
    // any other option is refused once it has taken them out.
    using verodyne::app::Arguments;
    const Arguments early = verodyne::app::read_arguments(argc, argv, false);
    if (early.action == Arguments::Action::help) {
        std::fputs(usage, stdout);
        return flushed();
    }
    if (early.action == Arguments::Action::version) {
        std::printf("verodyne %s\n%s", verodyne::version, verodyne::version_notice);
        return flushed();
    }
    // Without a display the window system cannot start at all; say so plainly instead
    // of letting it abort.
    if (const std::string problem = verodyne::app::window_system_problem(); !problem.empty()) {
        std::fprintf(stderr, "verodyne: %s\nverodyne-cli compares files without one: verodyne-cli OLD NEW\n",
                     problem.c_str());
        // Asked to compare, this is trouble (2), as verodyne-cli tells it; never "they differ".
        return early.compare || early.merge ? 2 : 1;
    }
    return verodyne::app::verodyne_main(argc, argv);
}
