#!/usr/bin/env bash
# The Windows build's tests: cross-builds apply.exe, the unit suite and console_probe with
# mingw-w64, then runs them under wine in a prefix of their own inside the build directory.
# Says SKIPPED and succeeds when the cross compiler or wine is missing (.ci/run installs them).
#   run.sh WINDOWS-BUILD-DIR LINUX-APPLY JOBS
set -euo pipefail
build=$1
linux_apply=$(readlink -f "$2")
jobs=${3:-2}

if ! command -v x86_64-w64-mingw32-g++-posix >/dev/null 2>&1; then
    echo "windows: SKIPPED: no mingw-w64 cross compiler (Debian: g++-mingw-w64-x86-64-posix)"
    exit 0
fi
if ! command -v wine >/dev/null 2>&1; then
    echo "windows: SKIPPED: no wine to run the Windows tests (Debian: wine, wine64)"
    exit 0
fi

make --no-print-directory windows-build WIN_BUILD="$build" LINUX_APPLY="$linux_apply"

export WINEPREFIX=$(readlink -f "$build")/wine
export WINEDEBUG=-all
# The first start of a prefix sets it up, which takes a while; later starts take a second.
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "windows: setting up the wine prefix $WINEPREFIX"
    # Without .NET (mono) and the HTML engine (gecko): a new prefix would offer to download
    # them, which a machine without a display or network cannot answer.
    WINEDLLOVERRIDES="mscoree=;mshtml=" wineboot -i >/dev/null 2>&1 || true
    # wineboot returns while the new prefix's services still finish their start: wait for
    # them, so the first test does not meet a prefix still being set up.
    wineserver -w >/dev/null 2>&1 || true
fi
# One wine server for all the tests, kept up between them, stopped at the end.
wineserver -p30 >/dev/null 2>&1 || true
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
ctest --test-dir "$build" --output-on-failure -j "$jobs"
