#!/usr/bin/env bash
# apply.exe under wine: the menu, the courier form typed key by key with field moves and
# edits, F10; the file is byte for byte the one the Linux build saves for the same keys, and
# the console is given back as it was.
source "$(dirname "$0")/windows_common.sh"

# The worked example with Tab, Shift-Tab, Up, Down, Ctrl-Right, Ctrl-Left, Alt-D, Ins, Del,
# Backspace and Left (the keys wine reads from tmux reliably).
drive_courier() {
    wait_for "SεLECT" 300
    text 1
    wait_for "COURiERS" 100
    text "QQ"; keys M-d                       # Alt-D clears the field
    text "ABCXDEFZ"; keys BSpace              # ABCXDEF
    keys Left Left Left Left IC; text " "     # overwrite X with a blank
    keys IC; text "y"; keys Left DC           # insert y, then delete it again
    keys Tab; text "Ann"                      # 2
    keys Down Down; text "evenings"           # 4
    keys C-Right; text "Atlantis"             # 5
    keys Tab Tab; text "non"                  # 7
    keys BTab; text "yes"                     # 6
    keys C-Left C-Right Up Down Down; text "e"   # back to 7 by way of 5 and 6
    keys F10
    wait_for "SAVεD" 100
}

start_windows
drive_courier
wait_for_end
check_console_given_back 0
check_only_file "$WIN_DIR" "ABC_DEF.APP"

SESSION=linux
new_socket
start_linux
drive_courier
wait_for_end
check_only_file "$LINUX_DIR" "ABC_DEF.APP"

cmp "$LINUX_DIR/ABC_DEF.APP" "$WIN_DIR/ABC_DEF.APP" || fail "the two builds saved different files"
LC_ALL=C grep -q "HANDL.\.\{9\}ABC DEF" "$WIN_DIR/ABC_DEF.APP" || fail "the handle line is not ABC DEF"
grep -q "GRouP #1.......none" "$WIN_DIR/ABC_DEF.APP" || fail "the group line is not none"
echo "ok: ABC_DEF.APP the same from both builds; the console given back"
