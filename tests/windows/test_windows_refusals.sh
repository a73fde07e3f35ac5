#!/usr/bin/env bash
# apply.exe refuses to run where it cannot, with a clear message and exit code 3: without a
# console (standard input and output redirected) and in a console window under 80 x 25; it
# answers --version without a console.
source "$(dirname "$0")/windows_common.sh"

out=$(cd "$WIN_DIR" && wine "$APPLY" </dev/null 2>"$WORK/stderr" | cat; echo "status ${PIPESTATUS[0]}")
grep -q "status 3" <<<"$out" || fail "without a console: $out"
grep -q "must be a console" "$WORK/stderr" || fail "no message without a console: $(cat "$WORK/stderr")"

version=$(wine "$APPLY" --version 2>&1 | tr -d '\r')
[[ $version == "apply "* ]] || fail "--version printed: $version"

rm -f "$WORK/status"
tmx new-session -d -s "$SESSION" -x 70 -y 20 -c "$WIN_DIR" \
    "env LANG=C.UTF-8 WINEDEBUG=-all WINEPREFIX='$WINEPREFIX' wine '$APPLY' 2>'$WORK/stderr'; echo \$? >'$WORK/status'" ||
    fail "tmux could not start"
wait_for_end
[ "$(cat "$WORK/status")" = 3 ] || fail "in a 70 x 20 window: exit status $(cat "$WORK/status")"
grep -q "70 x 20; it needs at least 80 x 25" "$WORK/stderr" || fail "no size message: $(cat "$WORK/stderr")"
[ -z "$(ls -A "$WIN_DIR")" ] || fail "files left behind: $(ls -A "$WIN_DIR" | tr '\n' ' ')"
echo "ok: refused without a console and in a small window; --version answered"
