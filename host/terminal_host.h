// The terminal host: runs the emulated PC in a real terminal. This is the shell of system
// calls around the rules of TerminalCore (terminal_core.h): raw mode and the terminal given
// back on every way out, the wake pipe of the signal handlers, and poll(), read() and write()
// on the terminal.
#pragma once

#include <cstdint>
#include <string>

#include "host/host.h"
#include "host/terminal_caps.h"
#include "host/terminal_core.h"

namespace host {

// The size of the terminal behind `fd`; false when it cannot be told.
bool terminal_size(int fd, TerminalSize& out);

// The monotonic clock, in microseconds.
Micros monotonic_micros();

// TerminalIo on the terminal's descriptors.
class PosixTerminalIo : public TerminalIo {
public:
    PosixTerminalIo(int in_fd, int out_fd) : in_fd_(in_fd), out_fd_(out_fd) {}

    // The read end of the pipe that the signal handlers write to (-1: none).
    void set_wake_fd(int fd) { wake_fd_ = fd; }

    Micros clock() override { return monotonic_micros(); }
    bool size(TerminalSize& out) override { return terminal_size(out_fd_, out); }
    bool write(std::string_view bytes) override;
    Output output() override;
    Ready sleep(Micros timeout, bool watch_output) override;
    long read(std::uint8_t* buffer, std::size_t size) override;
    Signals signals() override;
    void keyboard_level_pushed() override;

private:
    // Above this many bytes in the terminal's output queue a frame waits.
    static constexpr int kDrainedQueue = 64;

    int in_fd_;
    int out_fd_;
    int wake_fd_ = -1;
};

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

    Micros now() override { return core_.now(); }
    void wait(Micros deadline, bool wake_on_input) override { core_.wait(deadline, wake_on_input); }
    void speaker(unsigned hz) override { core_.speaker(hz); }

    // Figures for tests and benchmarks.
    std::uint64_t bytes_written() const { return core_.bytes_written(); }
    std::uint64_t frames_written() const { return core_.frames_written(); }
    std::uint64_t sleeps() const { return core_.sleeps(); }  // waits in poll() with a time-out other than 0
    bool showing_size_notice() const { return core_.showing_size_notice(); }

    // The terminal's answers to the questions sent at start (TerminalCore).
    bool await_startup_answers(Micros limit) { return core_.await_startup_answers(limit); }
    const StartupAnswers& startup_answers() const { return core_.startup_answers(); }

private:
    // After the terminal is given back: the kitty pop disarmed, the signal handlers and the
    // wake-up pipe gone.
    void drop_hooks();

    Options options_;
    PosixTerminalIo io_;
    TerminalCore core_;
    bool started_ = false;
    int wake_pipe_[2] = {-1, -1};
};

}  // namespace host
