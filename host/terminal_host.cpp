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
#include "pc/host.h"
#include "pc/picture.h"

namespace host {

namespace {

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
      decoder_(options.caps.keys, options.caps.utf8, options.esc_timeout) {
    decoder_.add_terminfo_keys(terminfo_key_entries(options.caps));
}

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
    started_ = true;
    presenter_.invalidate();
    force_frame_ = true;
    check_size();
    // The questions go out now; the start waits a little for their answers (a slow link's
    // come later, with the input), so the first frame can use what they say, and a terminal
    // that cannot show the picture is refused before anything is drawn.
    answers_ = StartupAnswers();
    ending_ = false;
    query_sent_ = 0;
    const std::string query = startup_query(options_.caps);
    if (!query.empty()) {
        if (probes_width(options_.caps)) decoder_.await_cursor_report();
        write_out(query);
        query_sent_ = monotonic_micros();
        await_startup_answers(options_.query_timeout);
    }
    if (probe_width(answers_) >= 2) {
        error = wide_glyphs_refusal();
        // Nothing has been drawn: the terminal goes back as it was.
        started_ = false;
        restore::give_back();
        restore::extra_armed = 0;
        restore::remove_handlers();
        for (int& fd : wake_pipe_) {
            if (fd >= 0) close(fd);
            fd = -1;
        }
        return false;
    }
    return true;
}

bool TerminalHost::await_startup_answers(Micros limit) {
    const Micros until = monotonic_micros() + limit;
    std::vector<InputEvent> kept;
    while (!answers_.da1 && !lost_) {
        const Micros t = monotonic_micros();
        if (t >= until) break;
        pollfd fd{options_.in_fd, POLLIN, 0};
        if (sleep_in_poll(&fd, 1, until - t) <= 0 || (fd.revents & POLLIN) == 0) continue;
        std::uint8_t buffer[4096];
        const ssize_t n = read(options_.in_fd, buffer, sizeof buffer);
        if (n <= 0) break;  // the next wait finds out what happened to the terminal
        decoder_.feed(buffer, static_cast<std::size_t>(n), monotonic_micros(), events_);
        for (const InputEvent& e : events_) {
            if (e.kind == InputEvent::Kind::Reply) {
                take_startup_reply(e.reply);
            } else {
                kept.push_back(e);
            }
        }
        events_.clear();
    }
    events_.insert(events_.begin(), kept.begin(), kept.end());
    return answers_.da1;
}

// A reply to the start-up round; at its end (the DA1 reply) the host acts on the answers.
// After it, the answer to the status report sent after a large frame.
void TerminalHost::take_startup_reply(const TerminalReply& reply) {
    if (answers_.da1) {
        if (reply.type == TerminalReply::Type::Csi && reply.marker == 0 && reply.final == 'n') {
            terminal_caught_up();
        }
        return;
    }
    if (!take_reply(reply, answers_) || ending_) return;
    if (answers_.kitty && !restore::extra_armed) {
        // Armed before it is sent: a signal in between pops a level never pushed, which
        // does no harm, where the other order could leave it pushed.
        restore::extra_armed = 1;
        write_out(std::string(kKittyPush));
    }
    // The fading colour through the terminal's palette entry, where it can be read (so set).
    if (answers_.palette && options_.caps.palette_query) presenter_.use_palette(true);
    status_reports_ = answers_.status_report;
}

void TerminalHost::finish() {
    if (!started_) return;
    started_ = false;
    // A reply to the start-up round still on its way would reach the shell after the end:
    // a program that ends soon after its start waits a little for it, and acts on nothing.
    if (!lost_ && query_sent_ != 0 && !answers_.da1 && monotonic_micros() < query_sent_ + kReplyStillExpected) {
        ending_ = true;
        await_startup_answers(kEndWaitsForReply);
    }
    out_.clear();
    if (!lost_ && !too_small_) {
        capture_picture(picture_);
        // The picture that stays after the end shows its own colours, not the palette
        // entry that the end resets.
        presenter_.use_palette(false);
        presenter_.frame(picture_, out_);
    }
    // The last frame goes out with the restore, within its bounded time.
    restore::give_back(out_);
    restore::extra_armed = 0;
    restore::remove_handlers();
    for (int& fd : wake_pipe_) {
        if (fd >= 0) close(fd);
        fd = -1;
    }
}

Micros TerminalHost::now() { return clock_.pc(monotonic_micros()); }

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

// Whether the terminal has taken the frames written so far: the output is writable and
// its queue nearly empty. Checked only once enough has been written since it last was, so
// a typed key costs no extra system call.
bool TerminalHost::output_drained() {
    if (unconfirmed_bytes_ < kDrainCheckBytes) return true;
    if (marker_sent_ != 0) {
        // A status report was asked for after the last large frame: the terminal has drawn
        // everything before it once it answers (the one sure sign over a pty or a network).
        if (monotonic_micros() < marker_sent_ + kMarkerGiveUp) return false;
        marker_sent_ = 0;
    }
    output_blocked_ = false;
    queue_waiting_ = false;
    pollfd out{options_.out_fd, POLLOUT, 0};
    if (poll(&out, 1, 0) <= 0 || (out.revents & POLLOUT) == 0) {
        output_blocked_ = true;
        return false;
    }
    int queued = 0;
    if (ioctl(options_.out_fd, TIOCOUTQ, &queued) == 0 && queued > kDrainedQueue) {
        queue_waiting_ = true;
        return false;
    }
    unconfirmed_bytes_ = 0;
    return true;
}

// The terminal answered the status report sent after a large frame: it has drawn it.
void TerminalHost::terminal_caught_up() {
    if (marker_sent_ == 0) return;
    marker_sent_ = 0;
    unconfirmed_bytes_ = 0;
}

// Writes a frame of what changed, unless the terminal is still busy with the last one: then
// the frame waits, and the one written later shows the newest picture. False when nothing
// could be written.
bool TerminalHost::present(Micros t) {
    const bool changed = screen_changed();
    if (!changed && !bell_) return true;
    if (!output_drained()) return false;
    out_.clear();
    if (bell_) out_ += '\a';
    bell_ = false;
    if (!too_small_) {
        presenter_.frame(picture_, out_);
        last_picture_ = picture_;
        force_frame_ = false;
    }
    if (out_.empty()) return true;
    unconfirmed_bytes_ += out_.size();
    if (status_reports_ && unconfirmed_bytes_ >= kDrainCheckBytes && marker_sent_ == 0) {
        out_ += "\x1b[5n";
        marker_sent_ = t;
    }
    write_out(out_);
    if (lost_) terminal_lost();
    ++frames_written_;
    last_frame_ = t;
    return true;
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
    if (restore::serve_job_control()) {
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
        if (e.kind == InputEvent::Kind::Reply) {
            take_startup_reply(e.reply);
            continue;
        }
        if (too_small_) {
            drop_event(e);
            continue;
        }
        switch (e.kind) {
        case InputEvent::Kind::Key: pc::push_key(e.ch, e.scan); break;
        case InputEvent::Kind::MouseMove: pc::mouse_move_cells(e.dx, e.dy); break;
        case InputEvent::Kind::MouseButtons:
            pc::mouse_set_buttons(e.buttons);
            buttons_down_ = e.buttons;
            break;
        case InputEvent::Kind::Reply: break;  // taken above
        }
        any = true;
    }
    events_.clear();
    return any;
}

// While the size notice hides the form, input does nothing: keys ring the bell, pointer
// moves are forgotten, and of the buttons only their release goes through, so that none
// stays held down when the form comes back.
void TerminalHost::drop_event(const InputEvent& e) {
    switch (e.kind) {
    case InputEvent::Kind::Key: bell_ = true; break;
    case InputEvent::Kind::MouseMove: break;
    case InputEvent::Kind::MouseButtons:
        pc::mouse_release_buttons(e.buttons);
        buttons_down_ &= e.buttons;
        break;
    case InputEvent::Kind::Reply: break;
    }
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
    pc::input_ended(kExitTerminalLost);
}

void TerminalHost::drain_wake_pipe() {
    char drain[64];
    while (read(wake_pipe_[0], drain, sizeof drain) == static_cast<ssize_t>(sizeof drain)) {
    }
}

// Takes in what the terminal has sent, without waiting.
void TerminalHost::look_for_input() {
    pollfd fds[2] = {{options_.in_fd, POLLIN, 0}, {wake_pipe_[0], POLLIN, 0}};
    const nfds_t count = wake_pipe_[0] >= 0 ? 2 : 1;
    const int ready = poll(fds, count, 0);
    last_input_check_ = monotonic_micros();
    if (ready <= 0) return;
    if (fds[0].revents & POLLIN) {
        take_input(last_input_check_);
    } else if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
        terminal_lost();
    }
    if (count == 2 && (fds[1].revents & POLLIN)) drain_wake_pipe();
}

void TerminalHost::wait(Micros deadline, bool wake_on_input) {
    if (lost_) pc::input_ended(kExitTerminalLost);
    const Micros entered = now();
    // A wait for input shows what is new before it sleeps, whatever the rate.
    const bool for_input = wake_on_input && deadline > entered;
    bool delivered = !events_.empty() && apply_events();
    for (;;) {
        handle_signal_flags();
        const Micros t = monotonic_micros();
        if (decoder_.deadline() <= t) {
            decoder_.expire(t, events_);
            delivered = apply_events() || delivered;
        }
        if (wake_on_input && delivered) return;
        // Something waits to be shown. It is shown once real time has caught up with the PC,
        // before a wait for input, and otherwise at most once a frame time, when the terminal
        // has taken the last frame.
        bool showing = bell_ || screen_changed();
        bool held_by_rate = false;
        if (showing && !clock_.ahead()) {
            if (bell_ || for_input || t >= last_frame_ + kFrameMicros) {
                if (present(t)) showing = false;
            } else {
                held_by_rate = true;
            }
        }
        // Nothing to show, read or time: the PC's time moves on without a sleep. Not while a
        // mouse button is down: what the PC does after the wait (the key reader's wait after
        // a click) depends on whether it was let go meanwhile, in real time.
        if (!wake_on_input && !showing && decoder_.deadline() == kForever && buttons_down_ == 0 &&
            clock_.may_skip_to(t, deadline)) {
            // Input that came meanwhile is taken in, at most once a frame time.
            if (t >= last_input_check_ + kFrameMicros) look_for_input();
            clock_.skip_to(t, deadline);
            return;
        }
        // Sleep until the deadline, the end of an Esc time-out, real time catching up with the
        // PC, a frame held back by the rate, or the terminal taking the last frame; with the
        // deadline already past, only look whether input is waiting.
        Micros until = clock_.ahead() ? clock_.caught_up(t) : clock_.real_of(deadline);
        if (decoder_.deadline() < until) until = decoder_.deadline();
        if (showing && !clock_.ahead()) {
            if (held_by_rate && last_frame_ + kFrameMicros < until) until = last_frame_ + kFrameMicros;
            if (queue_waiting_ && t + kFrameMicros < until) until = t + kFrameMicros;
        }
        pollfd fds[3] = {{options_.in_fd, POLLIN, 0}, {wake_pipe_[0], POLLIN, 0}, {options_.out_fd, POLLOUT, 0}};
        nfds_t count = wake_pipe_[0] >= 0 ? 2 : 1;
        if (showing && output_blocked_ && count == 2) count = 3;
        const Micros timeout = until == kForever ? kForever : until > t ? until - t : 0;
        if (timeout != 0) ++sleeps_;
        const int ready = sleep_in_poll(fds, count, timeout);
        last_input_check_ = monotonic_micros();
        if (ready > 0) {
            if (fds[0].revents & POLLIN) {
                delivered = take_input(monotonic_micros()) || delivered;
            } else if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
                terminal_lost();
            }
            if (count >= 2 && (fds[1].revents & POLLIN)) drain_wake_pipe();
            if (count == 3 && (fds[2].revents & POLLOUT)) output_blocked_ = false;
        }
        const Micros after = monotonic_micros();
        const bool was_ahead = clock_.ahead();
        clock_.slept(t, after);
        if (wake_on_input && delivered) return;
        // Once real time has caught up, what waits is shown before the wait ends, even when
        // the sleep ran past the deadline.
        if (was_ahead) continue;
        if (clock_.pc(after) >= deadline) {
            clock_.reached(deadline, after, entered);
            return;
        }
    }
}

}  // namespace host
