#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Best Match, -u and -y under a memory limit, against diff: two files of LINES lines (each
# line 20 bytes, numbered, random; 0.5 % of the New File's lines changed, 0.1 % taken
# out, 0.1 % added) compared in a control group of each size in LIMITS (MiB, v2 where
# its memory controller can be given to a group of this script's, else v1), and then
# under each `ulimit -v` in VLIMITS (KiB). Prints each command's end (its status, or the
# signal that killed it), its time and its peak memory. Needs root, or a control group
# that may be written; without one the control group runs are left out, said so.
#
#   bench/memory_limit.sh [--build DIR] [--data DIR] [--lines N] [--limits "MiB ..."]
#                         [--vlimits "KiB ..."]
#
#   --build DIR    the build holding src/cli/verodyne-cli (default: build-bench)
#   --data DIR     where the files are made (default /tmp/verodyne-memory-limit); they are
#                  made outside the control group, so their page cache is not its own
#   --lines N      the lines of each file (default 10000000: about 200 MB each)
#   --limits LIST  default "440 512 1024"
#   --vlimits LIST default "900000 1200000 1500000"
set -u
export LC_ALL=C
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/lib.sh"
build="$here/../build-bench"
data=/tmp/verodyne-memory-limit
lines=10000000
limits="440 512 1024"
vlimits="900000 1200000 1500000"
while [ $# -gt 0 ]; do
    case "$1" in
    --build) build=$2; shift ;;
    --data) data=$2; shift ;;
    --lines) lines=$2; shift ;;
    --limits) limits=$2; shift ;;
    --vlimits) vlimits=$2; shift ;;
    -h|--help) bench_usage; exit 0 ;;
    *) bench_fail "unknown argument $1" ;;
    esac
    shift
done
cli="$build/src/cli/verodyne-cli"
bench_need "$cli"
for t in diff awk /usr/bin/time; do command -v "$t" >/dev/null || bench_fail "$t is needed"; done
mkdir -p "$data" || exit 2
old="$data/old-$lines.txt"
new="$data/new-$lines.txt"
if [ ! -s "$new" ]; then
    awk -v n="$lines" 'BEGIN {
        srand(7)
        for (i = 0; i < n; i++) {
            line = sprintf("%08d %010d", i, int(rand() * 1e10))
            print line > ARGV[1]
            r = rand()
            if (r < 0.005) print sprintf("changed %010d", int(rand() * 1e10)) > ARGV[2]
            else if (r < 0.006) continue
            else if (r < 0.007) { print line > ARGV[2]; print sprintf("added %012d", i) > ARGV[2] }
            else print line > ARGV[2]
        }
    }' "$old" "$new" || bench_fail "the files could not be made"
fi

# One command, after the prefix that puts it under its limit: how it ended (its status,
# or the signal that killed it), its time and its peak memory, and its first message.
measure()
{
    local label=$1
    shift
    "$@" >/dev/null 2>"$data/stderr"
    local end
    end=$(sed -n 's/^END [0-9]* //p' "$data/stderr")
    local status
    status=$(sed -n 's/^END \([0-9]*\) .*/status \1/p' "$data/stderr")
    local signal
    signal=$(sed -n 's/^Command terminated by signal \([0-9]*\).*/killed by signal \1/p' "$data/stderr")
    local said
    said=$(grep -v '^END \|^Command ' "$data/stderr" | head -n 1)
    printf '%-28s %-18s %s%s\n' "$label" "${signal:-$status}" "$end" "${said:+  ($said)}"
}
timed=(/usr/bin/time -f 'END %x %e s %M KB')

# A control group of our own: v2 where the memory controller can be enabled below the
# root, else v1's memory hierarchy.
group=""
if [ -w /sys/fs/cgroup/cgroup.subtree_control ] && grep -qw memory /sys/fs/cgroup/cgroup.controllers 2>/dev/null; then
    group=/sys/fs/cgroup/verodyne-bench-$$
    mkdir "$group" 2>/dev/null || group=""
    limit_file=memory.max
elif [ -d /sys/fs/cgroup/memory ] && mkdir /sys/fs/cgroup/memory/verodyne-bench-$$ 2>/dev/null; then
    group=/sys/fs/cgroup/memory/verodyne-bench-$$
    limit_file=memory.limit_in_bytes
fi
in_group() { sh -c 'echo $$ > "$0/cgroup.procs" && exec "$@"' "$group" "$@"; }

if [ -z "$group" ]; then
    echo "no control group can be written here: the control group runs are left out"
else
    trap 'rmdir "$group" 2>/dev/null' EXIT
    for mib in $limits; do
        bytes=$((mib * 1024 * 1024))
        # v1: the limit of memory and swap together where swap is counted.
        [ -w "$group/memory.memsw.limit_in_bytes" ] && echo $bytes > "$group/memory.memsw.limit_in_bytes" 2>/dev/null
        echo $bytes > "$group/$limit_file"
        [ -w "$group/memory.memsw.limit_in_bytes" ] && echo $bytes > "$group/memory.memsw.limit_in_bytes"
        [ -w "$group/memory.swap.max" ] && echo 0 > "$group/memory.swap.max"
        echo "control group of $mib MiB ($(basename "$(dirname "$group")")/${group##*/}):"
        for a in --best-match -u -y; do
            measure "  verodyne-cli $a" in_group "${timed[@]}" "$cli" $a "$old" "$new"
        done
        measure "  diff" in_group "${timed[@]}" diff "$old" "$new"
    done
fi
for kib in $vlimits; do
    echo "ulimit -v $kib:"
    for a in --best-match -u -y; do
        measure "  verodyne-cli $a" sh -c 'ulimit -v "$0" && exec "$@"' "$kib" "${timed[@]}" "$cli" $a "$old" "$new"
    done
    measure "  diff" sh -c 'ulimit -v "$0" && exec "$@"' "$kib" "${timed[@]}" diff "$old" "$new"
done
