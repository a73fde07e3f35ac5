#!/usr/bin/env bash
# The program builds where only a C++ compiler, CMake and make are installed: configure with
# GoogleTest and Google Benchmark hidden and the terminfo library left out, build everything
# a plain `make` builds, and check that the configuration said why there are no tests and
# that the program is there and answers.
#   build_bare.sh SOURCE-DIR CXX-COMPILER
set -euo pipefail
src=${1:?usage: build_bare.sh SOURCE-DIR CXX-COMPILER}
cxx=${2:?usage: build_bare.sh SOURCE-DIR CXX-COMPILER}
work=$(mktemp -d "${TMPDIR:-/tmp}/apply-bare-XXXXXX")
trap 'rm -rf "$work"' EXIT

fail() {
    echo "FAIL: $*" >&2
    [ -f "$work/log" ] && cat "$work/log" >&2
    exit 1
}

cmake -S "$src" -B "$work/build" -DCMAKE_CXX_COMPILER="$cxx" \
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON -DQVZ_TERMINFO=OFF \
    >"$work/log" 2>&1 || fail "configuring without GoogleTest failed"
grep -q "GoogleTest not found" "$work/log" || fail "the configuration does not say that the tests need GoogleTest"
cmake --build "$work/build" -j "${BUILD_JOBS:-2}" >"$work/log" 2>&1 || fail "building without GoogleTest failed"
[ -x "$work/build/apply" ] || fail "no program in $work/build"
[ -s "$work/build/compile_commands.json" ] || fail "no compile_commands.json in $work/build"
"$work/build/apply" --version </dev/null >/dev/null 2>&1 || fail "the program built does not run"
[ ! -e "$work/build/tests" ] || fail "tests were configured although GoogleTest is hidden"
echo "PASS"
