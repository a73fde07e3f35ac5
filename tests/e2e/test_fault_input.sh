#!/usr/bin/env bash
# Hostile input on a form: a paste of thousands of characters into a field, invalid UTF-8
# and escape sequences the program does not know, and input that ends.
source "$(dirname "$0")/fault_common.sh"
baseline_modes

# Waits for the program to end with exit status 0 and prints the answer for label $2 of the
# saved file $1.
answer_once_saved() {
    local name=$1 label=$2
    status=$(wait_for_status)
    [ "$status" = 0 ] || fail "exit status $status, expected 0"
    [ -f "$RUN_DIR/$name" ] || fail "$name was not saved"
    saved_answer "$name" "$label"
}

# A paste of 5000 characters: the handle takes its 42 positions' worth and no more, the paste
# is through at once, and the next field gets only what is typed there.
paste=$(head -c 5000 < <(yes 0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ | tr -d '\n'))
printf '%s' "$paste" >"$WORK/paste"
start_apply
open_courier_form
tmx load-buffer -b big "$WORK/paste"
started=$(date +%s%N)
tmx paste-buffer -b big -t app
keys Tab
text "xyz"
wait_for "[xyz"
elapsed_ms=$(( ($(date +%s%N) - started) / 1000000 ))
[ "$elapsed_ms" -lt 5000 ] || fail "the paste took $elapsed_ms ms to get through"
handle=${paste:0:42}
wait_for "[$handle]"
keys F10
[ "$(answer_once_saved "$handle.APP" 'HANDL.')" = "$handle" ] || fail "the handle line is not the first 42 characters"
[ "$(answer_once_saved "$handle.APP" 'REAL NAME')" = "xyz" ] || fail "the paste ran on into the next field"
check_restored
echo "ok: a paste of 5000 characters fills the field, through in $elapsed_ms ms, the rest unaffected"
next_case

# Invalid UTF-8 (a broken two-byte form, a stray continuation byte, bytes that never occur,
# an encoded surrogate, an overlong form), escape sequences of no key (CSI and SS3 with
# unknown finals, a device attributes reply, a key release) and terminal replies (an OSC
# colour reply, a DCS status reply, an APC) between "A", "B", "C" and "D".
start_apply
open_courier_form
keys -H 41 c3 28 80 ff fe ed a0 80 c0 af 42
keys -H 1b 5b 39 39 39 7a 1b 5b 3f 31 3b 32 63 1b 4f 7a 1b 5b 31 3b 32 33 34 7e 1b 5b 39 37 3b 31 3a 33 75 43
keys -H 1b 5d 31 31 3b 72 67 62 3a 30 2f 30 2f 30 07 1b 50 31 24 72 30 6d 1b 5c 1b 5f 47 4f 4b 1b 5c 44
wait_for "[A(BCD"
keys F10
[ "$(answer_once_saved "A(BCD.APP" 'HANDL.')" = "A(BCD" ] || fail "stray characters reached the handle"
echo "ok: invalid UTF-8 and unknown sequences are dropped; only the valid ASCII after a broken form stays"
next_case

# Input ends: the keys come from a second terminal, which then goes away. The program ends
# with the terminal-lost code and the terminal it draws on is given back.
tmx new-session -d -s keyboard -x 80 -y 25 "sleep 600"
keyboard_tty=$(tmx display-message -p -t keyboard '#{pane_tty}')
start_apply "<'$keyboard_tty'"
wait_for "SεLECT"
tmx send-keys -t keyboard -l 1
wait_for "COURiERS"
tmx send-keys -t keyboard -l "HALF TYPED"
wait_for "HALF TYPED"
tmx kill-session -t keyboard
status=$(wait_for_status)
[ "$status" = 4 ] || fail "exit status $status when input ended, expected 4"
check_restored
check_no_file
echo "ok: input that ends ends the program (status 4), terminal given back, no file"
