#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# fish_completion_test.sh FOLDER: fish loads verodyne-cli's completion from FOLDER (as it
# loads one from its vendor folder) and completes a table of command lines with
# `complete -C`; the completions (without their descriptions) must be exactly those asked.
set -u
folder=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
touch -- always alpha.txt beta.txt --colour-notes
mkdir sub home bin
# fish loads a command's completion from its folders once the command is found in PATH.
printf '#!/bin/sh\n' >bin/verodyne-cli
chmod +x bin/verodyne-cli

passed=0
failed=0
expect() { # expect LINE [COMPLETION]...
    local line=$1
    shift
    local want got
    want=$( (($#)) && printf '%s\n' "$@")
    got=$(PATH="$work/bin:$PATH" HOME="$work/home" XDG_CONFIG_HOME="$work/home" XDG_DATA_HOME="$work/home" \
          fish --no-config -c 'set fish_complete_path $argv[1] $fish_complete_path; complete -C $argv[2]' \
          "$folder" "$line" 2>&1 | cut -f 1 | LC_ALL=C sort)
    if [[ $want == "$got" ]]; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        echo "FAILED: '$line': got [${got//$'\n'/ }], want [${want//$'\n'/ }]"
    fi
}

# Values after the "=" of the options whose value may only follow one.
expect 'verodyne-cli --color=' --color=always --color=auto --color=never
expect 'verodyne-cli --color=al' --color=always
expect 'verodyne-cli -x --color=n' --color=never
expect 'verodyne-cli --unified=1' --unified=1 --unified=10
# Options whose value may also be the next word, either way.
expect 'verodyne-cli --tabs=1' --tabs=1 --tabs=10
expect 'verodyne-cli --tabs 1' 1 10
expect 'verodyne-cli --rows=10' --rows=10 --rows=100 --rows=1000
expect 'verodyne-cli -U ' 0 1 10 2 3 5
expect 'verodyne-cli --exclude='
expect 'verodyne-cli -L '
# Options (fish offers the file names that start alike too).
expect 'verodyne-cli --col' --color --colour-notes
expect 'verodyne-cli --best' --best-match
expect 'verodyne-cli --ignore-l' --ignore-leading
# File names after options; after a bare --color the next word is a file.
expect 'verodyne-cli al' alpha.txt always
expect 'verodyne-cli -u al' alpha.txt always
expect 'verodyne-cli --color al' alpha.txt always
expect 'verodyne-cli --tabs=4 -r s' sub/
expect 'verodyne-cli -o al' alpha.txt always
expect 'verodyne-cli --merge alpha.txt beta.txt al' alpha.txt always
expect 'verodyne-cli -- --col' --colour-notes

echo "fish completion: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
