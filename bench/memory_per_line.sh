#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Peak memory of verodyne-cli's text mode per line of the two files, the files' own bytes
# not counted (they are mapped or read whole): two nearly equal files (the line tables
# only) and `z` lines against short lines (the tables and the line index). Result lines
# are written as they are found; the figures hold what README says.
#
# With --window, also the window program's memory per result line, which it keeps: the
# growth of its peak anonymous memory (bench/gui's verodyne_gui_bench, offscreen) from a
# comparison of N/10 lines to one of N lines against lines that all differ (but for a blank
# line in both after every 20), over the growth of the result lines.
#
#   bench/memory_per_line.sh [--build DIR] [--lines N] [--window]   (N: lines of the Old
#   File of the second case, default 2000000; the New File has three times as many)
set -eu
export LC_ALL=C
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
. "$root/bench/lib.sh"
build="$root/build"
lines=2000000
window=0
while [ $# -gt 0 ]; do
    case "$1" in
    --build) build=$2; shift ;;
    --lines) lines=$2; shift ;;
    --window) window=1 ;;
    -h|--help) bench_usage; exit 0 ;;
    *) bench_fail "unknown argument $1" ;;
    esac
    shift
done
cli="$build/src/cli/verodyne-cli"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
awk -v n="$lines" 'BEGIN { for (i = 0; i < n; i++) print "z" }' > "$work/z"
awk -v n="$((lines * 3))" 'BEGIN { srand(1); for (i = 0; i < n; i++) printf "%x\n", int(rand() * 65536) }' > "$work/short"
sed '100s/.*/changed/' "$work/short" > "$work/short2"

measure() { # name old new
    local kib count bytes
    kib=$( { /usr/bin/time -f %M "$cli" "$2" "$3" > "$work/out"; } 2>&1 | tail -n 1)
    count=$(( $(wc -l < "$2") + $(wc -l < "$3") ))
    bytes=$(( $(stat -c %s "$2") + $(stat -c %s "$3") ))
    awk -v k="$kib" -v c="$count" -v b="$bytes" -v name="$1" -v r="$(wc -l < "$work/out")" \
        'BEGIN { printf "| %s | %d | %d | %.1f MiB | %.1f |\n", name, c, r, k / 1024, (k * 1024 - b) / c }'
}
echo "| case | lines | result lines | peak | bytes per line |"
echo "|---|---|---|---|---|"
measure "nearly equal (tables only)" "$work/short" "$work/short2"
measure "z lines against short lines (tables and index)" "$work/z" "$work/short"

[ "$window" = 1 ] || exit 0
gui="$build/bench/gui/verodyne_gui_bench"
if ! [ -x "$gui" ]; then
    echo "memory_per_line.sh: $gui is missing (build the verodyne_gui_bench target)" >&2
    exit 2
fi
export XDG_RUNTIME_DIR="$work"
window_case() { # lines: sets rows, anon (MiB), text (bytes of the result lines)
    awk -v n="$1" 'BEGIN { for (i = 0; i < n; i++) if (i % 21 == 20) print ""; else printf "old %07d the quick brown fox jumps over the lazy dog\n", i }' > "$work/wa"
    awk -v n="$1" 'BEGIN { for (i = 0; i < n; i++) if (i % 21 == 20) print ""; else printf "new %07d pack my box with five dozen liquor jugs\n", i }' > "$work/wb"
    "$cli" "$work/wa" "$work/wb" > "$work/out" || [ $? = 1 ]
    rows=$(wc -l < "$work/out")
    text=$(stat -c %s "$work/out")
    anon=$(env -u DISPLAY QT_QPA_PLATFORM=offscreen "$gui" "$work/wa" "$work/wb" "$rows" --mode text --runs 1 | awk '{ print $11 }')
}
window_case "$((lines / 10))"
small_rows=$rows small_anon=$anon
window_case "$lines"
echo
echo "| window | result lines | peak anonymous | result text | bytes per result line |"
echo "|---|---|---|---|---|"
awk -v r0="$small_rows" -v a0="$small_anon" -v r1="$rows" -v a1="$anon" -v t="$text" \
    'BEGIN { printf "| %d to %d result lines | %d | %.1f MiB | %.1f MiB | %.1f (result lines %.1f) |\n", r0, r1, r1, a1, t / 1048576, (a1 - a0) * 1048576 / (r1 - r0), t / r1 }'
