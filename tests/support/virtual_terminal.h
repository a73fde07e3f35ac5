// A terminal on a virtual clock, for the terminal host's rules (host::TerminalCore) without a
// pseudo-terminal: input arrives at given times, every write is kept with its time, a sleep
// moves the clock on (longer than asked, if the test says so), and the output can be made
// to lag.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "host/terminal_core.h"

class VirtualTerminal : public host::TerminalIo {
public:
    // Thrown when the host would sleep for good: nothing more will arrive.
    struct Idle {};

    struct Write {
        host::Micros at;
        std::string bytes;
    };

    // The terminal sends `bytes` at time `at`; its input ends at `at`.
    void send(host::Micros at, std::string bytes) { arrivals_.push_back({at, std::move(bytes), false}); }
    void end_input(host::Micros at) { arrivals_.push_back({at, {}, true}); }

    host::Micros oversleep = 0;  // how much longer than asked each sleep lasts
    Output output_state = Output::Drained;
    host::TerminalSize terminal_size{80, 25};
    Signals next_signals;

    std::vector<Write> writes;
    std::vector<host::Micros> sleeps;  // the time-outs slept, but for looks (0)
    int keyboard_levels_pushed = 0;

    host::Micros clock() override { return clock_; }
    bool size(host::TerminalSize& out) override {
        out = terminal_size;
        return true;
    }
    bool write(std::string_view bytes) override {
        writes.push_back({clock_, std::string(bytes)});
        return true;
    }
    Output output() override { return output_state; }
    Ready sleep(host::Micros timeout, bool watch_output) override;
    long read(std::uint8_t* buffer, std::size_t size) override;
    Signals signals() override {
        const Signals news = next_signals;
        next_signals = {};
        return news;
    }
    void keyboard_level_pushed() override { ++keyboard_levels_pushed; }

private:
    struct Arrival {
        host::Micros at;
        std::string bytes;
        bool end;
    };
    bool arrived() const { return !arrivals_.empty() && arrivals_.front().at <= clock_; }

    host::Micros clock_ = 1'000'000;
    std::deque<Arrival> arrivals_;
};
