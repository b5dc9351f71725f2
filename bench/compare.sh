#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Times verodyne-cli against GNU diff, cmp, cksum and sum as whole processes, on the same
# generated files in one run, and prints medians, ratios and peak memory as a Markdown
# table.
#
#   bench/compare.sh [--quick] [--runs N] [--build DIR] [--data DIR] [--only LIST]
#
#   --quick      small files (seconds instead of minutes), for a smoke run
#   --runs N     counted runs of each command, at least 5 (default 5); one more run of
#                each comes first as a warm-up and is not counted
#   --build DIR  the build folder holding src/cli/verodyne-cli and
#                bench/verodyne-bench-tool (default: build-bench in the source tree)
#   --data DIR   where the files are made (default /tmp/verodyne-bench); they are made
#                again only when missing or of another size
#   --only LIST  comma-separated subset of:
#                text,shapes,sizes,hex,checksum,runs,memory,identity,options,nearest,
#                best,real
#                (options: each text option against the same case without it;
#                nearest: result lines with and without -n against diff's changed lines;
#                best: --best-match and -u against diff and diff -u on the 1M- and the
#                16M-line pairs and the shapes, timed, and their changed lines counted;
#                real: changed lines of -u against diff -u on pairs of versions of this
#                repository's own files from its history (needs git and the history);
#                runs: checksums of runs of zeros and of powers of two; memory: hex and
#                checksum of a sparse pair and of the identical pair)
#
# The commands of a case run in turn (A B A B ...), so that a drift of the machine's speed
# hits all of them alike. Every command writes its output to a file (cmp takes a shortcut
# when its output is /dev/null). Wall time is taken around the process; peak resident
# memory is /usr/bin/time's %M.

set -u
export LC_ALL=C

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/lib.sh"
root=$(cd "$here/.." && pwd)
build="$root/build-bench"
data=/tmp/verodyne-bench
runs=5
quick=0
only="text,shapes,sizes,hex,checksum,runs,memory,identity,options,nearest,best,real"

while [ $# -gt 0 ]; do
    case "$1" in
    --quick) quick=1 ;;
    --runs) runs=$2; shift ;;
    --build) build=$2; shift ;;
    --data) data=$2; shift ;;
    --only) only=$2; shift ;;
    -h|--help) bench_usage; exit 0 ;;
    *) bench_fail "unknown argument $1" ;;
    esac
    shift
done
if ! [ "$runs" -ge 5 ] 2>/dev/null; then
    echo "compare.sh: --runs wants a number of at least 5" >&2
    exit 2
fi

cli="$build/src/cli/verodyne-cli"
tool="$build/bench/verodyne-bench-tool"
for f in "$cli" "$tool"; do
    if ! [ -x "$f" ]; then
        echo "compare.sh: $f is missing; build first:" >&2
        echo "  cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVERODYNE_GUI=OFF -DVERODYNE_TESTS=OFF && cmake --build build-bench" >&2
        exit 2
    fi
done
for t in diff cmp cksum sum /usr/bin/time awk; do
    command -v "$t" >/dev/null || { echo "compare.sh: $t is needed" >&2; exit 2; }
done

wants() { case ",$only," in *",$1,"*) return 0 ;; *) return 1 ;; esac; }

# ---- sizes -----------------------------------------------------------------------------
if [ "$quick" = 1 ]; then
    text1_lines=100000; text2_lines=20000; ident_lines=5000; hex_size=64M
    shape_lines=20000; wide_lines=5000; size_lines="100000 200000"; sparse_size=256M
else
    text1_lines=1000000; text2_lines=200000; ident_lines=20000; hex_size=1G
    shape_lines=200000; wide_lines=50000; size_lines="4000000 16000000"; sparse_size=4G
fi
# The adversarial text shapes: no line in common, a blank line every k lines, so that every
# look-ahead walks to the next blank line (name, lines, k, width; width 0 for source-like
# lines, else lines of that many bytes that share all but their last 9).
shapes="blank50 $shape_lines 50 0
blank100 $shape_lines 100 0
blank200 $shape_lines 200 0
blank255 $shape_lines 255 0
blank300 $shape_lines 300 0
prefix109 $shape_lines 250 109
prefix1k $wide_lines 250 1024"

mkdir -p "$data/out" || exit 2
work=$(mktemp -d "${TMPDIR:-/tmp}/verodyne-compare.XXXXXX") || exit 2
trap 'rm -rf "$work"' EXIT

# ---- the files -------------------------------------------------------------------------
# Each pair is remembered by the arguments it was made with; a pair is made again only
# when those change or a file is missing.
make_pair() { # NAME KIND ARGS...
    local name=$1; shift
    local stamp="$data/$name.made"
    local want="$*"
    if [ -f "$data/$name.old" ] && [ -f "$data/$name.new" ] && [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$want" ]; then
        return 0
    fi
    echo "making $name ($want)" >&2
    "$tool" "$1" "$data/$name.old" "$data/$name.new" "${@:2}" >&2 || exit 2
    echo "$want" >"$stamp"
}

if wants text; then
    # Source-like lines, 8 % of them blank, 1 % changed.
    make_pair text1 text "$text1_lines" 10 80
    # No blank line at all, 20 % changed: a walking look-ahead goes to the end of the file.
    make_pair text2 text "$text2_lines" 200 0
fi
if wants shapes; then
    while read -r name lines every width; do
        make_pair "$name" unrelated "$lines" "$every" "$width"
    done <<<"$shapes"
fi
if wants sizes; then
    for lines in $size_lines; do make_pair "src$lines" text "$lines" 10 80; done
fi
if wants options || wants nearest; then
    make_pair text1 text "$text1_lines" 10 80
fi
if wants options; then
    make_pair text2 text "$text2_lines" 200 0
    make_pair blank255 unrelated "$shape_lines" 255 0
    make_pair prefix109 unrelated "$shape_lines" 250 109
    # text1 indented with tabs (each 4 leading spaces one tab) and text1 with CR LF line
    # ends, in both files: the options then have work to do and give the same results.
    for side in old new; do
        if ! [ -f "$data/text1tab.$side" ] || [ "$data/text1.$side" -nt "$data/text1tab.$side" ]; then
            awk '{ n = match($0, /^( {4})*/); s = ""; for (i = 0; i < RLENGTH / 4; i++) s = s "\t"; print s substr($0, RLENGTH + 1) }' \
                "$data/text1.$side" >"$data/text1tab.$side" || exit 2
        fi
        if ! [ -f "$data/text1crlf.$side" ] || [ "$data/text1.$side" -nt "$data/text1crlf.$side" ]; then
            awk '{ printf "%s\r\n", $0 }' "$data/text1.$side" >"$data/text1crlf.$side" || exit 2
        fi
    done
fi
if wants nearest || wants best; then
    nearest_big=$(echo $size_lines | awk '{ print $NF }')
    make_pair "src$nearest_big" text "$nearest_big" 10 80
fi
if wants best; then
    make_pair text1 text "$text1_lines" 10 80
    while read -r name lines every width; do
        make_pair "$name" unrelated "$lines" "$every" "$width"
    done <<<"$shapes"
fi
if wants real; then
    # Pairs of versions of this repository's files: for each file its first, a middle and
    # its last version, paired as first-middle, middle-last and first-last.
    real_files="src/app/window/main_window.cpp src/engine/text_compare.cpp src/cli/main.cpp
src/engine/hex_compare.cpp src/engine/load.cpp README.md src/app/session/compare_session.cpp
tests/engine/text_compare_test.cpp src/engine/line_index.cpp src/app/results/text_results.cpp
src/app/commands/commands.cpp src/engine/checksum.cpp tests/cli/cli_test.cpp src/app/settings/profile.cpp
bench/compare.sh"
    mkdir -p "$data/real" || exit 2
    rm -f "$data/real/"*
    real_pairs=0
    for f in $real_files; do
        # Commit and path of each version, newest first (the file may have moved).
        mapfile -t versions < <(git -C "$root" log --follow --format=%H --name-only -- "$f" | awk 'NF' | paste - -)
        n=${#versions[@]}
        [ "$n" -ge 3 ] || continue
        picks=("${versions[n-1]}" "${versions[n/2]}" "${versions[0]}")
        base=$(echo "$f" | tr / _)
        for k in 0 1 2; do
            read -r commit path <<<"${picks[k]}"
            git -C "$root" show "$commit:$path" >"$data/real/$base.$k" || exit 2
        done
        for pair in "0 1" "1 2" "0 2"; do
            read -r a b <<<"$pair"
            cp "$data/real/$base.$a" "$data/real/$base.$a$b.old" || exit 2
            cp "$data/real/$base.$b" "$data/real/$base.$a$b.new" || exit 2
            real_pairs=$((real_pairs + 1))
        done
    done
fi
if wants identity; then
    make_pair ident text "$ident_lines" 200 0
    [ -f "$data/text1.old" ] || make_pair text1 text "$text1_lines" 10 80
fi
if wants hex || wants checksum || wants memory; then
    make_pair same bytes "$hex_size" 0
    make_pair every4k bytes "$hex_size" 4096
fi
if wants runs; then
    make_pair zeros runs "$hex_size" zero
    make_pair pow2 runs "$hex_size" pow2
fi
if wants memory; then
    # Two sparse files: all holes, no data block.
    if [ "$(stat -c %s "$data/sparse.old" 2>/dev/null)" != "$(numfmt --from=iec "$sparse_size")" ]; then
        rm -f "$data/sparse.old" "$data/sparse.new"
        truncate -s "$sparse_size" "$data/sparse.old" "$data/sparse.new" || exit 2
    fi
fi

# ---- timing ----------------------------------------------------------------------------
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

median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.4f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

results="$work/results.tsv"
: >"$results"

# Runs the commands of one case in turn, a warm-up and then `runs` counted rounds. Each
# command is given as LABEL and a string of shell words (printf %q). Records, per
# command: median wall, median rss, and the median of the per-round ratios to the first
# command.
time_case() { # CASE LABEL1 CMD1 LABEL2 CMD2 ...
    local case=$1; shift
    local labels=() cmds=()
    while [ $# -gt 0 ]; do labels+=("$1"); cmds+=("$2"); shift 2; done
    local k n=${#cmds[@]} round
    declare -A walls rsses
    for ((round = 0; round <= runs; round++)); do
        for ((k = 0; k < n; k++)); do
            eval "set -- ${cmds[k]}"
            run_timed "$data/out/$case.$k.out" "$@"
            if [ "$rc" -gt 1 ]; then
                echo "compare.sh: $case: '${cmds[k]}' failed (exit $rc):" >&2
                cat "$work/stderr" >&2
            fi
            echo "$rc" >"$data/out/$case.$k.rc"
            if [ "$round" -gt 0 ]; then
                walls[$k]+="$wall "
                rsses[$k]+="$rss "
            fi
        done
        [ "$round" = 0 ] && printf '  %s: warm-up done\n' "$case" >&2
    done
    local first=(${walls[0]})
    for ((k = 0; k < n; k++)); do
        local w=(${walls[$k]}) r=(${rsses[$k]}) ratios=() i
        for ((i = 0; i < runs; i++)); do
            ratios+=("$(awk -v a="${w[i]}" -v b="${first[i]}" 'BEGIN { printf "%.4f", a / b }')")
        done
        printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$case" "${labels[k]}" "$(median "${w[@]}")" \
            "$(median "${r[@]}")" "$(median "${ratios[@]}")" "$(printf '%s ' "${w[@]}")" "${cmds[k]}" >>"$results"
        printf '  %-28s median %8.3f s  (%s)  peak %s KiB\n' "${labels[k]}" "$(median "${w[@]}")" \
            "$(printf '%s ' "${w[@]}" | sed 's/ $//')" "$(median "${r[@]}")" >&2
    done
}

q() { printf '%q ' "$@"; }

if wants text; then
    echo "text, 1 % changed, some blank lines" >&2
    time_case text1 "verodyne-cli" "$(q "$cli" "$data/text1.old" "$data/text1.new")" \
        "diff" "$(q diff "$data/text1.old" "$data/text1.new")"
    echo "text, 20 % changed, no blank lines" >&2
    time_case text2 "verodyne-cli" "$(q "$cli" "$data/text2.old" "$data/text2.new")" \
        "diff" "$(q diff "$data/text2.old" "$data/text2.new")"
fi
if wants shapes; then
    while read -r name lines every width; do
        echo "text, $lines lines with no line in common, blank every $every (width $width)" >&2
        time_case "$name" "verodyne-cli" "$(q "$cli" "$data/$name.old" "$data/$name.new")" \
            "diff" "$(q diff "$data/$name.old" "$data/$name.new")"
    done <<<"$shapes"
fi
if wants sizes; then
    for lines in $size_lines; do
        echo "text, $lines source-like lines, 1 % changed" >&2
        time_case "src$lines" "verodyne-cli" "$(q "$cli" "$data/src$lines.old" "$data/src$lines.new")" \
            "diff" "$(q diff "$data/src$lines.old" "$data/src$lines.new")"
    done
fi
if wants best; then
    for name in text1 "src$nearest_big" $(awk '{ print $1 }' <<<"$shapes"); do
        echo "Best Match against diff on $name" >&2
        o="$data/$name.old" n="$data/$name.new"
        time_case "best_$name" "verodyne-cli --best-match" "$(q "$cli" --best-match "$o" "$n")" \
            "diff" "$(q diff "$o" "$n")"
    done
    for name in text1 "src$nearest_big"; do
        echo "unified diffs on $name" >&2
        o="$data/$name.old" n="$data/$name.new"
        time_case "unified_$name" "verodyne-cli -u" "$(q "$cli" -u "$o" "$n")" "diff -u" "$(q diff -u "$o" "$n")"
    done
fi
if wants options; then
    for name in text1 text2 blank255 prefix109; do
        echo "text options on $name, each against none" >&2
        o="$data/$name.old" n="$data/$name.new"
        time_case "opt_$name" "none" "$(q "$cli" "$o" "$n")" "-B" "$(q "$cli" -B "$o" "$n")" \
            "--tabs 4" "$(q "$cli" --tabs 4 "$o" "$n")" "--strip-trailing-cr" "$(q "$cli" --strip-trailing-cr "$o" "$n")" \
            "-n" "$(q "$cli" -n "$o" "$n")" "-B -n" "$(q "$cli" -B -n "$o" "$n")"
    done
    echo "text1 indented with tabs" >&2
    time_case opt_text1tab "none" "$(q "$cli" "$data/text1tab.old" "$data/text1tab.new")" \
        "--tabs 4" "$(q "$cli" --tabs 4 "$data/text1tab.old" "$data/text1tab.new")" \
        "-l -t" "$(q "$cli" -l -t "$data/text1tab.old" "$data/text1tab.new")" \
        "--tabs 8 -l -t" "$(q "$cli" --tabs 8 -l -t "$data/text1tab.old" "$data/text1tab.new")"
    echo "text1 with CR LF line ends" >&2
    time_case opt_text1crlf "none" "$(q "$cli" "$data/text1crlf.old" "$data/text1crlf.new")" \
        "--strip-trailing-cr" "$(q "$cli" --strip-trailing-cr "$data/text1crlf.old" "$data/text1crlf.new")"
fi
if wants hex; then
    echo "hex, identical files" >&2
    time_case hex_same "verodyne-cli -x" "$(q "$cli" -x "$data/same.old" "$data/same.new")" \
        "cmp" "$(q cmp "$data/same.old" "$data/same.new")"
    echo "hex, one byte of every 4 KiB differs" >&2
    time_case hex_4k "verodyne-cli -x" "$(q "$cli" -x "$data/every4k.old" "$data/every4k.new")" \
        "cmp -l" "$(q cmp -l "$data/every4k.old" "$data/every4k.new")"
fi
if wants checksum; then
    echo "checksum, two files" >&2
    time_case checksum "verodyne-cli -c" "$(q "$cli" -c "$data/every4k.old" "$data/every4k.new")" \
        "division loop, one file after the other" "$(q "$tool" checksum-reference "$data/every4k.old" "$data/every4k.new")" \
        "sum" "$(q sum "$data/every4k.old" "$data/every4k.new")" \
        "cksum" "$(q cksum "$data/every4k.old" "$data/every4k.new")"
fi

if wants runs; then
    for name in zeros pow2; do
        echo "checksum, runs of $name bytes" >&2
        time_case "checksum_$name" "verodyne-cli -c" "$(q "$cli" -c "$data/$name.old" "$data/$name.new")" \
            "sum" "$(q sum "$data/$name.old" "$data/$name.new")" \
            "cksum" "$(q cksum "$data/$name.old" "$data/$name.new")"
    done
fi
if wants memory; then
    echo "hex and checksum, sparse pair of $sparse_size" >&2
    time_case hex_sparse "verodyne-cli -x" "$(q "$cli" -x "$data/sparse.old" "$data/sparse.new")" \
        "cmp" "$(q cmp "$data/sparse.old" "$data/sparse.new")"
    time_case checksum_sparse "verodyne-cli -c" "$(q "$cli" -c "$data/sparse.old" "$data/sparse.new")" \
        "cksum" "$(q cksum "$data/sparse.old" "$data/sparse.new")"
    echo "checksum, identical pair" >&2
    time_case checksum_same "verodyne-cli -c" "$(q "$cli" -c "$data/same.old" "$data/same.new")" \
        "cksum" "$(q cksum "$data/same.old" "$data/same.new")"
fi

# ---- checks of the outputs -------------------------------------------------------------
checks="$work/checks"
: >"$checks"
check() { # TEXT CONDITION...
    local what=$1; shift
    if "$@"; then echo "- ok: $what" >>"$checks"; else echo "- FAILED: $what" >>"$checks"; fi
}
rc_is() { [ "$(cat "$data/out/$1.rc")" = "$2" ]; }
if wants text; then
    check "text1: verodyne-cli and diff both say the files differ (exit 1)" eval 'rc_is text1.0 1 && rc_is text1.1 1'
    check "text2: verodyne-cli and diff both say the files differ (exit 1)" eval 'rc_is text2.0 1 && rc_is text2.1 1'
fi
if wants shapes; then
    while read -r name lines every width; do
        check "$name: verodyne-cli and diff both say the files differ (exit 1)" eval "rc_is $name.0 1 && rc_is $name.1 1"
    done <<<"$shapes"
fi
if wants hex; then
    check "hex, identical: verodyne-cli -x and cmp both exit 0" eval 'rc_is hex_same.0 0 && rc_is hex_same.1 0'
    check "hex, 4 KiB: verodyne-cli -x and cmp -l both exit 1" eval 'rc_is hex_4k.0 1 && rc_is hex_4k.1 1'
    rows=$(( $(wc -l <"$data/out/hex_4k.0.out") / 2 ))
    bytes=$(wc -l <"$data/out/hex_4k.1.out")
    # Every differing byte is in a row of its own, and the last row is always shown.
    check "hex, 4 KiB: $rows rows shown for $bytes differing bytes (one row each, plus the closing row)" \
        test "$rows" -eq $((bytes + 1))
fi
if wants checksum; then
    check "checksum: verodyne-cli -c prints the same sums as the division loop" \
        cmp -s "$data/out/checksum.0.out" "$data/out/checksum.1.out"
fi
if wants runs; then
    for name in zeros pow2; do
        check "checksum_$name: verodyne-cli -c prints the division loop's sums" \
            eval "[ \"\$(\"\$tool\" checksum-reference \"\$data/$name.old\" \"\$data/$name.new\")\" = \"\$(cat \"\$data/out/checksum_$name.0.out\")\" ]"
    done
fi
if wants identity; then
    echo "identity of the walking and the indexed look-ahead" >&2
    names="ident text1"
    wants shapes && names+=" blank100 prefix109"
    for name in $names; do
        line=$("$tool" identity "$data/$name.old" "$data/$name.new")
        status=$?
        check "look-aheads on $name ($(wc -l <"$data/$name.old") lines): $line" test "$status" -eq 0
    done
fi

# Result lines of the tie-breaks against diff's changed lines (counted, not timed).
nearest_table="$work/nearest"
: >"$nearest_table"
if wants nearest; then
    for name in text1 "src$nearest_big"; do
        echo "counting result lines on $name" >&2
        o="$data/$name.old" n="$data/$name.new"
        lines=$(wc -l <"$o")
        changed=$(diff "$o" "$n" | grep -c '^[<>]')
        plain=$("$cli" "$o" "$n" | wc -l)
        near=$("$cli" -n "$o" "$n" | wc -l)
        both=$("$cli" -B -n "$o" "$n" | wc -l)
        printf '| %s (%s lines) | %s | %s | %s | %s |\n' "$name" "$lines" "$changed" "$plain" "$near" "$both" >>"$nearest_table"
    done
fi

# Changed lines of Best Match and of -u against diff's (counted, not timed): the lines of
# the normal format that start with < or >, of a unified diff that start with - or +
# (without the two label lines).
changed_u() { tail -n +3 "$1" | grep -c '^[-+]'; }
best_table="$work/best"
: >"$best_table"
if wants best; then
    for name in text1 "src$nearest_big" $(awk '{ print $1 }' <<<"$shapes"); do
        out="$data/out/best_$name"
        [ -f "$out.0.out" ] || continue
        plain=$(grep -c '^[<>]' "$out.1.out")
        ours=$(wc -l <"$out.0.out")
        check "$name: --best-match reports no more lines than diff changes ($ours, $plain)" test "$ours" -le "$plain"
        uo=- ud=-
        if [ -f "$data/out/unified_$name.0.out" ]; then
            uo=$(changed_u "$data/out/unified_$name.0.out")
            ud=$(changed_u "$data/out/unified_$name.1.out")
            check "$name: -u changes no more lines than diff -u ($uo, $ud)" test "$uo" -le "$ud"
        fi
        printf '| %s (%s lines) | %s | %s | %s | %s |\n' "$name" "$(wc -l <"$data/$name.old")" "$plain" "$ours" "$ud" "$uo" >>"$best_table"
    done
fi
real_table="$work/real"
: >"$real_table"
if wants real; then
    echo "counting changed lines on $real_pairs pairs of real files" >&2
    total_du=0 total_u=0 total_walk=0 total_best=0 total_d=0 worse=0
    for o in "$data/real/"*.old; do
        n=${o%.old}.new
        du=$(diff -u "$o" "$n" >"$work/du"; changed_u "$work/du")
        u=$("$cli" -u "$o" "$n" >"$work/u"; changed_u "$work/u")
        rm -f "$work/patched"; "$cli" -u "$o" "$n" | patch -s --binary -o "$work/patched" "$o" >/dev/null 2>&1
        cmp -s "$work/patched" "$n" || echo "- FAILED: patch with -u of $(basename "$o" .old) does not give the New File" >>"$checks"
        d=$(diff "$o" "$n" | grep -c '^[<>]')
        best=$("$cli" --best-match "$o" "$n" | wc -l)
        walk=$("$cli" "$o" "$n" | wc -l)
        [ "$u" -le "$du" ] || worse=$((worse + 1))
        total_du=$((total_du + du)) total_u=$((total_u + u)) total_d=$((total_d + d))
        total_best=$((total_best + best)) total_walk=$((total_walk + walk))
        printf '| %s | %s | %s | %s | %s | %s |\n' "$(basename "$o" .old)" "$du" "$u" "$d" "$best" "$walk" >>"$real_table"
    done
    printf '| **all %s pairs** | **%s** | **%s** | **%s** | **%s** | **%s** |\n' "$real_pairs" "$total_du" "$total_u" "$total_d" "$total_best" "$total_walk" >>"$real_table"
    check "real files: -u changes no more lines than diff -u on each of $real_pairs pairs ($worse more)" test "$worse" -eq 0
fi

# ---- the report ------------------------------------------------------------------------
val() { awk -F'\t' -v c="$1" -v l="$2" -v f="$3" '$1 == c && $2 == l { print $f }' "$results"; }
size_of() { stat -c %s "$1"; }
mib() { awk -v b="$1" 'BEGIN { printf "%.1f MiB", b / 1048576 }'; }
verdict() { awk -v v="$1" -v op="$2" -v t="$3" 'BEGIN { ok = op == "<=" ? v <= t : v >= t; print ok ? "met" : "missed" }'; }

row() { # TARGET CASE OURS PEER OP LIMIT [INVERT]
    local target=$1 case=$2 ours=$3 peer=$4 op=$5 limit=$6 invert=${7:-0}
    local wo wp ratio
    wo=$(val "$case" "$ours" 3)
    wp=$(val "$case" "$peer" 3)
    [ -n "$wo" ] && [ -n "$wp" ] || return 0
    if [ "$invert" = 1 ]; then
        ratio=$(awk -v a="$wo" -v b="$wp" 'BEGIN { printf "%.2f", b / a }')
    else
        ratio=$(awk -v a="$wo" -v b="$wp" 'BEGIN { printf "%.2f", a / b }')
    fi
    local v="reported" goal="none"
    if [ "$op" != "-" ]; then
        v=$(verdict "$ratio" "$op" "$limit")
        goal="$op $limit"
    fi
    printf '| %s | %.3f s | %s: %.3f s | %s | %s | %s |\n' "$target" "$wo" "$peer" "$wp" "$ratio" "$goal" "$v"
}

{
    echo "### Whole processes, medians of $runs runs ($( [ "$quick" = 1 ] && echo quick sizes || echo full sizes ))"
    echo
    echo "| case | verodyne | peer | ratio | target | |"
    echo "|---|---|---|---|---|---|"
    row "text, 1 % changed (time ours / diff)" text1 "verodyne-cli" "diff" "<=" 0.5
    row "text, 20 % changed, no blank lines (ours / diff)" text2 "verodyne-cli" "diff" "<=" 0.5
    while read -r name lines every width; do
        row "text, no line in common, blank every $every, width $width (ours / diff)" "$name" "verodyne-cli" "diff" "<=" 1.0
    done <<<"$shapes"
    for lines in $size_lines; do
        row "text, $lines source-like lines, 1 % changed (ours / diff)" "src$lines" "verodyne-cli" "diff" "-" ""
    done
    row "text, 1 % changed, --best-match (ours / diff)" best_text1 "verodyne-cli --best-match" "diff" "<=" 1.0
    row "text, ${nearest_big:-16000000} lines, 1 % changed, --best-match (ours / diff)" "best_src${nearest_big:-}" "verodyne-cli --best-match" "diff" "<=" 1.0
    while read -r name lines every width; do
        row "text, no line in common, blank every $every, width $width, --best-match (ours / diff)" "best_$name" "verodyne-cli --best-match" "diff" "<=" 1.0
    done <<<"$shapes"
    row "text, 1 % changed, -u (ours / diff -u)" unified_text1 "verodyne-cli -u" "diff -u" "<=" 1.0
    row "text, ${nearest_big:-16000000} lines, 1 % changed, -u (ours / diff -u)" "unified_src${nearest_big:-}" "verodyne-cli -u" "diff -u" "<=" 1.0
    row "hex, identical (ours / cmp)" hex_same "verodyne-cli -x" "cmp" "<=" 1.0
    row "hex, 1 byte in 4 KiB differs (ours / cmp -l)" hex_4k "verodyne-cli -x" "cmp -l" "<=" 1.5
    row "checksum (division loop / ours: speed-up)" checksum "verodyne-cli -c" "division loop, one file after the other" ">=" 2.5 1
    row "checksum (ours / sum)" checksum "verodyne-cli -c" "sum" "<=" 1.0
    row "checksum (ours / cksum)" checksum "verodyne-cli -c" "cksum" "-" ""
    row "checksum, runs of zero bytes (ours / sum)" checksum_zeros "verodyne-cli -c" "sum" "<=" 1.0
    row "checksum, runs of zero bytes (ours / cksum)" checksum_zeros "verodyne-cli -c" "cksum" "-" ""
    row "checksum, runs of powers of two (ours / sum)" checksum_pow2 "verodyne-cli -c" "sum" "<=" 1.0
    row "checksum, runs of powers of two (ours / cksum)" checksum_pow2 "verodyne-cli -c" "cksum" "-" ""
    row "hex, sparse pair (ours / cmp)" hex_sparse "verodyne-cli -x" "cmp" "-" ""
    row "checksum, sparse pair (ours / cksum)" checksum_sparse "verodyne-cli -c" "cksum" "-" ""
    row "checksum, identical pair (ours / cksum)" checksum_same "verodyne-cli -c" "cksum" "-" ""
    echo
    echo "Ratios are of the medians; the median of the per-round ratios is in the detail table."
    [ "$quick" = 1 ] && echo "Quick sizes: the memory limits are meant for the full sizes (a process's own few MiB weigh heavily on small files)."
    echo
    echo "### Peak memory (max resident set, medians)"
    echo
    echo "| case | verodyne | limit | |"
    echo "|---|---|---|---|"
    for c in text1 text2; do
        r=$(val "$c" "verodyne-cli" 4)
        [ -n "$r" ] || continue
        files=$(( $(size_of "$data/$c.old") + $(size_of "$data/$c.new") ))
        out=$(size_of "$data/out/$c.0.out")
        limit=$(awk -v f="$files" -v o="$out" 'BEGIN { printf "%d", (2.2 * f + o) / 1024 }')
        printf '| %s: files %s, result text %s | %s | 2.2 x files + result text = %s | %s |\n' "$c" \
            "$(mib "$files")" "$(mib "$out")" "$(mib $((r * 1024)))" "$(mib $((limit * 1024)))" \
            "$(verdict "$r" "<=" "$limit")"
    done
    # Hex and checksum read their files a window at a time: 128 MiB whatever the size.
    for c in "hex_same verodyne-cli -x:hex, identical pair" "checksum_same verodyne-cli -c:checksum, identical pair" \
             "hex_sparse verodyne-cli -x:hex, sparse pair" "checksum_sparse verodyne-cli -c:checksum, sparse pair"; do
        key=${c%%:*}; what=${c#*:}; name=${key%% *}; label=${key#* }
        r=$(val "$name" "$label" 4)
        [ -n "$r" ] || continue
        f=same; case $name in *sparse) f=sparse ;; esac
        files=$(( $(size_of "$data/$f.old") + $(size_of "$data/$f.new") ))
        printf '| %s: files %s | %s | 128 MiB | %s |\n' "$what" "$(mib "$files")" "$(mib $((r * 1024)))" \
            "$(verdict "$r" "<=" 131072)"
    done
    if [ -s "$nearest_table" ]; then
        echo
        echo "### Nearest Match: result lines against diff's changed lines"
        echo
        echo "| pair | diff's changed lines | verodyne-cli | -n | -B -n |"
        echo "|---|---|---|---|---|"
        cat "$nearest_table"
    fi
    if [ -s "$best_table" ]; then
        echo
        echo "### Best Match: changed lines against diff's"
        echo
        echo "| pair | diff's changed lines | --best-match result lines | diff -u changed lines | -u changed lines |"
        echo "|---|---|---|---|---|"
        cat "$best_table"
    fi
    if [ -s "$real_table" ]; then
        echo
        echo "### Real files: changed lines of -u against diff -u, and result lines"
        echo
        echo "| pair (file, versions) | diff -u | -u | diff (< and >) | --best-match | default |"
        echo "|---|---|---|---|---|---|"
        cat "$real_table"
    fi
    if grep -q '^opt_' "$results"; then
        echo
        echo "### Text options against the same case without them (median of per-round ratios)"
        echo
        echo "| case | option | median s | ratio to none | target | |"
        echo "|---|---|---|---|---|---|"
        awk -F'\t' '$1 ~ /^opt_/ && $2 != "none" {
            v = $5 <= 1.2 ? "met" : "missed"
            printf "| %s | %s | %.3f | %.2f | <= 1.2 | %s |\n", substr($1, 5), $2, $3, $5, v }' "$results"
    fi
    echo
    echo "### Every command (wall seconds of each counted run)"
    echo
    echo "| case | command | median s | median of ratios to first | peak KiB | runs |"
    echo "|---|---|---|---|---|---|"
    awk -F'\t' '{ printf "| %s | %s | %s | %s | %s | %s |\n", $1, $2, $3, $5, $4, $6 }' "$results"
    echo
    echo "### Checks"
    echo
    cat "$checks"
} | tee "$data/results.md"
echo >&2
echo "(also written to $data/results.md)" >&2
