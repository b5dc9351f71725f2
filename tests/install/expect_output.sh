#!/bin/sh
# expect_output.sh EXPECTED PROGRAM [ARG]...: runs PROGRAM and fails unless it exits 0
# and prints exactly the line EXPECTED on standard output and nothing on standard error.
expected=$1
shift
err=$(mktemp)
out=$("$@" 2>"$err")
status=$?
msg=$(cat "$err")
rm -f "$err"
if [ "$status" -ne 0 ] || [ "$out" != "$expected" ] || [ -n "$msg" ]; then
  echo "$*: exit status $status" >&2
  echo "  standard output: '$out' (expected '$expected')" >&2
  echo "  standard error: '$msg'" >&2
  exit 1
fi
