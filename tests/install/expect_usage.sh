#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# expect_usage.sh PROGRAM [MANPAGE]: PROGRAM --help exits 0 and prints its usage on standard
# output (the synopsis first, the names OLD NEW MODE, the mode letters, every option named)
# and nothing on standard error; a closed standard output is status 2. With MANPAGE, the
# options that the usage lists and those of the page's OPTIONS are the same.
err=$(mktemp)
out=$("$1" --help 2>"$err")
status=$?
msg=$(cat "$err")
rm -f "$err"
fail() {
  echo "$1 --help: $2 (exit status $status)" >&2
  echo "  standard output: '$out'" >&2
  echo "  standard error: '$msg'" >&2
  exit 1
}
[ "$status" -eq 0 ] || fail "$1" "not status 0"
[ -z "$msg" ] || fail "$1" "something on standard error"
case "$out" in
  "Usage: verodyne [OLD [NEW [MODE]]]"*) ;;
  *) fail "$1" "no synopsis first" ;;
esac
for named in "-C, --compare" "-h, --help" "-v, --version" "  --  " "OLD, NEW" "MODE" \
             "h hex" "c checksum" "(capitals too)" "before or after the names"; do
  case "$out" in
    *"$named"*) ;;
    *) fail "$1" "'$named' not named" ;;
  esac
done
if [ -n "$2" ]; then
  # The options as the usage lists them ("  -C, --compare  ...", "  --  ..."), and as the
  # page's OPTIONS section has them (".BR \-C ", " \-\-compare", ".B \-\-").
  listed=$(printf '%s\n' "$out" | sed -n 's/^  \(-[-A-Za-z]*\)\(, \(--[a-z-]*\)\)\{0,1\}\(=[A-Z]*\)\{0,1\}  .*/\1 \3/p' |
           tr ' ' '\n' | grep . | sort -u)
  paged=$(sed -n '/^\.SH OPTIONS/,/^\.SH /p' "$2" | sed -n 's/^\.BR\{0,1\} \(\\-\)/\1/p' | sed 's/\\-/-/g' |
          grep -o -- '-[-A-Za-z]*' | grep -v -- '-platform\|-reverse' | sort -u)
  [ "$listed" = "$paged" ] ||
    fail "$1" "the usage's options ($(echo $listed)) are not the man page's ($(echo $paged))"
fi
"$1" --help >/dev/full 2>/dev/null
full=$?
[ "$full" -eq 2 ] || { echo "$1 --help >/dev/full: exit status $full, expected 2" >&2; exit 1; }
exit 0
