#pragma once
// The window program from start to end.

namespace verodyne::shell {

// Starts the window system, restores the settings, applies the command line, runs the
// main window until it is closed, then writes the settings back and stops a running
// comparison. Returns the exit status.
int verodyne_main(int& argc, char** argv);

} // namespace verodyne::shell
