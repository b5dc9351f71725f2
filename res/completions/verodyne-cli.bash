# SPDX-License-Identifier: GPL-3.0-or-later
# bash completion for verodyne-cli: its options, the values of those that take one (after
# "=", or as the next word), and file names everywhere else.
#
# A long option that takes a value is offered with its "=" (--color=, --tabs=) and no
# space after it, and its values are offered after the "=". Bash splits a word at every
# character of COMP_WORDBREAKS, "=" among them; the word is made whole again (by
# bash-completion's _init_completion where it is loaded, else here) before it is read.

# The options as they are offered.
_verodyne_cli_options='-x --hex -c --checksum -a --show-all -l --ignore-leading
    -t --ignore-trailing -B --ignore-blank-lines --tabs= --strip-trailing-cr
    -i --ignore-case -w --ignore-all-space -b --ignore-space-change
    -I --ignore-matching-lines= -p --show-c-function -F --show-function-line=
    --normal -y --side-by-side -W --width= --suppress-common-lines --label=
    -N --new-file
    -n --nearest --best-match -u --unified= -U -q --brief --color= --rows=
    -s --report-identical-files -r --recursive --exclude= --no-dereference --help
    --version'
# Three-way merge: --merge MINE OLDER YOURS, -o FILE for the merged text, -L LABEL (up to
# three times), how conflicts are resolved and written.
_verodyne_cli_merge_options='--merge -o -L --ours --theirs --union --diff3 --marker-size='

# _verodyne_cli_values OPTION: the values offered for OPTION; false when OPTION takes
# none of its own to offer (a pattern, a label, a file).
_verodyne_cli_values()
{
    case $1 in
        --tabs) echo '0 1 2 3 4 5 6 7 8 9 10' ;;
        --rows) echo '1 10 100 1000' ;;
        --width) echo '80 130 160 200' ;;
        --unified | -U) echo '0 1 2 3 5 10' ;;
        --color) echo 'auto always never' ;;
        *) return 1 ;;
    esac
}

# Sets words, cword, cur and prev from COMP_WORDS, COMP_CWORD, COMP_LINE and COMP_POINT
# without bash-completion: the pieces that bash made of one word at an "=" (nothing
# between them in COMP_LINE) are joined again, and cur ends at the cursor.
_verodyne_cli_words()
{
    words=() cword=0 cur='' prev=''
    local line=$COMP_LINE at=0 i piece apart start=0
    for ((i = 0; i < ${#COMP_WORDS[@]}; i++)); do
        piece=${COMP_WORDS[i]}
        apart=0
        while [[ $at -lt ${#line} && ${line:at:1} == [[:space:]] ]]; do
            at=$((at + 1))
            apart=1
        done
        if ((i > 0 && !apart)) && [[ $piece == =* || ${words[-1]} == *= ]]; then
            words[-1]+=$piece
        else
            words+=("$piece")
            ((i <= COMP_CWORD)) && start=$at
        fi
        ((i == COMP_CWORD)) && cword=$((${#words[@]} - 1))
        at=$((at + ${#piece}))
    done
    cur=${words[cword]}
    if ((COMP_POINT >= start && COMP_POINT - start < ${#cur})); then
        cur=${cur:0:COMP_POINT-start}
    fi
    ((cword > 0)) && prev=${words[cword - 1]}
    return 0
}

_verodyne_cli_files()
{
    if declare -F _filedir >/dev/null; then
        _filedir
    else
        local IFS=$'\n'
        compopt -o filenames 2>/dev/null
        COMPREPLY=($(compgen -f -- "$cur"))
    fi
}

_verodyne_cli()
{
    local cur prev words cword
    if declare -F _init_completion >/dev/null; then
        _init_completion -n = || return
    else
        _verodyne_cli_words
    fi
    COMPREPLY=()
    local i
    for ((i = 1; i < cword; i++)); do
        if [[ ${words[i]} == -- ]]; then
            _verodyne_cli_files
            return
        fi
    done

    # The value of an option given as the next word.
    case $prev in
        --tabs | --rows | -U)
            COMPREPLY=($(compgen -W "$(_verodyne_cli_values "$prev")" -- "$cur"))
            return ;;
        -o)
            _verodyne_cli_files
            return ;;
        --exclude | -I | --ignore-matching-lines | -F | --show-function-line | -W | --width | --label | -L | --marker-size | --help | --version)
            return ;;
    esac

    case $cur in
        --*=*)
            # Bash puts a reply in place of what follows the last "=" when "=" splits
            # words (as it does unless COMP_WORDBREAKS was changed), else of the whole word.
            local option=${cur%%=*} values
            values=$(_verodyne_cli_values "$option") || return
            COMPREPLY=($(compgen -W "$values" -- "${cur#*=}"))
            if [[ $COMP_WORDBREAKS != *=* ]]; then
                COMPREPLY=("${COMPREPLY[@]/#/$option=}")
            fi
            ;;
        -?*)
            COMPREPLY=($(compgen -W "$_verodyne_cli_options $_verodyne_cli_merge_options" -- "$cur"))
            local reply
            for reply in "${COMPREPLY[@]}"; do
                [[ $reply == *= ]] && compopt -o nospace 2>/dev/null
            done
            ;;
        *)
            _verodyne_cli_files
            ;;
    esac
    return 0
}
complete -F _verodyne_cli verodyne-cli
