# Shared by the Windows end-to-end tests: apply.exe run under wine in a detached tmux session
# of 80 x 25, inside console_probe, which notes the console's state before and after it;
# the Linux build run the same way for comparison. Arguments of the test scripts:
#   apply.exe  console_probe.exe  linux-apply
set -euo pipefail
export LC_ALL=C.UTF-8

if [ $# -lt 3 ]; then
    echo "usage: $0 apply.exe console_probe.exe linux-apply" >&2
    exit 2
fi
HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
PROBE=$(readlink -f "$2")
LINUX_APPLY=$(readlink -f "$3")
source "$HERE/../e2e/e2e_common.sh" "$1"
if ! command -v wine >/dev/null 2>&1; then
    echo "windows e2e: SKIPPED: wine is needed to run apply.exe and was not found (install wine and wine64)" >&2
    exit 77
fi
[ -x "$LINUX_APPLY" ] || { echo "windows e2e: the Linux build $LINUX_APPLY is missing" >&2; exit 2; }
export WINEDEBUG=-all
export WINEPREFIX=${WINEPREFIX:-$(dirname "$APPLY")/wine}

# A run directory for each program: the Windows one, then the Linux one.
WIN_DIR=$WORK/win
LINUX_DIR=$WORK/linux
mkdir "$WIN_DIR" "$LINUX_DIR"

# Starts apply.exe under wine in the Windows run directory, in session $SESSION; the
# probe's notes go to $WORK/probe, the exit status of wine to $WORK/status.
start_windows() {
    rm -f "$WORK/status" "$WORK/probe"
    tmx new-session -d -s "$SESSION" -x 80 -y 25 -c "$WIN_DIR" \
        "env LANG=C.UTF-8 WINEDEBUG=-all WINEPREFIX='$WINEPREFIX' wine '$PROBE' ../probe '$APPLY' 2>'$WORK/stderr'; echo \$? >'$WORK/status'" ||
        fail "tmux could not start"
}

# Starts the Linux build in the Linux run directory, in session $SESSION.
start_linux() {
    rm -f "$WORK/status"
    tmx new-session -d -s "$SESSION" -x 80 -y 25 -c "$LINUX_DIR" \
        "env LANG=C.UTF-8 '$LINUX_APPLY' 2>'$WORK/stderr'; echo \$? >'$WORK/status'" ||
        fail "tmux could not start"
}

# Waits up to 20 s for the session's program to end, then ends the session.
wait_for_end() {
    local i
    for i in $(seq 1 200); do
        if [ -s "$WORK/status" ]; then
            tmx kill-session -t "$SESSION" 2>/dev/null || true
            return 0
        fi
        sleep 0.1
    done
    fail "the program did not end"
}

# The probe's notes: the console as it was before and after, and the exit code.
check_console_given_back() {
    local expected_exit=$1
    [ -s "$WORK/probe" ] || fail "console_probe wrote nothing ($(cat "$WORK/stderr" 2>/dev/null))"
    local before after code
    before=$(sed -n 's/^before //p' "$WORK/probe")
    after=$(sed -n 's/^after //p' "$WORK/probe")
    code=$(sed -n 's/^exit //p' "$WORK/probe")
    [ "$code" = "$expected_exit" ] || fail "apply.exe ended with $code, expected $expected_exit"
    [ -n "$before" ] && [ "$before" = "$after" ] ||
        fail "the console was not given back: before [$before], after [$after]"
}

# The one file of a run directory, by name, and that it is the only one there.
check_only_file() {
    local dir=$1 name=$2
    [ "$(ls -A "$dir")" = "$name" ] || fail "expected exactly the file $name in $dir, found: $(ls -A "$dir" | tr '\n' ' ')"
}
