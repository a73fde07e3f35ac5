#!/usr/bin/env bash
# SIGTERM and SIGHUP while the menu waits: the terminal's settings are given back and the
# program ends by the signal.
source "$(dirname "$0")/tmux_helpers.sh"

for signal in TERM HUP; do
    rm -f "$WORK/before" "$WORK/after" "$WORK/code" "$WORK/pid"
    tmx kill-server >/dev/null 2>&1
    new_socket
    start_session 80 25 "$APP_COMMAND"
    wait_for "SεLECT"
    wait_for_file "$WORK/pid"
    kill -s "$signal" "$(cat "$WORK/pid")"
    wait_for_file "$WORK/code"
    expected=$((128 + $(kill -l "$signal")))
    [ "$(cat "$WORK/code")" = "$expected" ] || fail "SIG$signal: exit status $(cat "$WORK/code"), not $expected"
    wait_for_file "$WORK/after"
    cmp -s "$WORK/before" "$WORK/after" || fail "SIG$signal: stty -g differs"
done
echo "PASS"
