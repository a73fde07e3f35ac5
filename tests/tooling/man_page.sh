#!/usr/bin/env bash
# The manual page renders without a single warning, with mandoc's checker and with groff
# (what man uses on most systems). Skipped (77) when neither is installed.
#   man_page.sh PAGE
set -uo pipefail
page=${1:?usage: man_page.sh PAGE}
checked=0
failed=0

if command -v mandoc >/dev/null 2>&1; then
    out=$(mandoc -Tlint -Wwarning "$page" 2>&1)
    code=$?
    if [ "$code" != 0 ] || [ -n "$out" ]; then
        echo "FAIL: mandoc -Tlint (exit $code):" >&2
        echo "$out" >&2
        failed=1
    fi
    checked=1
fi
if command -v groff >/dev/null 2>&1; then
    out=$(groff -ww -z -man -Tutf8 "$page" 2>&1)
    code=$?
    if [ "$code" != 0 ] || [ -n "$out" ]; then
        echo "FAIL: groff -ww -man (exit $code):" >&2
        echo "$out" >&2
        failed=1
    fi
    checked=1
fi

if [ "$checked" = 0 ]; then
    echo "SKIPPED: neither mandoc nor groff is installed (Debian: mandoc)" >&2
    exit 77
fi
[ "$failed" = 0 ] && echo "PASS"
exit "$failed"
