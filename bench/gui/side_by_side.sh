#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Side by Side on large pairs against verodyne-cli --best-match on the same pairs, in the
# same run: the window program's time from choosing File > Compare until both panes are
# painted with the pair, against the command line's whole run; then the worst and the
# median frame of scrolling (a page and a row at a time) and of jumping (anywhere through
# the scroll bar, to the next change, to a line), and the window's peak memory against
# the files' size. Prints a Markdown table of the medians.
#
#   bench/gui/side_by_side.sh [--runs N] [--build DIR] [--data DIR] [--lines "N1 N2 ..."]
#
#   --runs N     counted rounds (default 5), after one warm-up round
#   --build DIR  the build folder holding src/cli/verodyne-cli, bench/verodyne-bench-tool
#                and bench/gui/verodyne_side_by_side_bench (default: build)
#   --data DIR   where the files are made (default /tmp/verodyne-bench-pair, as
#                bench/pair.sh makes them: source-like lines, 1 % changed, 8 % blank)
#   --lines L    the pairs' line counts (default "1000000 10000000")
#
# The window program runs on the offscreen platform. A round runs the command line, then
# the window program; their turns alternate, so that a drift of the machine's speed hits
# both alike.

set -u
export LC_ALL=C

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/../lib.sh"
root=$(cd "$here/../.." && pwd)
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
gui="$build/bench/gui/verodyne_side_by_side_bench"
bench_need "$cli" "$tool" "$gui"
mkdir -p "$data" || exit 2
work=$(mktemp -d "${TMPDIR:-/tmp}/verodyne-sbsbench.XXXXXX") || exit 2
chmod 700 "$work"
export XDG_RUNTIME_DIR="$work"
trap 'rm -rf "$work"' EXIT

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
largest() { sort -g | tail -n 1; }

echo "| pair | cli s | window open s | open / cli | scroll worst / median ms | jump worst / median ms | worst frame on the window thread ms | window peak MiB | not file pages at the end MiB |"
echo "|---|---|---|---|---|---|---|---|---|"
for lines in $lines_list; do
    old="$data/p$lines.old"
    new="$data/p$lines.new"
    if ! [ -f "$old" ] || ! [ -f "$new" ]; then
        "$tool" text "$old" "$new" "$lines" 10 80 >&2 || exit 2
    fi
    : >"$work/cli.times"
    : >"$work/gui.lines"
    for round in $(seq 0 "$runs"); do
        t0=$EPOCHREALTIME
        "$cli" --best-match "$old" "$new" >"$work/cli.out"
        rc=$?
        t1=$EPOCHREALTIME
        [ "$rc" = 1 ] || { echo "side_by_side.sh: verodyne-cli exited $rc (1 was expected)" >&2; exit 1; }
        if ! env -u DISPLAY QT_QPA_PLATFORM=offscreen "$gui" "$old" "$new" >"$work/gui.out" 2>"$work/gui.err"; then
            echo "side_by_side.sh: the window program failed:" >&2
            cat "$work/gui.err" >&2
            exit 1
        fi
        echo "round $round, $lines lines: cli $(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f", b - a }') s; window $(cat "$work/gui.out")" >&2
        if [ "$round" -gt 0 ]; then
            awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.4f\n", b - a }' >>"$work/cli.times"
            cat "$work/gui.out" >>"$work/gui.lines"
        fi
    done
    # open_s rows changes scroll_worst scroll_median jump_worst jump_median cpu_worst
    # cpu_median peak_rss anon files
    col() { awk -v c="$1" '{ print $c }' "$work/gui.lines"; }
    cm=$(median <"$work/cli.times")
    om=$(col 1 | median)
    printf '| %s lines, %.0f MiB both, %s rows, %s changes | %.2f | %.2f | %.2f | %s / %s | %s / %s | %s | %s | %s |\n' \
        "$lines" "$(col 12 | head -n 1)" "$(col 2 | head -n 1)" "$(col 3 | head -n 1)" "$cm" "$om" \
        "$(echo "$om / $cm" | bc -l)" "$(col 4 | largest)" "$(col 5 | median)" "$(col 6 | largest)" \
        "$(col 7 | median)" "$(col 8 | largest)" "$(col 10 | largest)" "$(col 11 | largest)"
done
