// Input modes the program turns on in the terminal while it runs and off on every way out:
// bracketed paste (a paste arrives between markers, so it stays text), the application
// keypad mode (the keys then send what the terminal's key descriptions say, as they do for
// curses programs), and, where the terminal answered its query, the kitty keyboard
// protocol's "disambiguate" level (Esc and Alt keys then need no time-out).
#pragma once

#include <string>
#include <string_view>

#include "host/terminal_caps.h"

namespace host {

std::string input_modes_on(const TerminalCaps& caps);
std::string input_modes_off(const TerminalCaps& caps);

// Pushes the kitty keyboard level "disambiguate escape codes", and pops it again.
constexpr std::string_view kKittyPush = "\x1b[>1u";
constexpr std::string_view kKittyPop = "\x1b[<u";

}  // namespace host
