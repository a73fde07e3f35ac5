#!/usr/bin/env bash
# The program's sources use only what POSIX systems share (macOS and the BSDs included):
# whatever only Linux has lives in pc/linux_specific.*, each piece with its portable
# fallback beside it. Fails naming each use of a Linux-only call, header or macro elsewhere.
#   portable_calls.sh SOURCE-DIR
set -uo pipefail
root=${1:?usage: portable_calls.sh SOURCE-DIR}
cd "$root" || exit 2

# Calls, headers and macros of Linux (and glibc) that macOS or the BSDs lack.
linux_only='\b(ppoll|pipe2|dup3|accept4|epoll_[a-z_]+|signalfd|eventfd|timerfd_[a-z_]+|inotify_[a-z_]+|splice|vmsplice|copy_file_range|memfd_create|renameat2|statx|syncfs|sync_file_range|fallocate|prctl|getrandom|sigtimedwait|sigwaitinfo|clock_nanosleep|sched_getaffinity|sched_setaffinity|gettid|getauxval|secure_getenv|program_invocation_name|O_TMPFILE|O_PATH|O_NOATIME|FS_IOC_[A-Z_]+|TIOCGSID|__linux__)\b|#include *<(linux|asm|sys/(epoll|signalfd|eventfd|timerfd|inotify|prctl|sysmacros|sendfile|vfs|statfs|personality))[/.>]'

# The product: every folder of sources but the tests, benchmarks and fuzz targets.
dirs=()
for d in app fields console pc host program; do [ -d "$d" ] && dirs+=("$d"); done
[ ${#dirs[@]} -ge 6 ] || { echo "FAIL: the source folders are not where this check looks" >&2; exit 1; }
found=$(grep -nE "$linux_only" -r "${dirs[@]}" --include='*.cpp' --include='*.h' |
    grep -v '^pc/linux_specific\.' | grep -vE '^[^:]+:[0-9]+: *//')
if [ -n "$found" ]; then
    echo "FAIL: Linux-only calls outside pc/linux_specific.*:" >&2
    echo "$found" >&2
    exit 1
fi
echo "PASS"
