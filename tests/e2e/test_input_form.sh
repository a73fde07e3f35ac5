#!/usr/bin/env bash
# Input that must do exactly what the screen shows: Erase-all then F10 saves the emptied
# answers, and keys typed while the too-small notice hides the form do nothing.
source "$(dirname "$0")/fault_common.sh"
baseline_modes

# Erase-all answered "y": the screen shows empty fields with field 1's help, and F10 saves
# empty answers, also for the fields that input had left.
start_apply
open_courier_form
text "ABC"
keys Tab
text "Bob"
keys Tab
wait_for "[Bob"
keys M-e
wait_for "Erase all entries!"
text y
wait_for "εNTεR YoUR HANDLε"
screen_text | grep -qF "VoiCE PHoNE" && fail "the help of the field left is still shown"
keys F10
saved_ok ".APP"
for label in 'HANDL.' 'REAL NAME' 'VoiCE #'; do
    [ -z "$(saved_answer .APP "$label")" ] || fail "$label was saved as $(saved_answer .APP "$label")"
done
check_restored
echo "ok: Erase-all then F10 saves empty answers"
next_case

# Too small: while the notice is up, keys (text, F10, Alt-E and its answer) do nothing; the
# form that comes back is the one that was hidden, and it saves what it showed.
start_apply
open_courier_form
text "AB"
wait_for "[AB"
before=$(screen_text)
tmx resize-window -t app -x 70 -y 20
wait_for "too small"
text "x"
keys F10 M-e
text "y"
keys M-d Escape
sleep 0.5
[ ! -s "$WORK/rc" ] || fail "the program ended while the notice was shown"
[ -z "$(ls -A "$RUN_DIR")" ] || fail "a file was saved while the notice was shown"
tmx resize-window -t app -x 80 -y 25
wait_for "[AB"
sleep 0.2
[ "$(screen_text)" = "$before" ] || fail "the form came back changed"
keys F10
saved_ok "AB.APP"
[ "$(saved_answer AB.APP 'HANDL.')" = "AB" ] || fail "the handle saved is $(saved_answer AB.APP 'HANDL.')"
check_restored
echo "ok: keys during the too-small notice do nothing and the form comes back as it was"
