#!/usr/bin/env bash
# Ends that the program cannot tidy up after, while a form is open: SIGKILL of the program,
# the terminal's pane closed (a hang-up) and SIGKILL of the terminal itself. The program is
# gone each time and no application file, whole or partial, is left.
source "$(dirname "$0")/fault_common.sh"

# SIGKILL cannot be caught: the terminal stays as the program left it, and there is still no
# file, since nothing is written before F10.
start_apply
open_courier_form
text "HALF TYPED"
wait_for "HALF TYPED"
end_by_signal KILL
check_no_file
echo "ok: SIGKILL leaves no file"
next_case

# The terminal goes away: its pane is closed, then the whole terminal server is killed.
for how in pane server; do
    start_apply
    open_courier_form
    text "HALF TYPED"
    wait_for "HALF TYPED"
    if [ "$how" = pane ]; then
        tmx kill-pane -t app
    else
        kill -s KILL "$(tmx display-message -p '#{pid}')"
    fi
    wait_until_gone
    check_no_file
    echo "ok: the program ends when the terminal goes away ($how), no file"
    next_case
done
