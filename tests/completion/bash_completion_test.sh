#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# bash_completion_test.sh COMPLETION [BASH_COMPLETION]: calls verodyne-cli's completion
# function (from the file COMPLETION) as bash calls it at a Tab, for a table of command
# lines: COMP_WORDS split at COMP_WORDBREAKS as bash splits them, COMP_CWORD, COMP_LINE,
# COMP_POINT; then checks COMPREPLY and whether a space is to follow. With BASH_COMPLETION
# (the bash-completion package's script) loaded first, the function reads the words
# through it; without, by itself.
set -u
completion=$1
if [ $# -gt 1 ]; then
    # shellcheck disable=SC1090
    source "$2" || { echo "cannot load $2"; exit 1; }
fi
# shellcheck disable=SC1090
source "$completion"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
touch -- always alpha.txt beta.txt 'two words.txt' -- --colour-notes
mkdir sub

# Outside a Tab bash refuses compopt: what the function asks of it is noted instead.
nospace=0
compopt() {
    [[ " $* " == *" -o nospace "* ]] && nospace=1
    return 0
}

breaks_default=$' \t\n"\'><=;|&(:'

# split LINE: COMP_WORDS and COMP_CWORD as bash makes them of LINE with the cursor at its
# end: words end at blanks, quotes keep what they hold in the word, and each run of the
# other characters of COMP_WORDBREAKS is a word of its own.
split() {
    local line=$1 i c word='' quote='' in_breaks=0
    COMP_WORDS=()
    for ((i = 0; i < ${#line}; i++)); do
        c=${line:i:1}
        if [[ -n $quote ]]; then
            word+=$c
            [[ $c == "$quote" ]] && quote=''
        elif [[ $c == [[:blank:]] ]]; then
            [[ -n $word ]] && COMP_WORDS+=("$word")
            word='' in_breaks=0
        elif [[ $c == [\'\"] ]]; then
            ((in_breaks)) && { COMP_WORDS+=("$word"); word=''; in_breaks=0; }
            word+=$c quote=$c
        elif [[ $COMP_WORDBREAKS == *"$c"* ]]; then
            ((!in_breaks)) && [[ -n $word ]] && { COMP_WORDS+=("$word"); word=''; }
            word+=$c in_breaks=1
        else
            ((in_breaks)) && { COMP_WORDS+=("$word"); word=''; in_breaks=0; }
            word+=$c
        fi
    done
    COMP_WORDS+=("$word")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
}

passed=0
failed=0
fail() {
    failed=$((failed + 1))
    printf 'FAILED: %s\n' "$*"
}

# The split above against what bash 5.2 gave for the same lines at a Tab.
check_split() { # check_split LINE WORD...
    local line=$1
    shift
    split "$line"
    local want got
    want=$(printf '[%s]' "$@")
    got=$(printf '[%s]' "${COMP_WORDS[@]}")
    if [[ $want == "$got" ]]; then passed=$((passed + 1)); else fail "split '$line': $got, bash gives $want"; fi
}
COMP_WORDBREAKS=$breaks_default
check_split 'verodyne-cli --color=' verodyne-cli --color =
check_split 'verodyne-cli --color=al' verodyne-cli --color = al
check_split "verodyne-cli --exclude='*.o' --tabs=" verodyne-cli --exclude = "'*.o'" --tabs =
check_split 'verodyne-cli -u ' verodyne-cli -u ''

# complete LINE [POINT]: the function's replies for LINE with the cursor at POINT (its
# end by default), sorted, one a line; then "(no space)" when no space is to follow.
complete_line() {
    local line=$1 point=${2:-${#1}}
    split "${line:0:point}"
    local cword=$COMP_CWORD before=("${COMP_WORDS[@]}")
    split "$line"
    COMP_CWORD=$cword
    # The word at the cursor is whole in COMP_WORDS, as bash has it.
    COMP_WORDS[cword]=${COMP_WORDS[cword]:-${before[cword]}}
    COMP_LINE=$line COMP_POINT=$point
    COMPREPLY=()
    nospace=0
    _verodyne_cli verodyne-cli "${before[cword]}" "${before[cword - 1]:-}"
    [[ ${#COMPREPLY[@]} -gt 0 ]] && printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort
    ((nospace)) && echo '(no space)'
    return 0
}

expect() { # expect LINE [REPLY]...: exactly these replies (and "(no space)" when asked)
    local line=$1
    shift
    local want got
    want=$( (($#)) && printf '%s\n' "$@")
    got=$(complete_line "$line")
    if [[ $want == "$got" ]]; then passed=$((passed + 1)); else fail "'$line': got [${got//$'\n'/ }], want [${want//$'\n'/ }]"; fi
}

expect_at() { # expect_at LINE POINT [REPLY]...
    local line=$1 point=$2
    shift 2
    local want got
    want=$( (($#)) && printf '%s\n' "$@")
    got=$(complete_line "$line" "$point")
    if [[ $want == "$got" ]]; then passed=$((passed + 1)); else fail "'$line' at $point: got [${got//$'\n'/ }], want [${want//$'\n'/ }]"; fi
}

for breaks in "$breaks_default" $' \t\n"\'><;|&(:'; do
    COMP_WORDBREAKS=$breaks
    # What bash puts in place of the word: after the last "=" when "=" splits words.
    if [[ $breaks == *=* ]]; then color= unified= tabs= rows=; else color=--color= unified=--unified= tabs=--tabs= rows=--rows=; fi

    # A long option that takes a value comes with its "=" and no space; its values follow.
    expect 'verodyne-cli --col' --color= '(no space)'
    expect 'verodyne-cli --color=' "${color}always" "${color}auto" "${color}never"
    expect 'verodyne-cli --color=al' "${color}always"
    expect 'verodyne-cli -x --color=n' "${color}never"
    expect 'verodyne-cli --uni' --unified= --union '(no space)'
    expect 'verodyne-cli --unified=' "${unified}0" "${unified}1" "${unified}10" "${unified}2" "${unified}3" "${unified}5"
    expect 'verodyne-cli --unified=1' "${unified}1" "${unified}10"
    expect 'verodyne-cli --ta' --tabs= '(no space)'
    expect 'verodyne-cli --tabs=1' "${tabs}1" "${tabs}10"
    expect 'verodyne-cli --rows=10' "${rows}10" "${rows}100" "${rows}1000"
    expect 'verodyne-cli --marker' --marker-size= '(no space)'
    expect 'verodyne-cli --exclude=' 
    expect 'verodyne-cli --bogus=' 
    # An option that takes no value is followed by a space.
    expect 'verodyne-cli --hex' --hex
    expect 'verodyne-cli --best' --best-match
    # Values given as the next word.
    expect 'verodyne-cli --tabs 1' 1 10
    expect 'verodyne-cli -U ' 0 1 10 2 3 5
    expect 'verodyne-cli --rows ' 1 10 100 1000
    expect "verodyne-cli --exclude '*.o' --tabs " 0 1 10 2 3 4 5 6 7 8 9
    expect 'verodyne-cli --exclude '
    expect 'verodyne-cli -L '
    # File names after options, values and all; --color's value may only follow an "=",
    # so the word after a bare --color is a file.
    expect 'verodyne-cli al' alpha.txt always
    expect 'verodyne-cli -u al' alpha.txt always
    expect 'verodyne-cli --color al' alpha.txt always
    expect 'verodyne-cli --color=never -x al' alpha.txt always
    expect "verodyne-cli --exclude='*.o' -r b" beta.txt
    expect 'verodyne-cli --tabs=4 tw' 'two words.txt'
    expect 'verodyne-cli -o al' alpha.txt always
    expect 'verodyne-cli --merge alpha.txt beta.txt al' alpha.txt always
    # After -- every word is a file, dashes and all.
    expect 'verodyne-cli -- --col' --colour-notes
    expect 'verodyne-cli -x -- -' -- --colour-notes
    # The cursor within the line: what is before it counts.
    expect_at 'verodyne-cli --color=al alpha.txt' 23 "${color}always"
    expect_at 'verodyne-cli --ta alpha.txt' 17 --tabs= '(no space)'
done

echo "bash completion: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
