// The terminal host's rules, without a system call: when to present and how often, when a
// frame must wait for the terminal to take the last one, how the PC's clock keeps to the real
// one, when a lone Esc is a key, and what input does. Everything it needs of the system goes
// through TerminalIo, so the rules run as well on a virtual terminal with a virtual clock
// (the tests and benchmarks) as on a real one (TerminalHost, terminal_host.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/host.h"
#include "host/terminal_caps.h"
#include "host/terminal_clock.h"
#include "host/terminal_decoder.h"
#include "host/terminal_frames.h"
#include "host/terminal_query.h"
#include "host/terminal_terminfo.h"

namespace host {

// Exit codes of the terminal host itself, apart from the system's own (0 finished, 1 not
// saved, 2 form definition error), so a caller can tell every cause.
constexpr int kExitCannotRun = 3;     // not a terminal, too small, settings not readable
constexpr int kExitTerminalLost = 4;  // input ended or the terminal hung up

// How long a lone Esc waits for the rest of a sequence.
constexpr Micros kEscTimeout = 50000;

struct TerminalSize {
    int cols = 0;
    int rows = 0;
};
bool too_small(const TerminalSize& size);

// What the rules need of the system: a clock, the terminal's size, its input and output, and
// a sleep that input, a signal or the output becoming writable end early.
class TerminalIo {
public:
    virtual ~TerminalIo() = default;

    // The monotonic clock.
    virtual Micros clock() = 0;
    // The terminal's size; false when it cannot be told.
    virtual bool size(TerminalSize& out) = 0;
    // Writes all of `bytes` (partial writes and interruptions are retried); false when the
    // terminal is gone.
    virtual bool write(std::string_view bytes) = 0;

    // Whether the terminal has taken what was written: it may be written to and its queue
    // has run down (Drained), it may not be written to (Blocked), or its queue is long
    // (Queued).
    enum class Output { Drained, Blocked, Queued };
    virtual Output output() = 0;

    // What ended a sleep.
    struct Ready {
        bool input = false;     // the terminal has sent something
        bool hangup = false;    // the terminal is gone
        bool writable = false;  // the output may be written to (only when watched)
    };
    // Sleeps until the terminal sends something or goes away, a signal arrives, the output
    // may be written to (when `watch_output`), or `timeout` has passed (kForever: no limit;
    // 0: only looks).
    virtual Ready sleep(Micros timeout, bool watch_output) = 0;
    // Reads what the terminal has sent: the number of bytes, 0 when nothing could be read
    // just now, -1 when the terminal is gone (its input ended or failed).
    virtual long read(std::uint8_t* buffer, std::size_t size) = 0;

    // What the signals since the last call ask for.
    struct Signals {
        bool redraw = false;  // the terminal was taken again after a stop: draw everything
        bool resized = false;
    };
    virtual Signals signals() = 0;

    // The kitty keyboard level is about to be pushed: from now on every way out pops it.
    virtual void keyboard_level_pushed() = 0;
};

class TerminalCore : public Host {
public:
    // `terminfo_keys` are the keys of the terminal's own description, which the key decoder
    // reads besides its tables.
    TerminalCore(const TerminalCaps& caps, Micros esc_timeout, TerminalIo& io,
                 const std::vector<TerminfoKey>& terminfo_keys = {});

    // The terminal has just been taken: its contents are unknown, its size is read, and the
    // start-up questions go out; their answers are awaited up to `query_timeout` (later
    // ones come in with the input).
    void begin(Micros query_timeout = 0);
    // Before the end: waits a little for the start-up round's reply if it may still be on its
    // way, so that it cannot reach the shell.
    void await_late_reply();
    // Appends the frame that stays on the terminal after the end: the picture in its own
    // colours (not through the palette entry that the end resets). Nothing when the terminal
    // is gone or the picture hidden.
    void closing_frame(std::string& out);

    Micros now() override;
    void wait(Micros deadline, bool wake_on_input) override;
    void speaker(unsigned hz) override;

    // Figures for tests and benchmarks.
    std::uint64_t bytes_written() const { return bytes_written_; }
    std::uint64_t frames_written() const { return frames_written_; }
    std::uint64_t sleeps() const { return sleeps_; }  // sleeps with a time-out other than 0
    bool showing_size_notice() const { return too_small_; }

    // The terminal's answers to the questions sent at start. They come in with the input,
    // whenever the terminal sends them; this waits for them (up to `limit` µs, at most until
    // the DA1 reply ends the round), keeping what is typed meanwhile for the PC. True when
    // the round is over.
    bool await_startup_answers(Micros limit);
    const StartupAnswers& startup_answers() const { return answers_; }

private:
    bool present(Micros t);
    bool output_drained();
    void terminal_caught_up();
    void write_out(std::string_view bytes);
    void look_for_input();
    bool take_input(Micros t);
    bool apply_events();
    void drop_event(const InputEvent& e);
    void take_startup_reply(const TerminalReply& reply);
    void handle_signals();
    void check_size();
    [[noreturn]] void terminal_lost();

    TerminalIo& io_;
    FrameMaker frames_;
    TerminalDecoder decoder_;
    bool lost_ = false;
    bool too_small_ = false;
    TerminalSize notice_size_;
    bool speaker_on_ = false;
    PcClock clock_;
    // Frames wait while the terminal is behind: bytes written since the output was last seen
    // drained, and what it waits for (writable, or its queue to run down).
    static constexpr std::size_t kDrainCheckBytes = 512;
    std::size_t unconfirmed_bytes_ = 0;
    // Where the terminal answers status reports (CSI 5 n), one is asked for after a large
    // frame, and frames wait for the answer (at most kMarkerGiveUp).
    static constexpr Micros kMarkerGiveUp = 10'000'000;
    bool status_reports_ = false;
    Micros marker_sent_ = 0;
    bool output_blocked_ = false;
    bool queue_waiting_ = false;
    std::uint64_t sleeps_ = 0;
    Micros last_input_check_ = 0;

    const TerminalCaps caps_;
    StartupAnswers answers_;
    bool kitty_pushed_ = false;
    std::uint8_t buttons_down_ = 0;  // the mouse buttons the terminal last reported down
    Micros query_sent_ = 0;  // when the start-up round went out; 0 when none did
    bool ending_ = false;
    // How long after the round a missing DA1 reply may still come, and how long the end
    // waits for it then.
    static constexpr Micros kReplyStillExpected = 1000000;
    static constexpr Micros kEndWaitsForReply = 200000;

    std::string out_;
    std::vector<InputEvent> events_;
    std::uint64_t bytes_written_ = 0;
    std::uint64_t frames_written_ = 0;
};

}  // namespace host
