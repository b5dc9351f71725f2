#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Long equal stretches and -q, whole processes against diff in one run: 16,777,216 lines
# of "x" with one line changed at the start, the middle and the end, for the default
# walk, --best-match and -u against diff and diff -u, and Side by Side's load
# (verodyne-bench-tool pair-load) against diff; then -q on a 1 GiB pair (sparse files)
# that differs in its first line, and on a 1 GiB identical pair, against diff -q.
# The commands of a case run in turn (A B A B ...) after one warm-up each; prints the
# median wall time, the largest peak memory and the median of the per-round ratios to
# the peer.
#
#   bench/equal_ends.sh [--build DIR] [--data DIR] [--runs N]
#
#   --build DIR   the build holding src/cli/verodyne-cli and bench/verodyne-bench-tool
#                 (default: build-bench in the source tree)
#   --data DIR    where the files are made (default /tmp/verodyne-equal-ends)
#   --runs N      counted runs of each command (default 5)
set -u
export LC_ALL=C
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/lib.sh"
build="$here/../build-bench"
data=/tmp/verodyne-equal-ends
runs=5
while [ $# -gt 0 ]; do
    case "$1" in
    --build) build=$2; shift ;;
    --data) data=$2; shift ;;
    --runs) runs=$2; shift ;;
    -h|--help) bench_usage; exit 0 ;;
    *) bench_fail "unknown argument $1" ;;
    esac
    shift
done
cli="$build/src/cli/verodyne-cli"
tool="$build/bench/verodyne-bench-tool"
bench_need "$cli" "$tool"
for t in diff awk truncate /usr/bin/time; do command -v "$t" >/dev/null || bench_fail "$t is needed"; done
mkdir -p "$data" || exit 2

# One run: prints "seconds peak-KiB", the time taken around the process to the
# microsecond (time's own %e has only hundredths).
once() {
    local t0 t1
    t0=$(date +%s%N)
    /usr/bin/time -f "%M" -o "$data/time" "$@" >"$data/out" 2>/dev/null
    t1=$(date +%s%N)
    printf '%s %s\n' "$(awk -v d=$((t1 - t0)) 'BEGIN { printf "%.4f", d / 1e9 }')" "$(tail -1 "$data/time")"
}

# A case: the command and its peer in turn, `runs` rounds after a warm-up of each.
pair_up() { # LABEL PEER-LABEL -- COMMAND... -- PEER...
    local label=$1 peer_label=$2; shift 3
    local mine=() peer=()
    while [ "$1" != "--" ]; do mine+=("$1"); shift; done
    shift
    peer=("$@")
    once "${mine[@]}" >/dev/null
    once "${peer[@]}" >/dev/null
    local i a b ta=() tb=() ratios=() ma=0 mb=0 t m
    for ((i = 0; i < runs; i++)); do
        read -r t m < <(once "${mine[@]}"); ta+=("$t"); [ "$m" -gt "$ma" ] && ma=$m; a=$t
        read -r t m < <(once "${peer[@]}"); tb+=("$t"); [ "$m" -gt "$mb" ] && mb=$m; b=$t
        ratios+=("$(awk -v a="$a" -v b="$b" 'BEGIN { printf "%.2f", a / b }')")
    done
    median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
    mib() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }
    printf '| %s | %s s, %s MiB | %s | %s s, %s MiB | %s |\n' "$label" "$(median "${ta[@]}")" "$(mib "$ma")" \
        "$peer_label" "$(median "${tb[@]}")" "$(mib "$mb")" "$(median "${ratios[@]}")"
}

x="$data/x"
if ! [ -f "$x.old" ]; then
    awk 'BEGIN { for (i = 0; i < 16777216; i++) print "x" }' >"$x.old"
    for at in 1 8000001 16777216; do awk -v at="$at" 'NR == at { print "y"; next } { print }' "$x.old" >"$x.$at"; done
fi
echo "| command | median, peak | peer | median, peak | ratio (median of rounds) |"
echo "|---|---|---|---|---|"
for at in 1 8000001 16777216; do
    echo "| **16,777,216 lines of x, line $at changed** | | | | |"
    pair_up "verodyne-cli (default walk)" "diff" -- "$cli" "$x.old" "$x.$at" -- diff "$x.old" "$x.$at"
    pair_up "verodyne-cli --best-match" "diff" -- "$cli" --best-match "$x.old" "$x.$at" -- diff "$x.old" "$x.$at"
    pair_up "verodyne-cli -u" "diff -u" -- "$cli" -u "$x.old" "$x.$at" -- diff -u "$x.old" "$x.$at"
    pair_up "Side by Side's load" "diff" -- "$tool" pair-load "$x.old" "$x.$at" -- diff "$x.old" "$x.$at"
done

g="$data/g"
if ! [ -f "$g.old" ]; then
    printf 'first line\n' >"$g.old" && truncate -s 1G "$g.old"
    printf 'first change\n' >"$g.new" && truncate -s 1G "$g.new"
    printf 'first line\n' >"$g.same" && truncate -s 1G "$g.same"
fi
echo "| **1 GiB pair (sparse), the first line differs** | | | | |"
pair_up "verodyne-cli -q" "diff -q" -- "$cli" -q "$g.old" "$g.new" -- diff -q "$g.old" "$g.new"
pair_up "verodyne-cli -q -B -w" "diff -q -B -w" -- "$cli" -q -B -w "$g.old" "$g.new" -- diff -q -B -w "$g.old" "$g.new"
pair_up "verodyne-cli -q -u" "diff -q" -- "$cli" -q -u "$g.old" "$g.new" -- diff -q "$g.old" "$g.new"
echo "| **1 GiB pair (sparse), identical** | | | | |"
pair_up "verodyne-cli -q" "diff -q" -- "$cli" -q "$g.old" "$g.same" -- diff -q "$g.old" "$g.same"
