/*
 * Puts a terminal into raw mode, serves TerminalCore with system calls on it, and gives it back.
 * start() readies the wake pipe and the restore sequences before it changes the terminal;
 * finish(), which the destructor also runs, undoes that. The signal handlers get the pipe's write
 * end and sleep() polls its read end, so a signal ends a wait; signals() then passes on the flags
 * kept in restore.
 */
#include "host/terminal_host.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include "host/terminal_modes.h"
#include "host/terminal_query.h"
#include "host/terminal_restore.h"
#include "host/terminal_terminfo.h"

namespace host {

namespace {

termios raw_settings(termios t) {
    t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    // With ISIG off, Ctrl-C arrives as byte 3 instead of raising SIGINT.
    t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    t.c_cflag |= CS8;
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    return t;
}

// Sleeps in poll() until one of the descriptors is ready or `timeout` (µs) has passed. The
// time-out is rounded up to whole milliseconds, so a wait never ends before its deadline;
// signals wake it through the wake pipe, so no signal mask needs to change around it.
int sleep_in_poll(pollfd* fds, nfds_t count, Micros timeout) {
    if (timeout == kForever) return poll(fds, count, -1);
    // 1500 µs gives 2 ms, and 0 stays 0, a check without waiting. The cap keeps the cast within
    // int.
    const Micros ms = (timeout + 999) / 1000;
    return poll(fds, count, static_cast<int>(ms > 1000000000 ? 1000000000 : ms));
}

}  // namespace

Micros monotonic_micros() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<Micros>(ts.tv_sec) * 1000000 + static_cast<Micros>(ts.tv_nsec) / 1000;
}

bool terminal_size(int fd, TerminalSize& out) {
    winsize ws{};
    // A size of zero counts as unknown, and `out` is left untouched.
    if (ioctl(fd, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0) return false;
    out.cols = ws.ws_col;
    out.rows = ws.ws_row;
    return true;
}

// io_ is declared before core_, so it exists before core_ is built on it and outlives it.
TerminalHost::TerminalHost(const Options& options)
    : options_(options),
      io_(options.in_fd, options.out_fd),
      core_(options.caps, options.esc_timeout, io_, terminfo_key_entries(options.caps)) {}

TerminalHost::~TerminalHost() { finish(); }

bool TerminalHost::start(std::string& error) {
    termios saved{};
    if (tcgetattr(options_.in_fd, &saved) != 0) {
        error = "cannot read the terminal's settings";
        return false;
    }
    if (pipe(wake_pipe_) != 0) {
        error = "cannot create a pipe";
        return false;
    }
    for (int fd : wake_pipe_) {
        // Non-blocking, so that a handler never stalls on a full pipe and the drain in sleep()
        // stops at an empty one.
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
        fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    // Prepared before the handlers and raw mode, so the way back exists before anything needs it.
    if (!restore::prepare(options_.in_fd, options_.out_fd, saved, raw_settings(saved),
                          start_sequence(options_.caps) + input_modes_on(options_.caps),
                          input_modes_off(options_.caps) + end_sequence(options_.caps)) ||
        !restore::prepare_extra(kKittyPush, kKittyPop)) {
        error = "terminal sequences too long";
        return false;
    }
    if (options_.handle_signals) restore::install_handlers(wake_pipe_[1]);
    if (!restore::take()) {
        restore::remove_handlers();
        error = "cannot put the terminal into raw mode";
        return false;
    }
    io_.set_wake_fd(wake_pipe_[0]);
    started_ = true;
    core_.begin(options_.query_timeout);
    if (probe_width(core_.startup_answers()) >= 2) {
        error = wide_glyphs_refusal();
        // Nothing has been drawn: the terminal goes back as it was.
        started_ = false;
        restore::give_back();
        drop_hooks();
        return false;
    }
    return true;
}

// The late reply is awaited while the terminal is still raw.
void TerminalHost::finish() {
    if (!started_) return;
    started_ = false;
    core_.await_late_reply();
    std::string last;
    core_.closing_frame(last);
    // The last frame goes out with the restore, within its bounded time.
    restore::give_back(last);
    drop_hooks();
}

void TerminalHost::drop_hooks() {
    restore::extra_armed = 0;
    // The handlers go before the pipe closes, else one could write to a closed or reused
    // descriptor.
    restore::remove_handlers();
    io_.set_wake_fd(-1);
    for (int& fd : wake_pipe_) {
        if (fd >= 0) close(fd);
        fd = -1;
    }
}

// Loops over partial writes and waits without limit while the terminal accepts nothing. On false,
// part of the bytes may already be out.
bool PosixTerminalIo::write(std::string_view bytes) {
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(out_fd_, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN) {
                pollfd out{out_fd_, POLLOUT, 0};
                poll(&out, 1, -1);
                continue;
            }
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

TerminalIo::Output PosixTerminalIo::output() {
    pollfd out{out_fd_, POLLOUT, 0};
    if (poll(&out, 1, 0) <= 0 || (out.revents & POLLOUT) == 0) return Output::Blocked;
    int queued = 0;
    // 64 queued bytes still count as drained, 65 do not; a failed query counts as drained.
    if (ioctl(out_fd_, TIOCOUTQ, &queued) == 0 && queued > kDrainedQueue) return Output::Queued;
    return Output::Drained;
}

TerminalIo::Ready PosixTerminalIo::sleep(Micros timeout, bool watch_output) {
    pollfd fds[3] = {{in_fd_, POLLIN, 0}, {wake_fd_, POLLIN, 0}, {out_fd_, POLLOUT, 0}};
    nfds_t count = wake_fd_ >= 0 ? 2 : 1;
    // poll() takes the first `count` entries, so output is watched only when the wake pipe fills
    // the second.
    if (watch_output && count == 2) count = 3;
    Ready ready;
    if (sleep_in_poll(fds, count, timeout) <= 0) return ready;
    ready.input = (fds[0].revents & POLLIN) != 0;
    ready.hangup = (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
    if (count >= 2 && (fds[1].revents & POLLIN)) {
        char drain[64];
        // A short or failed read ends the drain: 130 bytes go as 64, 64 and 2.
        while (::read(wake_fd_, drain, sizeof drain) == static_cast<ssize_t>(sizeof drain)) {
        }
    }
    ready.writable = count == 3 && (fds[2].revents & POLLOUT) != 0;
    return ready;
}

// Returns 0 when nothing could be read for now, -1 on end of file or a real error.
long PosixTerminalIo::read(std::uint8_t* buffer, std::size_t size) {
    const ssize_t n = ::read(in_fd_, buffer, size);
    if (n > 0) return static_cast<long>(n);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return 0;
    return -1;
}

// Arms the pop that start() prepared; drop_hooks() disarms it.
void PosixTerminalIo::keyboard_level_pushed() { restore::extra_armed = 1; }

TerminalIo::Signals PosixTerminalIo::signals() {
    Signals news;
    news.redraw = restore::serve_job_control();
    if (restore::resized) {
        // Cleared before it is reported, so a later resize is seen by the next call.
        restore::resized = 0;
        news.resized = true;
    }
    return news;
}

}  // namespace host
