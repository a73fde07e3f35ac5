#!/usr/bin/env bash
# The real program in one real terminal emulator under a virtual display of its own, typed at
# with real key and pointer events (XTEST, through xdotool) from scenario.txt. Checks the saved
# report byte for byte, the exit code, the terminal's settings before and after, that once
# the program has ended the cursor stands on row 12, column 1 and the terminal reports
# neither the pointer nor application-mode cursor keys, and judges a screenshot of the menu,
# the filled form and the closing screen (screen_check). Screenshots and figures stay in
# OUTDIR/EMULATOR/.
#
#   run_emulator.sh APPLY SCREEN_CHECK OUTDIR EMULATOR
#
# EMULATOR is xterm, urxvt, st or kitty. CASES (comma-separated) picks the optional cases of
# the scenario; unset, each emulator runs the ones listed below, "all" runs every case.
# Exit 0 passed, 1 failed, 77 skipped (no display server, no xdotool, the emulator missing or
# unable to open its window), with the reason on the last line.
set -u

if [ $# -ne 4 ]; then
    echo "usage: $0 APPLY SCREEN_CHECK OUTDIR EMULATOR" >&2
    exit 2
fi
APPLY=$(readlink -f "$1")
CHECK=$(readlink -f "$2")
EMU=$4
OUT=$3/$EMU
HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
SCENARIO=$HERE/scenario.txt

# The optional cases each emulator runs by default. None of the four keeps F10 for itself;
# urxvt and kitty save with Esc 0 instead, so that both ways are taken.
default_cases() {
    case $1 in
    xterm | st) echo "blocks,click,erase,fold,insdel,mouse,resize" ;;
    urxvt | kitty) echo "blocks,click,erase,esc-digit,fold,insdel,mouse,resize" ;;
    esac
}
ALL_CASES=$({ echo blocks; sed -n 's/^\[-\{0,1\}\([a-z0-9-]*\)\].*/\1/p' "$SCENARIO"; } | sort -u | paste -sd, -)
CASES=${CASES-$(default_cases "$EMU")}
[ "$CASES" = all ] && CASES=$ALL_CASES

say() { echo "$EMU: $*"; }
skip() {
    say "SKIPPED: $*"
    exit 77
}

case $EMU in
xterm) BIN=xterm ;;
urxvt) BIN=urxvt ;;
st) BIN=stterm ;;
kitty) BIN=kitty ;;
*)
    echo "unknown emulator $EMU (xterm, urxvt, st, kitty)" >&2
    exit 2
    ;;
esac
for tool in Xvfb xdotool import convert; do
    command -v $tool >/dev/null 2>&1 || skip "$tool not found (tests/emulators/setup.sh installs it)"
done
if ! command -v $BIN >/dev/null 2>&1; then
    [ $EMU = st ] && command -v st >/dev/null 2>&1 && BIN=st || skip "$BIN not found (tests/emulators/setup.sh installs it)"
fi

WORK=$(mktemp -d "${TMPDIR:-/tmp}/apply-emulator-$EMU-XXXXXX")
RUN=$WORK/run
mkdir -p "$RUN" "$WORK/home" "$OUT"
rm -f "$OUT"/*.png "$OUT"/checks.txt "$OUT"/steps.txt
PIDS=()
cleanup() {
    local p
    for p in "${PIDS[@]}"; do kill "$p" 2>/dev/null; done
    sleep 0.3
    for p in "${PIDS[@]}"; do kill -0 "$p" 2>/dev/null && kill -KILL "$p" 2>/dev/null; done
    [ -n "${KEEP_WORK:-}" ] || rm -rf "$WORK"  # KEEP_WORK=1 keeps the scratch directory
}
trap cleanup EXIT

fail() {
    say "FAIL: $*"
    for f in stderr emulator.log; do
        [ -s "$WORK/$f" ] && { echo "--- $f:"; tail -20 "$WORK/$f"; }
    done
    [ -n "${WIN:-}" ] && timeout 10 import -window "$WIN" "$OUT/failure.png" 2>/dev/null &&
        echo "--- the window at the failure: $OUT/failure.png"
    exit 1
}

# A display of our own: Xvfb picks a free number and writes it to the file once it is ready.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$WORK/display" >"$WORK/xvfb.log" 2>&1 &
PIDS+=($!)
for _ in $(seq 100); do [ -s "$WORK/display" ] && break; sleep 0.1; done
[ -s "$WORK/display" ] || skip "Xvfb did not start: $(tail -1 "$WORK/xvfb.log")"
export DISPLAY=:$(head -1 "$WORK/display")

# Inside the emulator: the terminal's settings before and after, the program in an empty
# directory, its exit code, then a short raw read of whatever the terminal sends when the
# harness types and moves the pointer after the end.
cat >"$WORK/wrapper.sh" <<EOF
cd '$RUN' || exit 1
stty size > '$WORK/size'
env > '$WORK/env'
stty -g > '$WORK/before'
'$APPLY' 2> '$WORK/stderr'
echo \$? > '$WORK/code'
stty -g > '$WORK/after'
stty raw -echo min 0 time 20
while [ ! -e '$WORK/probe-go' ]; do sleep 0.1; done
printf '\033[6n'
: > '$WORK/probe-ready'
cat > '$WORK/probe'
: > '$WORK/probe-done'
stty "\$(cat '$WORK/before')"
exec sleep 600
EOF

NAME=qvz$$
FONT='DejaVu Sans Mono'
case $EMU in
xterm) CMD=(xterm -name $NAME -geometry 80x25 -fa "$FONT" -fs 11 -e sh "$WORK/wrapper.sh") ;;
urxvt) CMD=(urxvt -name $NAME -geometry 80x25 -fn "xft:$FONT:pixelsize=15" -e sh "$WORK/wrapper.sh") ;;
st) CMD=($BIN -n $NAME -g 80x25 -f "$FONT:pixelsize=15" -e sh "$WORK/wrapper.sh") ;;
kitty) CMD=(kitty --config NONE --name $NAME -o "font_family=$FONT" -o font_size=11
    -o initial_window_width=80c -o initial_window_height=25c -o remember_window_size=no
    -o confirm_os_window_close=0 -o enable_audio_bell=no sh "$WORK/wrapper.sh") ;;
esac
# A plain environment, as a user's desktop gives it: a UTF-8 locale and 24-bit colour; each
# emulator sets its own TERM. kitty draws with OpenGL, which Xvfb only has in software.
env -i PATH="$PATH" HOME="$WORK/home" DISPLAY="$DISPLAY" LANG=C.UTF-8 LC_ALL=C.UTF-8 \
    COLORTERM=truecolor XDG_CONFIG_HOME="$WORK/home/.config" XDG_CACHE_HOME="$WORK/home/.cache" \
    XDG_RUNTIME_DIR="$WORK/home" LIBGL_ALWAYS_SOFTWARE=1 \
    "${CMD[@]}" >"$WORK/emulator.log" 2>&1 &
EMU_PID=$!
PIDS+=($EMU_PID)

WIN=
for _ in $(seq 150); do
    WIN=$(xdotool search --onlyvisible --classname "^$NAME\$" 2>/dev/null | tail -1)
    [ -n "$WIN" ] && break
    kill -0 $EMU_PID 2>/dev/null || skip "$BIN ended without opening a window: $(tail -1 "$WORK/emulator.log")"
    sleep 0.1
done
[ -n "$WIN" ] || skip "$BIN opened no window in 15 s: $(tail -1 "$WORK/emulator.log")"
for _ in $(seq 100); do [ -s "$WORK/before" ] && break; sleep 0.1; done
[ -s "$WORK/before" ] || fail "the shell inside $BIN never ran"
read -r ROWS COLS <"$WORK/size"
[ "$COLS" -ge 80 ] && [ "$ROWS" -ge 25 ] || fail "the terminal is $COLS x $ROWS, not 80 x 25 or larger"
# Without a window manager the focus is set directly; a window that is still being mapped
# may not take it at once.
for _ in $(seq 50); do
    xdotool windowfocus "$WIN" 2>/dev/null
    [ "$(xdotool getwindowfocus 2>/dev/null)" = "$WIN" ] && break
    sleep 0.1
done
[ "$(xdotool getwindowfocus)" = "$WIN" ] || fail "the window did not take the keyboard focus"
say "window $WIN on display $DISPLAY, $COLS x $ROWS, cases: ${CASES:-none}"

# Cell size and padding, first from the window's size and then, after the first screenshot,
# from screen_check's fit to the picture.
eval "$(xdotool getwindowgeometry --shell "$WIN")"
CW=$((WIDTH / COLS)) CH=$((HEIGHT / ROWS)) OX=0 OY=0
PX=0 PY=0

# A gesture counts only while the program waits in its key read (each read puts the pointer
# back in the middle), so every pointer step waits for the keys before it to be handled.
pointer() {
    sleep 0.4
    xdotool mousemove --window "$WIN" $((OX + PX * CW + CW / 2)) $((OY + PY * CH + CH / 2))
    sleep 0.5
}

PASS=1
shot() {
    local name=$1
    sleep 0.5
    import -window "$WIN" "$OUT/$name.png" || fail "no screenshot of the $name"
    convert "$OUT/$name.png" -depth 8 "ppm:$WORK/$name.ppm" || fail "cannot read the $name screenshot"
    local result
    result=$(SCREEN_GRID=${GRID:-} "$CHECK" shot "$SCENARIO" "$CASES" "$WORK/env" "$EMU" "$name" "$WORK/$name.ppm")
    local status=$?
    echo "$result" | tee -a "$OUT/checks.txt" | sed "s/^/$EMU: /"
    [ $status -eq 0 ] || PASS=0
    if [ "$name" = menu ]; then
        read -r CW CH OX OY < <(echo "$result" | sed -n 's/.*cell \([0-9]*\)x\([0-9]*\) px at +\([0-9]*\)+\([0-9]*\);.*/\1 \2 \3 \4/p')
        GRID="$CW $CH $OX $OY"
    fi
}

in_case() {
    local name=$1 negated=0
    [ "${name:0:1}" = - ] && negated=1 name=${name:1}
    case ",$CASES," in
    *",$name,"*) [ $negated = 0 ] ;;
    *) [ $negated = 1 ] ;;
    esac
}

# The fade and the menu's first prompt.
sleep 2
while IFS= read -r line; do
    case $line in '' | '#'*) continue ;; esac
    if [[ $line =~ ^\[(-?[a-z0-9-]+)\]\ (.*)$ ]]; then
        in_case "${BASH_REMATCH[1]}" || continue
        line=${BASH_REMATCH[2]}
    fi
    verb=${line%% *}
    rest=${line#"$verb"}
    rest=${rest# }
    case $verb in
    shot) shot "$rest" ;;
    type) xdotool type --delay 40 -- "$rest" ;;
    key)
        # shellcheck disable=SC2086
        xdotool key --delay 40 $rest
        ;;
    point)
        # Into the window first, then onto the cell: a terminal may not report the motion
        # that brings the pointer in.
        read -r PX PY <<<"$rest"
        PX=$((PX + 2)) PY=$((PY + 2))
        pointer
        PX=$((PX - 2)) PY=$((PY - 2))
        pointer
        ;;
    move)
        read -r dx dy <<<"$rest"
        PX=$((PX + dx)) PY=$((PY + dy))
        pointer
        ;;
    click)
        sleep 0.4
        xdotool click 1
        sleep 0.5
        ;;
    pause) sleep "$(awk "BEGIN { print $rest / 1000 }")" ;;
    resize)
        # Back to the full size exactly as the window was opened; smaller by whole cells.
        read -r cols rows <<<"$rest"
        if [ "$cols" -ge "$COLS" ] && [ "$rows" -ge "$ROWS" ]; then
            xdotool windowsize "$WIN" "$WIDTH" "$HEIGHT"
        else
            xdotool windowsize "$WIN" $((WIDTH - (COLS - cols) * CW)) $((HEIGHT - (ROWS - rows) * CH))
        fi
        ;;
    end)
        for _ in $(seq 100); do [ -s "$WORK/code" ] && break; sleep 0.1; done
        [ -s "$WORK/code" ] || fail "the program did not end"
        ;;
    *) fail "unknown step in the scenario: $line" ;;
    esac
    # STEP_SHOTS=1: a picture after every step, for finding where a run goes wrong.
    if [ -n "${STEP_SHOTS:-}" ]; then
        STEP=$((${STEP:-0} + 1))
        sleep 0.3
        import -window "$WIN" "$OUT/step-$(printf %02d $STEP).png"
        echo "$STEP: $line" >>"$OUT/steps.txt"
    fi
done <"$SCENARIO"

# The end: exit code, settings, the one report, and a terminal that is back in its own modes.
code=$(cat "$WORK/code")
[ "$code" = 0 ] || fail "exit code $code, expected 0: $(cat "$WORK/stderr")"
"$CHECK" report >"$WORK/expected"
[ "$(ls -A "$RUN")" = ABC_DEF.APP ] || fail "expected exactly the file ABC_DEF.APP, found: $(ls -A "$RUN" | tr '\n' ' ')"
if ! cmp -s "$WORK/expected" "$RUN/ABC_DEF.APP"; then
    diff <(od -c "$WORK/expected") <(od -c "$RUN/ABC_DEF.APP") | head -20
    diff <(tr -d '\r' <"$WORK/expected" | iconv -f CP437 -t UTF-8) <(tr -d '\r' <"$RUN/ABC_DEF.APP" | iconv -f CP437 -t UTF-8) | head -20
    fail "ABC_DEF.APP differs from the report the answers must give"
fi
for _ in $(seq 50); do [ -s "$WORK/after" ] && break; sleep 0.1; done
[ -s "$WORK/after" ] || fail "the shell did not go on after the program"
cmp -s "$WORK/before" "$WORK/after" || fail "stty -g differs after the end: $(cat "$WORK/before") / $(cat "$WORK/after")"
: >"$WORK/probe-go"
for _ in $(seq 50); do [ -e "$WORK/probe-ready" ] && break; sleep 0.1; done
[ -e "$WORK/probe-ready" ] || fail "the raw read after the end did not start"
PX=$((PX + 3)) PY=$((PY + 3))
pointer
xdotool click 1
xdotool key --delay 40 x Up Escape
for _ in $(seq 100); do [ -e "$WORK/probe-done" ] && break; sleep 0.1; done
[ -e "$WORK/probe-done" ] || fail "the raw read after the end did not finish"
if [ "$(od -An -c "$WORK/probe" | tr -s ' ')" != "$(printf '\033[12;1Rx\033[A\033' | od -An -c | tr -s ' ')" ]; then
    fail "after the end the terminal sent $(od -An -c "$WORK/probe" | tr -s ' ') for a cursor position query, a pointer move, a click, x, Up and Esc; expected 033 [ 1 2 ; 1 R x 033 [ A 033 (the cursor on row 12, column 1; no pointer reports; normal cursor keys)"
fi
[ $PASS = 1 ] || fail "a screenshot shows a rendering fault (figures above; pictures in $OUT)"
say "PASS (report, exit code, terminal settings and modes, screenshots in $OUT)"
exit 0
