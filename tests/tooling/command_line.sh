#!/usr/bin/env bash
# The command line of the real program, from a pipe (no terminal): --help and --version
# answer on standard output and exit 0; anything else is one line on standard error and 64.
#   command_line.sh PATH-TO-APPLY
set -uo pipefail
apply=${1:?usage: command_line.sh PATH-TO-APPLY}
work=$(mktemp -d "${TMPDIR:-/tmp}/apply-args-XXXXXX")
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }

run() { "$apply" "$@" </dev/null >"$work/out" 2>"$work/err"; code=$?; }

for args in "--help" "-h"; do
    read -ra words <<<"$args"
    run "${words[@]}"
    [ "$code" = 0 ] || fail "apply $args: exit $code, expected 0"
    grep -q '^Usage: apply' "$work/out" || fail "apply $args: no usage on standard output"
    grep -q 'Esc and then 0' "$work/out" || fail "apply $args: the usage does not tell how to save without F10"
    grep -q '64 wrong command line' "$work/out" || fail "apply $args: the usage does not list the exit codes"
    [ ! -s "$work/err" ] || fail "apply $args: wrote to standard error: $(cat "$work/err")"
    long=$(awk 'length > 80' "$work/out")
    [ -z "$long" ] || fail "apply $args: lines wider than 80 columns: $long"
done

run --version
[ "$code" = 0 ] || fail "apply --version: exit $code, expected 0"
grep -Eqx 'apply [0-9]+\.[0-9]+\.[0-9]+' "$work/out" || fail "apply --version printed: $(cat "$work/out")"

for args in "--bogus" "-x" "extra" "--help extra" "--version --help" "-- -h" "-- --help" "--help --"; do
    read -ra words <<<"$args"
    run "${words[@]}"
    [ "$code" = 64 ] || fail "apply $args: exit $code, expected 64"
    [ "$(wc -l <"$work/err")" = 1 ] || fail "apply $args: standard error is not one line: $(cat "$work/err")"
    grep -q '^apply: .*apply --help' "$work/err" || fail "apply $args: unclear message: $(cat "$work/err")"
    [ ! -s "$work/out" ] || fail "apply $args: wrote to standard output"
done

# "--" alone ends the options: the program runs as with no arguments (and refuses a pipe).
run --
[ "$code" = 3 ] || fail "apply --: exit $code from a pipe, expected 3 as with no arguments"

# Output that cannot be written is an error, not a silent success.
if [ -w /dev/full ]; then
    "$apply" --help >/dev/full 2>"$work/err"
    code=$?
    [ "$code" = 74 ] || fail "apply --help >/dev/full: exit $code, expected 74"
    grep -q 'cannot write' "$work/err" || fail "apply --help >/dev/full: no message"
fi

[ "$failed" = 0 ] && echo "PASS"
exit "$failed"
