// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// verodyne-cli --merge: a three-way merge of MINE, OLDER and YOURS, with options of its own.

namespace verodyne::cli {

// Whether the command line asks for a merge (--merge before any "--").
[[nodiscard]] bool asks_for_merge(int argc, char** argv) noexcept;

// Reads the merge's command line, merges and writes the merged text; the exit status:
// 0 merged without a conflict, 1 conflicts were written, 2 on trouble.
[[nodiscard]] int run_merge(int argc, char** argv);

} // namespace verodyne::cli
