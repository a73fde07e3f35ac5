#!/usr/bin/env bash
# The real binary in a real terminal: the menu appears with its prompt, Esc leaves the closing
# screen with the cursor at row 12, column 1 and exit code 0, and the terminal's settings are
# the same afterwards.
source "$(dirname "$0")/tmux_helpers.sh"

start_session 100 30 "$APP_COMMAND"
wait_for_text "SεLECT"
wait_for_text "[ ]"
wait_for_text "1.......[COURiER]"
wait_for_text "3..[CODER/UTiL'S]"
tmux -L "$SOCKET" send-keys -t e2e Escape
wait_for_file "$WORK/code"
[ "$(cat "$WORK/code")" = 0 ] || fail "exit code $(cat "$WORK/code")"
wait_for_file "$WORK/after"
cmp -s "$WORK/before" "$WORK/after" || fail "stty -g differs: $(cat "$WORK/before") / $(cat "$WORK/after")"
screen_text | grep -qF "SεLECT" && fail "the menu is still on the screen"
cursor=$(tmux -L "$SOCKET" display -p -t e2e '#{cursor_x},#{cursor_y}')
[ "$cursor" = "0,11" ] || fail "cursor at $cursor (0-based), not at row 12, column 1"
echo "PASS"
