#!/usr/bin/env bash
# With tmux missing, CTest reports every end-to-end test as skipped, not as passed: the
# build's own test list is run by ctest with tmux hidden from PATH.
#   e2e_without_tmux.sh CTEST TESTS-BINARY-DIR
set -uo pipefail
ctest=${1:?usage: e2e_without_tmux.sh CTEST TESTS-BINARY-DIR}
tests=${2:?usage: e2e_without_tmux.sh CTEST TESTS-BINARY-DIR}
work=$(mktemp -d "${TMPDIR:-/tmp}/apply-notmux-XXXXXX")
trap 'rm -rf "$work"' EXIT

# A PATH without tmux: each directory that holds it is replaced by a copy made of links to
# everything else in it.
path=""
n=0
IFS=: read -ra dirs <<<"$PATH"
for dir in "${dirs[@]}"; do
    if [ -x "$dir/tmux" ]; then
        shadow="$work/bin$n"
        n=$((n + 1))
        mkdir "$shadow"
        for tool in "$dir"/*; do
            [ "${tool##*/}" = tmux ] || ln -s "$tool" "$shadow/"
        done
        dir=$shadow
    fi
    path="${path:+$path:}$dir"
done
if PATH=$path command -v tmux >/dev/null 2>&1; then
    echo "FAIL: tmux could not be hidden" >&2
    exit 1
fi

# The test list as the build registered it, in a directory of its own so that this run's
# logs do not disturb the run that started it.
mkdir "$work/tests"
cp "$tests/CTestTestfile.cmake" "$work/tests/"
PATH=$path "$ctest" --test-dir "$work/tests" -j 4 -L '^e2e$' >"$work/log" 2>&1
cat "$work/log"
total=$(grep -c 'Test *#[0-9]*: e2e\.' "$work/log")
skipped=$(grep -E 'Test *#[0-9]*: e2e\..*Skipped' -c "$work/log")
if [ "$total" = 0 ]; then
    echo "FAIL: no end-to-end tests were run" >&2
    exit 1
fi
if [ "$skipped" != "$total" ]; then
    echo "FAIL: $skipped of $total end-to-end tests were reported as skipped" >&2
    exit 1
fi
echo "PASS: all $total end-to-end tests skipped"
