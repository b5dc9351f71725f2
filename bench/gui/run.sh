#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Times the window program against verodyne-cli on the same files in the same run, and
# prints each run, the medians and the ratio window / command line as Markdown.
#
#   bench/gui/run.sh [--case text|hex4|hex64|hex1g|hex1g-random|hex1g-all|hex1g-scattered|folders] [--runs N]
#                    [--build DIR] [--data DIR] [--lines N] [--anon-limit MIB] [--no-xvfb]
#                    [--pipes]
#
#   --case text   two files of 525,000 lines that make 1,000,001 result lines (--lines
#                 N: N lines each, about 1.9 N result lines; 5250000 makes 10,000,001)
#          hex4   two 4 MiB random files in hex mode at the default batch size of 10
#                 (262,145 rows)
#          hex64  two 64 MiB random files in hex mode at batch size 10 (4,194,305 rows),
#                 with the window program's peak memory
#          hex1g  two identical 1 GiB files in hex mode: loading and comparing, with
#                 the window thread's worst lateness throughout
#          hex1g-random  two random 1 GiB files in hex mode (67,108,865 rows shown)
#          hex1g-all     two identical 1 GiB files with Show all data (the same rows)
#          hex1g-scattered  two 1 GiB random files that differ in 1 % of their bytes, one
#                 byte at a random place in every 100 (about 10M rows shown in about
#                 9M runs)
#          folders  two trees of 10,100 folders (100 of 100) and 10,000 small files,
#                 one file in a hundred differing, against verodyne-cli -r; the window
#                 watches the folders its walk goes into
#   --anon-limit MIB  a window run whose anonymous memory passes MIB is reported with
#                the rows it got to and ends the benchmark (for a program that would
#                run the machine out of memory)
#   --runs N     counted rounds, at least 5 (default 5); one uncounted warm-up round
#                comes first
#   --build DIR  the build folder holding src/cli/verodyne-cli and
#                bench/gui/verodyne_gui_bench (default: build-bench in the source tree)
#   --data DIR   where the files are made (default /tmp/verodyne-guibench)
#   --no-xvfb    only the offscreen platform, even when Xvfb is installed
#   --pipes      both programs read the files through two FIFOs, each fed by a cat of
#                its own for every run (as a decompressor's output or a device would come)
#
# A round runs, in turn: verodyne-cli on the files, output to a file; the window
# program on the offscreen platform; and, when Xvfb is installed, the window program on
# an X server of its own. Each window run is a fresh start of the program: it chooses
# File > Compare and times until the window is idle again with every row in its view;
# meanwhile a 10 ms timer on the window thread records how late it fires. The command
# line is timed as a whole process.

set -u
export LC_ALL=C

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/../lib.sh"
root=$(cd "$here/../.." && pwd)
build="$root/build-bench"
data=/tmp/verodyne-guibench
runs=5
lines=525000
case=text
anon_limit=
use_xvfb=1
pipes=0
feeders=() # the cats that feed the FIFOs of --pipes

while [ $# -gt 0 ]; do
    case "$1" in
    --runs) runs=$2; shift ;;
    --build) build=$2; shift ;;
    --data) data=$2; shift ;;
    --case) case=$2; shift ;;
    --lines) lines=$2; shift ;;
    --anon-limit) anon_limit=$2; shift ;;
    --no-xvfb) use_xvfb=0 ;;
    --pipes) pipes=1 ;;
    -h|--help) bench_usage; exit 0 ;;
    *) bench_fail "unknown argument $1" ;;
    esac
    shift
done
if ! [ "$runs" -ge 5 ] 2>/dev/null; then
    echo "run.sh: --runs wants a number of at least 5" >&2
    exit 2
fi
case "$case" in
text|hex4|hex64|hex1g|hex1g-random|hex1g-all|hex1g-scattered|folders) ;;
*) echo "run.sh: --case wants text, hex4, hex64, hex1g, hex1g-random, hex1g-all, hex1g-scattered or folders" >&2; exit 2 ;;
esac

cli="$build/src/cli/verodyne-cli"
gui="$build/bench/gui/verodyne_gui_bench"
for f in "$cli" "$gui"; do
    if ! [ -x "$f" ]; then
        echo "run.sh: $f is missing; build first:" >&2
        echo "  cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo && cmake --build build-bench --target verodyne_gui_bench verodyne-cli" >&2
        exit 2
    fi
done
if [ "$use_xvfb" = 1 ] && ! command -v Xvfb >/dev/null; then
    echo "run.sh: Xvfb is not installed; offscreen only" >&2
    use_xvfb=0
fi

mkdir -p "$data" || exit 2
work=$(mktemp -d "${TMPDIR:-/tmp}/verodyne-guibench.XXXXXX") || exit 2
chmod 700 "$work"
export XDG_RUNTIME_DIR="$work"
xvfb_pid=
cleanup() {
    finish_feeds
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null
        wait "$xvfb_pid" 2>/dev/null
    fi
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# ---- the files -------------------------------------------------------------------------
cli_args=()
gui_args=()
expect_rc=1
case "$case" in
text)
    # Every line differs between the two files except the blank lines, one after every
    # 20 others, at the same places in both: each look-ahead ends within 20 lines, and
    # every non-blank line of each file becomes a result line.
    old="$data/old.txt"
    new="$data/new.txt"
    if ! [ -f "$old" ] || ! [ -f "$new" ] || [ "$(cat "$data/made" 2>/dev/null)" != "$lines" ]; then
        echo "making two files of $lines lines in $data" >&2
        awk -v n="$lines" 'BEGIN { for (i = 0; i < n; i++) if (i % 21 == 20) print ""; else printf "old %06d the quick brown fox jumps over the lazy dog\n", i }' >"$old" || exit 2
        awk -v n="$lines" 'BEGIN { for (i = 0; i < n; i++) if (i % 21 == 20) print ""; else printf "new %06d pack my box with five dozen liquor jugs\n", i }' >"$new" || exit 2
        echo "$lines" >"$data/made"
    fi
    expected=$("$cli" "$old" "$new" | wc -l)
    gui_args=(--mode text)
    ;;
hex4|hex64)
    mib=${case#hex}
    old="$data/random-$mib-a"
    new="$data/random-$mib-b"
    for f in "$old" "$new"; do
        [ "$(stat -c %s "$f" 2>/dev/null)" = $((mib << 20)) ] || head -c $((mib << 20)) /dev/urandom >"$f" || exit 2
    done
    cli_args=(-x)
    expected=$(( ($("$cli" -x "$old" "$new" | wc -l)) / 2 ))
    gui_args=(--mode hex --batch 10)
    ;;
hex1g-random)
    # Two random 1 GiB files: every one of the 67,108,864 rows differs (two equal random
    # rows of 16 bytes are not to be expected), and the row at the end follows.
    old="$data/random-1g-a"
    new="$data/random-1g-b"
    for f in "$old" "$new"; do
        [ "$(stat -c %s "$f" 2>/dev/null)" = $((1 << 30)) ] || head -c $((1 << 30)) /dev/urandom >"$f" || exit 2
    done
    cli_args=(-x)
    expected=$(( (1 << 30) / 16 + 1 ))
    gui_args=(--mode hex --batch 10 ${anon_limit:+--anon-limit $anon_limit})
    ;;
hex1g-scattered)
    old="$data/scattered-1g-a"
    new="$data/scattered-1g-b"
    if [ "$(stat -c %s "$new" 2>/dev/null)" != $((1 << 30)) ]; then
        "$build/bench/verodyne-bench-tool" bytes "$old" "$new" 1G 100 >&2 || exit 2
    fi
    cli_args=(-x)
    expected=$(( $("$cli" -x "$old" "$new" | wc -l) / 2 ))
    gui_args=(--mode hex --batch 10 ${anon_limit:+--anon-limit $anon_limit})
    ;;
hex1g-all)
    # Two identical 1 GiB files with Show all data: every row shown.
    old="$data/same-1g-a"
    new="$data/same-1g-b"
    if [ "$(stat -c %s "$old" 2>/dev/null)" != $((1 << 30)) ]; then
        head -c $((1 << 30)) /dev/urandom >"$old" || exit 2
    fi
    [ "$(stat -c %s "$new" 2>/dev/null)" = $((1 << 30)) ] || cp "$old" "$new" || exit 2
    cli_args=(-x -a)
    expect_rc=0
    expected=$(( (1 << 30) / 16 + 1 ))
    gui_args=(--mode hex --batch 10 --show-all ${anon_limit:+--anon-limit $anon_limit})
    ;;
folders)
    old="$data/tree-old"
    new="$data/tree-new"
    if ! [ -f "$data/tree-made" ]; then
        echo "making two trees of 10,100 folders in $data" >&2
        rm -rf "$old" "$new"
        for side in old new; do
            (mkdir "$data/tree-$side" && cd "$data/tree-$side" &&
                mkdir -p $(for i in $(seq -w 0 99); do printf "d$i/s%s " $(seq -w 0 99); done)) || exit 2
        done
        for d in "$old"/d*/s*; do echo "the same text" >"$d/file.txt"; done
        for d in "$new"/d*/s*; do echo "the same text" >"$d/file.txt"; done
        for d in "$new"/d*/s07; do echo "another text" >"$d/file.txt"; done
        touch "$data/tree-made"
    fi
    cli_args=(-r)
    expected=$(cd "$old" && find . -mindepth 1 | wc -l)
    gui_args=(--mode folders)
    ;;
hex1g)
    old="$data/same-1g-a"
    new="$data/same-1g-b"
    if [ "$(stat -c %s "$old" 2>/dev/null)" != $((1 << 30)) ]; then
        head -c $((1 << 30)) /dev/urandom >"$old" || exit 2
    fi
    [ "$(stat -c %s "$new" 2>/dev/null)" = $((1 << 30)) ] || cp "$old" "$new" || exit 2
    cli_args=(-x)
    expect_rc=0
    expected=1 # identical files: the last row alone
    gui_args=(--mode hex --batch 10)
    ;;
esac
echo "case $case: $expected result rows" >&2

# ---- an X server of our own ------------------------------------------------------------
display=
if [ "$use_xvfb" = 1 ]; then
    for n in 90 91 92 93 94 95 96 97 98 99; do
        [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
        Xvfb ":$n" -screen 0 1600x1000x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
        xvfb_pid=$!
        for _ in $(seq 50); do
            [ -e "/tmp/.X11-unix/X$n" ] && break
            kill -0 "$xvfb_pid" 2>/dev/null || break
            sleep 0.1
        done
        if [ -e "/tmp/.X11-unix/X$n" ]; then
            display=":$n"
            break
        fi
        kill "$xvfb_pid" 2>/dev/null
        wait "$xvfb_pid" 2>/dev/null
        xvfb_pid=
    done
    if [ -z "$display" ]; then
        echo "run.sh: no X server could be started on :90 to :99; offscreen only" >&2
        use_xvfb=0
    else
        echo "Xvfb on $display" >&2
    fi
fi

# ---- one run of each -------------------------------------------------------------------
# With --pipes, sets old_in and new_in to two FIFOs that a cat of each file starts to
# feed (finish_feeds waits for them); else to the files.
start_feeds() {
    old_in=$old
    new_in=$new
    [ "$pipes" = 1 ] || return 0
    old_in="$work/old.fifo"
    new_in="$work/new.fifo"
    [ -p "$old_in" ] || mkfifo -m 600 "$old_in" "$new_in" || exit 2
    cat "$old" >"$old_in" 2>/dev/null &
    feeders=($!)
    cat "$new" >"$new_in" 2>/dev/null &
    feeders+=($!)
}
finish_feeds() {
    # A program that has read both to their ends has let its cats end; one that ended
    # sooner leaves them waiting to write.
    if [ ${#feeders[@]} -gt 0 ]; then
        kill "${feeders[@]}" 2>/dev/null
        wait "${feeders[@]}" 2>/dev/null
    fi
    feeders=()
}

# Sets wall (seconds).
run_cli() {
    start_feeds
    local t0=$EPOCHREALTIME
    "$cli" "${cli_args[@]}" "$old_in" "$new_in" >"$data/cli.out"
    local rc=$?
    local t1=$EPOCHREALTIME
    finish_feeds
    if [ "$rc" != "$expect_rc" ]; then
        echo "run.sh: verodyne-cli exited $rc ($expect_rc was expected)" >&2
        exit 1
    fi
    wall=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.4f", b - a }')
}

# Sets secs, worst (ms), p99 (ms), at (ms after Compare when the worst gap ended), rss
# and anon (peak and peak anonymous memory, MiB);
# PLATFORM is offscreen or xcb.
run_gui() { # PLATFORM
    local rc
    start_feeds
    if [ "$1" = xcb ]; then
        env QT_QPA_PLATFORM=xcb DISPLAY="$display" "$gui" "$old_in" "$new_in" "$expected" "${gui_args[@]}" --runs 1 \
            >"$work/gui.out" 2>"$work/gui.err"
    else
        env -u DISPLAY QT_QPA_PLATFORM=offscreen "$gui" "$old_in" "$new_in" "$expected" "${gui_args[@]}" --runs 1 \
            >"$work/gui.out" 2>"$work/gui.err"
    fi
    rc=$?
    finish_feeds
    if [ "$rc" != 0 ] || ! [ -s "$work/gui.out" ]; then
        echo "run.sh: the window program on $1 failed (exit $rc):" >&2
        cat "$work/gui.err" >&2
        cat "$work/gui.out" >&2
        exit 1
    fi
    # run platform seconds rows probes worst_gap p99_gap median_gap worst_gap_end rss anon
    read -r _ _ secs _ _ worst p99 _ at rss anon <"$work/gui.out"
}

median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.4f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
largest() { printf '%s\n' "$@" | sort -g | tail -n 1; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

platforms=(offscreen)
[ "$use_xvfb" = 1 ] && platforms+=(xcb)

declare -a cli_s
declare -A gui_s gui_worst gui_p99 gui_at gui_ratio gui_rss gui_anon
for ((round = 0; round <= runs; round++)); do
    run_cli
    [ "$round" -gt 0 ] && cli_s+=("$wall")
    line="round $round: cli $wall s"
    for p in "${platforms[@]}"; do
        run_gui "$p"
        line+=", $p $secs s (worst gap $worst ms at $at ms, p99 $p99 ms, peak $rss MiB, anonymous $anon MiB)"
        if [ "$round" -gt 0 ]; then
            gui_s[$p]+="$secs "
            gui_worst[$p]+="$worst "
            gui_p99[$p]+="$p99 "
            gui_at[$p]+="$at "
            gui_rss[$p]+="$rss "
            gui_anon[$p]+="$anon "
            gui_ratio[$p]+="$(ratio "$secs" "$wall") "
        fi
    done
    [ "$round" = 0 ] && line+=" (warm-up, not counted)"
    echo "$line" >&2
done

# ---- the report ------------------------------------------------------------------------
verdict() { awk -v v="$1" -v t="$2" 'BEGIN { print v <= t ? "met" : "missed" }'; }
{
    echo "Case $case: $(stat -c %s "$old") and $(stat -c %s "$new") bytes$([ "$pipes" = 1 ] && echo ", read through two FIFOs"), $expected result rows; $runs counted rounds after one warm-up."
    echo
    header="| round | verodyne-cli s |"
    rule="|---|---|"
    for p in "${platforms[@]}"; do
        header+=" $p s | ratio | worst gap ms | at ms | p99 gap ms |"
        rule+="---|---|---|---|---|"
    done
    echo "$header"
    echo "$rule"
    for ((i = 0; i < runs; i++)); do
        row="| $((i + 1)) | ${cli_s[i]} |"
        for p in "${platforms[@]}"; do
            s=(${gui_s[$p]}) w=(${gui_worst[$p]}) a=(${gui_at[$p]}) q=(${gui_p99[$p]}) r=(${gui_ratio[$p]})
            row+=" ${s[i]} | ${r[i]} | ${w[i]} | ${a[i]} | ${q[i]} |"
        done
        echo "$row"
    done
    cm=$(median "${cli_s[@]}")
    row="| median | $cm |"
    for p in "${platforms[@]}"; do
        row+=" $(median ${gui_s[$p]}) | $(median ${gui_ratio[$p]}) | $(median ${gui_worst[$p]}) | | $(median ${gui_p99[$p]}) |"
    done
    echo "$row"
    echo
    echo "The ratio column is window / command line, round by round; its median row is the median of those ratios."
    echo "A gap is the time between two firings of the 10 ms timer; \"at\" is when the worst one ended, counted from choosing Compare."
    echo "In a run of fewer than 100 gaps (under about a second) the 99th percentile is the worst gap."
    echo
    out_mib=$(awk -v b="$(stat -c %s "$data/cli.out")" 'BEGIN { printf "%.1f", b / 1048576 }')
    echo "| platform | window median s | cli median s | ratio of medians | worst gap of all runs ms | goal <= 60 ms (50 ms late) | window peak MiB | window peak anonymous MiB | / result text ($out_mib MiB) |"
    echo "|---|---|---|---|---|---|---|---|---|"
    for p in "${platforms[@]}"; do
        gm=$(median ${gui_s[$p]})
        rm_=$(ratio "$gm" "$cm")
        wl=$(largest ${gui_worst[$p]})
        al=$(largest ${gui_anon[$p]})
        echo "| $p | $gm | $cm | $rm_ | $wl | $(verdict "$wl" 60) | $(largest ${gui_rss[$p]}) | $al | $(ratio "$al" "$out_mib") |"
    done
} | tee "$data/results-$case.md"
echo >&2
echo "(also written to $data/results-$case.md)" >&2
