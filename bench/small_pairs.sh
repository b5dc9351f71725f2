#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Times verodyne-cli against GNU diff on pairs where the fixed costs of a comparison weigh:
# small text pairs (start-up, loading, the line tables and the line index, the output),
# long runs of equal lines, and identical files. Whole processes, the commands of a pair
# in turn (A B A B ...), output to a file; prints the medians and the median of the
# per-round ratios as a Markdown table, with the least and the most of those ratios.
#
#   bench/small_pairs.sh [--runs N] [--build DIR] [--data DIR] [--vs CLI] [--pairs "NAME..."]
#
#   --runs N     counted rounds, at least 5 (default 11), after one warm-up round
#   --build DIR  the build folder holding src/cli/verodyne-cli and bench/verodyne-bench-tool
#                (default: build-bench in the source tree)
#   --data DIR   where the files are made (default /tmp/verodyne-small-pairs)
#   --vs CLI     another verodyne-cli (an older build) timed in the same rounds
#   --pairs LIST only these pairs (names as below, separated by spaces)
#
# The pairs (made again only when missing):
#   src100k, src200k    source-like lines without a blank line, 20 % changed (replaced,
#                       deleted, or with a line inserted behind)
#   src100k-blank       the same with 8 % blank lines
#   num100k, num200k    "line N of the old file with some text", 20 % of the lines replaced
#                       at random places, no blank line
#   num100k-edits       the same with every tenth line blank and 20 % of the lines
#                       replaced, deleted or followed by an inserted one
#   x16m, x16m-same     16,777,216 lines of "x" with one of them changed near the end, and
#                       the same file twice
#   tiny                two files of one line each, that differ

set -u
export LC_ALL=C

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/lib.sh"
root=$(cd "$here/.." && pwd)
build="$root/build-bench"
data=/tmp/verodyne-small-pairs
runs=11
other=""
pairs=""

while [ $# -gt 0 ]; do
    case "$1" in
    --runs) runs=$2; shift ;;
    --build) build=$2; shift ;;
    --data) data=$2; shift ;;
    --vs) other=$2; shift ;;
    --pairs) pairs=$2; shift ;;
    -h|--help) bench_usage; exit 0 ;;
    *) bench_fail "unknown argument $1" ;;
    esac
    shift
done
if ! [ "$runs" -ge 5 ] 2>/dev/null; then
    echo "small_pairs.sh: --runs wants a number of at least 5" >&2
    exit 2
fi
cli="$build/src/cli/verodyne-cli"
tool="$build/bench/verodyne-bench-tool"
bench_need "$cli" "$tool" ${other:+"$other"}
mkdir -p "$data/out" || exit 2

# ---- the files -------------------------------------------------------------------------
# Numbered lines, changed at places chosen by a linear congruential generator of awk's own
# arithmetic, so that every awk makes the same bytes. MODE: replace (20 % replaced, no
# blank line) or edits (every tenth line blank; 20 % replaced, deleted or followed by an
# inserted line).
numbered() { # NAME LINES MODE
    local name=$1 lines=$2 mode=$3
    [ -f "$data/$name.new" ] && return 0
    awk -v n="$lines" -v mode="$mode" -v old="$data/$name.old" -v new="$data/$name.new" '
        function next_random() { seed = (seed * 1103515245 + 12345) % 2147483648; return seed / 2147483648 }
        BEGIN {
            seed = 42
            for (i = 0; i < n; i++) {
                line = (mode == "edits" && i % 10 == 9) ? "" : "line " i " of the old file with some text"
                print line > old
                r = next_random()
                if (r >= 0.2) { print line > new; continue }
                if (mode == "replace" || r < 0.0667) print "changed " i " " int(next_random() * 1000000) > new
                else if (r < 0.1333) continue
                else { print line > new; print "inserted " int(next_random() * 1000000) > new }
            }
        }'
}
made_by_tool() { # NAME LINES BLANK_PER_MILLE
    [ -f "$data/$1.new" ] || "$tool" text "$data/$1.old" "$data/$1.new" "$2" 200 "$3" >/dev/null
}
echo "making the files in $data" >&2
made_by_tool src100k 100000 0
made_by_tool src200k 200000 0
made_by_tool src100k-blank 100000 80
numbered num100k 100000 replace
numbered num200k 200000 replace
numbered num100k-edits 100000 edits
if [ ! -f "$data/x16m.new" ]; then
    awk 'BEGIN { for (i = 0; i < 16777216; i++) print "x" }' >"$data/x16m.old"
    awk 'BEGIN { for (i = 0; i < 16777216; i++) print (i == 16777115 ? "y" : "x") }' >"$data/x16m.new"
    cp "$data/x16m.old" "$data/x16m-same.new"
fi
[ -f "$data/tiny.new" ] || { echo "the old line" >"$data/tiny.old"; echo "the new line" >"$data/tiny.new"; }
[ -n "$pairs" ] || pairs="src100k src200k src100k-blank num100k num200k num100k-edits x16m x16m-same tiny"
old_of() { case $1 in x16m-same) echo "$data/x16m.old" ;; *) echo "$data/$1.old" ;; esac; }

# ---- timing ----------------------------------------------------------------------------
# The clock in nanoseconds: bash's own (no process started for it, so that nothing but
# the command falls between the two readings), else date's.
if [ -n "${EPOCHREALTIME:-}" ]; then
    now_into() { local t=${EPOCHREALTIME/[.,]/}; printf -v "$1" '%s' "$((10#$t * 1000))"; }
else
    now_into() { printf -v "$1" '%s' "$(date +%s%N)"; }
fi
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
seconds() { awk -v ns="$1" 'BEGIN { printf "%.4f", ns / 1e9 }'; }
# The median of the values, with the least and the most: "0.41 (0.36-0.52)".
spread() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%.2f (%.2f-%.2f)", m, v[1], v[NR] }'; }

if [ -n "$other" ]; then
    echo "| pair | lines | verodyne-cli | diff | other verodyne-cli | ours / diff | ours / other |"
    echo "|---|---|---|---|---|---|---|"
else
    echo "| pair | lines | verodyne-cli | diff | ours / diff |"
    echo "|---|---|---|---|---|"
fi
for name in $pairs; do
    o=$(old_of "$name") n="$data/$name.new"
    cmds=("$cli $o $n" "diff $o $n")
    [ -n "$other" ] && cmds+=("$other $o $n")
    declare -A walls=()
    for ((round = 0; round <= runs; round++)); do
        for k in "${!cmds[@]}"; do
            now_into start
            ${cmds[k]} >"$data/out/$name.$k.out" 2>&1
            now_into end
            [ "$round" -gt 0 ] && walls[$k]+="$((end - start)) "
        done
    done
    w0=(${walls[0]}) w1=(${walls[1]})
    ratios=() others=()
    for ((i = 0; i < runs; i++)); do
        ratios+=("$(awk -v a="${w0[i]}" -v b="${w1[i]}" 'BEGIN { printf "%.4f", a / b }')")
        if [ -n "$other" ]; then
            w2=(${walls[2]})
            others+=("$(awk -v a="${w0[i]}" -v b="${w2[i]}" 'BEGIN { printf "%.4f", a / b }')")
        fi
    done
    cells=""
    for k in "${!cmds[@]}"; do
        w=(${walls[$k]})
        cells+="$(seconds "$(median "${w[@]}")") s | "
    done
    printf '| %s | %s | %s%s |%s\n' "$name" "$(wc -l <"$o")" "$cells" "$(spread "${ratios[@]}")" \
        "$([ -n "$other" ] && echo " $(spread "${others[@]}") |")"
    # Both must find the same verdict.
    cmp -s <(diff -q "$o" "$n" >/dev/null; echo $?) <("$cli" "$o" "$n" >/dev/null; echo $?) ||
        echo "small_pairs.sh: $name: verodyne-cli and diff disagree on whether the files differ" >&2
    unset walls
done
