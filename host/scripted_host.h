// The scripted host: keys and mouse changes come from a script, time is a virtual clock
// (a 500 ms delay costs no real time, but the clock moves on by 500 ms), and a test can see
// everything the PC shows. Every test below the end-to-end level runs on it.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

#include "host/host.h"

namespace host {

// Thrown when the program waits for input and the script has none left.
struct ScriptEnded {};

// One step of a script. Steps are taken one at a time, each when the PC waits for input;
// a step's `delay` of virtual time passes before it arrives.
struct ScriptStep {
    enum class Kind { Key, MouseMove, MouseButtons, Callback } kind = Kind::Key;
    std::uint8_t ch = 0;
    std::uint8_t scan = 0;
    int dx = 0, dy = 0;
    std::uint8_t buttons = 0;
    Micros delay = 0;
    std::function<void()> callback;
};

class ScriptedHost : public Host {
public:
    Micros now() override { return clock_; }
    void wait(Micros deadline, bool wake_on_input) override;
    void speaker(unsigned hz) override;

    // Script building. Characters are CP437 bytes with their usual scan codes.
    ScriptedHost& key(std::uint8_t ch, std::uint8_t scan);
    ScriptedHost& type(std::string_view text);
    ScriptedHost& extended(std::uint8_t scan);  // a 0 byte and the scan code
    ScriptedHost& mouse_move(int dx, int dy);   // pointer moved by cells
    ScriptedHost& mouse_buttons(std::uint8_t buttons);
    ScriptedHost& pause(Micros us);             // time passes before the next step
    ScriptedHost& then(std::function<void()> callback);  // runs at the PC's next input wait

    bool script_done() const { return script_.empty(); }
    void advance(Micros us) { clock_ += us; }

    // What the host has seen.
    Micros waited_for_input = 0;  // virtual time spent waiting for input
    unsigned bells = 0;           // times the speaker was switched on
    std::uint64_t waits = 0;

private:
    ScriptedHost& add(ScriptStep step);
    void deliver(ScriptStep& step);

    Micros clock_ = 0;
    Micros pending_pause_ = 0;
    unsigned speaker_hz_ = 0;
    std::deque<ScriptStep> script_;
};

}  // namespace host
