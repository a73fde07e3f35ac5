#include "host/terminal_host.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include "host/terminal_restore.h"
#include "pc/machine.h"

namespace host {

namespace {

// The PC's clock may fall behind the real one by the time the process oversleeps its
// deadlines; past this it is set right (the PC sees a short jump forward).
constexpr Micros kMaxLag = 50000;

termios raw_settings(termios t) {
    t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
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
    if (ioctl(fd, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0) return false;
    out.cols = ws.ws_col;
    out.rows = ws.ws_row;
    return true;
}

bool too_small(const TerminalSize& size) {
    return size.cols < pc::kColumns || size.rows < pc::kRows;
}

TerminalHost::TerminalHost(const Options& options)
    : options_(options),
      presenter_(options.caps),
      decoder_(options.caps.keys, options.caps.utf8, options.esc_timeout) {}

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
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
        fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    if (!restore::prepare(options_.in_fd, options_.out_fd, saved, raw_settings(saved),
                          start_sequence(options_.caps), end_sequence(options_.caps))) {
        error = "terminal sequences too long";
        return false;
    }
    if (options_.handle_signals) restore::install_handlers(wake_pipe_[1]);
    if (!restore::take()) {
        restore::remove_handlers();
        error = "cannot put the terminal into raw mode";
        return false;
    }
    started_ = true;
    presenter_.invalidate();
    force_frame_ = true;
    check_size();
    return true;
}

void TerminalHost::finish() {
    if (!started_) return;
    started_ = false;
    if (!lost_ && !too_small_) {
        capture_picture(picture_);
        out_.clear();
        // The picture that stays after the end shows its own colours, not the palette
        // entry that the end resets.
        presenter_.stop_palette();
        presenter_.frame(picture_, out_);
        write_out(out_);
    }
    restore::give_back();
    restore::remove_handlers();
    for (int& fd : wake_pipe_) {
        if (fd >= 0) close(fd);
        fd = -1;
    }
}

Micros TerminalHost::now() { return monotonic_micros() - lag_; }

void TerminalHost::speaker(unsigned hz) {
    if (hz != 0 && !speaker_on_) bell_ = true;
    speaker_on_ = hz != 0;
}

void TerminalHost::write_out(const std::string& bytes) {
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(options_.out_fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN) {
                pollfd out{options_.out_fd, POLLOUT, 0};
                poll(&out, 1, -1);
                continue;
            }
            lost_ = true;
            return;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
        bytes_written_ += static_cast<std::uint64_t>(n);
    }
}

bool TerminalHost::screen_changed() {
    capture_picture(picture_);
    return force_frame_ || !(picture_ == last_picture_);
}

void TerminalHost::present(Micros t) {
    const bool changed = screen_changed();
    if (!changed && !bell_) return;
    out_.clear();
    if (bell_) out_ += '\a';
    bell_ = false;
    if (!too_small_) {
        presenter_.frame(picture_, out_);
        last_picture_ = picture_;
        force_frame_ = false;
    }
    if (out_.empty()) return;
    write_out(out_);
    if (lost_) terminal_lost();
    ++frames_written_;
    last_frame_ = t;
}

void TerminalHost::check_size() {
    TerminalSize size;
    if (!terminal_size(options_.out_fd, size)) return;  // size unknown: go on drawing
    presenter_.set_terminal_size(size.cols, size.rows);
    if (too_small(size)) {
        if (!too_small_ || size.cols != notice_size_.cols || size.rows != notice_size_.rows) {
            write_out(size_notice(size.cols, size.rows));
            if (lost_) terminal_lost();
        }
        too_small_ = true;
        notice_size_ = size;
    } else {
        too_small_ = false;
    }
    presenter_.invalidate();
    force_frame_ = true;
}

void TerminalHost::handle_signal_flags() {
    if (wake_pipe_[0] >= 0) {
        char drain[64];
        while (read(wake_pipe_[0], drain, sizeof drain) > 0) {
        }
    }
    if (restore::resumed) {
        restore::resumed = 0;
        decoder_.reset();
        check_size();
    }
    if (restore::resized) {
        restore::resized = 0;
        check_size();
    }
}

bool TerminalHost::apply_events() {
    bool any = false;
    for (const InputEvent& e : events_) {
        switch (e.kind) {
        case InputEvent::Kind::Key: pc::push_key(e.ch, e.scan); break;
        case InputEvent::Kind::MouseMove: pc::mouse_move_cells(e.dx, e.dy); break;
        case InputEvent::Kind::MouseButtons: pc::mouse_set_buttons(e.buttons); break;
        }
        any = true;
    }
    events_.clear();
    return any;
}

bool TerminalHost::take_input(Micros t) {
    std::uint8_t buffer[4096];
    const ssize_t n = read(options_.in_fd, buffer, sizeof buffer);
    if (n == 0) terminal_lost();
    if (n < 0) {
        if (errno == EINTR || errno == EAGAIN) return false;
        terminal_lost();
    }
    decoder_.feed(buffer, static_cast<std::size_t>(n), t, events_);
    return apply_events();
}

void TerminalHost::terminal_lost() {
    lost_ = true;
    pc::end_program(kExitTerminalLost);
}

void TerminalHost::wait(Micros deadline, bool wake_on_input) {
    if (lost_) pc::end_program(kExitTerminalLost);
    const Micros real_deadline = deadline == kForever ? kForever : deadline + lag_;
    bool delivered = false;
    for (;;) {
        handle_signal_flags();
        const Micros t = monotonic_micros();
        if (decoder_.deadline() <= t) {
            decoder_.expire(t, events_);
            delivered = apply_events() || delivered;
        }
        if (wake_on_input && delivered) return;
        const bool blocking = wake_on_input && real_deadline > t;
        bool presented = false;
        if (bell_ || blocking || t >= last_frame_ + kFrameMicros) {
            present(t);
            presented = true;
        }
        // Sleep until the deadline, the end of an Esc time-out, or a frame held back by the
        // rate; with the deadline already past, only look whether input is waiting.
        Micros until = real_deadline;
        if (decoder_.deadline() < until) until = decoder_.deadline();
        if (!presented && last_frame_ + kFrameMicros < until && screen_changed()) {
            until = last_frame_ + kFrameMicros;
        }
        pollfd fds[2] = {{options_.in_fd, POLLIN, 0}, {wake_pipe_[0], POLLIN, 0}};
        const nfds_t count = wake_pipe_[0] >= 0 ? 2 : 1;
        const Micros timeout = until == kForever ? kForever : until > t ? until - t : 0;
        if (sleep_in_poll(fds, count, timeout) > 0) {
            if (fds[0].revents & POLLIN) {
                delivered = take_input(monotonic_micros()) || delivered;
            } else if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
                terminal_lost();
            }
        }
        if (wake_on_input && delivered) return;
        const Micros after = monotonic_micros();
        if (after >= real_deadline) {
            // The PC's clock reads the deadline now: its polls of the retrace see the status
            // they waited for, however late the process woke up.
            lag_ += after - real_deadline;
            if (lag_ > kMaxLag) lag_ = 0;
            return;
        }
    }
}

}  // namespace host
