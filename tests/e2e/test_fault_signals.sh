#!/usr/bin/env bash
# SIGTERM and SIGHUP while a form is open: the program ends by that signal, the terminal
# is given back as it was, and no application file, whole or partial, is left.
source "$(dirname "$0")/fault_common.sh"
baseline_modes

for signal in TERM HUP; do
    start_apply
    open_courier_form
    text "HALF TYPED"
    wait_for "HALF TYPED"
    end_by_signal "$signal"
    check_restored
    check_no_file
    echo "ok: SIG$signal ends the program by that signal, terminal given back, no file"
    next_case
done

