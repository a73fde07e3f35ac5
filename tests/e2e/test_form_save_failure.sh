#!/usr/bin/env bash
# A save that fails on the real terminal: the reason on the help row, then either F10 once
# the cause is gone (saved, exit 0) or Esc (no file, a message on standard error, exit 1).
source "$(dirname "$0")/form_common.sh"

# A directory with the report's name is in the way of the save: the courier form with the
# handle ABC, F10, and the reason on the help row.
fail_a_save() {
    mkdir "$RUN_DIR/ABC.APP"
    start_apply
    wait_for "SεLECT"
    text 1
    wait_for "COURiERS"
    text "ABC"
    keys F10
    wait_for "Not saved: ABC.APP - a directory has that name. F10 retry, Esc quit"
}

fail_a_save
wait_for "COURiERS"
rmdir "$RUN_DIR/ABC.APP"
keys F10
status=$(wait_for_exit)
[ "$status" = 0 ] || fail "exit status $status after the retry, expected 0"
[ -f "$RUN_DIR/ABC.APP" ] || fail "ABC.APP was not saved on the retry"
LC_ALL=C grep -qa "HANDL.\{10\}ABC" "$RUN_DIR/ABC.APP" || fail "ABC.APP does not hold the handle"
[ "$(ls -A "$RUN_DIR")" = "ABC.APP" ] || fail "other files were left behind"
echo "ok: saved on F10 once the cause was gone"

# Again, and this time the applicant gives up.
tmx kill-server
rm -rf "$RUN_DIR"/* "$RUN_DIR"/.[!.]* 2>/dev/null || true
fail_a_save
keys Escape
status=$(wait_for_exit)
[ "$status" = 1 ] || fail "exit status $status after Esc, expected 1"
[ "$(ls -A "$RUN_DIR")" = "ABC.APP" ] && [ -d "$RUN_DIR/ABC.APP" ] || fail "something was written"
grep -qF "the application was not saved: ABC.APP could not be written (a directory has that name)" \
    "$WORK/stderr" || fail "standard error said: $(cat "$WORK/stderr")"
echo "ok: Esc left without a file and said why"
