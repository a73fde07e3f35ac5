#!/usr/bin/env bash
# What cmake --install --strip puts under a prefix: the program, stripped and working, and
# its manual page.
#   install.sh BUILD-DIR MAN-PAGE
set -uo pipefail
build=${1:?usage: install.sh BUILD-DIR MAN-PAGE}
page=${2:?usage: install.sh BUILD-DIR MAN-PAGE}
prefix=$(mktemp -d "${TMPDIR:-/tmp}/apply-install-XXXXXX")
trap 'rm -rf "$prefix"' EXIT
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }

cmake --install "$build" --prefix "$prefix" --strip >"$prefix.log" 2>&1 || { cat "$prefix.log" >&2; rm -f "$prefix.log"; exit 1; }
rm -f "$prefix.log"

[ -x "$prefix/bin/apply" ] || fail "no bin/apply"
cmp -s "$page" "$prefix/share/man/man1/apply.1" || fail "share/man/man1/apply.1 missing or not the page in the tree"
if command -v readelf >/dev/null 2>&1 && [ -x "$prefix/bin/apply" ]; then
    if readelf -S "$prefix/bin/apply" | grep -qE '\.symtab|\.debug_'; then
        fail "bin/apply is not stripped"
    fi
fi
version=$("$prefix/bin/apply" --version </dev/null 2>/dev/null) || fail "the installed program does not run"
# The manual page names the version the program reports.
grep -q "^\.TH APPLY 1 .*\"QVZ ${version}\"" "$page" || fail "the manual page's .TH line does not name '$version'"
# Nothing but those two files.
extra=$(cd "$prefix" && find . -type f ! -path ./bin/apply ! -path ./share/man/man1/apply.1)
[ -z "$extra" ] || fail "unexpected files installed: $extra"

[ "$failed" = 0 ] && echo "PASS"
exit "$failed"
