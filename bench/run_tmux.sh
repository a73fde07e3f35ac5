#!/usr/bin/env bash
# The real program in tmux, and `dialog --form` with three fields as a peer, driven by the same
# keys: what each sends to the terminal (from tmux's copy of the pane's output) while it
# starts, opens its form, gets a 20-character word typed a key at a time and moves to the next
# field; the processor time each uses while it waits 10 s with no input; its peak memory.
# Figures to read, not a test. Usage: bench/run_tmux.sh path/to/apply
set -u

APPLY=${1:?usage: $0 path/to/apply}
APPLY=$(cd "$(dirname "$APPLY")" && pwd)/$(basename "$APPLY")
IDLE_SECONDS=${BENCH_IDLE_SECONDS:-10}
WORD=NightOwlOfTheCourier

if ! command -v tmux >/dev/null 2>&1; then
    echo "run_tmux: tmux is not installed; no figures of the real program in a terminal"
    exit 0
fi

WORK=$(mktemp -d)
SOCKET="qvz-bench-$$"
SOCKETS=()
cleanup() {
    for s in "${SOCKETS[@]}"; do
        tmux -L "$s" kill-server >/dev/null 2>&1
        rm -f "${TMUX_TMPDIR:-/tmp}/tmux-$(id -u)/$s"
    done
    rm -rf "$WORK"
}
trap cleanup EXIT

if infocmp tmux-256color >/dev/null 2>&1; then TERM_NAME=tmux-256color; else TERM_NAME=screen-256color; fi

out_bytes() { stat -c %s "$WORK/out" 2>/dev/null || echo 0; }
now_ms() { date +%s%3N; }

# Waits until the output has been still for $1 ms (at most 10 s).
settle() {
    local quiet=$1 last changed_at t
    last=$(out_bytes)
    changed_at=$(now_ms)
    local give_up=$((changed_at + 10000))
    while :; do
        sleep 0.01
        t=$(now_ms)
        local b
        b=$(out_bytes)
        if [ "$b" != "$last" ]; then
            last=$b
            changed_at=$t
        elif [ $((t - changed_at)) -ge "$quiet" ] || [ "$t" -ge "$give_up" ]; then
            return
        fi
    done
}

# Waits until more than $1 bytes have come (at most 3 s), then until the output is still.
after_change() {
    local before=$1 tries=300
    while [ "$(out_bytes)" -le "$before" ] && [ $tries -gt 0 ]; do
        sleep 0.01
        tries=$((tries - 1))
    done
    settle "${2:-60}"
}

cpu_ns() { awk '{ print $1 }' "/proc/$1/schedstat" 2>/dev/null || echo -1; }
peak_kib() { awk '/^VmHWM:/ { print $2 }' "/proc/$1/status" 2>/dev/null || echo -1; }
ms_of_ns() { awk -v n="$1" 'BEGIN { printf "%.2f", n / 1e6 }'; }

# Processor time (ms) and bytes sent while the program waits IDLE_SECONDS with no input.
idle() {
    local pid=$1 c0 c1 b0
    b0=$(out_bytes)
    c0=$(cpu_ns "$pid")
    sleep "$IDLE_SECONDS"
    c1=$(cpu_ns "$pid")
    IDLE_CPU=$(ms_of_ns $((c1 - c0)))
    IDLE_BYTES=$(($(out_bytes) - b0))
}

# run LABEL MENU_KEY FIELD_KEY COMMAND...: MENU_KEY (empty: none) opens the form, FIELD_KEY
# goes to the next field. Sets the R_* figures.
run() {
    local label=$1 menu_key=$2 field_key=$3
    shift 3
    rm -f "$WORK/out"
    SOCKET="qvz-bench-$$-$label"
    SOCKETS+=("$SOCKET")
    local command
    command=$(printf '%q ' "$@")
    # The program waits for a signal, so that the copy of its output is in place before it starts.
    tmux -L "$SOCKET" -f /dev/null new-session -d -x 80 -y 25 -s bench \
        "cd '$WORK' && tmux -L '$SOCKET' wait-for go; exec env TERM=$TERM_NAME LANG=C.UTF-8 $command" ||
        { echo "run_tmux: tmux could not start"; return 1; }
    local pid
    pid=$(tmux -L "$SOCKET" display-message -p -t bench '#{pane_pid}')
    tmux -L "$SOCKET" pipe-pane -O -t bench "cat > '$WORK/out'"
    sleep 0.2
    tmux -L "$SOCKET" wait-for -S go
    after_change 0 300
    R_START=$(out_bytes)

    R_MENU_CPU=-; R_MENU_BYTES=-
    if [ -n "$menu_key" ]; then
        idle "$pid"
        R_MENU_CPU=$IDLE_CPU; R_MENU_BYTES=$IDLE_BYTES
        local b
        b=$(out_bytes)
        tmux -L "$SOCKET" send-keys -t bench "$menu_key"
        after_change "$b" 800  # the form follows the echoed key after half a second
        R_OPEN=$(($(out_bytes) - b))
    else
        R_OPEN=-
    fi

    idle "$pid"
    R_FORM_CPU=$IDLE_CPU; R_FORM_BYTES=$IDLE_BYTES

    local typed_start i b
    typed_start=$(out_bytes)
    for ((i = 0; i < ${#WORD}; i++)); do
        b=$(out_bytes)
        tmux -L "$SOCKET" send-keys -t bench -l "${WORD:i:1}"
        after_change "$b"
    done
    R_TYPED=$(($(out_bytes) - typed_start))
    R_PER_CHAR=$(awk -v n="$R_TYPED" -v k="${#WORD}" 'BEGIN { printf "%.2f", n / k }')
    b=$(out_bytes)
    tmux -L "$SOCKET" send-keys -t bench "$field_key"
    after_change "$b"
    R_FIELD=$(($(out_bytes) - b))
    R_RSS=$(peak_kib "$pid")
    R_SHOWN=no
    tmux -L "$SOCKET" capture-pane -p -t bench | grep -qF "$WORD" && R_SHOWN=yes
    tmux -L "$SOCKET" kill-server >/dev/null 2>&1
}

declare -a ROWS=()
col() { ROWS+=("$1|$R_START|$R_OPEN|$R_PER_CHAR|$R_FIELD|$R_MENU_CPU|$R_FORM_CPU|$R_MENU_BYTES/$R_FORM_BYTES|$R_RSS|$R_SHOWN"); }

echo "run_tmux: the real program in tmux ($TERM_NAME, 80 x 25), $IDLE_SECONDS s waits, word '$WORD'"
run apply24 1 Tab env COLORTERM=truecolor "$APPLY" && col "apply, 24-bit"
run apply256 1 Tab env COLORTERM= "$APPLY" && col "apply, 256 colours"
if command -v dialog >/dev/null 2>&1; then
    run dialog "" Down dialog --form "Courier application" 12 66 3 \
        "Handle:" 1 1 "" 1 20 40 0 "Real First Name:" 2 1 "" 2 20 40 0 "Voice #:" 3 1 "" 3 20 40 0 &&
        col "dialog --form"
else
    echo "run_tmux: dialog is not installed (Debian package dialog); no peer figures"
fi

{
    echo "program|start bytes|form open bytes|bytes/typed char|next field bytes|menu idle CPU ms|form idle CPU ms|idle bytes menu/form|peak RSS KiB|word shown"
    printf '%s\n' "${ROWS[@]}"
} | column -t -s '|'
echo "(start: from exec to the screen standing still, the menu's fade included; next field:"
echo " Tab in apply, Down in dialog, whose Tab goes to the buttons)"
