# SPDX-License-Identifier: GPL-3.0-or-later
# What the benchmark scripts share; sourced by them, not run.

# The usage of the script that sources this: the comment block at its head, without the
# licence line and the comment marks.
bench_usage()
{
    awk 'NR == 1 { next } !/^#/ { exit } !/SPDX-License-Identifier/ { sub(/^# ?/, ""); print }' "$0"
}

# Says what went wrong, named by the script, and ends it with status 2.
bench_fail()
{
    echo "$(basename "$0"): $*" >&2
    exit 2
}

# Each of the named programs must be there to be run.
bench_need()
{
    local p
    for p in "$@"; do
        [ -x "$p" ] || bench_fail "$p is missing (build it first)"
    done
}
