#include "host/terminal_core.h"

#include "host/terminal_modes.h"
#include "pc/host.h"
#include "pc/picture.h"

namespace host {

bool too_small(const TerminalSize& size) {
    return size.cols < pc::kColumns || size.rows < pc::kRows;
}

TerminalCore::TerminalCore(const TerminalCaps& caps, Micros esc_timeout, TerminalIo& io,
                           const std::vector<TerminfoKey>& terminfo_keys)
    : io_(io), frames_(caps), decoder_(caps.keys, caps.utf8, esc_timeout), caps_(caps) {
    decoder_.add_terminfo_keys(terminfo_keys);
}

void TerminalCore::begin(Micros query_timeout) {
    frames_.invalidate();
    check_size();
    // The questions go out now; the start waits a little for their answers (a slow link's
    // come later, with the input), so the first frame can use what they say, and a terminal
    // that cannot show the picture is refused before anything is drawn.
    answers_ = StartupAnswers();
    kitty_pushed_ = false;
    ending_ = false;
    query_sent_ = 0;
    const std::string query = startup_query(caps_);
    if (!query.empty()) {
        if (probes_width(caps_)) decoder_.await_cursor_report();
        write_out(query);
        query_sent_ = io_.clock();
        await_startup_answers(query_timeout);
    }
}

// A reply to the start-up round still on its way would reach the shell after the end: a
// program that ends soon after its start waits a little for it, and acts on nothing.
void TerminalCore::await_late_reply() {
    if (!lost_ && query_sent_ != 0 && !answers_.da1 && io_.clock() < query_sent_ + kReplyStillExpected) {
        ending_ = true;
        await_startup_answers(kEndWaitsForReply);
    }
}

bool TerminalCore::await_startup_answers(Micros limit) {
    const Micros until = io_.clock() + limit;
    std::vector<InputEvent> kept;
    while (!answers_.da1 && !lost_) {
        const Micros t = io_.clock();
        if (t >= until) break;
        if (!io_.sleep(until - t, false).input) continue;
        std::uint8_t buffer[4096];
        const long n = io_.read(buffer, sizeof buffer);
        if (n <= 0) break;  // the next wait finds out what happened to the terminal
        decoder_.feed(buffer, static_cast<std::size_t>(n), io_.clock(), events_);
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
void TerminalCore::take_startup_reply(const TerminalReply& reply) {
    if (answers_.da1) {
        if (reply.type == TerminalReply::Type::Csi && reply.marker == 0 && reply.final == 'n') {
            terminal_caught_up();
        }
        return;
    }
    if (!take_reply(reply, answers_) || ending_) return;
    if (answers_.kitty && !kitty_pushed_) {
        // Armed before it is sent: a signal in between pops a level never pushed, which
        // does no harm, where the other order could leave it pushed.
        kitty_pushed_ = true;
        io_.keyboard_level_pushed();
        write_out(kKittyPush);
    }
    // The fading colour through the terminal's palette entry, where it can be read (so set).
    if (answers_.palette && caps_.palette_query) frames_.presenter().use_palette(true);
    status_reports_ = answers_.status_report;
}

void TerminalCore::closing_frame(std::string& out) {
    if (lost_ || too_small_) return;
    frames_.changed();
    frames_.presenter().use_palette(false);
    frames_.presenter().frame(frames_.picture(), out);
}

Micros TerminalCore::now() { return clock_.pc(io_.clock()); }

void TerminalCore::speaker(unsigned hz) {
    if (hz != 0 && !speaker_on_) frames_.ring();
    speaker_on_ = hz != 0;
}

void TerminalCore::write_out(std::string_view bytes) {
    if (!io_.write(bytes)) {
        lost_ = true;
        return;
    }
    bytes_written_ += bytes.size();
}

// Whether the terminal has taken the frames written so far. Asked only once enough has been
// written since it last was, so a typed key costs no extra system call.
bool TerminalCore::output_drained() {
    if (unconfirmed_bytes_ < kDrainCheckBytes) return true;
    if (marker_sent_ != 0) {
        // A status report was asked for after the last large frame: the terminal has drawn
        // everything before it once it answers (the one sure sign over a pty or a network).
        if (io_.clock() < marker_sent_ + kMarkerGiveUp) return false;
        marker_sent_ = 0;
    }
    output_blocked_ = false;
    queue_waiting_ = false;
    switch (io_.output()) {
    case TerminalIo::Output::Blocked: output_blocked_ = true; return false;
    case TerminalIo::Output::Queued: queue_waiting_ = true; return false;
    case TerminalIo::Output::Drained: break;
    }
    unconfirmed_bytes_ = 0;
    return true;
}

// The terminal answered the status report sent after a large frame: it has drawn it.
void TerminalCore::terminal_caught_up() {
    if (marker_sent_ == 0) return;
    marker_sent_ = 0;
    unconfirmed_bytes_ = 0;
}

// Writes a frame of what changed, unless the terminal is still busy with the last one: then
// the frame waits, and the one written later shows the newest picture. False when nothing
// could be written.
bool TerminalCore::present(Micros t) {
    const bool changed = frames_.changed();
    if (!changed && !frames_.bell()) return true;
    if (!output_drained()) return false;
    out_.clear();
    frames_.make(out_, !too_small_);
    if (out_.empty()) return true;
    unconfirmed_bytes_ += out_.size();
    if (status_reports_ && unconfirmed_bytes_ >= kDrainCheckBytes && marker_sent_ == 0) {
        out_ += "\x1b[5n";
        marker_sent_ = t;
    }
    write_out(out_);
    if (lost_) terminal_lost();
    ++frames_written_;
    frames_.sent(t);
    return true;
}

void TerminalCore::check_size() {
    TerminalSize size;
    if (!io_.size(size)) return;  // size unknown: go on drawing
    frames_.presenter().set_terminal_size(size.cols, size.rows);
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
    frames_.invalidate();
}

void TerminalCore::handle_signals() {
    const TerminalIo::Signals news = io_.signals();
    if (news.redraw) {
        decoder_.reset();
        check_size();
    }
    if (news.resized) check_size();
}

bool TerminalCore::apply_events() {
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
void TerminalCore::drop_event(const InputEvent& e) {
    switch (e.kind) {
    case InputEvent::Kind::Key: frames_.ring(); break;
    case InputEvent::Kind::MouseMove: break;
    case InputEvent::Kind::MouseButtons:
        pc::mouse_release_buttons(e.buttons);
        buttons_down_ &= e.buttons;
        break;
    case InputEvent::Kind::Reply: break;
    }
}

bool TerminalCore::take_input(Micros t) {
    std::uint8_t buffer[4096];
    const long n = io_.read(buffer, sizeof buffer);
    if (n < 0) terminal_lost();
    if (n == 0) return false;
    decoder_.feed(buffer, static_cast<std::size_t>(n), t, events_);
    return apply_events();
}

void TerminalCore::terminal_lost() {
    lost_ = true;
    pc::input_ended(kExitTerminalLost);
}

// Takes in what the terminal has sent, without waiting.
void TerminalCore::look_for_input() {
    const TerminalIo::Ready ready = io_.sleep(0, false);
    last_input_check_ = io_.clock();
    if (ready.input) {
        take_input(last_input_check_);
    } else if (ready.hangup) {
        terminal_lost();
    }
}

void TerminalCore::wait(Micros deadline, bool wake_on_input) {
    if (lost_) pc::input_ended(kExitTerminalLost);
    const Micros entered = now();
    // A wait for input shows what is new before it sleeps, whatever the rate.
    const bool for_input = wake_on_input && deadline > entered;
    bool delivered = !events_.empty() && apply_events();
    for (;;) {
        handle_signals();
        const Micros t = io_.clock();
        if (decoder_.deadline() <= t) {
            decoder_.expire(t, events_);
            delivered = apply_events() || delivered;
        }
        if (wake_on_input && delivered) return;
        // Something waits to be shown. It is shown once real time has caught up with the PC,
        // before a wait for input, and otherwise at most once a frame time, when the terminal
        // has taken the last frame.
        bool showing = frames_.bell() || frames_.changed();
        bool held_by_rate = false;
        if (showing && !clock_.ahead()) {
            if (frames_.due(t, for_input)) {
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
            if (held_by_rate && frames_.next_due() < until) until = frames_.next_due();
            if (queue_waiting_ && t + kFrameMicros < until) until = t + kFrameMicros;
        }
        const Micros timeout = until == kForever ? kForever : until > t ? until - t : 0;
        if (timeout != 0) ++sleeps_;
        const TerminalIo::Ready ready = io_.sleep(timeout, showing && output_blocked_);
        last_input_check_ = io_.clock();
        if (ready.input) {
            delivered = take_input(io_.clock()) || delivered;
        } else if (ready.hangup) {
            terminal_lost();
        }
        if (ready.writable) output_blocked_ = false;
        const Micros after = io_.clock();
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
