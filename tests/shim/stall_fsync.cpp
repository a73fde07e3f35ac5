// Test shim, preloaded into the real program by the fault tests: the flush of the save's
// temporary file (a name starting ".apply-") first sleeps STALL_FSYNC_MS milliseconds, as
// on a disk or network file system that stalls. Everything else goes straight through.
#include <dlfcn.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool is_temporary(int fd) {
    char link[64];
    char path[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, path, sizeof path - 1);
    if (n <= 0) return false;
    path[n] = '\0';
    const char* base = std::strrchr(path, '/');
    return base != nullptr && std::strncmp(base + 1, ".apply-", 7) == 0;
}

void stall(int fd) {
    const char* ms = std::getenv("STALL_FSYNC_MS");
    if (ms == nullptr || !is_temporary(fd)) return;
    const long total = std::atol(ms);
    timespec t{total / 1000, (total % 1000) * 1000000};
    nanosleep(&t, nullptr);  // a signal ends the stall early, as it would a real one
}

template <typename F>
F next(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int fsync(int fd) {
    static const auto real = next<int (*)(int)>("fsync");
    stall(fd);
    return real(fd);
}

extern "C" int fdatasync(int fd) {
    static const auto real = next<int (*)(int)>("fdatasync");
    stall(fd);
    return real(fd);
}
