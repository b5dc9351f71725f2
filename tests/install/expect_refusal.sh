#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# expect_refusal.sh MESSAGE PROGRAM [ARG]...: PROGRAM exits with status 2, writes nothing on
# standard output, and on standard error the line MESSAGE followed by the pointer to --help.
message=$1
shift
err=$(mktemp)
out=$("$@" 2>"$err")
status=$?
msg=$(grep -v '^QStandardPaths: ' "$err")
rm -f "$err"
name=$(basename "$1")
expected=$(printf '%s\nTry '\''%s --help'\'' for more information.' "$message" "$name")
if [ "$status" -ne 2 ] || [ -n "$out" ] || [ "$msg" != "$expected" ]; then
  echo "$*: exit status $status (expected 2)" >&2
  echo "  standard output: '$out' (expected nothing)" >&2
  echo "  standard error: '$msg'" >&2
  echo "  expected: '$expected'" >&2
  exit 1
fi
