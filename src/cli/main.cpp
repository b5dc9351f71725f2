// SPDX-License-Identifier: GPL-3.0-or-later
// verodyne-cli: the comparison engine on the command line.

#include "cli/merge.hpp"
#include "cli/options.hpp"
#include "cli/run.hpp"

int main(int argc, char** argv)
{
    using namespace verodyne;
    cli::handle_signals();
    if (cli::asks_for_merge(argc, argv))
        return cli::run_merge(argc, argv);
    cli::Options options;
    const int status = cli::parse(argc, argv, options);
    if (status >= 0)
        return status;
    return cli::run(options);
}
