// Turns the rest of a fuzz input into keys, mouse gestures and pauses for the scripted host.
#pragma once

#include "fuzz_input.h"
#include "host/scripted_host.h"
#include "pc/keyboard_layout.h"

// Returns the number of script steps made.
inline unsigned Script_From(FuzzInput& in, host::ScriptedHost& host) {
    unsigned steps = 0;
    for (; !in.empty(); ++steps) {
        switch (in.pick(10)) {
        case 0: case 1: case 2: {  // a character with its usual key
            const std::uint8_t ch = in.byte();
            host.key(ch, pc::scan_code_of(ch));
            break;
        }
        case 3: host.extended(in.byte()); break;
        case 4: {  // the keys the engine reacts to most
            using namespace pc::scan;
            static const std::uint8_t kScans[] = {F10,  ShiftTab, Up,  Down, Left, Right,
                                                  Home, End,      Ins, Del,  AltD, AltE};
            host.extended(kScans[in.pick(sizeof kScans)]);
            break;
        }
        case 5: {
            const std::uint8_t ch = in.byte();
            host.key(ch, in.byte());
            break;
        }
        case 6: {
            const int dx = static_cast<int>(in.pick(9)) - 4;
            host.mouse_move(dx, static_cast<int>(in.pick(9)) - 4);
            break;
        }
        case 7: host.mouse_buttons(static_cast<std::uint8_t>(in.pick(8))); break;
        case 8: host.pause(in.byte() * 1000u); break;
        default: host.key(in.pick(3) == 0 ? 8 : in.pick(2) == 0 ? 9 : 13, 0); break;
        }
    }
    return steps;
}
