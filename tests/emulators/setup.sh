#!/usr/bin/env bash
# What the emulator tests need beyond the build: a virtual display, the four terminal
# emulators, xdotool for real key and pointer events, ImageMagick for the screenshots and a
# monospace font. Installs whatever is missing when it can (root with apt-get); otherwise says
# what is missing, and those tests report themselves as skipped.
set -u

missing=()
need() { command -v "$1" >/dev/null 2>&1 || missing+=("$2"); }
need Xvfb xvfb
need xterm xterm
need urxvt rxvt-unicode
need stterm stterm
need kitty kitty
need xdotool xdotool
need import imagemagick
[ -f /usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf ] || missing+=(fonts-dejavu-core)
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ] && command -v apt-get >/dev/null 2>&1; then
    echo "emulators: installing ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get install -y -qq "${missing[@]}" >/dev/null 2>&1 ||
        { apt-get update -qq >/dev/null 2>&1 &&
            apt-get install -y -qq "${missing[@]}" >/dev/null 2>&1; } ||
        echo "emulators: could not install ${missing[*]}; those tests will be skipped"
else
    echo "emulators: missing ${missing[*]} (Debian packages); those tests will be skipped"
fi
exit 0
