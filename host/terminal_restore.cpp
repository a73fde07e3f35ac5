#include "host/terminal_restore.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include "pc/dos_file.h"

namespace host::restore {

volatile std::sig_atomic_t resized = 0;
volatile std::sig_atomic_t extra_armed = 0;

namespace {

constexpr std::size_t kMaxBytes = 512;
// How long the way out may wait for a terminal that does not take output.
constexpr long long kEndMicros = 1000000;
// How long the child that carries left-over bytes waits for the terminal to read again.
constexpr unsigned kCourierSeconds = 300;

int g_tty_fd = -1;
int g_out_fd = -1;
int g_quick_fd = -1;  // a non-blocking description of the terminal of our own
int g_wake_fd = -1;
termios g_saved{};
termios g_raw{};
char g_enter[kMaxBytes];
std::size_t g_enter_len = 0;
char g_leave[kMaxBytes + 1];  // CAN, then the leave bytes
std::size_t g_leave_len = 0;
constexpr std::size_t kMaxExtraBytes = 32;
char g_extra_enter[kMaxExtraBytes];
std::size_t g_extra_enter_len = 0;
char g_extra_leave[kMaxExtraBytes];
std::size_t g_extra_leave_len = 0;
// The bytes of a give-back and of a take as sent: the extra pair's part with the prepared one.
char g_leave_sequence[kMaxBytes + kMaxExtraBytes];
char g_enter_sequence[kMaxBytes + kMaxExtraBytes];
volatile std::sig_atomic_t g_taken = 0;         // the terminal is in the program's settings now
volatile std::sig_atomic_t g_active = 0;        // the program holds the terminal (also while stopped)
volatile std::sig_atomic_t g_stop_pending = 0;  // SIGTSTP came and is not yet carried out
volatile std::sig_atomic_t g_resumed = 0;       // SIGCONT came: take the terminal again
bool g_installed = false;

struct sigaction g_previous[NSIG];
bool g_changed[NSIG];
// The signals the handlers hold off while one of them runs, and that the program holds off
// while it changes the terminal's state: every ending signal, the job control signals.
sigset_t g_held;

// ---- The signals ------------------------------------------------------------------------

// Every signal whose default action ends the process, real-time signals included.
bool ends_by_default(int sig) {
    switch (sig) {
    case SIGHUP: case SIGINT: case SIGQUIT: case SIGILL: case SIGTRAP: case SIGABRT:
    case SIGBUS: case SIGFPE: case SIGUSR1: case SIGSEGV: case SIGUSR2: case SIGPIPE:
    case SIGALRM: case SIGTERM: case SIGXCPU: case SIGXFSZ: case SIGVTALRM: case SIGPROF:
    case SIGSYS:
#ifdef SIGSTKFLT
    case SIGSTKFLT:
#endif
#ifdef SIGPOLL
    case SIGPOLL:  // SIGIO on Linux; where SIGIO is apart (the BSDs) it is ignored by default
#endif
#ifdef SIGPWR
    case SIGPWR:
#endif
#ifdef SIGEMT
    case SIGEMT:
#endif
#ifdef SIGLOST
#if !defined(SIGPWR) || SIGLOST != SIGPWR
    case SIGLOST:
#endif
#endif
        return true;
    default: break;
    }
#ifdef SIGRTMIN
    if (sig >= SIGRTMIN && sig <= SIGRTMAX) return true;
#endif
    return false;
}

void fill_held() {
    sigemptyset(&g_held);
    for (int sig = 1; sig < NSIG; ++sig)
        if (ends_by_default(sig)) sigaddset(&g_held, sig);
    for (int sig : {SIGTSTP, SIGCONT, SIGWINCH, SIGTTOU, SIGTTIN}) sigaddset(&g_held, sig);
}

void hold(sigset_t& previous) { sigprocmask(SIG_BLOCK, &g_held, &previous); }
void unhold(const sigset_t& previous) { sigprocmask(SIG_SETMASK, &previous, nullptr); }

void set_action(int sig, void (*handler)(int), int flags) {
    struct sigaction sa{};
    sa.sa_handler = handler;
    sa.sa_mask = g_held;
    sa.sa_flags = flags;
    sigaction(sig, &sa, nullptr);
}

void wake() {
    if (g_wake_fd < 0) return;
    const char byte = 1;
    const ssize_t ignored = ::write(g_wake_fd, &byte, 1);
    (void)ignored;
}

// ---- Bounded output ---------------------------------------------------------------------

long long micros_now() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

int wait_ms_until(long long deadline) {
    const long long left = deadline - micros_now();
    if (left <= 0) return 0;
    return static_cast<int>(left > 50000 ? 50 : (left + 999) / 1000);
}

// Writes as much of the bytes as the terminal takes before `deadline`, never blocking
// past it. Returns how many went out; `stalled` tells whether the terminal merely did not
// take more (rather than being gone).
std::size_t write_until(const char* bytes, std::size_t count, long long deadline, bool& stalled) {
    stalled = false;
    int fd = g_quick_fd;
    int old_flags = -1;
    if (fd < 0) {  // no description of our own: make the shared one non-blocking for now
        fd = g_out_fd;
        old_flags = fcntl(fd, F_GETFL);
        if (old_flags >= 0) fcntl(fd, F_SETFL, old_flags | O_NONBLOCK);
    }
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::write(fd, bytes + done, count - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) break;
        const int ms = wait_ms_until(deadline);
        if (ms == 0) {
            stalled = true;
            break;
        }
        pollfd p{fd, POLLOUT, 0};
        poll(&p, 1, ms);
    }
    if (old_flags >= 0) fcntl(fd, F_SETFL, old_flags);
    return done;
}

// Hands bytes the terminal would not take to a child process that writes them (blocking)
// once the terminal reads again, or gives up after kCourierSeconds; the program goes on
// (or ends) at once. The child has its own copy of the memory, so it writes straight
// from where the bytes are: the rest of `first`, then `second`, in order.
void hand_to_courier(const char* first, std::size_t first_len, const char* second, std::size_t second_len) {
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    const pid_t pid = _Fork();
#else
    const pid_t pid = fork();
#endif
    if (pid != 0) return;
    for (int sig = 1; sig < NSIG; ++sig) {
        if (sig == SIGKILL || sig == SIGSTOP) continue;
        struct sigaction dfl{};
        dfl.sa_handler = SIG_DFL;
        sigemptyset(&dfl.sa_mask);
        sigaction(sig, &dfl, nullptr);
    }
    // Out of the program's session, so that neither its end (the hang-up its session's
    // foreground gets when the session leader goes) nor job control stops the bytes; a
    // terminal that really goes away fails the write instead.
    setsid();
    struct sigaction ignore{};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGHUP, &ignore, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    alarm(kCourierSeconds);
    const int flags = fcntl(g_out_fd, F_GETFL);
    if (flags >= 0 && (flags & O_NONBLOCK) != 0) fcntl(g_out_fd, F_SETFL, flags & ~O_NONBLOCK);
    const char* parts[2] = {first, second};
    std::size_t lengths[2] = {first_len, second_len};
    for (int k = 0; k < 2; ++k) {
        while (lengths[k] > 0) {
            const ssize_t n = ::write(g_out_fd, parts[k], lengths[k]);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) _exit(1);
            parts[k] += n;
            lengths[k] -= static_cast<std::size_t>(n);
        }
    }
    _exit(0);
}

// Sends `first` then `second` within `deadline`; what a stalled terminal has not taken by
// then goes to the courier.
void send_until(const char* first, std::size_t first_len, const char* second, std::size_t second_len,
                long long deadline) {
    bool stalled = false;
    const std::size_t a = write_until(first, first_len, deadline, stalled);
    if (a < first_len) {
        if (stalled) hand_to_courier(first + a, first_len - a, second, second_len);
        return;
    }
    const std::size_t b = write_until(second, second_len, deadline, stalled);
    if (b < second_len && stalled) hand_to_courier(second + b, second_len - b, nullptr, 0);
}

// Waits (until the deadline) for the output to drain, then puts the saved settings back
// at once: TCSADRAIN would wait for ever on a terminal that stopped reading.
void restore_settings(long long deadline) {
    for (;;) {
        int queued = 0;
        if (ioctl(g_tty_fd, TIOCOUTQ, &queued) != 0 || queued <= 0) break;
        const int ms = wait_ms_until(deadline);
        if (ms == 0) break;
        poll(nullptr, 0, ms < 10 ? ms : 10);
    }
    tcsetattr(g_tty_fd, TCSANOW, &g_saved);
}

// Gives the terminal back within the bounded time: `first` (the end of a frame, or CAN),
// the leave bytes, the saved settings. Signals must be held or the caller a handler.
void release(const char* first, std::size_t first_len) {
    if (!g_taken) return;
    g_taken = 0;
    std::size_t n = 0;
    if (extra_armed) {
        std::memcpy(g_leave_sequence, g_extra_leave, g_extra_leave_len);
        n = g_extra_leave_len;
    }
    std::memcpy(g_leave_sequence + n, g_leave + 1, g_leave_len);
    n += g_leave_len;
    const long long deadline = micros_now() + kEndMicros;
    send_until(first, first_len, g_leave_sequence, n, deadline);
    restore_settings(deadline);
}

// Gives the terminal back for good, dropping what was typed and not read yet.
void release_for_good(const char* first, std::size_t first_len) {
    const bool was_taken = g_taken != 0;
    release(first, first_len);
    if (was_taken) tcflush(g_tty_fd, TCIFLUSH);
}

// Blocking write of the enter bytes (a resume or the start: the program is running, and an
// ending signal still ends it while this waits).
void write_enter() {
    std::memcpy(g_enter_sequence, g_enter, g_enter_len);
    std::size_t count = g_enter_len;
    if (extra_armed) {
        std::memcpy(g_enter_sequence + count, g_extra_enter, g_extra_enter_len);
        count += g_extra_enter_len;
    }
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::write(g_out_fd, g_enter_sequence + done, count - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EAGAIN) {
            pollfd p{g_out_fd, POLLOUT, 0};
            poll(&p, 1, -1);
        } else if (!(n < 0 && errno == EINTR)) {
            return;
        }
    }
}

// The raw settings (signals held by the caller). Marked as taken first, so that an ending
// signal right after always restores.
bool apply_settings() {
    g_taken = 1;
    if (tcsetattr(g_tty_fd, TCSANOW, &g_raw) != 0) {
        g_taken = 0;
        return false;
    }
    return true;
}

// Says so on standard error when the temporary file of a save cut short stays behind.
void discard_save() {
    const int error = pc::discard_unfinished_save();
    if (error == 0) return;
    const char* name = pc::unfinished_save_name();
    static const char head[] = "apply: could not remove the temporary file ";
    static const char tail[] = "\n";
    ssize_t ignored = ::write(STDERR_FILENO, head, sizeof head - 1);
    ignored = ::write(STDERR_FILENO, name, std::strlen(name));
    ignored = ::write(STDERR_FILENO, tail, sizeof tail - 1);
    (void)ignored;
}

// The signal set that holds `sig` alone.
sigset_t only(int sig) {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    return set;
}

// Lets `sig` take its default action now, with the signal held by the caller: the default
// action set (the one before goes to `previous` when asked for), the signal raised and then
// let through on its own, which delivers it here. A stop returns once continued.
void take_default_action(int sig, struct sigaction* previous = nullptr) {
    struct sigaction dfl{};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(sig, &dfl, previous);
    const sigset_t set = only(sig);
    raise(sig);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

void die_by(int sig) {
    take_default_action(sig);
    _exit(128 + sig);  // only if the signal was somehow not fatal
}

void on_ending_signal(int sig) {
    // CAN first: it ends any sequence that an interrupted frame left half written.
    release_for_good(g_leave, 1);
    g_active = 0;
    discard_save();
    die_by(sig);
}

void on_stop(int sig) {
    if (!g_active) {  // the terminal is not ours: stop as if there were no handler
        const int saved_errno = errno;
        take_default_action(sig);
        set_action(SIGTSTP, on_stop, SA_RESTART);
        errno = saved_errno;
        return;
    }
    g_stop_pending = 1;
    const int saved_errno = errno;
    wake();
    errno = saved_errno;
}

void on_continue(int) {
    // As the system does with a stop signal still pending, a continue cancels the stop.
    g_stop_pending = 0;
    g_resumed = 1;
    const int saved_errno = errno;
    wake();
    errno = saved_errno;
}

void on_resize(int) {
    resized = 1;
    const int saved_errno = errno;
    wake();
    errno = saved_errno;
}

// The stop itself, with the signals held: SIGTSTP with its default action, let through on
// its own. Returns once continued (or at once when the system drops the stop).
void stop_here() {
    sigset_t pending;
    sigpending(&pending);
    if (!sigismember(&pending, SIGCONT)) {
        take_default_action(SIGTSTP);  // stops here until SIGCONT
        const sigset_t tstp = only(SIGTSTP);
        sigprocmask(SIG_BLOCK, &tstp, nullptr);
    }
    set_action(SIGTSTP, on_stop, SA_RESTART);
}

// Resumed in the background (bg): stop again until the shell brings the program to the
// foreground, as a read or a settings change from there would.
void wait_for_foreground() {
    const pid_t owner = tcgetpgrp(g_tty_fd);
    if (owner < 0 || owner == getpgrp()) return;
    struct sigaction previous{};
    take_default_action(SIGTTOU, &previous);
    const sigset_t ttou = only(SIGTTOU);
    sigprocmask(SIG_BLOCK, &ttou, nullptr);
    sigaction(SIGTTOU, &previous, nullptr);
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
    g_leave[0] = '\x18';
    std::memcpy(g_leave + 1, leave.data(), leave.size());
    g_leave_len = leave.size();
    if (g_quick_fd >= 0) close(g_quick_fd);
    g_quick_fd = -1;
    char path[256];
    if (ttyname_r(out_fd, path, sizeof path) == 0) {
        g_quick_fd = open(path, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    }
    fill_held();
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
    if (g_tty_fd < 0) return false;
    sigset_t previous;
    hold(previous);
    const bool ok = apply_settings();
    if (ok) g_active = 1;
    unhold(previous);
    if (ok) write_enter();
    return ok;
}

void give_back(std::string_view last) {
    sigset_t previous;
    hold(previous);
    g_active = 0;
    g_stop_pending = 0;
    g_resumed = 0;
    release_for_good(last.data(), last.size());
    if (g_quick_fd >= 0) close(g_quick_fd);
    g_quick_fd = -1;
    unhold(previous);
}

bool taken() { return g_taken != 0; }

bool serve_job_control() {
    if (!g_stop_pending && !g_resumed) return false;
    sigset_t previous;
    hold(previous);
    bool redraw = false;
    bool take_again = g_resumed != 0;
    if (g_stop_pending && g_active) {
        // A session leader has no one to resume it: the system drops its stops, so it
        // keeps the terminal (started straight by a terminal, tmux, sshd or a daemon).
        if (getsid(0) != getpgrp()) {
            release("", 0);
            stop_here();
        }
        take_again = true;
    }
    g_stop_pending = 0;
    bool enter = false;
    if (take_again && g_active) {
        wait_for_foreground();
        enter = apply_settings();
        redraw = true;
    }
    unhold(previous);
    g_resumed = 0;  // the continue that ended this stop has been dealt with
    if (enter) write_enter();
    return redraw;
}

void install_handlers(int wake_fd) {
    g_wake_fd = wake_fd;
    fill_held();
    for (int sig = 1; sig < NSIG; ++sig) {
        g_changed[sig] = false;
        const bool ours = ends_by_default(sig) || sig == SIGTSTP || sig == SIGCONT || sig == SIGWINCH;
        if (!ours || sigaction(sig, nullptr, &g_previous[sig]) != 0) continue;
        // A signal ignored by whoever started the program (nohup; a launcher that must not
        // be stopped) stays ignored.
        if (g_previous[sig].sa_handler == SIG_IGN) continue;
        g_changed[sig] = true;
        if (ends_by_default(sig)) set_action(sig, on_ending_signal, 0);
    }
    if (g_changed[SIGTSTP]) set_action(SIGTSTP, on_stop, SA_RESTART);
    if (g_changed[SIGCONT]) set_action(SIGCONT, on_continue, SA_RESTART);
    if (g_changed[SIGWINCH]) set_action(SIGWINCH, on_resize, SA_RESTART);
    g_installed = true;
}

void remove_handlers() {
    if (!g_installed) return;
    for (int sig = 1; sig < NSIG; ++sig) {
        if (g_changed[sig]) sigaction(sig, &g_previous[sig], nullptr);
        g_changed[sig] = false;
    }
    g_installed = false;
    g_wake_fd = -1;
}

}  // namespace host::restore
