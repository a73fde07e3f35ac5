#include "host/terminal_restore.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace host::restore {

volatile std::sig_atomic_t resized = 0;
volatile std::sig_atomic_t resumed = 0;
volatile std::sig_atomic_t extra_armed = 0;

namespace {

constexpr std::size_t kMaxBytes = 512;

int g_tty_fd = -1;
int g_out_fd = -1;
int g_wake_fd = -1;
termios g_saved{};
termios g_raw{};
char g_enter[kMaxBytes];
std::size_t g_enter_len = 0;
char g_leave[kMaxBytes];
std::size_t g_leave_len = 0;
constexpr std::size_t kMaxExtraBytes = 32;
char g_extra_enter[kMaxExtraBytes];
std::size_t g_extra_enter_len = 0;
char g_extra_leave[kMaxExtraBytes];
std::size_t g_extra_leave_len = 0;
volatile std::sig_atomic_t g_taken = 0;   // the terminal is in the program's settings now
volatile std::sig_atomic_t g_active = 0;  // the program holds the terminal (also while stopped)
bool g_installed = false;

// Signals that end the program: the terminal is given back, then the signal is raised again
// with its default action, so that the parent sees the true cause.
constexpr int kEndingSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGSEGV,
                                  SIGBUS,  SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};
constexpr int kAllSignals[] = {SIGTERM, SIGHUP, SIGINT,  SIGQUIT, SIGSEGV, SIGBUS,  SIGFPE,
                               SIGILL,  SIGABRT, SIGTRAP, SIGSYS, SIGTSTP, SIGCONT, SIGWINCH};
struct sigaction g_previous[sizeof(kAllSignals) / sizeof(kAllSignals[0])];

void write_all(int fd, const char* bytes, std::size_t count) {
    while (count > 0) {
        const ssize_t n = ::write(fd, bytes, count);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            return;
        }
        bytes += n;
        count -= static_cast<std::size_t>(n);
    }
}

void wake() {
    if (g_wake_fd < 0) return;
    const char byte = 1;
    const ssize_t ignored = ::write(g_wake_fd, &byte, 1);
    (void)ignored;
}

void set_default_and_raise(int sig) {
    struct sigaction dfl{};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(sig, &dfl, nullptr);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(sig);
}

// Puts the terminal's settings back without letting it go (for a stop).
void release() {
    if (!g_taken) return;
    g_taken = 0;
    if (extra_armed) write_all(g_out_fd, g_extra_leave, g_extra_leave_len);
    write_all(g_out_fd, g_leave, g_leave_len);
    tcsetattr(g_tty_fd, TCSADRAIN, &g_saved);
}

bool apply() {
    if (tcsetattr(g_tty_fd, TCSADRAIN, &g_raw) != 0) return false;
    g_taken = 1;
    write_all(g_out_fd, g_enter, g_enter_len);
    if (extra_armed) write_all(g_out_fd, g_extra_enter, g_extra_enter_len);
    return true;
}

void on_ending_signal(int sig) {
    const int saved_errno = errno;
    // CAN first: it ends any sequence that the interrupted frame left half written.
    if (g_taken) write_all(g_out_fd, "\x18", 1);
    give_back();
    set_default_and_raise(sig);
    errno = saved_errno;
}

void install(int sig, void (*handler)(int), int flags);

void on_stop(int sig) {
    const int saved_errno = errno;
    const bool was_taken = g_taken != 0;
    if (was_taken) write_all(g_out_fd, "\x18", 1);
    release();
    set_default_and_raise(sig);  // stops here until SIGCONT
    install(SIGTSTP, on_stop, SA_RESTART);
    errno = saved_errno;
}

void on_continue(int) {
    const int saved_errno = errno;
    if (g_active) {
        apply();
        resumed = 1;
    }
    wake();
    errno = saved_errno;
}

void on_resize(int) {
    const int saved_errno = errno;
    resized = 1;
    wake();
    errno = saved_errno;
}

void install(int sig, void (*handler)(int), int flags) {
    struct sigaction sa{};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = flags;
    sigaction(sig, &sa, nullptr);
}

}  // namespace

bool prepare(int tty_fd, int out_fd, const termios& saved, const termios& raw,
             std::string_view enter, std::string_view leave) {
    if (enter.size() > kMaxBytes || leave.size() > kMaxBytes) return false;
    g_tty_fd = tty_fd;
    g_out_fd = out_fd;
    g_saved = saved;
    g_raw = raw;
    std::memcpy(g_enter, enter.data(), enter.size());
    g_enter_len = enter.size();
    std::memcpy(g_leave, leave.data(), leave.size());
    g_leave_len = leave.size();
    return true;
}

bool prepare_extra(std::string_view enter, std::string_view leave) {
    if (enter.size() > kMaxExtraBytes || leave.size() > kMaxExtraBytes) return false;
    std::memcpy(g_extra_enter, enter.data(), enter.size());
    g_extra_enter_len = enter.size();
    std::memcpy(g_extra_leave, leave.data(), leave.size());
    g_extra_leave_len = leave.size();
    return true;
}

bool take() {
    if (g_tty_fd < 0 || !apply()) return false;
    g_active = 1;
    return true;
}

void give_back() {
    g_active = 0;
    const bool was_taken = g_taken != 0;
    release();
    if (was_taken) tcflush(g_tty_fd, TCIFLUSH);
}

bool taken() { return g_taken != 0; }

void install_handlers(int wake_fd) {
    g_wake_fd = wake_fd;
    for (std::size_t i = 0; i < sizeof(kAllSignals) / sizeof(kAllSignals[0]); ++i) {
        sigaction(kAllSignals[i], nullptr, &g_previous[i]);
    }
    for (int sig : kEndingSignals) install(sig, on_ending_signal, 0);
    install(SIGTSTP, on_stop, SA_RESTART);
    install(SIGCONT, on_continue, SA_RESTART);
    install(SIGWINCH, on_resize, SA_RESTART);
    g_installed = true;
}

void remove_handlers() {
    if (!g_installed) return;
    for (std::size_t i = 0; i < sizeof(kAllSignals) / sizeof(kAllSignals[0]); ++i) {
        sigaction(kAllSignals[i], &g_previous[i], nullptr);
    }
    g_installed = false;
    g_wake_fd = -1;
}

}  // namespace host::restore
