#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Times `verodyne-cli -r` against `diff -rq` (and `-r -u` against `diff -ruN`) as whole
# processes on generated folder trees, warm page cache, and prints medians, the ratio and
# peak memory as a Markdown table.
#
#   bench/folders.sh [--runs N] [--build DIR] [--data DIR] [--only LIST]
#
#   --runs N     counted runs of each command (default 5), after one warm-up run each
#   --build DIR  the build folder holding src/cli/verodyne-cli (default: build)
#   --data DIR   where the trees are made (default /tmp/verodyne-bench-folders); they
#                are made again only when missing
#   --only LIST  comma-separated subset of: small,large,million,patch
#                small:   two trees of 20,000 files of 1 to 16 KiB in 200 folders, 1 % of
#                         the files changed (half at the same size)
#                large:   two identical copies of 2 GiB in 16 files of 128 MiB
#                million: two identical folders of 1,000,000 empty files (peak memory)
#                patch:   -r -u against diff -ruN on two trees of four text files of 8,
#                         16, 32 and 64 MiB (lines of about 1 KiB, 1 % of them changed):
#                         peak memory against the largest pair's 128 MiB. Best Match and
#                         diff choose other hunks, so their outputs are not compared.
#
# The commands run in turn (A B A B ...). Output goes to a file. Wall time is taken
# around the process; peak resident memory is /usr/bin/time's %M.

set -u
export LC_ALL=C

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/lib.sh"
root=$(cd "$here/.." && pwd)
build="$root/build"
data=/tmp/verodyne-bench-folders
runs=5
only="small,large"

while [ $# -gt 0 ]; do
    case "$1" in
    --runs) runs=$2; shift ;;
    --build) build=$2; shift ;;
    --data) data=$2; shift ;;
    --only) only=$2; shift ;;
    -h|--help) bench_usage; exit 0 ;;
    *) bench_fail "unknown argument $1" ;;
    esac
    shift
done
cli="$build/src/cli/verodyne-cli"
[ -x "$cli" ] || { echo "folders.sh: no $cli (build first)" >&2; exit 2; }
mkdir -p "$data"

make_small() {
    local d="$data/small"
    [ -f "$d/.done" ] && return
    rm -rf "$d"
    mkdir -p "$d/old"
    python3 - "$d" <<'EOF'
import os, random, sys
d = sys.argv[1]
r = random.Random(7)
for f in range(200):
    folder = os.path.join(d, "old", "dir%03d" % f, "sub" if f % 2 else "")
    os.makedirs(folder, exist_ok=True)
    for i in range(100):
        size = r.randint(1024, 16384)
        with open(os.path.join(folder, "file%03d.dat" % i), "wb") as out:
            out.write(r.randbytes(size))
EOF
    cp -a "$d/old" "$d/new"
    python3 - "$d" <<'EOF'
import os, random, sys
d = sys.argv[1]
r = random.Random(8)
files = sorted(os.path.join(p, n) for p, _, ns in os.walk(os.path.join(d, "new")) for n in ns)
for k, path in enumerate(r.sample(files, len(files) // 100)):
    with open(path, "r+b") as f:
        if k % 2:
            f.seek(0, 2)
            f.write(b"more")
        else:
            f.seek(os.path.getsize(path) - 1)
            f.write(b"\x00" if f.read(1) != b"\x00" else b"\x01")
EOF
    touch "$d/.done"
}

make_large() {
    local d="$data/large"
    [ -f "$d/.done" ] && return
    rm -rf "$d"
    mkdir -p "$d/old"
    for i in $(seq -w 1 16); do
        head -c 134217728 /dev/urandom > "$d/old/part$i.bin"
    done
    cp -a "$d/old" "$d/new"
    touch "$d/.done"
}

make_million() {
    local d="$data/million"
    [ -f "$d/.done" ] && return
    rm -rf "$d"
    mkdir -p "$d/old" "$d/new"
    python3 - "$d" <<'EOF'
import os, sys
d = sys.argv[1]
for side in ("old", "new"):
    fd = os.open(os.path.join(d, side), os.O_RDONLY)
    for i in range(1000000):
        os.close(os.open("entry%07d" % i, os.O_WRONLY | os.O_CREAT, 0o644, dir_fd=fd))
    os.close(fd)
EOF
    touch "$d/.done"
}

make_patch() {
    local d="$data/patch"
    [ -f "$d/.done" ] && return
    rm -rf "$d"
    mkdir -p "$d/old" "$d/new"
    python3 - "$d" <<'EOF'
import os, random, sys
d = sys.argv[1]
r = random.Random(5)
words = ["".join(r.choice("abcdefghijklmnopqrstuvwxyz") for _ in range(r.randint(2, 9))) for _ in range(5000)]
line = lambda: " ".join(r.choice(words) for _ in range(150)) + "\n"
for i, mib in enumerate([8, 16, 32, 64], 1):
    lines, total = [], 0
    while total < mib << 20:
        lines.append(line())
        total += len(lines[-1])
    with open(os.path.join(d, "old", "part%d.txt" % i), "w") as f:
        f.writelines(lines)
    for k in r.sample(range(len(lines)), len(lines) // 100):
        lines[k] = line()
    with open(os.path.join(d, "new", "part%d.txt" % i), "w") as f:
        f.writelines(lines)
EOF
    touch "$d/.done"
}

# One timed run: prints "seconds peak_kib status".
timed() {
    local out="$data/out.txt" start end mem status
    start=$(date +%s.%N)
    /usr/bin/time -f %M -o "$data/time.txt" "$@" > "$out" 2>/dev/null
    status=$?
    end=$(date +%s.%N)
    mem=$(tail -1 "$data/time.txt")
    echo "$(echo "$end - $start" | bc) $mem $status"
}

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

# run_case NAME DIR [OUR_OPTIONS DIFF_OPTIONS]: -r against -rq unless told otherwise;
# the outputs are compared only then.
run_case() {
    local name=$1 d=$2 mine=${3:--r} reference=${4:--rq}
    local ours=() theirs=()
    "$cli" $mine "$d/old" "$d/new" > /dev/null 2>&1 # warm-up
    diff $reference "$d/old" "$d/new" > /dev/null 2>&1
    for _ in $(seq "$runs"); do
        ours+=("$(timed "$cli" $mine "$d/old" "$d/new")")
        theirs+=("$(timed diff $reference "$d/old" "$d/new")")
    done
    local ot dt om dm os ds
    ot=$(printf '%s\n' "${ours[@]}" | awk '{print $1}' | median)
    dt=$(printf '%s\n' "${theirs[@]}" | awk '{print $1}' | median)
    om=$(printf '%s\n' "${ours[@]}" | awk '{print $2}' | median)
    dm=$(printf '%s\n' "${theirs[@]}" | awk '{print $2}' | median)
    os=$(printf '%s\n' "${ours[@]}" | awk '{print $3}' | sort -u | tr '\n' ' ')
    ds=$(printf '%s\n' "${theirs[@]}" | awk '{print $3}' | sort -u | tr '\n' ' ')
    local same=yes
    if [ $# -gt 2 ]; then
        same="not compared"
    else
        "$cli" -r "$d/old" "$d/new" > "$data/ours.txt" 2>&1
        diff -rq "$d/old" "$d/new" > "$data/theirs.txt" 2>&1
        cmp -s "$data/ours.txt" "$data/theirs.txt" || same=no
    fi
    printf '| %s | %.3f | %.3f | %.2f | %.1f | %.1f | %s/%s | %s |\n' "$name" "$ot" "$dt" \
        "$(echo "$ot / $dt" | bc -l)" "$(echo "$om / 1024" | bc -l)" "$(echo "$dm / 1024" | bc -l)" \
        "${os% }" "${ds% }" "$same"
}

echo "| case | verodyne-cli (s) | diff (s) | ratio | peak MiB (ours) | peak MiB (diff) | status ours/diff | same output |"
echo "|---|---|---|---|---|---|---|---|"
IFS=, read -ra cases <<< "$only"
for c in "${cases[@]}"; do
    case "$c" in
    small) make_small; run_case "20,000 files, 1 % changed" "$data/small" ;;
    large) make_large; run_case "2 GiB in 16 identical files" "$data/large" ;;
    million) make_million; run_case "1,000,000 empty files in one folder" "$data/million" ;;
    patch) make_patch; run_case "-r -u: four text files a side, pairs up to 128 MiB" "$data/patch" "-r -u" "-ruN" ;;
    *) echo "folders.sh: unknown case $c" >&2; exit 2 ;;
    esac
done
