#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Times building the side-by-side pair (verodyne-bench-tool pair: the comparison the
# window's worker runs for Side by Side, the files kept mapped) against
# verodyne-cli --best-match on the same pairs of source-like files (1 % of the lines
# changed, 8 % blank), as whole processes, and prints medians of wall time, CPU time
# (user + system) and peak resident memory as a Markdown table.
#
#   bench/pair.sh [--runs N] [--build DIR] [--data DIR] [--lines "N1 N2 ..."]
#
#   --runs N     counted runs of each command (default 5), after one warm-up run each
#   --build DIR  the build folder holding src/cli/verodyne-cli and
#                bench/verodyne-bench-tool (default: build in the source tree)
#   --data DIR   where the files are made (default /tmp/verodyne-bench-pair)
#   --lines L    the pairs' line counts (default "1000000 10000000")
#
# The two commands run in turn (A B A B ...), so that a drift of the machine's speed hits
# both alike; both write their output to a file.

set -u
export LC_ALL=C

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/lib.sh"
root=$(cd "$here/.." && pwd)
build="$root/build"
data=/tmp/verodyne-bench-pair
runs=5
lines_list="1000000 10000000"

while [ $# -gt 0 ]; do
    case "$1" in
    --runs) runs=$2; shift ;;
    --build) build=$2; shift ;;
    --data) data=$2; shift ;;
    --lines) lines_list=$2; shift ;;
    -h|--help) bench_usage; exit 0 ;;
    *) bench_fail "unknown argument $1" ;;
    esac
    shift
done

cli="$build/src/cli/verodyne-cli"
tool="$build/bench/verodyne-bench-tool"
bench_need "$cli" "$tool" /usr/bin/time
mkdir -p "$data"

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# One timed run: wall seconds, CPU seconds and peak KiB, on one line.
timed() { # OUT COMMAND...
    local out=$1; shift
    /usr/bin/time -f '%e %U %S %M' -o "$data/time" "$@" >"$out" 2>/dev/null
    awk '{ printf "%s %.2f %s\n", $1, $2 + $3, $4 }' "$data/time"
}

echo "| pair | command | wall (s) | CPU (s) | peak RSS (MiB) | pair / cli (wall) | pair / cli (CPU) |"
echo "|---|---|---|---|---|---|---|"
for lines in $lines_list; do
    old="$data/p$lines.old"
    new="$data/p$lines.new"
    if ! [ -f "$old" ] || ! [ -f "$new" ]; then
        "$tool" text "$old" "$new" "$lines" 10 80 >&2 || exit 2
    fi
    : >"$data/cli.times"
    : >"$data/pair.times"
    for run in $(seq 0 "$runs"); do
        c=$(timed "$data/cli.out" "$cli" --best-match "$old" "$new")
        p=$(timed "$data/pair.out" "$tool" pair "$old" "$new")
        if [ "$run" -gt 0 ]; then
            echo "$c" >>"$data/cli.times"
            echo "$p" >>"$data/pair.times"
        fi
    done
    size=$(( $(stat -c %s "$old") + $(stat -c %s "$new") ))
    cw=$(awk '{ print $1 }' "$data/cli.times" | median)
    cc=$(awk '{ print $2 }' "$data/cli.times" | median)
    cm=$(awk '{ print $3 }' "$data/cli.times" | median)
    pw=$(awk '{ print $1 }' "$data/pair.times" | median)
    pc=$(awk '{ print $2 }' "$data/pair.times" | median)
    pm=$(awk '{ print $3 }' "$data/pair.times" | median)
    label="$lines lines, $(( size >> 20 )) MiB both"
    printf '| %s | verodyne-cli --best-match | %.2f | %.2f | %.0f | | |\n' "$label" "$cw" "$cc" "$(echo "$cm / 1024" | bc -l)"
    printf '| %s | pair | %.2f | %.2f | %.0f | %.2f | %.2f |\n' "$label" "$pw" "$pc" "$(echo "$pm / 1024" | bc -l)" \
        "$(echo "$pw / $cw" | bc -l)" "$(echo "$pc / $cc" | bc -l)"
    echo "  $(cat "$data/pair.out")" >&2
done
