# SPDX-License-Identifier: GPL-3.0-or-later
# bash completion for verodyne-cli: its options, the values of --tabs and --rows, and
# file names (or - for standard input) everywhere else.
_verodyne_cli()
{
    local cur prev
    cur=${COMP_WORDS[COMP_CWORD]}
    prev=${COMP_WORDS[COMP_CWORD - 1]}
    case $prev in
        --tabs)
            COMPREPLY=($(compgen -W '0 1 2 3 4 5 6 7 8 9 10' -- "$cur"))
            return ;;
        --rows)
            COMPREPLY=($(compgen -W '1 10 100 1000' -- "$cur"))
            return ;;
        -U)
            COMPREPLY=($(compgen -W '0 1 3 5 10' -- "$cur"))
            return ;;
        --exclude)
            return ;;
        --help | --version)
            return ;;
    esac
    local i
    for ((i = 1; i < COMP_CWORD; i++)); do
        [[ ${COMP_WORDS[i]} == -- ]] && { COMPREPLY=($(compgen -f -- "$cur")); return; }
    done
    if [[ $cur == --color=* ]]; then
        COMPREPLY=($(compgen -W 'auto always never' -- "${cur#--color=}"))
        return
    fi
    if [[ $cur == -?* ]]; then
        COMPREPLY=($(compgen -W '-x --hex -c --checksum -a --show-all -l --ignore-leading
            -t --ignore-trailing -B --ignore-blank-lines --tabs --strip-trailing-cr
            -n --nearest --best-match -u --unified -U -q --brief --color --rows
            -s --report-identical-files -r --recursive --exclude --help --version' -- "$cur"))
        return
    fi
    COMPREPLY=($(compgen -f -- "$cur"))
}
complete -o filenames -o bashdefault -F _verodyne_cli verodyne-cli
