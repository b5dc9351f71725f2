#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Peak memory of verodyne-cli's text mode per line of the two files, the files' own bytes
# not counted (they are mapped or read whole): two nearly equal files (the line tables
# only) and `z` lines against short lines (the tables and the line index). Result lines
# are written as they are found; the figures hold what README says.
#
#   bench/memory_per_line.sh [--build DIR] [--lines N]   (N: lines of the Old File of the
#   second case, default 2000000; the New File has three times as many)
set -eu
export LC_ALL=C
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build"
lines=2000000
while [ $# -gt 0 ]; do
    case "$1" in
    --build) build=$2; shift ;;
    --lines) lines=$2; shift ;;
    *) echo "memory_per_line.sh: unknown argument $1" >&2; exit 2 ;;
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
