# Shared steps of the fault tests: the real binary in a detached tmux session of 80 x 25 on a
# private socket, started by a small shell that records the terminal settings before and
# after the run, the program's pid and its exit status, and then keeps the pane open so that
# its modes can be read. Sourced by the test_fault_*.sh and test_input_*.sh
# scripts; their first argument is the binary.

set -euo pipefail
export LC_ALL=C.UTF-8

SESSION=app
source "$(dirname "${BASH_SOURCE[0]}")/e2e_common.sh"

# The terminal modes a program can leave switched: mouse reporting, autowrap, cursor
# visibility, the alternate screen, keypad and insert modes.
MODES='#{mouse_standard_flag}#{mouse_button_flag}#{mouse_any_flag}#{mouse_sgr_flag} wrap#{wrap_flag} cursor#{cursor_flag} alt#{alternate_on} keypad#{keypad_flag}#{keypad_cursor_flag} insert#{insert_flag}'
pane_modes() { tmx display-message -p -t "$1" "$MODES"; }

# A fresh pane's modes, to compare with what a run leaves behind.
baseline_modes() {
    tmx new-session -d -s base -x 80 -y 25 "sleep 60"
    BASELINE=$(pane_modes base)
    tmx kill-session -t base
}

# Starts the program in the run directory $RUN_DIR (made empty here unless KEEP_RUN_DIR is
# set). Extra shell words for the program's standard input may come in $1; variables for
# its environment (NAME=value words) in $APPLY_ENV.
start_apply() {
    local input=${1:-}
    RUN_DIR=${RUN_DIR:-$WORK/run}
    mkdir -p "$RUN_DIR"
    rm -f "$WORK/rc" "$WORK/apply.pid" "$WORK/stty.before" "$WORK/stty.after"
    cat >"$WORK/wrapper.sh" <<WRAP
cd '$RUN_DIR'
stty -g >'$WORK/stty.before'
sh -c 'echo \$\$ >"$WORK/apply.pid"; exec env ${APPLY_ENV:-} "$APPLY"' 2>'$WORK/stderr' $input
echo \$? >'$WORK/rc'
stty -g >'$WORK/stty.after'
exec sleep 600
WRAP
    tmx new-session -d -s app -x 80 -y 25 "env LANG=C.UTF-8 LC_ALL=C.UTF-8 TERM=tmux-256color bash '$WORK/wrapper.sh'"
    local i
    for i in $(seq 1 50); do
        [ -s "$WORK/apply.pid" ] && break
        sleep 0.1
    done
    APPLY_PID=$(cat "$WORK/apply.pid")
}

# The menu, then the courier form with its handle field current.
open_courier_form() {
    wait_for "SεLECT"
    text 1
    wait_for "COURiERS"
    wait_for "εNTεR YoUR HANDLε"
}

# Waits up to 10 s for the wrapper to see the program end; prints the exit status.
wait_for_status() {
    local i
    for i in $(seq 1 100); do
        if [ -s "$WORK/rc" ] && [ -s "$WORK/stty.after" ]; then
            cat "$WORK/rc"
            return 0
        fi
        sleep 0.1
    done
    fail "the program did not end"
}

# Sends SIG$1 to the program; it must end by that signal (exit status 128 + its number).
end_by_signal() {
    local status expected
    kill -s "$1" "$APPLY_PID"
    status=$(wait_for_status)
    expected=$((128 + $(kill -l "$1")))
    [ "$status" = "$expected" ] || fail "SIG$1: exit status $status, expected $expected"
}

# Waits up to 5 s until the program's process is gone.
wait_until_gone() {
    local i
    for i in $(seq 1 50); do
        kill -0 "$APPLY_PID" 2>/dev/null || return 0
        sleep 0.1
    done
    fail "the program (pid $APPLY_PID) was still running"
}

# The terminal as it was before the run: the same settings and the same modes.
check_restored() {
    cmp -s "$WORK/stty.before" "$WORK/stty.after" ||
        fail "terminal settings before: $(cat "$WORK/stty.before"), after: $(cat "$WORK/stty.after")"
    local modes
    modes=$(pane_modes app)
    [ "$modes" = "$BASELINE" ] || fail "terminal modes after the run: $modes, expected $BASELINE"
}

# The program ended with exit status 0 and left exactly the file $1 in the run directory.
saved_ok() {
    local status
    status=$(wait_for_status)
    [ "$status" = 0 ] || fail "exit status $status, expected 0 ($(cat "$WORK/stderr"))"
    [ "$(ls -A "$RUN_DIR")" = "$1" ] || fail "expected exactly the file $1, found: $(ls -A "$RUN_DIR" | tr '\n' ' ')"
}

# Prints the saved report's answer for label $2 of file $1 (the program must have ended).
saved_answer() {
    LC_ALL=C sed -n "s/^$2\.*//p" "$RUN_DIR/$1" | tr -d '\r'
}

# No application file and no temporary file in the run directory.
check_no_file() {
    [ -z "$(ls -A "$RUN_DIR")" ] || fail "files were left: $(ls -A "$RUN_DIR" | tr '\n' ' ')"
}

# Ends the session and empties the run directory for the next case.
next_case() {
    tmx kill-session -t app >/dev/null 2>&1 || true
    rm -rf "$RUN_DIR"
}
