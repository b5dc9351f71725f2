#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# expect_usage.sh PROGRAM: PROGRAM --help exits 0 and prints its usage on standard output
# (the synopsis first, every option named) and nothing on standard error; a closed
# standard output is status 2.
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
for option in --help --version; do
  case "$out" in
    *"$option"*) ;;
    *) fail "$1" "$option not named" ;;
  esac
done
"$1" --help >/dev/full 2>/dev/null
full=$?
[ "$full" -eq 2 ] || { echo "$1 --help >/dev/full: exit status $full, expected 2" >&2; exit 1; }
exit 0
