# Shared by every end-to-end test: the program's path (the script's first argument), a
# scratch directory, a private tmux server that is always cleaned up, keys and text sent to
# the session named $SESSION (default e2e), and waits with a time limit. Sourced by the
# tmux_helpers.sh, form_common.sh and fault_common.sh libraries.

if [ $# -lt 1 ] || [ ! -x "$1" ]; then
    echo "usage: $0 path-to-apply" >&2
    exit 2
fi
APPLY=$(readlink -f "$1")
# Exit code 77 tells CTest that the test was skipped (SKIP_RETURN_CODE), not passed.
if ! command -v tmux >/dev/null 2>&1; then
    echo "e2e: SKIPPED: tmux is needed to run the program in a terminal and was not found (install the tmux package)" >&2
    exit 77
fi

SESSION=${SESSION:-e2e}
WORK=$(mktemp -d "${TMPDIR:-/tmp}/apply-e2e-XXXXXX")
printf 'set -g remain-on-exit on\nset -g status off\nset -g escape-time 0\n' >"$WORK/tmux.conf"

# A fresh private tmux server for each session: a server that is still going away cannot
# take a new one. Its socket lives in the scratch directory, so nothing is left in tmux's
# own socket directory (a killed server does not remove its socket).
SOCKETS=()
new_socket() {
    SOCKET="$WORK/tmux-${#SOCKETS[@]}.sock"
    SOCKETS+=("$SOCKET")
}
new_socket
tmx() { tmux -S "$SOCKET" -f "$WORK/tmux.conf" "$@"; }

cleanup() {
    local s
    for s in "${SOCKETS[@]}"; do tmux -S "$s" kill-server >/dev/null 2>&1 || true; done
    if [ -n "${CLEANUP_EXTRA:-}" ]; then eval "$CLEANUP_EXTRA"; fi
    rm -rf "$WORK"
}
trap cleanup EXIT

screen_text() { tmx capture-pane -p -t "$SESSION"; }
# Named keys (tmux key names) and literal text.
keys() { tmx send-keys -t "$SESSION" "$@"; }
text() { tmx send-keys -t "$SESSION" -l -- "$1"; }

fail() {
    echo "FAIL: $*" >&2
    echo "--- screen:" >&2
    screen_text >&2 2>/dev/null || true
    if [ -s "$WORK/stderr" ]; then
        echo "--- standard error of the program:" >&2
        cat "$WORK/stderr" >&2
    fi
    if [ -n "${RUN_DIR:-}" ]; then
        echo "--- files in the run directory:" >&2
        ls -la "$RUN_DIR" >&2 2>/dev/null || true
    fi
    exit 1
}

# Waits (up to $2 tenths of a second, default 100) until the screen shows the text $1.
wait_for() {
    local tries=${2:-100}
    while [ "$tries" -gt 0 ]; do
        if screen_text | grep -qF -- "$1"; then return 0; fi
        sleep 0.1
        tries=$((tries - 1))
    done
    fail "the screen never showed: $1"
}
