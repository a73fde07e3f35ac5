#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build.
#   run.sh BUILD corpus   each target on its committed corpus, then a short seeded run of
#                         mutations (a few seconds in all; part of make test)
#   run.sh BUILD fuzz     each target for FUZZ_SECONDS seconds (default 60), growing its
#                         working corpus in BUILD/corpus/<target>
# Exits non-zero when a target finds a crash, a memory or UB error, a leak, a hang or a
# broken property; the input that did it is kept in BUILD/artifacts/<target>/.
set -uo pipefail

build=${1:?usage: run.sh BUILD corpus|fuzz}
mode=${2:?usage: run.sh BUILD corpus|fuzz}
here=$(cd "$(dirname "$0")" && pwd)
seconds=${FUZZ_SECONDS:-60}
corpus_runs=${FUZZ_CORPUS_RUNS:-5000}

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}

shopt -s nullglob
targets=("$build"/fuzz_*)
if [ ${#targets[@]} -eq 0 ]; then
    echo "fuzz: no targets in $build" >&2
    exit 1
fi

failed=0
for binary in "${targets[@]}"; do
    name=${binary##*/fuzz_}
    seeds="$here/corpus/$name"
    artifacts="$build/artifacts/$name"
    log="$build/logs/$name-$mode.log"
    mkdir -p "$artifacts" "$build/logs" "$seeds"
    if [ "$mode" = corpus ]; then
        work=$(mktemp -d)
        args=(-runs="$corpus_runs" -seed=1)
    else
        work="$build/corpus/$name"
        mkdir -p "$work"
        args=(-max_total_time="$seconds")
    fi
    started=$(date +%s%N)
    "$binary" "${args[@]}" -timeout=10 -print_final_stats=1 \
        -artifact_prefix="$artifacts/" "$work" "$seeds" >"$log" 2>&1
    status=$?
    elapsed_ms=$(( ($(date +%s%N) - started) / 1000000 ))
    [ "$mode" = corpus ] && rm -rf "$work"
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    # libFuzzer's own average counts whole seconds: for the short corpus run, the wall clock.
    speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
    if [ "$mode" = corpus ] && [ -n "$runs" ] && [ "$elapsed_ms" -gt 0 ]; then
        speed=$(( runs * 1000 / elapsed_ms ))
    fi
    if [ $status -eq 0 ]; then
        echo "fuzz $name: ${runs:-?} executions in $((elapsed_ms / 1000)).$(printf '%03d' $((elapsed_ms % 1000))) s, $speed per second, no finding"
    else
        failed=1
        echo "fuzz $name: FINDING (exit $status) after ${runs:-?} executions; log $log" >&2
        grep -E "property broken|ERROR:|SUMMARY:|Test unit written" "$log" | head -n 8 >&2
    fi
done
exit $failed
