# SPDX-License-Identifier: GPL-3.0-or-later
# fish completion for verodyne-cli: its options, the values of those that take one, and
# file names for the two files or folders (- is standard input).

# True while the word being completed is --OPTION=..., the value of an option whose value
# may only follow an "=" (without it, the next word is a file name).
function __fish_verodyne_cli_value_of --argument-names option
    string match -q -- "--$option=*" (commandline -ct)
end

complete -c verodyne-cli -s x -l hex -d 'hex comparison (rows of 16 bytes)'
complete -c verodyne-cli -s c -l checksum -d 'checksum comparison'
complete -c verodyne-cli -s a -l show-all -d 'also list identical lines (text) or rows (hex)'
complete -c verodyne-cli -s l -l ignore-leading -d 'text: ignore leading spaces'
complete -c verodyne-cli -s t -l ignore-trailing -d 'text: ignore trailing spaces'
complete -c verodyne-cli -s B -l ignore-blank-lines -d 'text: leave blank lines out of the comparison'
complete -c verodyne-cli -l tabs -x -a '(seq 0 10)' -d 'text: expand tabs up to every N-th column'
complete -c verodyne-cli -l strip-trailing-cr -d 'text: a carriage return at a line end takes no part'
complete -c verodyne-cli -s i -l ignore-case -d 'text: upper and lower case letters compare equal'
complete -c verodyne-cli -s w -l ignore-all-space -d 'text: white space takes no part'
complete -c verodyne-cli -s b -l ignore-space-change -d 'text: a run of white space equals any other'
complete -c verodyne-cli -s I -l ignore-matching-lines -x -d 'text: pass over changes whose lines all match RE'
complete -c verodyne-cli -s p -l show-c-function -d 'with -u: the function of each hunk in its header'
complete -c verodyne-cli -s F -l show-function-line -x -d 'with -u: the nearest line before a hunk matching RE'
complete -c verodyne-cli -l normal -d "text: diff's default format"
complete -c verodyne-cli -s y -l side-by-side -d 'text: the two files side by side'
complete -c verodyne-cli -s W -l width -x -a '80 130 160 200' -d 'with -y: columns in all'
complete -c verodyne-cli -l suppress-common-lines -d 'with -y: only the lines that differ'
complete -c verodyne-cli -l label -x -d 'the name of a file in the headers'
complete -c verodyne-cli -s N -l new-file -d 'a file that is not there compares as empty'
complete -c verodyne-cli -s n -l nearest -d 'text: choose deletion or insertion by the nearer match'
complete -c verodyne-cli -l best-match -d 'text: the fewest deleted and inserted lines'
complete -c verodyne-cli -s u -l unified -d 'text: a unified diff (--unified=N: N lines of context)'
complete -c verodyne-cli -n '__fish_verodyne_cli_value_of unified' -f \
    -a '--unified=0 --unified=1 --unified=2 --unified=3 --unified=5 --unified=10' -d 'lines of context'
complete -c verodyne-cli -s U -x -a '0 1 2 3 5 10' -d 'a unified diff with N lines of context'
complete -c verodyne-cli -s q -l brief -d 'only tell whether the files differ'
complete -c verodyne-cli -l color -d 'colour the results (--color=WHEN)'
complete -c verodyne-cli -n '__fish_verodyne_cli_value_of color' -f \
    -a '--color=auto --color=always --color=never' -d 'when to colour'
complete -c verodyne-cli -l rows -x -a '1 10 100 1000' -d 'hex: records per batch (1 to 1000)'
complete -c verodyne-cli -s s -l report-identical-files -d 'tell on standard error what was found'
complete -c verodyne-cli -s r -l recursive -d 'compare two folders and all below them'
complete -c verodyne-cli -l exclude -x -d 'with -r: leave out names that match the shell pattern'
complete -c verodyne-cli -l no-dereference -d 'with -r: compare links by their targets, never follow them'
complete -c verodyne-cli -l help -d 'show the help and exit'
complete -c verodyne-cli -l version -d 'show the version and exit'

# Three-way merge: --merge MINE OLDER YOURS, -o FILE for the merged text, -L LABEL (up to
# three times), how conflicts are resolved and written.
complete -c verodyne-cli -l merge -d 'merge MINE OLDER YOURS'
complete -c verodyne-cli -s o -r -d 'write the merged text to FILE'
complete -c verodyne-cli -s L -x -d 'the label of a file in the conflict markers'
complete -c verodyne-cli -l ours -d 'resolve every conflict to MINE'
complete -c verodyne-cli -l theirs -d 'resolve every conflict to YOURS'
complete -c verodyne-cli -l union -d 'resolve every conflict to both, MINE then YOURS'
complete -c verodyne-cli -l diff3 -d 'write OLDER in each conflict too'
complete -c verodyne-cli -l marker-size -x -d 'the length of the conflict markers (default 7)'
