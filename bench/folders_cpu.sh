#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# CPU time and wall time of `verodyne-cli -r` against `diff -rq` on folder trees, warm
# page cache, unpinned and pinned to one CPU (taskset -c 0), as a Markdown table of
# medians. Each command's output is checked against the first build's.
#
#   bench/folders_cpu.sh [--runs N] [--data DIR] BUILD...
#
#   BUILD        build folders holding src/cli/verodyne-cli (e.g. build-bench and the
#                build of an earlier commit); all are timed in the same rounds
#   --runs N     counted runs of each command (default 5), after one warm-up run each
#   --data DIR   where the trees are made (default /tmp/verodyne-bench-folders-cpu)
#
# Trees: many: two trees of 100,000 files of 200 to 8,192 random bytes in 1,000
# folders, 1 % of the files changed (half a byte flipped, half a byte added); stdlib:
# /usr/lib/python3.11 and a copy with four files edited.

set -u
export LC_ALL=C
runs=5
data=/tmp/verodyne-bench-folders-cpu
builds=()
while [ $# -gt 0 ]; do
    case "$1" in
    --runs) runs=$2; shift ;;
    --data) data=$2; shift ;;
    -h|--help) sed -n '2,17p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) builds+=("$1") ;;
    esac
    shift
done
[ ${#builds[@]} -gt 0 ] || { echo "folders_cpu.sh: name at least one build folder" >&2; exit 2; }
mkdir -p "$data"
cd "$data" || exit 2
if ! [ -f many.done ]; then
    rm -rf old new
    python3 - <<'EOF' || exit 2
import os, random
r = random.Random(11)
for d in range(1000):
    for side in ('old', 'new'):
        os.makedirs(f'{side}/d{d:03}', exist_ok=True)
    for f in range(100):
        n = r.randint(200, 8192)
        b = r.randbytes(n)
        open(f'old/d{d:03}/f{f:02}.dat', 'wb').write(b)
        if r.random() < 0.01:
            if r.random() < 0.5:
                b = bytearray(b); b[r.randrange(n)] ^= 1; b = bytes(b)
            else:
                b = b + b'x'
        open(f'new/d{d:03}/f{f:02}.dat', 'wb').write(b)
EOF
    touch many.done
fi
if [ -d /usr/lib/python3.11 ] && ! [ -f stdlib.done ]; then
    rm -rf py-old py-new
    cp -a /usr/lib/python3.11 py-old && cp -a /usr/lib/python3.11 py-new || exit 2
    for f in py-new/os.py py-new/json/decoder.py py-new/email/utils.py; do echo "# edited" >>"$f"; done
    sed -i 's/import sys/import sys  /' py-new/shutil.py
    touch stdlib.done
fi

# One run: "user+sys wall" in seconds.
measure() {
    /usr/bin/time -f "%U %S %e" -o time.out "$@" >run.out 2>/dev/null
    # The last line: before it stands the exit status when it is not 0.
    awk 'END { printf "%.3f %.3f\n", $1 + $2, $3 }' time.out
}
median() { printf '%s\n' "$@" | sort -g | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }

echo "| trees | placement | command | CPU s | wall s | CPU / diff | wall / diff |"
echo "|---|---|---|---|---|---|---|"
for tree in many stdlib; do
    case $tree in
    many) pair=(old new) ;;
    stdlib) [ -f stdlib.done ] || continue; pair=(py-old py-new) ;;
    esac
    "${builds[0]}/src/cli/verodyne-cli" -r "${pair[@]}" >expected.out 2>/dev/null
    for place in unpinned "taskset -c 0"; do
        pin=()
        [ "$place" = unpinned ] || pin=(taskset -c 0)
        names=("diff -rq")
        for b in "${builds[@]}"; do names+=("$b"); done
        declare -A cpu=() wall=()
        for round in $(seq 0 "$runs"); do
            for k in "${!names[@]}"; do
                if [ "$k" = 0 ]; then
                    read -r c w < <(measure "${pin[@]}" diff -rq "${pair[@]}")
                else
                    read -r c w < <(measure "${pin[@]}" "${names[$k]}/src/cli/verodyne-cli" -r "${pair[@]}")
                    cmp -s run.out expected.out || echo "folders_cpu.sh: ${names[$k]} gave other records" >&2
                fi
                [ "$round" = 0 ] && continue # the warm-up
                cpu[$k]+="$c "
                wall[$k]+="$w "
            done
        done
        dc=$(median ${cpu[0]})
        dw=$(median ${wall[0]})
        for k in "${!names[@]}"; do
            c=$(median ${cpu[$k]})
            w=$(median ${wall[$k]})
            label=${names[$k]}
            [ "$k" = 0 ] || label="verodyne-cli -r (${names[$k]})"
            awk -v t="$tree" -v p="$place" -v l="$label" -v c="$c" -v w="$w" -v dc="$dc" -v dw="$dw" \
                'BEGIN { printf "| %s | %s | %s | %.3f | %.3f | %.2f | %.2f |\n", t, p, l, c, w, c / dc, w / dw }'
        done
        unset cpu wall
    done
done
