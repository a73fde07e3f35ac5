// What the emulated PC runs on: a clock, a way to let time pass, and the speaker.
// The terminal host (real use) and the scripted host (tests, benchmarks) implement it.
// This is the one virtual interface of the program.
#pragma once

#include <cstdint>

namespace host {

// Microseconds on a monotonic clock.
using Micros = std::uint64_t;
constexpr Micros kForever = UINT64_MAX;

class Host {
public:
    virtual ~Host() = default;

    // The current time.
    virtual Micros now() = 0;

    // Lets time pass until `deadline`. When `wake_on_input` is true, returns as soon as
    // new input (a key in the BIOS keyboard buffer, a mouse change) has reached the PC.
    // Input that arrives meanwhile is always taken in, so none is lost during a delay.
    // Presents the screen when a frame is due, and always before blocking for input.
    virtual void wait(Micros deadline, bool wake_on_input) = 0;

    // The PC speaker was switched on (frequency in Hz) or off (0).
    virtual void speaker(unsigned hz) = 0;
};

}  // namespace host
