#!/usr/bin/env bash
# Stops and resumes of the real program in tmux.
# Without job control (started by a non-interactive shell in a tmux pane, as by a terminal
# emulator or sshd): SIGTSTP is dropped, the program keeps raw mode and its modes and goes on
# at once; a storm of TSTP, CONT, STOP and WINCH leaves the picture whole, no stray text and
# the modes right. Under an interactive shell with job control: the stop gives the terminal
# back to the shell, fg takes it again and redraws.
source "$(dirname "$0")/fault_common.sh"
baseline_modes

stopped() { [[ "$(ps -o stat= -p "$1" 2>/dev/null)" == T* ]]; }

# ---- No job control ---------------------------------------------------------------------
start_apply
wait_for "SεLECT"
running=$(pane_modes app)
[ "$running" != "$BASELINE" ] || fail "the program's modes are not on"
kill -s TSTP "$APPLY_PID"
sleep 0.3
stopped "$APPLY_PID" && fail "stopped without job control"
[ "$(pane_modes app)" = "$running" ] || fail "modes after TSTP: $(pane_modes app), expected $running"
text "1"  # raw mode: the menu takes the key without Enter
wait_for "COURiERS"
wait_for "εNTεR YoUR HANDLε"
before=$(screen_text)

signals=(TSTP CONT STOP WINCH TSTP CONT)
for i in $(seq 1 80); do
    kill -s "${signals[RANDOM % 6]}" "$APPLY_PID"
    [ $((RANDOM % 4)) = 0 ] && kill -s CONT "$APPLY_PID"
    sleep "0.00$((RANDOM % 10))"
done
kill -s CONT "$APPLY_PID"
sleep 0.5
stopped "$APPLY_PID" && fail "stopped after the storm"
[ "$(pane_modes app)" = "$running" ] || fail "modes after the storm: $(pane_modes app), expected $running"
after=$(screen_text)
if grep -qE '\[[0-9;?]+[a-zA-Z]' <<<"$after"; then fail "stray sequence text on the screen"; fi
[ "$after" = "$before" ] || fail "the picture changed in the storm"
text "XYZ"
wait_for "XYZ"
end_by_signal TERM
check_restored
echo "ok: without job control a stop keeps the terminal; a storm leaves the picture and the modes right"
next_case

# ---- An interactive shell with job control -------------------------------------------------
mkdir -p "$WORK/run"
tmx new-session -d -s app -x 80 -y 25 \
    "env LANG=C.UTF-8 LC_ALL=C.UTF-8 TERM=tmux-256color PS1='$ ' bash --norc --noprofile -i"
SESSION=app
sleep 0.3
rm -f "$WORK/apply.pid"
text "cd '$WORK/run' && sh -c 'echo \$\$ >\"$WORK/apply.pid\"; exec \"$APPLY\"'"
keys Enter
wait_for "SεLECT"
wait_for_file() { local i; for i in $(seq 1 50); do [ -s "$1" ] && return 0; sleep 0.1; done; fail "no $1"; }
wait_for_file "$WORK/apply.pid"
APPLY_PID=$(cat "$WORK/apply.pid")
running=$(pane_modes app)
kill -s TSTP "$APPLY_PID"
wait_for "Stopped"
stopped "$APPLY_PID" || fail "not stopped under job control"
[ "$(pane_modes app)" = "$BASELINE" ] || fail "modes while stopped: $(pane_modes app), expected $BASELINE"
text "fg"
keys Enter
for i in $(seq 1 50); do
    screen_text | grep -q "Stopped" || break
    sleep 0.1
done
screen_text | grep -q "Stopped" && fail "not redrawn after fg"
wait_for "SεLECT"
[ "$(pane_modes app)" = "$running" ] || fail "modes after fg: $(pane_modes app), expected $running"
keys Escape
wait_for "YoUR APPLY HAS BεN SAVεD"
echo "ok: under job control the stop gives the terminal back and fg takes it again and redraws"
echo "PASS"
