#!/usr/bin/env bash
# The real binary in a real terminal: the menu appears with its prompt, Esc leaves the closing
# screen with the cursor at row 12, column 1 and exit code 0, and the terminal's settings are
# the same afterwards.
source "$(dirname "$0")/tmux_helpers.sh"

start_session 100 30 "$APP_COMMAND"
wait_for "SεLECT"
wait_for "[ ]"
wait_for "1.......[COURiER]"
wait_for "3..[CODER/UTiL'S]"
keys Escape
wait_for_file "$WORK/code"
[ "$(cat "$WORK/code")" = 0 ] || fail "exit code $(cat "$WORK/code")"
wait_for_file "$WORK/after"
cmp -s "$WORK/before" "$WORK/after" || fail "stty -g differs: $(cat "$WORK/before") / $(cat "$WORK/after")"
screen_text | grep -qF "SεLECT" && fail "the menu is still on the screen"
cursor=$(tmx display -p -t e2e '#{cursor_x},#{cursor_y}')
[ "$cursor" = "0,11" ] || fail "cursor at $cursor (0-based), not at row 12, column 1"
echo "PASS"
