// The terminal host: runs the emulated PC in a real terminal. Raw mode, reading and decoding
// what the terminal sends during every wait, sleeping in poll() while nothing happens, frames
// at most once per 1/70 s and always before blocking for input, and the terminal given back
// on every way out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/terminal_clock.h"
#include "host/terminal_caps.h"
#include "host/terminal_decoder.h"
#include "host/terminal_presenter.h"
#include "host/terminal_query.h"

namespace host {

// Exit codes of the terminal host itself, apart from the system's own (0 finished, 1 not
// saved, 2 form definition error), so a caller can tell every cause.
constexpr int kExitCannotRun = 3;     // not a terminal, too small, settings not readable
constexpr int kExitTerminalLost = 4;  // input ended or the terminal hung up

// How long a lone Esc waits for the rest of a sequence.
constexpr Micros kEscTimeout = 50000;
// The shortest time between two frames (the VGA's 70 Hz).
constexpr Micros kFrameMicros = 1000000 / 70;

struct TerminalSize {
    int cols = 0;
    int rows = 0;
};
// The size of the terminal behind `fd`; false when it cannot be told.
bool terminal_size(int fd, TerminalSize& out);
bool too_small(const TerminalSize& size);

// The monotonic clock, in microseconds.
Micros monotonic_micros();

class TerminalHost : public Host {
public:
    struct Options {
        int in_fd = 0;
        int out_fd = 1;
        TerminalCaps caps;
        Micros esc_timeout = kEscTimeout;
        // How long the start waits for the terminal's answers (terminal_query.h); an answer
        // that comes later is still taken.
        Micros query_timeout = 500'000;
        bool handle_signals = true;
    };

    explicit TerminalHost(const Options& options);
    ~TerminalHost() override;
    TerminalHost(const TerminalHost&) = delete;
    TerminalHost& operator=(const TerminalHost&) = delete;

    // Takes the terminal. False, with a message for the user, when it cannot.
    bool start(std::string& error);
    // Shows the PC's last picture and gives the terminal back. Safe to call again.
    void finish();

    Micros now() override;
    void wait(Micros deadline, bool wake_on_input) override;
    void speaker(unsigned hz) override;

    // Figures for tests and benchmarks.
    std::uint64_t bytes_written() const { return bytes_written_; }
    std::uint64_t frames_written() const { return frames_written_; }
    std::uint64_t sleeps() const { return sleeps_; }  // waits in poll() with a time-out other than 0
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
    void drain_wake_pipe();
    void look_for_input();
    bool screen_changed();
    void write_out(const std::string& bytes);
    bool take_input(Micros t);
    bool apply_events();
    void drop_event(const InputEvent& e);
    void take_startup_reply(const TerminalReply& reply);
    void handle_signal_flags();
    void check_size();
    [[noreturn]] void terminal_lost();

    Options options_;
    Presenter presenter_;
    TerminalDecoder decoder_;
    bool started_ = false;
    bool lost_ = false;
    bool too_small_ = false;
    TerminalSize notice_size_;
    int wake_pipe_[2] = {-1, -1};

    Picture picture_;
    Picture last_picture_;
    bool force_frame_ = true;
    bool bell_ = false;
    bool speaker_on_ = false;
    Micros last_frame_ = 0;
    PcClock clock_;
    // Frames wait while the terminal is behind: bytes written since the output was last seen
    // drained, and what it waits for (writable, or its queue to run down).
    static constexpr std::size_t kDrainCheckBytes = 512;
    static constexpr int kDrainedQueue = 64;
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

    StartupAnswers answers_;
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
