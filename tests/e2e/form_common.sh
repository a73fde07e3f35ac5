# Shared steps of the form tests: the real binary in a detached tmux session of 80 x 25,
# started in an empty directory, driven with send-keys and read with capture-pane.
# Sourced by the test_form_*.sh scripts; the first argument of those is the binary.

set -euo pipefail
export LC_ALL=C.UTF-8

HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$HERE/e2e_common.sh"
RUN_DIR=$WORK/run
mkdir "$RUN_DIR"

# Starts the program in the empty run directory; its exit status goes to $WORK/status.
start_apply() {
    rm -f "$WORK/status"
    tmx new-session -d -s e2e -x 80 -y 25 -c "$RUN_DIR" \
        "env LANG=C.UTF-8 LC_ALL=C.UTF-8 '$APPLY' 2>'$WORK/stderr'; echo \$? >'$WORK/status'"
}

# Waits up to 10 s for the program to end; prints its exit status.
wait_for_exit() {
    local i
    for i in $(seq 1 100); do
        if [ -s "$WORK/status" ]; then
            cat "$WORK/status"
            return 0
        fi
        sleep 0.1
    done
    fail "the program did not end"
}

# Types a value into the current field with a typing slip, then mends it with Home, Del,
# Ins (overwrite and back) and Backspace, so that the field ends up holding exactly $1
# (3 characters or more).
type_with_edits() {
    local v=$1
    text "Z${v:0:1}X${v:2}Q"
    keys Home DC Right IC
    text "${v:1:1}"
    keys IC End BSpace
}

# The expected report: the banner, then the given lines, each ending CR LF.
expected_report() {
    cat "$HERE/banner.cp437"
    local line
    for line in "$@"; do printf '%s\r\n' "$line"; done
}

# Checks the end of a finished run: exit status 0, the closing screen left visible, and
# the one file in the run directory equal to the expected bytes in $WORK/expected.
check_saved() {
    local name=$1 status
    status=$(wait_for_exit)
    [ "$status" = 0 ] || fail "exit status $status, expected 0 ($(cat "$WORK/stderr"))"
    screen_text | grep -qF "YoUR APPLY HAS BεN SAVεD" || fail "no closing screen"
    [ "$(ls -A "$RUN_DIR")" = "$name" ] || fail "expected exactly the file $name"
    if ! cmp "$WORK/expected" "$RUN_DIR/$name"; then
        diff <(od -c "$WORK/expected") <(od -c "$RUN_DIR/$name") | head -20 >&2 || true
        fail "$name differs from the expected report"
    fi
    echo "ok: $name"
}

# CP437 bytes used in the reports.
E=$'\xEE'         # ε
D=$'\xFA'         # ·
L=$'\xC4'         # ─
