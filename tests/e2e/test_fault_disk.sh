#!/usr/bin/env bash
# A save that fails on the disk: a write error (a file size limit) and a full disk. The
# applicant is told why on the help row, nothing partial is left, and F10 saves the whole
# report once the cause is gone.
source "$(dirname "$0")/fault_common.sh"

# Types a handle, presses F10 and expects the save to fail for `reason`, leaving only the
# files named in $2 (a space-separated list, may be empty).
fail_to_save() {
    local reason=$1 left=$2
    open_courier_form
    text "ABC"
    keys F10
    wait_for "Not saved: ABC.APP - $reason. F10 retry, Esc quit"
    [ "$(ls -A "$RUN_DIR" | tr '\n' ' ')" = "$left" ] ||
        fail "after the failed save the directory holds: $(ls -A "$RUN_DIR" | tr '\n' ' ')"
}

# F10 once more saves the whole report and ends the program normally.
save_on_retry() {
    keys F10
    status=$(wait_for_status)
    [ "$status" = 0 ] || fail "exit status $status after the retry, expected 0"
    screen_text | grep -qF "YoUR APPLY HAS BεN SAVεD" || fail "no closing screen after the retry"
    [ -f "$RUN_DIR/ABC.APP" ] || fail "ABC.APP was not saved on the retry"
    LC_ALL=C grep -qa "HANDL.\{10\}ABC" "$RUN_DIR/ABC.APP" || fail "ABC.APP does not hold the handle"
    [ "$(tail -c 7 "$RUN_DIR/ABC.APP")" = $'<EOI>\r' ] || fail "ABC.APP does not end with <EOI>"
}

# A write error: the program may write no more than 100 bytes into a file, until the limit
# is lifted from outside.
start_apply
prlimit --pid "$APPLY_PID" --fsize=100:unlimited
fail_to_save "the file size limit was reached" ""
prlimit --pid "$APPLY_PID" --fsize=unlimited:unlimited
save_on_retry
[ "$(ls -A "$RUN_DIR")" = "ABC.APP" ] || fail "other files were left: $(ls -A "$RUN_DIR" | tr '\n' ' ')"
echo "ok: a write error is shown, leaves nothing, and F10 saves once it is gone"
next_case

# A full disk: a small file system of its own, filled up.
RUN_DIR=$WORK/small
mkdir -p "$RUN_DIR"
if ! mount -t tmpfs -o size=16k tmpfs "$RUN_DIR" 2>/dev/null; then
    echo "SKIPPED: full disk (no permission to mount a small file system here)"
    exit 0
fi
CLEANUP_EXTRA="umount -l '$RUN_DIR' 2>/dev/null || true"
dd if=/dev/zero of="$RUN_DIR/filler" bs=1024 2>/dev/null || true
KEEP_RUN_DIR=1 start_apply
fail_to_save "the disk is full" "filler "
rm "$RUN_DIR/filler"
save_on_retry
[ "$(ls -A "$RUN_DIR")" = "ABC.APP" ] || fail "other files were left: $(ls -A "$RUN_DIR" | tr '\n' ' ')"
echo "ok: a full disk is shown, leaves nothing, and F10 saves once there is room"
