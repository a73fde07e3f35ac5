#!/usr/bin/env bash
# The save under signals, with the flush of the temporary file stalled for 3 s (a shim
# preloaded into the program): a signal in the middle ends the program at once by that
# signal, the temporary file is gone and the old file is there, whole, with its mode. Without
# a signal the stalled save completes and the replaced file keeps its mode 0600. A file
# without write permission is refused with its reason on row 24 and kept.
source "$(dirname "$0")/fault_common.sh"
if [ -z "${QVZ_STALL_FSYNC:-}" ] || [ ! -f "$QVZ_STALL_FSYNC" ]; then
    echo "e2e: SKIPPED: the fsync-stalling shim (QVZ_STALL_FSYNC) was not built" >&2
    exit 77
fi
baseline_modes
KEEP_RUN_DIR=1
RUN_DIR=$WORK/run
OLD="the old report"
APPLY_ENV="LD_PRELOAD=$QVZ_STALL_FSYNC STALL_FSYNC_MS=3000 ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"

now_ms() { date +%s%3N; }

# A run directory holding the old file with mode $1.
old_file() {
    mkdir -p "$RUN_DIR"
    printf '%s' "$OLD" >"$RUN_DIR/ABC.APP"
    chmod "$1" "$RUN_DIR/ABC.APP"
}

# Waits up to 5 s for the save's temporary file.
wait_for_temporary() {
    local i
    for i in $(seq 1 50); do
        compgen -G "$RUN_DIR/.apply-*" >/dev/null && return 0
        sleep 0.1
    done
    fail "the save never made its temporary file"
}

for signal in TERM HUP INT; do
    old_file 0600
    start_apply
    open_courier_form
    text "ABC"
    keys F10
    wait_for_temporary
    t0=$(now_ms)
    end_by_signal "$signal"
    took=$(($(now_ms) - t0))
    [ "$took" -lt 2000 ] || fail "SIG$signal: the program took $took ms to end during a stalled save"
    [ "$(ls -A "$RUN_DIR")" = "ABC.APP" ] || fail "SIG$signal: files left: $(ls -A "$RUN_DIR" | tr '\n' ' ')"
    [ "$(cat "$RUN_DIR/ABC.APP")" = "$OLD" ] || fail "SIG$signal: the old file changed"
    [ "$(stat -c %a "$RUN_DIR/ABC.APP")" = 600 ] || fail "SIG$signal: the old file's mode changed"
    check_restored
    echo "ok: SIG$signal in a stalled save ends the program in $took ms, no temporary file, old file whole"
    next_case
done

# Without a signal the stalled save completes; the file keeps its mode.
old_file 0600
start_apply
open_courier_form
text "ABC"
keys F10
wait_for "YoUR APPLY HAS BεN SAVεD" 100
status=$(wait_for_status)
[ "$status" = 0 ] || fail "stalled save: exit status $status"
[ "$(ls -A "$RUN_DIR")" = "ABC.APP" ] || fail "stalled save: files left: $(ls -A "$RUN_DIR" | tr '\n' ' ')"
LC_ALL=C grep -qa $'HANDL\xee.........ABC\r' "$RUN_DIR/ABC.APP" || fail "stalled save: not the new report"
[ "$(stat -c %a "$RUN_DIR/ABC.APP")" = 600 ] || fail "stalled save: mode $(stat -c %a "$RUN_DIR/ABC.APP"), not 600"
echo "ok: a stalled save completes and the replaced file keeps mode 600"
next_case

# A read-only file is refused, named on row 24, and kept.
old_file 0444
APPLY_ENV=""
start_apply
open_courier_form
text "ABC"
keys F10
wait_for "Not saved: ABC.APP is read-only. F10 retry, Esc quit"
keys Escape
status=$(wait_for_status)
[ "$status" = 1 ] || fail "read-only file: exit status $status, expected 1"
[ "$(cat "$RUN_DIR/ABC.APP")" = "$OLD" ] || fail "read-only file: changed"
[ "$(stat -c %a "$RUN_DIR/ABC.APP")" = 444 ] || fail "read-only file: mode changed"
[ "$(ls -A "$RUN_DIR")" = "ABC.APP" ] || fail "read-only file: files left: $(ls -A "$RUN_DIR" | tr '\n' ' ')"
grep -q "ABC.APP is read-only" "$WORK/stderr" || fail "read-only file: no reason on standard error"
echo "ok: a 0444 file is refused with its reason on row 24 and kept"
echo "PASS"
