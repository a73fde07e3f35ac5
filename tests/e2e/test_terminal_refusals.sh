#!/usr/bin/env bash
# The program refuses to run where it cannot: no terminal, a terminal under 80 x 25, or a
# terminal type that cannot move its cursor (TERM=dumb); an empty TERM is a plain VT100.
source "$(dirname "$0")/tmux_helpers.sh"

# Standard input and output that are not a terminal.
"$APPLY" </dev/null >"$WORK/out" 2>"$WORK/err"
code=$?
[ "$code" = 3 ] || fail "exit code $code without a terminal, expected 3"
grep -q "must be a terminal" "$WORK/err" || fail "no clear message without a terminal: $(cat "$WORK/err")"

# A 70 x 20 terminal.
start_session 70 20 "\"$APPLY\" 2> stderr; echo \$? > code; sleep 60"
wait_for_file "$WORK/code"
[ "$(cat "$WORK/code")" = 3 ] || fail "exit code $(cat "$WORK/code") on a 70 x 20 terminal, expected 3"
grep -q "70 x 20; it needs at least 80 x 25" "$WORK/stderr" || fail "no clear message: $(cat "$WORK/stderr")"

# TERM=dumb, in a terminal large enough.
new_socket
rm -f "$WORK/code" "$WORK/stderr"
start_session 80 25 "TERM=dumb \"$APPLY\" 2> stderr; echo \$? > code; sleep 60"
wait_for_file "$WORK/code"
[ "$(cat "$WORK/code")" = 3 ] || fail "exit code $(cat "$WORK/code") with TERM=dumb, expected 3"
grep -q "TERM=dumb: .*cannot move its cursor" "$WORK/stderr" || fail "no clear message for TERM=dumb: $(cat "$WORK/stderr")"

# An empty TERM runs, as a VT100: the menu appears and Esc ends it normally.
new_socket
rm -f "$WORK/code" "$WORK/stderr"
start_session 80 25 "TERM= \"$APPLY\" 2> stderr; echo \$? > code; sleep 60"
wait_for "SεLECT"
keys Escape
wait_for_file "$WORK/code"
[ "$(cat "$WORK/code")" = 0 ] || fail "exit code $(cat "$WORK/code") with an empty TERM: $(cat "$WORK/stderr")"
echo "PASS"
