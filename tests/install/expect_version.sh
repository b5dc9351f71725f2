#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# expect_version.sh FIRST PROGRAM [ARG]...: runs PROGRAM and fails unless it exits 0, prints
# nothing on standard error and on standard output the line FIRST, then as GNU programs
# do the licence (by its SPDX name) and that there is no warranty.
first=$1
shift
err=$(mktemp)
out=$("$@" 2>"$err")
status=$?
msg=$(cat "$err")
rm -f "$err"
fail() {
  echo "$*: $problem (exit status $status)" >&2
  echo "  standard output: '$out'" >&2
  echo "  standard error: '$msg'" >&2
  exit 1
}
problem="not status 0"
[ "$status" -eq 0 ] || fail "$@"
problem="something on standard error"
[ -z "$msg" ] || fail "$@"
problem="first line is not '$first'"
[ "$(printf '%s\n' "$out" | head -n 1)" = "$first" ] || fail "$@"
problem="no licence line"
printf '%s\n' "$out" | grep -q '^License GPL-3.0-or-later: GNU GPL version 3 or later' || fail "$@"
problem="no warranty line"
printf '%s\n' "$out" | grep -q '^There is NO WARRANTY, to the extent permitted by law.$' || fail "$@"
exit 0
