#!/usr/bin/env bash
# What `make bench` needs beyond the build: Google Benchmark, and dialog and whiptail as the
# peers.
# Installs whatever is missing when it can (root with apt-get); otherwise says what is missing
# and the benchmarks run without it.
set -u

missing=()
[ -f /usr/include/benchmark/benchmark.h ] || [ -f /usr/local/include/benchmark/benchmark.h ] ||
    missing+=(libbenchmark-dev)
command -v dialog >/dev/null 2>&1 || missing+=(dialog)
command -v whiptail >/dev/null 2>&1 || missing+=(whiptail)
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ] && command -v apt-get >/dev/null 2>&1; then
    echo "bench: installing ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get install -y -qq "${missing[@]}" >/dev/null 2>&1 ||
        { apt-get update -qq >/dev/null 2>&1 && apt-get install -y -qq "${missing[@]}" >/dev/null 2>&1; } ||
        echo "bench: could not install ${missing[*]}; going on without"
else
    echo "bench: missing ${missing[*]} (Debian packages); going on without"
fi
exit 0
