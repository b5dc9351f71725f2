#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Times verodyne-cli --merge against git merge-file -p and diff3 -m as whole processes,
# on three generated 1M-line files with edits on both sides, and on real merges taken
# from a git repository's history; prints medians, peak memory and conflict hunks.
#
#   bench/merge.sh [--runs N] [--build DIR] [--data DIR] [--repo DIR] [--merges N]
#                  [--lines N] [--only LIST]
#
#   --runs N     counted runs of each command on the large files, at least 5 (default 5),
#                after one warm-up run of each
#   --build DIR  the build folder holding src/cli/verodyne-cli and
#                bench/verodyne-bench-tool (default: build-bench in the source tree)
#   --data DIR   where the files are made (default /tmp/verodyne-bench-merge)
#   --repo DIR   the repository whose merge commits are replayed (default: this source
#                tree's own); for each merge commit of two parents, every file that both
#                parents changed from their merge base is merged from the three versions
#   --merges N   how many such files (default 400)
#   --lines N    lines of the generated files (default 1000000)
#   --only LIST  large, real or both (default large,real)
#
# On the real merges every tool merges every file once per round (3 rounds, medians of
# the rounds' totals); their results are compared with git merge-file's and with what
# was committed.

set -u
export LC_ALL=C

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/lib.sh"
root=$(cd "$here/.." && pwd)
build="$root/build-bench"
data=/tmp/verodyne-bench-merge
repo="$root"
merges=400
lines=1000000
runs=5
only="large,real"

while [ $# -gt 0 ]; do
    case "$1" in
    --runs) runs=$2; shift ;;
    --build) build=$2; shift ;;
    --data) data=$2; shift ;;
    --repo) repo=$2; shift ;;
    --merges) merges=$2; shift ;;
    --lines) lines=$2; shift ;;
    --only) only=$2; shift ;;
    -h|--help) bench_usage; exit 0 ;;
    *) bench_fail "unknown argument $1" ;;
    esac
    shift
done
[ "$runs" -ge 5 ] 2>/dev/null || bench_fail "--runs wants a number of at least 5"

cli="$build/src/cli/verodyne-cli"
tool="$build/bench/verodyne-bench-tool"
bench_need "$cli" "$tool"
for t in git diff3 /usr/bin/time awk; do
    command -v "$t" >/dev/null || bench_fail "$t is needed"
done
wants() { case ",$only," in *",$1,"*) return 0 ;; *) return 1 ;; esac; }

mkdir -p "$data" || exit 2
work=$(mktemp -d "${TMPDIR:-/tmp}/verodyne-merge.XXXXXX") || exit 2
trap 'rm -rf "$work"' EXIT

median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.4f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Runs one command with its output to OUT; sets wall (seconds), rss (KiB) and rc.
run_timed() { # OUT CMD ARGS...
    local out=$1; shift
    local t0=$EPOCHREALTIME
    /usr/bin/time -f %M -o "$work/rss" "$@" >"$out" 2>"$work/stderr"
    rc=$?
    local t1=$EPOCHREALTIME
    wall=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.4f", b - a }')
    rss=$(tail -n 1 "$work/rss")
}

hunks() { grep -c '^<<<<<<<' "$1"; }

if wants large; then
    stamp="$data/large.made"
    if ! [ -f "$data/older" ] || [ "$(cat "$stamp" 2>/dev/null)" != "$lines" ]; then
        "$tool" merge "$data/older" "$data/mine" "$data/yours" "$lines" 10 >&2 || exit 2
        echo "$lines" >"$stamp"
    fi
    labels=("verodyne-cli --merge" "git merge-file -p" "diff3 -m")
    cmds=("$cli --merge" "git merge-file -p" "diff3 -m")
    declare -A walls rsses
    for ((round = 0; round <= runs; round++)); do
        for k in 0 1 2; do
            run_timed "$work/large.$k" ${cmds[k]} "$data/mine" "$data/older" "$data/yours"
            if [ "$round" -gt 0 ]; then
                walls[$k]+="$wall "
                rsses[$k]+="$rss "
            fi
        done
    done
    echo "three files of $lines lines, about 1 % of the lines changed on each side:"
    echo
    echo "| command | median | runs | peak RSS | conflict hunks |"
    echo "|---|---|---|---|---|"
    for k in 0 1 2; do
        w=(${walls[$k]}) r=(${rsses[$k]})
        printf '| `%s` | %.3f s | %s | %.1f MiB | %s |\n' "${labels[k]}" "$(median "${w[@]}")" \
            "$(printf '%s ' "${w[@]}" | sed 's/ $//')" "$(awk -v k="$(median "${r[@]}")" 'BEGIN { print k / 1024 }')" \
            "$(hunks "$work/large.$k")"
    done
    if cmp -s "$work/large.0" "$work/large.1"; then
        echo
        echo "verodyne-cli's output is byte for byte git merge-file's."
    else
        echo
        echo "verodyne-cli's output differs from git merge-file's."
    fi
    echo
fi

if wants real; then
    real="$data/real"
    rm -rf "$real"
    mkdir -p "$real" || exit 2
    n=0
    # Merge commits of two parents, newest first; for each, the files both parents changed.
    while read -r commit p1 p2 && [ "$n" -lt "$merges" ]; do
        [ -n "$p2" ] || continue
        base=$(git -C "$repo" merge-base "$p1" "$p2" 2>/dev/null | head -n 1) || continue
        [ -n "$base" ] || continue
        comm -12 <(git -C "$repo" diff --name-only --no-renames "$base" "$p1" | sort) \
            <(git -C "$repo" diff --name-only --no-renames "$base" "$p2" | sort) >"$work/both"
        while read -r path && [ "$n" -lt "$merges" ]; do
            for v in "$base" "$p1" "$p2" "$commit"; do
                git -C "$repo" cat-file -e "$v:$path" 2>/dev/null || continue 2
            done
            git -C "$repo" show "$base:$path" >"$real/$n.older"
            git -C "$repo" show "$p1:$path" >"$real/$n.mine"
            git -C "$repo" show "$p2:$path" >"$real/$n.yours"
            git -C "$repo" show "$commit:$path" >"$real/$n.committed"
            if grep -qaP '\x00' "$real/$n.older" "$real/$n.mine" "$real/$n.yours" 2>/dev/null; then
                rm -f "$real/$n".*
                continue
            fi
            n=$((n + 1))
        done <"$work/both"
    done < <(git -C "$repo" rev-list --merges --parents HEAD)
    [ "$n" -gt 0 ] || bench_fail "no merge commit of two parents with a file both changed in $repo"

    # All files merged by one tool in one process's loop; its total wall time and the
    # largest peak memory among its processes.
    merge_all() { # NAME CMD...
        local name=$1; shift
        local t0=$EPOCHREALTIME i peak=0
        for ((i = 0; i < n; i++)); do
            /usr/bin/time -f %M -o "$work/rss" "$@" "$real/$i.mine" "$real/$i.older" "$real/$i.yours" \
                >"$real/$i.$name" 2>/dev/null
            echo $? >"$real/$i.$name.rc"
            local r; r=$(tail -n 1 "$work/rss")
            [ "$r" -gt "$peak" ] && peak=$r
        done
        local t1=$EPOCHREALTIME
        total=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f", b - a }')
        maxrss=$peak
    }
    declare -A totals peaks
    names=(verodyne git diff3)
    for round in 1 2 3; do
        merge_all verodyne "$cli" --merge
        totals[verodyne]+="$total "; peaks[verodyne]=$maxrss
        merge_all git git merge-file -p
        totals[git]+="$total "; peaks[git]=$maxrss
        merge_all diff3 diff3 -m
        totals[diff3]+="$total "; peaks[diff3]=$maxrss
    done
    declare -A clean hunk committed
    same_as_git=0 differs_from_git=0 fewer=0 more=0
    for name in "${names[@]}"; do clean[$name]=0; hunk[$name]=0; committed[$name]=0; done
    for ((i = 0; i < n; i++)); do
        for name in "${names[@]}"; do
            h=$(hunks "$real/$i.$name")
            hunk[$name]=$((hunk[$name] + h))
            if [ "$h" = 0 ]; then
                clean[$name]=$((clean[$name] + 1))
                cmp -s "$real/$i.$name" "$real/$i.committed" && committed[$name]=$((committed[$name] + 1))
            fi
        done
        hv=$(hunks "$real/$i.verodyne") hg=$(hunks "$real/$i.git")
        if [ "$hg" = 0 ]; then
            if cmp -s "$real/$i.verodyne" "$real/$i.git"; then
                same_as_git=$((same_as_git + 1))
            else
                differs_from_git=$((differs_from_git + 1))
            fi
        fi
        [ "$hv" -lt "$hg" ] && fewer=$((fewer + 1))
        [ "$hv" -gt "$hg" ] && more=$((more + 1))
    done
    echo "$n real merges (files both parents of a merge commit changed, from $(basename "$repo")'s history):"
    echo
    echo "| command | total time (median of 3 rounds) | largest peak RSS | merged cleanly | of those, as committed | conflict hunks |"
    echo "|---|---|---|---|---|---|"
    for name in "${names[@]}"; do
        case $name in verodyne) label="verodyne-cli --merge" ;; git) label="git merge-file -p" ;; *) label="diff3 -m" ;; esac
        t=(${totals[$name]})
        printf '| `%s` | %.3f s | %.1f MiB | %s | %s | %s |\n' "$label" "$(median "${t[@]}")" \
            "$(awk -v k="${peaks[$name]}" 'BEGIN { print k / 1024 }')" "${clean[$name]}" "${committed[$name]}" "${hunk[$name]}"
    done
    echo
    echo "Where git merges cleanly: verodyne-cli byte for byte the same on $same_as_git, different on $differs_from_git."
    echo "Files where verodyne-cli leaves fewer conflict hunks than git: $fewer; more: $more."
fi
