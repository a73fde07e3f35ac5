# Shared by the terminal end-to-end tests: sessions of any size running a shell command in
# the scratch directory, and the program run the way a user runs it. Source it with the path
# of the program as $1.
set -u

source "$(dirname "${BASH_SOURCE[0]}")/e2e_common.sh"

# Starts a detached session of the given size running a shell command in $WORK.
start_session() {
    local cols=$1 rows=$2 command=$3
    tmx new-session -d -x "$cols" -y "$rows" -s "$SESSION" "cd '$WORK' && $command" ||
        fail "tmux could not start"
}

# Waits (up to $2 tenths of a second, default 50) until the file $1 exists and is not empty.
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
