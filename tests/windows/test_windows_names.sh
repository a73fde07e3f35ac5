#!/usr/bin/env bash
# Handles that Windows would read as a device or that hold characters Windows forbids in a
# name: apply.exe saves a plain file under the Windows name, with the same report the Linux
# build saves under the name as built.
source "$(dirname "$0")/windows_common.sh"

save_handle() {
    local handle=$1
    wait_for "SεLECT" 300
    text 1
    wait_for "COURiERS" 100
    text "$handle"
    keys F10
    wait_for "SAVεD" 100
}

run=0
while IFS='|' read -r handle windows_name linux_name; do
    run=$((run + 1))
    rm -rf "$WIN_DIR" "$LINUX_DIR"
    mkdir "$WIN_DIR" "$LINUX_DIR"
    SESSION=win$run
    new_socket
    start_windows
    save_handle "$handle"
    wait_for_end
    check_console_given_back 0
    check_only_file "$WIN_DIR" "$windows_name"

    SESSION=linux$run
    new_socket
    start_linux
    save_handle "$handle"
    wait_for_end
    check_only_file "$LINUX_DIR" "$linux_name"
    cmp "$LINUX_DIR/$linux_name" "$WIN_DIR/$windows_name" || fail "the reports for $handle differ"
    echo "ok: $handle saved as $windows_name (Linux: $linux_name)"
done <<'CASES'
CON|_CON.APP|CON.APP
lpt1.x y|_lpt1.x_y.APP|lpt1.x_y.APP
a<b>"c?*d|a_b__c__d.APP|a<b>"c?*d.APP
CASES
