#!/usr/bin/env bash
# Text typed or pasted into a form stays text: letters with a diacritic are saved as their
# plain letters, other characters are dropped, and a bracketed paste that holds key sequences
# (F10, Alt-E, Ctrl-Left) only types its text.
source "$(dirname "$0")/fault_common.sh"
baseline_modes

# Typed into the first five fields of the courier form: what each saves.
start_apply
open_courier_form
text "René"
keys Tab
text "Müller"
keys Tab
text "Æyvind"
keys Tab
text "ab─cd"
keys Tab
text "Josá"
wait_for "[Josa"
keys F10
saved_ok "Rene.APP"
for pair in 'HANDL.=Rene' 'REAL NAME=Muller' 'VoiCE #=yvind' 'BeST TiME=abcd' 'CoUNTRy=Josa'; do
    label=${pair%%=*}
    want=${pair#*=}
    got=$(saved_answer Rene.APP "$label")
    [ "$got" = "$want" ] || fail "$label saved as '$got', expected '$want'"
done
check_restored
echo "ok: René, Müller, Æyvind, ab─cd, Josá are saved as Rene, Muller, yvind, abcd, Josa"
next_case

# A bracketed paste holding F10, Alt-E with its "y", Ctrl-Left and a Tab: nothing is saved
# or erased by it, the Tab moves on, and F10 typed afterwards saves its text.
start_apply
open_courier_form
printf 'Bob\033[21~\033ey\033[1;5D\tAnn\033[21~' >"$WORK/paste"
tmx load-buffer -b keys "$WORK/paste"
tmx paste-buffer -p -b keys -t app
wait_for "[Ann"
sleep 0.3
[ ! -s "$WORK/rc" ] || fail "the paste ended the program"
[ -z "$(ls -A "$RUN_DIR")" ] || fail "the paste saved a file"
screen_text | grep -qF "Erase all entries" && fail "the paste opened Erase-all"
handle=$(screen_text | sed -n '3p' | sed 's/.*\[\([^]·]*\).*/\1/')
case "$handle" in Bob*) ;; *) fail "the handle shows '$handle'" ;; esac
keys F10
status=$(wait_for_status)
[ "$status" = 0 ] || fail "exit status $status, expected 0"
name=$(ls -A "$RUN_DIR")
[ "$(saved_answer "$name" 'REAL NAME')" = "Ann" ] || fail "the name saved is $(saved_answer "$name" 'REAL NAME')"
case "$(saved_answer "$name" 'HANDL.')" in Bob*) ;; *) fail "the handle saved is $(saved_answer "$name" 'HANDL.')" ;; esac
check_restored
echo "ok: a bracketed paste with F10, Alt-E and Ctrl-Left in it only typed its text ($name)"
