#!/usr/bin/env bash
# make test-emulators: each emulator named (default all four) at once, each on a virtual
# display of its own, then one line per emulator. Exit 0 when every one passed, 1 when one
# failed, 77 when none failed but one could not run (skipped is never passed).
#
#   run_all.sh BUILD_DIR [EMULATOR ...]
set -u
BUILD=$1
shift
[ $# -gt 0 ] || set -- xterm urxvt st kitty
HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
LOGS=$(mktemp -d "${TMPDIR:-/tmp}/apply-emulators-XXXXXX")
trap 'rm -rf "$LOGS"' EXIT

started=$(date +%s)
for emu in "$@"; do
    bash "$HERE/run_emulator.sh" "$BUILD/apply" "$BUILD/tests/emulators/screen_check" \
        "$BUILD/emulators" "$emu" >"$LOGS/$emu" 2>&1 &
    echo $! >"$LOGS/$emu.pid"
done
worst=0
for emu in "$@"; do
    wait "$(cat "$LOGS/$emu.pid")"
    echo $? >"$LOGS/$emu.status"
done
for emu in "$@"; do cat "$LOGS/$emu"; done
echo "--- terminal emulators ($(($(date +%s) - started)) s; screenshots in $BUILD/emulators/):"
for emu in "$@"; do
    status=$(cat "$LOGS/$emu.status")
    case $status in
    0) echo "  $emu: passed" ;;
    77)
        echo "  $emu: SKIPPED: $(sed -n 's/.*SKIPPED: //p' "$LOGS/$emu" | tail -1)"
        [ $worst -eq 0 ] && worst=77
        ;;
    *)
        echo "  $emu: FAILED: $(sed -n 's/^[a-z]*: FAIL: //p' "$LOGS/$emu" | tail -1)"
        worst=1
        ;;
    esac
done
exit $worst
