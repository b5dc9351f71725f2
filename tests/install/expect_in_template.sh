#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# expect_in_template.sh TEMPLATE TEXT...: the translation template holds each TEXT as a
# text to translate, and every context in it is a class or scope of the program as the
# program names it at run time (verodyne::app, verodyne::app::...), so that a translation
# applies.
ts=$1
shift
[ -s "$ts" ] || { echo "$ts: missing or empty" >&2; exit 1; }
bad=0
for text; do
  grep -qF "<source>$text</source>" "$ts" || { echo "$ts: no <source>$text</source>" >&2; bad=1; }
done
if grep '<name>' "$ts" | grep -v '<name>verodyne::app\(::[A-Za-z_:]*\)\{0,1\}</name>' >&2; then
  echo "$ts: contexts above are not the program's names" >&2
  bad=1
fi
exit $bad
