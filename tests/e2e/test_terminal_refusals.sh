#!/usr/bin/env bash
# The program refuses to run where it cannot: no terminal, a terminal under 80 x 25, or a
# terminal type that cannot move its cursor (TERM=dumb); an empty TERM is a plain VT100.
source "$(dirname "$0")/tmux_helpers.sh"

# Standard input and output that are not a terminal.
"$APPLY" </dev/null >"$WORK/out" 2>"$WORK/err"
code=$?
[ "$code" = 3 ] || fail "exit code $code without a terminal, expected 3"
grep -q "must be a terminal" "$WORK/err" || fail "no clear message without a terminal: $(cat "$WORK/err")"

# Runs the program in a fresh session of $1 x $2 with the environment words $3 in front.
run_in_session() {
    new_socket
    rm -f "$WORK/code" "$WORK/stderr"
    start_session "$1" "$2" "$3 \"$APPLY\" 2> stderr; echo \$? > code; sleep 60"
}

# The program ended with exit code 3 and said $2 (a grep pattern) on standard error; $1 says
# where it ran.
refused() {
    wait_for_file "$WORK/code"
    [ "$(cat "$WORK/code")" = 3 ] || fail "exit code $(cat "$WORK/code") $1, expected 3"
    grep -q "$2" "$WORK/stderr" || fail "no clear message $1: $(cat "$WORK/stderr")"
}

# A 70 x 20 terminal.
run_in_session 70 20 ""
refused "on a 70 x 20 terminal" "70 x 20; it needs at least 80 x 25"

# TERM=dumb, in a terminal large enough.
run_in_session 80 25 TERM=dumb
refused "with TERM=dumb" "TERM=dumb: .*cannot move its cursor"

# An empty TERM runs, as a VT100: the menu appears and Esc ends it normally.
run_in_session 80 25 TERM=
wait_for "SεLECT"
keys Escape
wait_for_file "$WORK/code"
[ "$(cat "$WORK/code")" = 0 ] || fail "exit code $(cat "$WORK/code") with an empty TERM: $(cat "$WORK/stderr")"
echo "PASS"
