// The PC and the host it runs on, both ways: what the PC asks of its host (a clock, a way to
// let time pass, the speaker), and all that a host may do to the PC — give it input and end
// it when input has ended. What the host shows of the PC is its picture (pc/picture.h).
// The terminal host (real use) and the scripted host (tests, benchmarks) see the PC through
// these two headers, besides its character set, its keyboard layout and, for a way out that
// must not leave half a file, its file writer.
#pragma once

#include <cstdint>

namespace pc {

// Microseconds on a monotonic clock.
using Micros = std::uint64_t;
constexpr Micros kForever = UINT64_MAX;

// This is the one virtual interface of the program.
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

// ---- Input from the host -----------------------------------------------------------------

// A key into the BIOS keyboard buffer: its character byte and scan code.
void push_key(std::uint8_t ch, std::uint8_t scan);
// The mouse driver's pointer moved by cells.
void mouse_move_cells(int dx, int dy);
// The mouse buttons are now `buttons` (bit 0 left, bit 1 right, bit 2 middle). Changes
// reach the driver one at a time, in order.
void mouse_set_buttons(std::uint8_t buttons);
// Lets go of every button not in `still_down`, presses none (queued like any change).
void mouse_release_buttons(std::uint8_t still_down);
// There is no more input (the terminal went away): the program ends with `exit_code`, by the
// same way out as the system's own end.
[[noreturn]] void input_ended(int exit_code);

}  // namespace pc
