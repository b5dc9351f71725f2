#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Best Match against diff and git's histogram method, whole processes in one run: a
# source-like file (verodyne-bench-tool text) against itself with 10 blocks of 1 % of its
# lines moved, shuffled (shuf), reversed (tac), and against copies with 1 % and 20 % of
# the lines changed; then 16,777,216 lines of "x" with one line changed at the start, the
# middle and the end (--best-match, -u and the default walk against diff and diff -u).
# Prints the median time, the peak memory and the changed lines of each command.
#
#   bench/best_match.sh [--build DIR] [--data DIR] [--lines "N ..."] [--runs N]
#
#   --build DIR   the build holding src/cli/verodyne-cli and bench/verodyne-bench-tool
#                 (default: build-bench in the source tree)
#   --data DIR    where the files are made (default /tmp/verodyne-best-match)
#   --lines LIST  the sizes of the shapes (default "100000 1000000 10000000")
#   --runs N      counted runs of each command (default 5); diff is given 900 s a run
set -u
export LC_ALL=C
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/lib.sh"
build="$here/../build-bench"
data=/tmp/verodyne-best-match
sizes="100000 1000000 10000000"
runs=5
while [ $# -gt 0 ]; do
    case "$1" in
    --build) build=$2; shift ;;
    --data) data=$2; shift ;;
    --lines) sizes=$2; shift ;;
    --runs) runs=$2; shift ;;
    -h|--help) bench_usage; exit 0 ;;
    *) bench_fail "unknown argument $1" ;;
    esac
    shift
done
cli="$build/src/cli/verodyne-cli"
tool="$build/bench/verodyne-bench-tool"
bench_need "$cli" "$tool"
for t in diff git shuf tac awk /usr/bin/time; do command -v "$t" >/dev/null || bench_fail "$t is needed"; done
mkdir -p "$data" || exit 2
out="$data/out"

# The changed lines of an output: result lines, diff's < and > lines, a patch's - and +
# lines below its two header lines.
changed() { # KIND FILE
    case $1 in
    lines) wc -l <"$2" ;;
    normal) grep -c '^[<>]' "$2" ;;
    patch) awk 'NR > 2 && /^[-+]/ { n++ } END { print n + 0 }' "$2" ;;
    esac
}

# One command, `runs` times: the median wall time, the largest peak memory, its changed lines.
measure() { # LABEL KIND COMMAND...
    local label=$1 kind=$2; shift 2
    local times=() mem=0 i t m
    for ((i = 0; i < runs; i++)); do
        /usr/bin/time -f "%e %M" -o "$data/time" timeout 900 "$@" >"$out" 2>/dev/null
        read -r t m < <(tail -1 "$data/time")
        times+=("$t")
        [ "$m" -gt "$mem" ] && mem=$m
    done
    t=$(printf '%s\n' "${times[@]}" | sort -g | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }')
    printf '| %s | %s s | %s MiB | %s |\n' "$label" "$t" "$((mem / 1024))" "$(changed "$kind" "$out")"
}

echo "| command | median time | peak memory | changed lines |"
echo "|---|---|---|---|"
for n in $sizes; do
    base="$data/base$n"
    if ! [ -f "$base.old" ]; then
        "$tool" text "$base.old" "$base.c1" "$n" 10 80 >/dev/null || exit 2
        "$tool" text "$base.c20old" "$base.c20" "$n" 200 80 >/dev/null || exit 2
        shuf --random-source=<(yes) "$base.old" >"$base.shuf"
        tac "$base.old" >"$base.rev"
        # Ten blocks of 1 % of the lines, each taken out and put back elsewhere.
        awk -v n="$n" 'BEGIN { srand(5) } { line[NR - 1] = $0 }
            END {
                b = int(n / 100); count = NR
                for (k = 0; k < count; k++) order[k] = k
                for (r = 0; r < 10; r++) {
                    at = int(rand() * (count - b)); to = int(rand() * (count - b))
                    m = 0
                    for (k = 0; k < count; k++) if (k < at || k >= at + b) rest[m++] = order[k]
                    for (k = 0; k < b; k++) blk[k] = order[at + k]
                    m = 0
                    for (k = 0; k < count - b; k++) { if (k == to) for (q = 0; q < b; q++) order[m++] = blk[q]; order[m++] = rest[k] }
                    if (to >= count - b) for (q = 0; q < b; q++) order[m++] = blk[q]
                }
                for (k = 0; k < count; k++) print line[order[k]]
            }' "$base.old" >"$base.moved"
    fi
    for shape in moved shuf rev c1 c20; do
        old="$base.old"
        [ "$shape" = c20 ] && old="$base.c20old"
        echo "| **$n lines, $shape** | | | |"
        measure "verodyne-cli --best-match" lines "$cli" --best-match "$old" "$base.$shape"
        measure "diff" normal diff "$old" "$base.$shape"
        measure "git diff --no-index --histogram" patch git diff --no-index --histogram "$old" "$base.$shape"
    done
done

x="$data/x"
if ! [ -f "$x.old" ]; then
    awk 'BEGIN { for (i = 0; i < 16777216; i++) print "x" }' >"$x.old"
    for at in 1 8000001 16777216; do awk -v at="$at" 'NR == at { print "y"; next } { print }' "$x.old" >"$x.$at"; done
fi
for at in 1 8000001 16777216; do
    echo "| **16,777,216 lines of x, line $at changed** | | | |"
    measure "verodyne-cli --best-match" lines "$cli" --best-match "$x.old" "$x.$at"
    measure "verodyne-cli -u" patch "$cli" -u "$x.old" "$x.$at"
    measure "verodyne-cli (default walk)" lines "$cli" "$x.old" "$x.$at"
    measure "diff" normal diff "$x.old" "$x.$at"
    measure "diff -u" patch diff -u "$x.old" "$x.$at"
done
