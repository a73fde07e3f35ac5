# Shared by the end-to-end tests: a private tmux server that is always cleaned up, and
# waits with a time limit. Source it with the path of the program as $1.
set -u

APPLY=${1:?usage: $0 path/to/apply}
APPLY=$(cd "$(dirname "$APPLY")" && pwd)/$(basename "$APPLY")
if ! command -v tmux >/dev/null 2>&1; then
    echo "SKIP: tmux is not installed, so the program cannot be run in a terminal here"
    exit 0
fi

WORK=$(mktemp -d)
SOCKETS=()
# A fresh private tmux server for each session: a server that is still going away cannot
# take a new one.
new_socket() {
    SOCKET="qvz-e2e-$$-$RANDOM-${#SOCKETS[@]}"
    SOCKETS+=("$SOCKET")
}
new_socket
cleanup() {
    for s in "${SOCKETS[@]}"; do tmux -L "$s" kill-server >/dev/null 2>&1; done
    rm -rf "$WORK"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*"
    if tmux -L "$SOCKET" has-session 2>/dev/null; then
        echo "--- screen:"
        tmux -L "$SOCKET" capture-pane -p
    fi
    exit 1
}

# Starts a detached session of the given size running a shell command in $WORK.
start_session() {
    local cols=$1 rows=$2 command=$3
    tmux -L "$SOCKET" -f /dev/null new-session -d -x "$cols" -y "$rows" -s e2e \
        "cd '$WORK' && $command" || fail "tmux could not start"
}

screen_text() { tmux -L "$SOCKET" capture-pane -p -t e2e; }

# Waits (up to $2 tenths of a second, default 50) until the screen shows the text $1.
wait_for_text() {
    local text=$1 tries=${2:-50}
    while [ "$tries" -gt 0 ]; do
        screen_text | grep -qF -- "$text" && return 0
        sleep 0.1
        tries=$((tries - 1))
    done
    fail "the screen never showed '$text'"
}

# Waits until the file $1 exists and is not empty.
wait_for_file() {
    local file=$1 tries=${2:-50}
    while [ "$tries" -gt 0 ]; do
        [ -s "$file" ] && return 0
        sleep 0.1
        tries=$((tries - 1))
    done
    fail "$file never appeared"
}

# The program run the way a user runs it, with the terminal's settings noted before and
# after, its pid kept (exec keeps it) and its exit code written down; the pane stays open.
APP_COMMAND="stty -g > before; sh -c 'echo \$\$ > pid; exec \"$APPLY\"' 2> stderr; echo \$? > code; stty -g > after; sleep 60"
